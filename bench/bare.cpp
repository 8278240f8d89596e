// The yardstick for the pty benchmark: a bare ncursesw program that draws one line
// and echoes every key, with the same terminal set-up as vitrine.
#include <clocale>

#include <curses.h>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  mvaddstr(5, 24, "PRESS CAP LOCK KEY:");
  move(9, 24);
  refresh();
  for (;;) {
    wint_t ch = 0;
    const int kind = get_wch(&ch);
    if (kind == ERR || (kind == OK && ch == 3)) break;
    if (kind == OK) {
      cchar_t cell;
      wchar_t text[2] = {static_cast<wchar_t>(ch), 0};
      setcchar(&cell, text, A_NORMAL, 0, nullptr);
      add_wch(&cell);
      refresh();
    }
  }
  endwin();
  return 0;
}

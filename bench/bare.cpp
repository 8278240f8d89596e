// The yardsticks of the pty benchmark.
//   bare               a bare ncursesw program that draws one line and echoes every key,
//                      with the same terminal set-up as vitrine;
//   bare --write FILE  the floor of drawing a stream of terminal bytes: it sets the
//                      terminal raw, says "READY", waits for one key and then writes
//                      the file's bytes as they are.
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <curses.h>

namespace {

int echoKeys() {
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

bool writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

int writeFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  termios mode{};
  ::tcgetattr(STDIN_FILENO, &mode);
  ::cfmakeraw(&mode);  // no output translation: the bytes reach the terminal unchanged
  ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  char key = 0;
  if (!writeAll("READY") || ::read(STDIN_FILENO, &key, 1) != 1 || !writeAll(bytes)) return 1;
  ::read(STDIN_FILENO, &key, 1);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write") == 0) return writeFile(argv[2]);
  return echoKeys();
}

#include "host/curses_terminal.hpp"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "console/cp437.hpp"
#include "console/errors.hpp"

namespace vitrine {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto ShowInterval = std::chrono::milliseconds(30);
constexpr int EscapeDelayMs = 25;

// What a signal handler needs to put the terminal back. Signal handlers can reach
// nothing else, so this is the one piece of state kept outside the program.
struct SavedTerminal {
  termios shellModes{};
  bool haveShellModes = false;
  char reset[256]{};
  std::size_t resetLength = 0;
};
SavedTerminal saved;
volatile sig_atomic_t terminalUp = 0;

constexpr int FatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT};
// Crashes restore the terminal too, unless a sanitizer already watches for them.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE};
struct sigaction previousActions[NSIG];

extern "C" void restoreAndReraise(int signal) {
  restoreTerminal();
  ::signal(signal, SIG_DFL);
  ::raise(signal);  // delivered, with the default action, when the handler returns
}

void installSignal(int signal) {
  struct sigaction action {};
  action.sa_handler = restoreAndReraise;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, &previousActions[signal]);
}

void installSignalHandlers() {
  for (int s : FatalSignals) installSignal(s);
  for (int s : CrashSignals) {
    struct sigaction current {};
    ::sigaction(s, nullptr, &current);
    if (current.sa_handler == SIG_DFL && !(current.sa_flags & SA_SIGINFO)) installSignal(s);
    else previousActions[s] = current;
  }
}

void removeSignalHandlers() {
  for (int s : FatalSignals) ::sigaction(s, &previousActions[s], nullptr);
  for (int s : CrashSignals) ::sigaction(s, &previousActions[s], nullptr);
}

void appendCapability(const char* name) {
  const char* text = tigetstr(name);
  if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return;
  const std::size_t n = std::strlen(text);
  if (saved.resetLength + n > sizeof saved.reset) return;
  std::memcpy(saved.reset + saved.resetLength, text, n);
  saved.resetLength += n;
}

/// The sequences that undo what the program did to the terminal: attributes, cursor
/// shape and visibility, keypad mode, the alternate screen.
void saveResetSequence() {
  saved.resetLength = 0;
  for (const char* name : {"sgr0", "Se", "cnorm", "rmkx", "rmcup"}) appendCapability(name);
}

int extendedKeyCode(const char* name) {
  const char* text = tigetstr(name);
  if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return -1;
  const int code = key_defined(text);
  return code > 0 ? code : -1;
}

bool colourWanted() {
  const char* noColor = std::getenv("NO_COLOR");
  return !(noColor && *noColor);
}

enum class CursorShape { Block = 2, Underline = 4 };  // steady forms of the DECSCUSR codes

/// The shape itself, where the terminal can set it; the end of the program resets it.
void setCursorShape(CursorShape shape) {
  const char* set = tigetstr("Ss");
  if (set == nullptr || set == reinterpret_cast<const char*>(-1)) return;
  putp(tiparm(set, static_cast<int>(shape)));
}

bool terminalHungUp() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (::poll(&input, 1, 0) < 0) return false;
  return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

void restoreTerminal() noexcept {
  if (!terminalUp) return;
  terminalUp = 0;
  std::size_t done = 0;
  while (done < saved.resetLength) {
    const ssize_t n = ::write(STDOUT_FILENO, saved.reset + done, saved.resetLength - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (saved.haveShellModes) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved.shellModes);
}

CursesTerminal::CursesTerminal() {
  std::setlocale(LC_ALL, "");
  saved.haveShellModes = ::tcgetattr(STDIN_FILENO, &saved.shellModes) == 0;
  use_extended_names(TRUE);
  session_ = newterm(nullptr, stdout, stdin);
  if (session_ == nullptr) {
    const char* term = std::getenv("TERM");
    throw std::runtime_error(std::string("cannot use the terminal type ") + (term ? term : "(unset)"));
  }
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(EscapeDelayMs);
  idlok(stdscr, TRUE);
  scrollok(stdscr, FALSE);

  // Light grey on black as the colours of pair 0: ncurses sets them once and every
  // cell is drawn without colour changes, so an update sends only what changed.
  if (colourWanted() && has_colors() && start_color() == OK)
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  extended_ = ExtendedKeys{extendedKeyCode("kEND5"), extendedKeyCode("kHOM5"),
                           extendedKeyCode("kLFT5"), extendedKeyCode("kRIT5")};
  saveResetSequence();
  terminalUp = 1;
  installSignalHandlers();
  placeCursor();
  refresh();
}

CursesTerminal::~CursesTerminal() {
  if (terminalUp) {
    endwin();
    terminalUp = 0;
  }
  removeSignalHandlers();
  delscreen(session_);
}

bool CursesTerminal::fits() const { return LINES >= Screen::Rows && COLS >= Screen::Columns; }

void CursesTerminal::drawCell(int row, int column, std::uint8_t code) {
  const wchar_t text[2] = {static_cast<wchar_t>(cp437Glyph(code)), L'\0'};
  cchar_t cell;
  setcchar(&cell, text, A_NORMAL, 0, nullptr);
  // The bottom-right cell reports ERR (the cursor cannot move on), yet it is drawn.
  (void)mvadd_wch(row - 1, column - 1, &cell);
  drawn_.cells[row - 1][column - 1] = code;
}

void CursesTerminal::placeCursor() {
  const int mode = drawn_.cursorVisible ? (drawn_.insertShape ? 2 : 1) : 0;
  if (mode != cursorMode_) {
    // Some terminals' "very visible" sequence does not undo "invisible": pass through
    // the normal cursor on the way.
    if (mode == 2 && cursorMode_ != 1) curs_set(1);
    curs_set(mode);
    if (mode != 0) setCursorShape(mode == 2 ? CursorShape::Block : CursorShape::Underline);
    cursorMode_ = mode;
  }
  move(drawn_.row - 1, drawn_.column - 1);
}

void CursesTerminal::scrollTextArea(int lines) {
  setscrreg(0, Screen::ScrollRows - 1);
  scrollok(stdscr, TRUE);
  wscrl(stdscr, lines);
  scrollok(stdscr, FALSE);
  setscrreg(0, LINES - 1);
  auto& cells = drawn_.cells;
  for (int r = 0; r < Screen::ScrollRows; ++r) {
    if (r + lines < Screen::ScrollRows) cells[r] = cells[r + lines];
    else cells[r].fill(0);
  }
}

void CursesTerminal::redrawWhole() {
  erase();
  for (int r = 1; r <= Screen::Rows; ++r)
    for (int c = 1; c <= Screen::Columns; ++c) drawCell(r, c, drawn_.cells[r - 1][c - 1]);
  cursorMode_ = -1;
  placeCursor();
  clearok(curscr, TRUE);
  refresh();
}

void CursesTerminal::show(const Screen& screen) {
  lastShow_ = SteadyClock::now();
  if (!fits()) waitUntilItFits();

  const std::uint64_t scrolled = screen.scrollCount() - drawnScrolls_;
  if (scrolled > 0 && scrolled < static_cast<std::uint64_t>(Screen::ScrollRows))
    scrollTextArea(static_cast<int>(scrolled));
  drawnScrolls_ = screen.scrollCount();

  for (int r = 1; r <= Screen::Rows; ++r)
    for (int c = 1; c <= Screen::Columns; ++c)
      if (const std::uint8_t code = screen.at(r, c); code != drawn_.cells[r - 1][c - 1])
        drawCell(r, c, code);

  drawn_.row = screen.row();
  drawn_.column = screen.column();
  drawn_.cursorVisible = screen.cursorVisible();
  drawn_.insertShape = screen.insertShape();
  placeCursor();
  refresh();
}

void CursesTerminal::showSoon(const Screen& screen) {
  if (SteadyClock::now() - lastShow_ >= ShowInterval) show(screen);
}

void CursesTerminal::beep() { ::beep(); }

void CursesTerminal::waitUntilItFits() {
  while (!fits()) {
    erase();
    const std::string request = "Please make the terminal at least 80x25 (it is " +
                                std::to_string(COLS) + "x" + std::to_string(LINES) + ")";
    mvaddnstr(0, 0, request.c_str(), COLS);
    curs_set(0);
    cursorMode_ = 0;
    refresh();
    Key key;
    // Keys typed meanwhile are kept for the program.
    if (readInput(true, key) == Input::Key) typedAhead_.push_back(key);
  }
  redrawWhole();
}

void CursesTerminal::afterResize() {
  if (fits()) redrawWhole();
  else waitUntilItFits();
}

CursesTerminal::Input CursesTerminal::readInput(bool wait, Key& key) {
  wtimeout(stdscr, wait ? -1 : 0);
  wint_t ch = 0;
  errno = 0;
  const int kind = wget_wch(stdscr, &ch);
  if (kind == ERR) {
    if (!wait) return Input::None;
    // A terminal that has gone away cannot be read again: end as on a hang-up.
    if (errno != EINTR && terminalHungUp()) throw ProgramEnd{1};
    return Input::Other;
  }
  if (kind == KEY_CODE_YES && ch == KEY_RESIZE) return Input::Resize;
  const TerminalInput input = kind == KEY_CODE_YES ? TerminalInput::keyCode(ch) : TerminalInput::character(ch);
  const auto decoded = decodeKey(input, extended_);
  if (!decoded) return Input::Other;
  key = *decoded;
  return Input::Key;
}

Key CursesTerminal::waitKey() {
  for (;;) {
    if (!typedAhead_.empty()) {
      const Key key = typedAhead_.front();
      typedAhead_.pop_front();
      return key;
    }
    Key key;
    const Input got = readInput(true, key);
    if (got == Input::Key) return key;
    if (got == Input::Resize) afterResize();
  }
}

std::optional<Key> CursesTerminal::pollKey() {
  if (!typedAhead_.empty()) {
    const Key key = typedAhead_.front();
    typedAhead_.pop_front();
    return key;
  }
  for (;;) {
    Key key;
    switch (readInput(false, key)) {
      case Input::Key: return key;
      case Input::Resize: afterResize(); break;
      case Input::Other: break;
      case Input::None: return std::nullopt;
    }
  }
}

}  // namespace vitrine

#include "host/curses_terminal.hpp"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>

#include "console/cp437.hpp"
#include "console/errors.hpp"
#include "host/signals.hpp"
#include "host/terminal_output.hpp"

namespace vitrine {

namespace {

using SteadyClock = std::chrono::steady_clock;
// Frames that nobody waits on go out at most this often.
constexpr auto ShowInterval = std::chrono::milliseconds(30);
// Without a wait between them, the keyboard is looked at no more often than this: a
// show whose pauses take no time polls after every piece, and a key typed during it
// is found within this time.
constexpr auto LookInterval = std::chrono::milliseconds(10);
constexpr int EscapeDelayMs = 25;

// What a signal handler needs to put the terminal back. Signal handlers can reach
// nothing else, so this is the one piece of state kept outside the program.
struct SavedTerminal {
  termios shellModes{};
  bool haveShellModes = false;
  char reset[256]{};
  std::size_t resetLength = 0;
  // What the program set the terminal to, to take it back after a suspension.
  termios programModes{};
  bool haveProgramModes = false;
  char enter[128]{};
  std::size_t enterLength = 0;
};
SavedTerminal saved;
volatile sig_atomic_t terminalUp = 0;
// A CursesTerminal exists (the terminal is the program's, even while suspended).
volatile sig_atomic_t terminalOwned = 0;
// The terminal was taken back after a suspension; the whole screen is to be drawn.
volatile sig_atomic_t redrawPending = 0;

constexpr std::uint32_t CtrlZ = 26;

// Signals that end the program with a core dump restore the terminal first; those that
// end it without one are noted (host/signals.hpp) and end it at its next wait.
constexpr int FatalSignals[] = {SIGQUIT, SIGABRT, SIGSYS, SIGTRAP};
// Crashes restore the terminal too, unless a sanitizer already watches for them.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction previousActions[NSIG];

extern "C" void restoreAndReraise(int signal) {
  restoreTerminal();
  ::signal(signal, SIG_DFL);
  ::raise(signal);  // delivered, with the default action, when the handler returns
}

void writeRawTo(int fd, const char* bytes, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(fd, bytes + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

/// The monotonic time to the kernel's tick, which is read without a system call or a
/// clock read: enough for the intervals above, which are several ticks long.
std::chrono::nanoseconds coarseNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

bool inForeground() { return ::tcgetpgrp(STDIN_FILENO) == ::getpgrp(); }

/// Puts the program's terminal modes and screen back after a suspension, when the
/// program is in the foreground again; the next show draws the whole screen.
void takeBackTerminal() {
  if (!terminalOwned || terminalUp || !inForeground()) return;
  if (saved.haveProgramModes) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved.programModes);
  writeRawTo(STDOUT_FILENO, saved.enter, saved.enterLength);
  terminalUp = 1;
  redrawPending = 1;
}

void installSuspendHandlers();

/// SIGTSTP: the terminal as at exit, then stop; on SIGCONT the terminal is the program's again.
extern "C" void suspendProgram(int) {
  const int savedErrno = errno;
  restoreTerminal();
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);  // stops here until SIGCONT
  installSuspendHandlers();
  takeBackTerminal();
  errno = savedErrno;
}

extern "C" void resumeProgram(int) {
  const int savedErrno = errno;
  takeBackTerminal();
  errno = savedErrno;
}

void installSuspendHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = suspendProgram;
  ::sigaction(SIGTSTP, &action, nullptr);
  action.sa_handler = resumeProgram;
  ::sigaction(SIGCONT, &action, nullptr);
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
    if (current.sa_handler == SIG_DFL && !(current.sa_flags & SA_SIGINFO))
      installSignal(s);
    else
      previousActions[s] = current;
  }
}

void removeSignalHandlers() {
  ::signal(SIGTSTP, SIG_DFL);
  ::signal(SIGCONT, SIG_DFL);
  for (int s : FatalSignals) ::sigaction(s, &previousActions[s], nullptr);
  for (int s : CrashSignals) ::sigaction(s, &previousActions[s], nullptr);
}

std::string capability(const char* name) {
  const char* text = tigetstr(name);
  if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return {};
  return terminalOutput(text);
}

void appendCapability(char* to, std::size_t room, std::size_t& length, const char* name) {
  const std::string text = capability(name);
  if (length + text.size() > room) return;
  std::memcpy(to + length, text.data(), text.size());
  length += text.size();
}

/// The sequences that undo what the program did to the terminal (attributes, cursor
/// shape and visibility, keypad mode, the alternate screen), and those that redo it
/// after a suspension (the colours and the cursor come with the next whole frame).
void saveTerminalSequences() {
  saved.resetLength = 0;
  for (const char* name : {"sgr0", "Se", "cnorm", "rmkx", "rmcup"})
    appendCapability(saved.reset, sizeof saved.reset, saved.resetLength, name);
  saved.enterLength = 0;
  for (const char* name : {"smcup", "smkx"})
    appendCapability(saved.enter, sizeof saved.enter, saved.enterLength, name);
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

/// The bytes of every code's glyph in the user's character set: UTF-8, or whatever
/// the locale makes of the glyph ('?' where it has none).
std::array<std::string, 256> glyphTable() {
  std::array<std::string, 256> glyphs;
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    if (utf8) {
      glyphs[code] = cp437Utf8(byte);
      continue;
    }
    char text[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t n = std::wcrtomb(text, static_cast<wchar_t>(cp437Glyph(byte)), &state);
    glyphs[code] = n == static_cast<std::size_t>(-1) ? std::string("?") : std::string(text, n);
  }
  return glyphs;
}

/// What the terminal can do, from its terminfo entry and the tty's output modes.
TerminalCaps readCaps() {
  TerminalCaps caps;
  caps.cup = capability("cup");
  caps.hpa = capability("hpa");
  caps.vpa = capability("vpa");
  caps.cuf = capability("cuf");
  caps.cuf1 = capability("cuf1");
  caps.cub = capability("cub");
  caps.cub1 = capability("cub1");
  caps.cud = capability("cud");
  caps.cud1 = capability("cud1");
  caps.cuu = capability("cuu");
  caps.cuu1 = capability("cuu1");
  caps.cr = capability("cr");
  caps.csr = capability("csr");
  caps.ind = capability("ind");
  caps.indn = capability("indn");
  caps.rep = capability("rep");
  caps.clear = capability("clear");
  caps.civis = capability("civis");
  caps.cnorm = capability("cnorm");
  caps.cvvis = capability("cvvis");
  caps.cursorShape = capability("Ss");
  caps.sgr0 = capability("sgr0");
  caps.setaf = capability("setaf");
  caps.setab = capability("setab");
  caps.rmam = capability("rmam");
  caps.smam = capability("smam");
  caps.autoMargin = tigetflag("am") > 0;
  caps.eatNewline = tigetflag("xenl") > 0;
  caps.backColourErase = tigetflag("bce") > 0;
  // Light grey on black, unless the user asks for the terminal's own colours.
  caps.colour = colourWanted() && has_colors() && !caps.setaf.empty() && !caps.setab.empty();
  termios modes{};
  if (::tcgetattr(STDOUT_FILENO, &modes) == 0 && (modes.c_oflag & OPOST)) {
    if (modes.c_oflag & OCRNL) caps.crUsable = false;
    if (modes.c_oflag & ONLCR) caps.lineFeed = LineFeed::NewLine;
    if (modes.c_oflag & (ONLRET | OCRNL)) caps.lineFeed = LineFeed::Unusable;
  }
  caps.glyphs = glyphTable();
  return caps;
}

/// Sends all the bytes, as one write where the terminal takes them so. A terminal that
/// has gone away takes nothing more; the next read finds the hang-up.
void writeAll(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd output{STDOUT_FILENO, POLLOUT, 0};
      if (::poll(&output, 1, 1000) <= 0) return;
    } else {
      return;
    }
  }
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

namespace {

/// The user's locale, with the character set of C.UTF-8 where the user's is not UTF-8
/// (LANG=C over ssh and in containers): the screen's glyphs need UTF-8. Where the
/// system lacks C.UTF-8 too, says so once on standard error, before the screen is taken.
void useUtf8Locale() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
    return;
  std::setlocale(LC_CTYPE, "");
  constexpr char Notice[] = "vitrine: the locale is not UTF-8 and the system has no C.UTF-8, so frames and "
                            "accented letters show as \"?\"; set LANG to a UTF-8 locale to see them\n";
  writeRawTo(STDERR_FILENO, Notice, sizeof Notice - 1);
}

}  // namespace

CursesTerminal::CursesTerminal(std::string_view typedBefore) {
  useUtf8Locale();
  saved.haveShellModes = ::tcgetattr(STDIN_FILENO, &saved.shellModes) == 0;
  // Before ncurses starts, so that it leaves suspending to the program's own handler.
  terminalOwned = 1;
  installSuspendHandlers();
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
  extended_ = ExtendedKeys{extendedKeyCode("kEND5"), extendedKeyCode("kHOM5"), extendedKeyCode("kLFT5"),
                           extendedKeyCode("kRIT5")};
  saveTerminalSequences();
  saved.haveProgramModes = ::tcgetattr(STDIN_FILENO, &saved.programModes) == 0;
  terminalUp = 1;
  installSignalHandlers();
  signals_.emplace();
  // Keys typed before the terminal was taken come first; the library decodes them.
  for (auto byte = typedBefore.rbegin(); byte != typedBefore.rend(); ++byte)
    ungetch(static_cast<unsigned char>(*byte));
  // ncurses draws its blank screen once; from then on stdscr is never touched, so that
  // reading a key never makes ncurses draw over the program's output.
  refresh();
  renderer_ = ScreenRenderer(readCaps());
  redrawWhole();
}

CursesTerminal::~CursesTerminal() {
  terminalOwned = 0;
  if (terminalUp) {
    sendPending();
    // ncurses does not know what the renderer did to the cursor and the colours.
    writeAll(renderer_.caps().sgr0 + capability("Se") + renderer_.caps().cnorm);
    endwin();
    terminalUp = 0;
  }
  removeSignalHandlers();
  signals_.reset();
  delscreen(session_);
}

bool CursesTerminal::fits() const { return LINES >= Screen::Rows && COLS >= Screen::Columns; }

void CursesTerminal::draw(const Screen& screen, std::uint64_t scrolled) {
  pending_ += renderer_.frame(screen, scrolled);
  shown_ = screen;
  drawnScrolls_ = screen.scrollCount();
}

void CursesTerminal::sendPending() {
  if (!pending_.empty()) writeAll(pending_);
  pending_.clear();
}

void CursesTerminal::redrawWhole() {
  renderer_.resize(LINES, COLS);
  draw(shown_, 0);
  sendPending();
}

void CursesTerminal::redrawAfterSuspension() {
  redrawPending = 0;
  if (fits())
    redrawWhole();
  else
    waitUntilItFits();
}

void CursesTerminal::drawFrame(const Screen& screen) {
  lastShow_ = coarseNow();
  if (redrawPending) {
    // What was held back before the suspension is drawn over by the whole frame.
    redrawPending = 0;
    pending_.clear();
    renderer_.forget();
  }
  if (!fits()) waitUntilItFits();
  draw(screen, screen.scrollCount() - drawnScrolls_);
}

void CursesTerminal::show(const Screen& screen) {
  drawFrame(screen);
  sendPending();
}

void CursesTerminal::showBatched(const Screen& screen) {
  // The first print after a key shows at once (showSoon), so that a long operation
  // says what it does; frames that come on their own wait for the interval after the
  // key too, so that a show that ends within it is drawn once, at its end.
  if (coarseNow() - std::max(lastShow_, lastKey_) >= ShowInterval) show(screen);
}

void CursesTerminal::showSoon(const Screen& screen) {
  if (coarseNow() - lastShow_ >= ShowInterval) show(screen);
}

void CursesTerminal::beep() {
  sendPending();  // the bell comes after what was drawn before it
  ::beep();
}

void CursesTerminal::waitUntilItFits() {
  sendPending();
  while (!fits()) {
    const std::string request = "Please make the terminal at least 80x25 (it is " + std::to_string(COLS) +
                                "x" + std::to_string(LINES) + ")";
    renderer_.forget();
    const TerminalCaps& caps = renderer_.caps();
    writeAll(caps.sgr0 + caps.civis + caps.clear +
             request.substr(0, static_cast<std::size_t>(std::max(COLS, 0))));
    // Keys typed meanwhile were typed without seeing the program: they are dropped.
    Key key;
    (void)readInput(true, key);
  }
  redrawWhole();
}

void CursesTerminal::settleAfterResize() {
  wnoutrefresh(stdscr);
  doupdate();
  renderer_.forget();
}

void CursesTerminal::afterResize() {
  if (fits())
    redrawWhole();
  else
    waitUntilItFits();
}

bool CursesTerminal::inputWithin(std::chrono::nanoseconds limit) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  const int ready = waitForEvents(&input, 1, limit);
  endIfNoted();
  // The library found nothing to read: a terminal that has gone away cannot be read
  // again, so the program ends as on a hang-up.
  if (ready > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL))) throw ProgramEnd{1};
  return ready > 0;
}

CursesTerminal::Input CursesTerminal::readInput(bool wait, Key& key) {
  // The library is asked only for what it holds or what has come in, and the wait
  // itself is the program's, so that a signal that asks the program to end ends it.
  endIfSignalled();
  wtimeout(stdscr, 0);
  wint_t ch = 0;
  errno = 0;
  const int kind = wget_wch(stdscr, &ch);
  lastLook_ = coarseNow();
  // After a key the library may hold the next one already (the rest of a sequence that
  // was not a key); only when it has nothing does the poll look at the terminal itself.
  libraryMayHold_ = kind != ERR;
  if (kind == ERR) {
    if (!wait) return Input::None;
    (void)inputWithin(std::chrono::nanoseconds(-1));
    return Input::Other;
  }
  if (kind == KEY_CODE_YES && ch == KEY_RESIZE) {
    settleAfterResize();
    return Input::Resize;
  }
  if (kind == OK && ch == CtrlZ) {
    // As in other terminal programs: the whole job stops, as the terminal would stop it.
    ::kill(0, SIGTSTP);
    return Input::Other;
  }
  const TerminalInput input =
      kind == KEY_CODE_YES ? TerminalInput::keyCode(ch) : TerminalInput::character(ch);
  const auto decoded = decodeKey(input, extended_);
  if (!decoded) return Input::Other;
  key = *decoded;
  return Input::Key;
}

Key CursesTerminal::waitKey() {
  sendPending();
  for (;;) {
    if (!typedAhead_.empty()) {
      const Key key = typedAhead_.front();
      typedAhead_.pop_front();
      lastKey_ = coarseNow();
      return key;
    }
    Key key;
    const Input got = readInput(true, key);
    if (got == Input::Key) {
      lastKey_ = coarseNow();
      return key;
    }
    if (got == Input::Resize) afterResize();
    if (redrawPending) redrawAfterSuspension();
  }
}

bool CursesTerminal::keyWithin(std::chrono::nanoseconds limit) {
  sendPending();
  const auto end = SteadyClock::now() + limit;
  for (;;) {
    if (!typedAhead_.empty()) return true;
    Key key;
    switch (readInput(false, key)) {
      case Input::Key: typedAhead_.push_back(key); return true;
      case Input::Resize: afterResize(); continue;
      case Input::Other:
        if (redrawPending) redrawAfterSuspension();
        continue;
      case Input::None: break;
    }
    const auto left = end - SteadyClock::now();
    if (left.count() <= 0) return false;
    (void)inputWithin(std::chrono::duration_cast<std::chrono::nanoseconds>(left));
    if (redrawPending) redrawAfterSuspension();
  }
}

bool CursesTerminal::nothingToRead() {
  if (libraryMayHold_) return false;
  const auto now = coarseNow();
  if (now - lastLook_ < LookInterval) return true;
  lastLook_ = now;
  // One system call: the poll, during which a signal held back reaches its handler.
  pollfd input{STDIN_FILENO, POLLIN, 0};
  const int ready = waitForEvents(&input, 1, std::chrono::nanoseconds(0));
  endIfNoted();
  // Anything but a quiet terminal (input, a hang-up, a resize that interrupted the
  // poll) is for the library to read.
  return ready == 0;
}

std::optional<Key> CursesTerminal::pollKey() {
  sendPending();
  if (!typedAhead_.empty()) {
    const Key key = typedAhead_.front();
    typedAhead_.pop_front();
    return key;
  }
  if (nothingToRead()) return std::nullopt;
  for (;;) {
    Key key;
    switch (readInput(false, key)) {
      case Input::Key: return key;
      case Input::Resize: afterResize(); break;
      case Input::Other:
        if (redrawPending) redrawAfterSuspension();
        break;
      case Input::None: return std::nullopt;
    }
  }
}

}  // namespace vitrine

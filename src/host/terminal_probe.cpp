/*
 * Finds out how the terminal draws a three-byte UTF-8 character by printing one and asking for the
 * cursor's position. The shell's terminal settings are changed only for the exchange and put back
 * afterwards. What was typed meanwhile arrives mixed with the answer, so takeCursorAnswer cuts the
 * answer out and the rest is kept for the caller.
 */
#include "host/terminal_probe.hpp"

#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <string_view>

namespace vitrine {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto LongestWait = std::chrono::milliseconds(100);
// A braille pattern: one column in UTF-8; in an 8-bit character set its three bytes
// are three printable characters, none of them a control.
constexpr std::string_view Probe = "\r\xE2\xA3\xA0\x1b[6n";
constexpr std::string_view EraseLine = "\r\x1b[K";
// The carriage return puts the cursor in column 1 and one glyph moves it to 2; three separate
// characters would leave it in 4.
constexpr int Utf8Column = 2;

// Carries on after partial writes and interruptions. Any other failure is dropped: the answer then
// stays away and the wait runs out.
void writeAllOf(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// Reads what comes in until the answer is complete or the wait is over.
std::string readAnswer() {
  std::string bytes;
  const auto end = SteadyClock::now() + LongestWait;
  for (;;) {
    // Tested on a copy, because takeCursorAnswer removes what it finds and the caller still needs
    // the answer in the bytes.
    std::string copy = bytes;
    if (takeCursorAnswer(copy) > 0) return bytes;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now());
    if (left.count() <= 0) return bytes;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // The cast rounds down, so 1 ms is added to cover the remainder. A timeout or an interruption
    // goes back to the deadline check above.
    if (::poll(&input, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
    char chunk[64];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n > 0) bytes.append(chunk, static_cast<std::size_t>(n));
    if (n == 0) return bytes;
  }
}

}  // namespace

// Tries each position as the start of an answer: "q ESC[12;2R" without the space gives 2 and
// leaves "q". A partial answer changes nothing, so more bytes can be appended and the call
// repeated.
int takeCursorAnswer(std::string& bytes) {
  for (std::size_t start = 0; start < bytes.size(); ++start) {
    std::size_t at = start;
    if (bytes[at] == '\x1b' && at + 1 < bytes.size() && bytes[at + 1] == '[')
      at += 2;
    else if (bytes[at] == '\x9b')
      at += 1;
    else
      continue;
    const std::size_t rowStart = at;
    while (at < bytes.size() && isDigit(bytes[at])) ++at;
    if (at == rowStart || at >= bytes.size() || bytes[at] != ';') continue;
    const std::size_t columnStart = ++at;
    int column = 0;
    // The limit keeps `column` from overflowing; a longer number then fails the test for 'R'.
    while (at < bytes.size() && isDigit(bytes[at]) && column < 10000)
      column = column * 10 + (bytes[at++] - '0');
    if (at == columnStart || at >= bytes.size() || bytes[at] != 'R') continue;
    bytes.erase(start, at + 1 - start);
    return column;
  }
  return 0;
}

TerminalProbe probeTerminalCharset() {
  TerminalProbe probe;
  // A C program starts in the "C" locale, so the user's character set is known only after this
  // call.
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return probe;
  termios shell{};
  if (::tcgetattr(STDIN_FILENO, &shell) != 0) return probe;
  termios quiet = shell;
  // The answer ends without a newline, so line mode would hold it back, and echo would show it on
  // the screen.
  quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  // With both at 0 a read returns at once, which leaves the waiting to poll.
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) != 0) return probe;
  writeAllOf(Probe);
  probe.typed = readAnswer();
  writeAllOf(EraseLine);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &shell);
  const int column = takeCursorAnswer(probe.typed);
  probe.utf8 = column == 0 || column == Utf8Column;
  return probe;
}

}  // namespace vitrine

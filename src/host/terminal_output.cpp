#include "host/terminal_output.hpp"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <cstring>

namespace vitrine {

namespace {

// The bytes that tputs hands out while terminalOutput runs: its output function takes
// no argument of ours, so they can only be found here.
thread_local std::string* tputsBytes = nullptr;

extern "C" int keepTputsByte(int byte) {
  tputsBytes->push_back(static_cast<char>(byte));
  return byte;
}

}  // namespace

std::string terminalOutput(const char* text) {
  if (text == nullptr) return {};
  // Only a string with a delay needs the library; the others go out as they are.
  if (std::strstr(text, "$<") == nullptr) return text;
  std::string bytes;
  tputsBytes = &bytes;
  const int done = tputs(text, 1, keepTputsByte);
  tputsBytes = nullptr;
  return done == ERR ? std::string() : bytes;
}

}  // namespace vitrine

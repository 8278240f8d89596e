#pragma once
// A look at the terminal before it is taken: whether it shows UTF-8.

#include <string>

namespace vitrine {

struct TerminalProbe {
  /// False for a terminal that showed the probe's three bytes as three characters.
  bool utf8 = true;
  /// The bytes that came in and were not the terminal's answer: keys typed meanwhile.
  std::string typed;
};

/// Only where the user's locale is not UTF-8: writes a three-byte UTF-8 character at
/// the start of the line and asks the terminal where it left the cursor, waiting at
/// most 100 ms for the answer. No answer counts as UTF-8. The line is erased again.
TerminalProbe probeTerminalCharset();

/// The answer of a terminal to the cursor position request ("ESC [ row ; column R", or
/// with the 8-bit CSI) within `bytes`: taken out of them, its column given; none when
/// there is no complete answer.
int takeCursorAnswer(std::string& bytes);

}  // namespace vitrine

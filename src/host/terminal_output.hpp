#pragma once
// Terminfo strings as the terminal library puts them out.

#include <string>

namespace vitrine {

/// A terminfo string as the terminal library sends it: its delays ("$<50>") are
/// honoured by the library's padding or dropped, never sent as text. Needs the
/// terminal set up (newterm or setupterm) for a string that has a delay.
std::string terminalOutput(const char* text);

}  // namespace vitrine

#pragma once
// Database files built byte by byte, for the tests of the tools that read them.

#include <string>
#include <string_view>
#include <vector>

#include "support/rig.hpp"

namespace vitrine::testing {

/// A 128-byte piece record: up to eight fields, each blank-padded to its width, the
/// 4 counter bytes and 7 zero bytes.
std::string pieceBytes(const std::vector<std::string>& fields, std::string_view countText);
/// A 30-byte index record: the name blank-padded to 26 bytes, the number to 4.
std::string indexBytes(std::string_view name, std::string_view number);

/// The three files of a database, as bytes.
struct DatabaseFiles {
  std::string pieces;
  std::string codes;
  std::string index;
};

/// The files that the program leaves after adding the pieces (each given by its fields)
/// one after the other and sorting: the counter bytes carried along as the program
/// writes them, the codes used in the code table, and the name index in name order.
/// Names must differ and come before "ZZZZZZ". With no pieces there is no index file
/// (the sort writes none).
DatabaseFiles programDatabase(const std::vector<std::vector<std::string>>& pieces);

/// Writes the files of `base` ("A:COINS"): the piece file always, the others when they
/// are not empty.
void writeDatabase(const TempDataFolder& folder, std::string_view base, const DatabaseFiles& files);

}  // namespace vitrine::testing

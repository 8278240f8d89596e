// The three file paths of a database, built from its drive letter and name, and the
// rule of the names that the name prompt and the command line take alike.
#include <string>

#include "console/cp437.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

/// The code point at `at` of a UTF-8 text and its length in bytes; none when the bytes
/// there are not UTF-8.
std::optional<char32_t> decodeAt(std::string_view text, std::size_t at, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) {
    length = 1;
    return std::nullopt;
  }
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      length = 1;
      return std::nullopt;
    }
    c = (c << 6) | (next & 0x3F);
  }
  return c;
}

}  // namespace

void setDatabasePaths(Database& db, char drive, std::string_view name) {
  db.driveSpec = std::string(1, drive) + ":";
  db.databaseName = std::string(name.substr(0, DatabaseNameLength));
  db.pieceFilePath = db.driveSpec + db.databaseName + ".DAT";
  db.indexFilePath = db.driveSpec + db.databaseName + ".KEY";
  db.codeFilePath = db.driveSpec + db.databaseName + ".INF";
}

NameFault databaseNameFault(std::string_view name) {
  if (name.empty()) return NameFault::Empty;
  const std::string_view looked = name.substr(0, DatabaseNameLength);
  if (looked.find('.') != std::string_view::npos) return NameFault::Extension;
  if (looked.find_first_of(FileNameForbidden) != std::string_view::npos) return NameFault::FileNameCharacter;
  return NameFault::None;
}

std::string_view nameFaultReason(NameFault fault) {
  switch (fault) {
    case NameFault::None: return "";
    case NameFault::Empty: return "a database name has at least one character";
    case NameFault::Extension: return "a database name is given without an extension or any dot";
    case NameFault::FileNameCharacter: return "a file name can not hold / \\ : * ? \" < > |";
  }
  return "";
}

std::optional<std::string> databaseNameFromUtf8(std::string_view utf8, std::string& refused) {
  std::string name;
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t length = 1;
    const std::optional<char32_t> c = decodeAt(utf8, at, length);
    std::optional<std::uint8_t> code;
    if (c && *c >= 0x20 && *c < 0x7F) code = static_cast<std::uint8_t>(*c);
    if (c && *c >= 0x80) code = pcCodeOf(*c);
    if (!code) {
      refused = std::string(utf8.substr(at, length));
      return std::nullopt;
    }
    name += static_cast<char>(*code);
    at += length;
  }
  return name;
}

}  // namespace vitrine

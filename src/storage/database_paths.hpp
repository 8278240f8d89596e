#pragma once
// The three file paths of a database, built from its drive letter and name, and the
// rule of the names that the name prompt and the command line take alike.

#include <cstddef>
#include <string_view>

#include "storage/database.hpp"

namespace vitrine {

/// The longest database name; a longer answer is cut to it.
constexpr std::size_t DatabaseNameLength = 8;
/// Sets the paths from a drive letter and a name, as the database choice does.
void setDatabasePaths(Database& db, char drive, std::string_view name);

/// Why a database name (PC bytes, as typed) is not taken, by its first 8 characters as
/// the name prompt looks at them.
enum class NameFault {
  None,
  Empty,              // nothing typed: the prompt asks again
  Extension,          // a dot: the prompt starts again from the drive
  FileNameCharacter,  // one of / \ : * ? " < > |, which no PC file name holds
};
NameFault databaseNameFault(std::string_view name);
/// The reason for a fault in words, for the command line ("" for None).
std::string_view nameFaultReason(NameFault fault);
/// The characters that no PC file name holds.
inline constexpr std::string_view FileNameForbidden = "/\\:*?\"<>|";

}  // namespace vitrine

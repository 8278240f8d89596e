// The three file paths of a database, built from its drive letter and name, and the
// rule of the names that the name prompt and the command line take alike.
#include "storage/database_paths.hpp"

#include <string>

#include "storage/storage.hpp"

namespace vitrine {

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

}  // namespace vitrine

// The three file paths of a database, built from its drive letter and name.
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

}  // namespace vitrine

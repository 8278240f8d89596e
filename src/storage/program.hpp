#pragma once
// The one program state: the console, the chosen database with its in-memory tables,
// the print formats and the last key read by a single-key prompt.

#include <string>

#include "console/console.hpp"
#include "storage/database.hpp"

namespace vitrine {

struct Program {
  explicit Program(Console& console) : con(console) {}

  Console& con;
  Database db;
  std::string moneyFormat;
  std::string totalFormat;
  std::string percentFormat;
  /// The key last read by the main menu and most other single-key prompts.
  std::string menuKey;
};

}  // namespace vitrine

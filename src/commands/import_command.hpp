#pragma once
// vitrine import A:NAME FILE, run on a file store of the caller's choice.

#include <string>
#include <vector>

#include "commands/command_support.hpp"
#include "console/ports.hpp"

namespace vitrine {

struct ImportRequest {
  std::string database;
  std::string file;  // "-" for standard input
  bool dryRun = false;
  std::string encoding = "utf-8";
  bool exact = false;
  bool skipUnknownColumns = false;
  bool allowDuplicates = false;
  std::string decimalMark{};  // point or comma; empty: by the file's delimiter
  std::string dateOrder{};    // dmy or mdy; empty: unsaid
  bool shorten = false;
  std::vector<std::string> columns{};  // LABEL=FIELD
};

/// Adds the rows of the request's file to the database as new pieces, all of them or
/// none: under the database's lock, after checked copies of its files, which are put
/// back when a write fails. Returns the exit status.
int runImport(const ImportRequest& request, FileStore& files, const CommandEnvironment& env);

}  // namespace vitrine

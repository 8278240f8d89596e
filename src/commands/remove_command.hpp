#pragma once
// vitrine remove A:NAME NUMBER..., run on a file store of the caller's choice.

#include <string>
#include <vector>

#include "commands/command_support.hpp"
#include "console/ports.hpp"

namespace vitrine {

struct RemoveRequest {
  std::string database;
  std::vector<std::string> numbers;  // the File# of each piece, as typed
  bool dryRun = false;
  bool verbose = false;  // every renumbered piece on a line of its own, not in ranges
};

/// Removes the pieces of the request from the database, all of them or none: under the
/// database's lock, after checked copies of its files, which are put back when a write
/// fails. Returns the exit status.
int runRemove(const RemoveRequest& request, FileStore& files, const CommandEnvironment& env);

}  // namespace vitrine

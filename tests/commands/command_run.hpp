#pragma once
// Runs the program's command line as the shell would, on a temporary data folder, and
// keeps what it wrote.
#include <sstream>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "drawing/drawn_documents.hpp"
#include "support/rig.hpp"

namespace vitrine::testing {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

/// `vitrine ARGS...` with `input` as standard input; `outIsTerminal` as when standard
/// output is a terminal.
inline Outcome runCommand(const TempDataFolder& folder, const std::vector<std::string>& args,
                          const std::string& input = "", bool outIsTerminal = false) {
  std::ostringstream out, err;
  std::istringstream in(input);
  const int status =
      runCommandLine(args, CommandEnvironment{folder.path(), in, out, err, DrawnDocuments{}, outIsTerminal});
  return {status, out.str(), err.str()};
}

}  // namespace vitrine::testing

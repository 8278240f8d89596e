#pragma once
// Runs the program's command line as the shell would, on a temporary data folder, and
// keeps what it wrote; and the tools that read its documents back.
#include <cstdio>
#include <memory>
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

/// The standard output of a shell command, such as pdftotext reading a document.
inline std::string commandOutput(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string out;
  if (!pipe) return out;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
}

}  // namespace vitrine::testing

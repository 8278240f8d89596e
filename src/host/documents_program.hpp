#pragma once
// The documents program, vitrine-documents, which writes the PDF reports and the
// spreadsheets with the libraries that the screen program does without: found from the
// running program's own file and run in its place.

#include <filesystem>
#include <string>
#include <vector>

namespace vitrine {

/// The running program's own file, from /proc/self/exe; empty when it cannot be read.
std::filesystem::path runningProgramFile();

/// Where the documents program of the program at `self` is looked for, in order:
/// ../libexec/vitrine/ from the program's folder (an installed program, whatever the
/// prefix), then beside it (the build tree). None when `self` is empty.
std::vector<std::filesystem::path> documentsProgramPlaces(const std::filesystem::path& self);

/// Runs the first of `places` that exists in place of this program, with `argv` as its
/// arguments (the program's name first), standard output flushed first. Returns only
/// when it cannot, with the sentence that says why.
std::string runDocumentsProgram(const std::vector<std::filesystem::path>& places,
                                const std::vector<std::string>& argv);

}  // namespace vitrine

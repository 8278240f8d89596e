#include "host/documents_program.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <system_error>

namespace vitrine {

namespace {

constexpr const char* ProgramName = "vitrine-documents";
/// Set in the environment of the documents program that this program runs: a program
/// that finds it set was itself handed the command, and never hands it over again.
constexpr const char* HandedOverMark = "VITRINE_HANDED_OVER";

/// The sentence for places of which none exists.
std::string missingSentence(const std::vector<std::filesystem::path>& places) {
  if (places.empty())
    return "the documents program cannot be looked for: the program's own file cannot be read from "
           "/proc/self/exe.";
  std::string text = "the documents program, which writes the PDF reports and the spreadsheets, is missing: ";
  if (places.size() == 1) return text + places.front().string() + " does not exist.";
  text += "neither ";
  for (std::size_t i = 0; i < places.size(); ++i) {
    // Three places read "neither a, b nor c exists.": i = 1 adds the comma and i = 2, the last,
    // adds "nor".
    if (i > 0) text += i + 1 == places.size() ? " nor " : ", ";
    text += places[i].string();
  }
  return text + " exists.";
}

}  // namespace

std::filesystem::path runningProgramFile() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self;
}

std::vector<std::filesystem::path> documentsProgramPlaces(const std::filesystem::path& self) {
  if (self.empty()) return {};
  const std::filesystem::path folder = self.parent_path();
  // For /usr/bin/x this gives /usr/libexec/vitrine/vitrine-documents, then
  // /usr/bin/vitrine-documents.
  return {(folder.parent_path() / "libexec" / "vitrine" / ProgramName).lexically_normal(),
          folder / ProgramName};
}

std::string runDocumentsProgram(const std::vector<std::filesystem::path>& places,
                                const std::vector<std::string>& argv) {
  if (const char* mark = std::getenv(HandedOverMark); mark && *mark) {
    return "the documents program that was run (" + std::string(mark) +
           ") is no documents program but vitrine itself, so the document cannot be made; install "
           "vitrine-documents in its place.";
  }
  std::vector<char*> pointers;
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  for (const std::filesystem::path& place : places) {
    if (::access(place.c_str(), F_OK) != 0) continue;
    // What this program has written goes out before the other one writes.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::setenv(HandedOverMark, place.c_str(), 1);
    ::execv(place.c_str(), pointers.data());
    ::unsetenv(HandedOverMark);
    return "the documents program " + place.string() +
           " cannot be started: " + std::generic_category().message(errno) + ".";
  }
  return missingSentence(places);
}

}  // namespace vitrine

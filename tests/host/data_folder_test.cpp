/*
 * Checks that chooseDataFolder takes VITRINE_HOME first, then an absolute XDG_DATA_HOME, then
 * HOME. Each row of the table sets or unsets all three variables, so the environment of the test
 * run decides nothing. A row without a folder must give a message that says how to set one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "host/posix_files.hpp"

namespace vitrine {
namespace {

/// Sets or unsets one variable for the life of a test, then puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied at once, because the setenv or unsetenv below may invalidate the pointer that getenv
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Not a copy, so the name must outlive the object, as the string literals below do.
  const char* name_;
  std::optional<std::string> old_;
};

struct FolderCase {
  const char* what;
  std::optional<std::string> vitrineHome, xdgDataHome, home;
  const char* folder;  // empty: there is none
};

TEST(DataFolder, FollowsTheSettingsInTheirOrder) {
  const FolderCase cases[] = {
      {"VITRINE_HOME first", "/v", "/x", "/h", "/v"},
      {"an absolute XDG_DATA_HOME", std::nullopt, "/x", "/h", "/x/vitrine"},
      {"an empty VITRINE_HOME is unset", "", "/x", "/h", "/x/vitrine"},
      {"a relative XDG_DATA_HOME is ignored", std::nullopt, "share", "/h", "/h/.local/share/vitrine"},
      {"an empty XDG_DATA_HOME is unset", std::nullopt, "", "/h", "/h/.local/share/vitrine"},
      {"nothing but a relative XDG_DATA_HOME", std::nullopt, "share", std::nullopt, ""},
      {"nothing at all", std::nullopt, std::nullopt, std::nullopt, ""},
      {"an empty HOME", std::nullopt, std::nullopt, "", ""},
  };
  for (const FolderCase& c : cases) {
    // The three guards last for one row and put the old values back before the next row begins.
    const ScopedVariable vitrineHome("VITRINE_HOME", c.vitrineHome);
    const ScopedVariable xdg("XDG_DATA_HOME", c.xdgDataHome);
    const ScopedVariable home("HOME", c.home);
    const DataFolderChoice choice = chooseDataFolder();
    EXPECT_EQ(choice.folder.string(), c.folder) << c.what;
    if (*c.folder) {
      EXPECT_EQ(choice.problem, "") << c.what;
    } else {
      EXPECT_NE(choice.problem.find("there is no data folder"), std::string::npos) << c.what;
      EXPECT_NE(choice.problem.find("set VITRINE_HOME"), std::string::npos) << c.what;
    }
  }
}

}  // namespace
}  // namespace vitrine

// One table of database names through the name prompt and through the command line:
// the command line refuses what the prompt refuses, for the same reason, and a name it
// takes names the file that typing it at the prompt names (PC letters included).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/database_choice.hpp"
#include "command_run.hpp"
#include "support/rig.hpp"

namespace vitrine::testing {
namespace {

const std::string Refused = "         A FILE NAME CAN NOT HOLD / \\ : * ? \" < > |: CHOOSE ANOTHER NAME:";

struct NameCase {
  const char* typed;     // PC bytes, as the keys at the prompt give them
  const char* argument;  // the same name on the command line, in UTF-8
  const char* file;      // the piece file made, in PC bytes; empty when refused
};

const NameCase Names[] = {
    {"COINS", "COINS", "COINS.DAT"},
    {"\x82t\x82", "été", "\x82T\x82.DAT"},
    {"M\x9ANZEN", "MÜNZEN", "M\x9ANZEN.DAT"},
    {"CO*NS", "CO*NS", ""},
    {"A?B", "A?B", ""},
    {"X\\Y", "X\\Y", ""},
    {"<NEW>", "<NEW>", ""},
    {"TWO|ONE", "TWO|ONE", ""},
    {"\"Q\"", "\"Q\"", ""},
    {"C:D", "C:D", ""},
};

TEST(DatabaseName, TheCommandLineTakesAndRefusesWhatThePromptDoes) {
  for (const NameCase& c : Names) {
    SCOPED_TRACE(c.argument);
    const bool taken = std::string(c.file) != "";

    Rig screen;
    screen.terminal.type(std::string("A") + c.typed + "\r");
    if (taken) {
      chooseDatabase(screen.program);
      EXPECT_EQ(screen.program.db.databaseName, c.typed);
    } else {
      EXPECT_THROW(chooseDatabase(screen.program), ScriptExhausted);
      EXPECT_EQ(screen.row(22), Refused);
    }

    TempDataFolder folder;
    const Outcome result =
        runCommand(folder, {"import", std::string("A:") + c.argument, "-"}, "Name,Code\nFIRST,AB\n");
    if (taken) {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_TRUE(std::filesystem::exists(folder.path() / "A" / c.file));
      // The file that the screen opens for the name typed is the one the command made.
      EXPECT_TRUE(std::filesystem::exists(screen.folder.path() / "A" / c.file));
    } else {
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1),
                std::string("vitrine: \"") + c.argument +
                    "\" is no database name: a file name can not hold / \\ : * ? \" < > |.\n");
      EXPECT_FALSE(std::filesystem::exists(folder.path() / "A"));
    }
  }
}

TEST(DatabaseName, ACharacterOutsideThePcSetIsRefusedByName) {
  TempDataFolder folder;
  const Outcome result = runCommand(folder, {"import", "A:€URO", "-"}, "Name\nX\n");
  EXPECT_EQ(result.status, 2);
  EXPECT_TRUE(result.err.starts_with("vitrine: \"€\" in \"€URO\" is no character of a PC file name.\n"))
      << result.err;
}

}  // namespace
}  // namespace vitrine::testing

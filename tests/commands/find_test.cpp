// vitrine find: a text in any part of any field, in any case, PC letters folded as the
// piece form folds them; the table, JSON, and grep's statuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "command_run.hpp"
#include "support/stored_database.hpp"

namespace vitrine {
namespace {

using testing::Outcome;
using testing::programDatabase;
using testing::runCommand;
using testing::TempDataFolder;
using testing::writeDatabase;

// "\x9a" is Ü and "\x90" É in the PC character set; "\x81" is ü, which the form stores
// as Ü, but a file written elsewhere may hold it small.
const std::vector<std::vector<std::string>> Pieces{
    {"BOAT, LARGE", "SLOOP", "REVELL", "KIT", "1:96", "125.50", "80", "07/85"},
    {"FORD MODEL T", "", "DINKY TOYS", "AUTO", "1:43", "12", "3", "01/86"},
    {"CAF\x90 SIGN", "ENAMEL", "M\x9aLLER", "SIGN", "", "40", "", "12/99"},
    {"lower case", "", "m\x81ller", "", "", "", "", ""},
    {"TRACTOR", "FORD BLUE", "BRITAINS", "FARM", "1:32", "7.5", "", "03/91"},
};

std::vector<int> foundNumbers(const std::string& table) {
  std::vector<int> numbers;
  std::size_t at = table.find('\n');  // after the heading
  while (at != std::string::npos && at + 1 < table.size()) {
    numbers.push_back(std::stoi(table.substr(at + 1, 5)));
    at = table.find('\n', at + 1);
  }
  return numbers;
}

TEST(Find, FindsTheTextInAnyCaseAndAnyPartOfAField) {
  TempDataFolder folder;
  writeDatabase(folder, "A:TOYS", programDatabase(Pieces));
  const struct {
    std::vector<std::string> args;
    std::vector<int> found;
  } cases[] = {
      {{"boat"}, {1}},                       // small letters find capitals
      {{"Dinky Toys"}, {2}},                 // as the screens store it: in capitals
      {{"ODEL"}, {2}},                       // a part in the middle of a field
      {{"ford"}, {2, 5}},                    // in the name of one, the description of another
      {{"ford", "--field", "name"}, {2}},    // --field keeps to one field
      {{"FORD", "--field", "MAKER"}, {}},    // the short name in any case
      {{"müller"}, {3, 4}},                  // PC letters fold too, stored either way
      {{"café"}, {3}},                       // é typed, É stored
      {{"cafe"}, {}},                        // but e is not é
      {{"125"}, {1}},                        // in the amounts too
      {{"12", "--field", "value"}, {1, 2}},  // 125.50 and 12
      {{"/9"}, {3, 5}},                      // purchased 12/99 and 03/91
      {{"1:4"}, {2}},                        //
      {{", L"}, {1}},                        // blanks and signs are part of the text
      {{"é s"}, {3}},                        // a blank inside the field
      {{"KIT "}, {}},                        // the filler after a field is no part of it
      {{"zeppelin"}, {}},                    //
      {{"€"}, {}},                           // no field can hold it
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"find", "A:TOYS"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] + " " + c.args[2] : ""));
    const Outcome result = runCommand(folder, args);
    EXPECT_EQ(result.status, c.found.empty() ? 1 : 0) << result.err;
    EXPECT_EQ(foundNumbers(result.out), c.found) << result.out;
    if (c.found.empty()) {
      EXPECT_EQ(result.out, "");
      EXPECT_TRUE(result.err.starts_with("vitrine: ")) << result.err;
    } else {
      EXPECT_EQ(result.err, "");
    }
  }
}

TEST(Find, ListsEachPieceOnOneAlignedLine) {
  TempDataFolder folder;
  writeDatabase(folder, "A:TOYS", programDatabase(Pieces));
  const Outcome result = runCommand(folder, {"find", "A:TOYS", "l"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "File#  Name          Manufactured by  Code  Current Value\n"
                        "    1  BOAT, LARGE   REVELL           KIT          125.50\n"
                        "    2  FORD MODEL T  DINKY TOYS       AUTO             12\n"
                        "    3  CAFÉ SIGN     MÜLLER           SIGN             40\n"
                        "    4  lower case    müller\n"
                        "    5  TRACTOR       BRITAINS         FARM            7.5\n");
}

TEST(Find, JsonHoldsEveryFieldOfThePiecesFound) {
  TempDataFolder folder;
  writeDatabase(folder, "A:TOYS", programDatabase(Pieces));
  const Outcome found = runCommand(folder, {"find", "--format", "json", "A:TOYS", "dinky"});
  EXPECT_EQ(found.status, 0);
  const nlohmann::json pieces = nlohmann::json::parse(found.out);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0]["record"], 2);
  EXPECT_EQ(pieces[0]["manufactured_by"], "DINKY TOYS");
  EXPECT_EQ(pieces[0]["purchased"], "01/86");

  const Outcome none = runCommand(folder, {"find", "--format=JSON", "A:TOYS", "zeppelin"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(nlohmann::json::parse(none.out), nlohmann::json::array());
  EXPECT_EQ(none.err, "vitrine: no piece of A:TOYS holds \"zeppelin\".\n");
}

TEST(Find, SaysWhatItFoundNothingIn) {
  TempDataFolder folder;
  writeDatabase(folder, "A:TOYS", programDatabase(Pieces));
  writeDatabase(folder, "A:EMPTY", programDatabase({}));
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"find", "A:TOYS", "revell", "--field", "description"},
       "vitrine: no piece of A:TOYS holds \"revell\" in its Description.\n"},
      {{"find", "A:EMPTY", "x"}, "vitrine: no piece of A:EMPTY holds \"x\".\n"},
      {{"find", "A:TOYS", "½€"},
       "vitrine: \"½€\" holds a character that no field can hold, so no piece holds it.\n"},
  };
  for (const auto& c : cases) {
    const Outcome result = runCommand(folder, c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
  }
}

TEST(Find, AMistakeOrADamagedDatabaseIsStatusTwo) {
  TempDataFolder folder;
  writeDatabase(folder, "A:TOYS", programDatabase(Pieces));
  // A sixth piece written whose count was not.
  testing::DatabaseFiles torn = programDatabase(Pieces);
  torn.pieces += testing::pieceBytes({"FORD GT"}, " 5  ");
  writeDatabase(folder, "A:TORN", torn);
  const struct {
    std::vector<std::string> args;
    std::string firstLine;
  } cases[] = {
      {{"find", "A:TOYS", "x", "--field", "colour"},
       "vitrine: --field takes name, description, maker, code, scale, value, cost or purchased, not "
       "\"colour\".\n"},
      {{"find", "A:TOYS"}, "vitrine: the find command needs a text to find, such as FORD.\n"},
      {{"find", "A:NONE", "x"}, "vitrine: there is no database A:NONE"},
      {{"find", "A:TORN", "ford"}, "vitrine: A:TORN.DAT is 768 bytes long, but a count of 5 needs 640.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstLine);
    const Outcome result = runCommand(folder, c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.starts_with(c.firstLine)) << result.err;
  }
  // The whole records of a damaged database are still searched, and the way out named.
  const Outcome damaged = runCommand(folder, {"find", "A:TORN", "ford"});
  EXPECT_EQ(foundNumbers(damaged.out), (std::vector<int>{2, 5}));
  EXPECT_NE(damaged.err.find("vitrine check --repair A:TORN"), std::string::npos) << damaged.err;
}

}  // namespace
}  // namespace vitrine

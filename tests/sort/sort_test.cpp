/*
 * Checks the index that a sort builds from a piece file: its order, its record numbers, its first
 * and last entries, and what stays when there is nothing fit to sort. The tests on a rig prepare
 * the files, run sortMainFiles to its end, and then look at the screen, the program state and
 * A:TEST.KEY, read back as 30-byte records. A whole sort is expected to give a blank entry, the
 * pieces by name, and an end entry of ZZZZZZ and ****. The last two tests use no rig and call the
 * functions for records, file image and table directly.
 */
#include "sort/sort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "storage/storage_rig.hpp"

namespace vitrine::testing {
namespace {

/// A piece file as the program writes it, with these names in record order.
std::string datOf(const std::vector<std::string>& names) {
  // Record 1 carries the number of pieces and each later record n carries n - 1, so three names
  // give " 3", " 1" and " 2". The seven other fields are the same for every piece, which leaves
  // the name and the record number as the only differences in the index.
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string count = i == 0 ? " " + std::to_string(names.size()) : " " + std::to_string(i);
    out +=
        pieceRecord({names[i], "DESCRIPTION", "MAKER", "CODE", "1:43", "10", "5", "01/87"}, countTail(count));
  }
  return out;
}

// 26 characters of name and 4 of number make the 30 bytes that recordsOf cuts by. Callers pass the
// number with its leading blank, " 2", as the index holds it.
std::string entry(const std::string& name, const std::string& number) {
  return pad(name, 26) + pad(number, 4);
}
// A piece with a blank name has the same 26 bytes of name; only its number text tells it from this
// entry.
const std::string EmptyEntry = entry("", "");
// The stars stand where a piece has its record number, so a piece that is itself named ZZZZZZ
// still differs from the end entry.
const std::string EndEntry = entry("ZZZZZZ", "****");

/// The records of an index file, 30 bytes each.
std::vector<std::string> recordsOf(const std::string& bytes) {
  std::vector<std::string> out;
  // A rest shorter than 30 bytes is dropped: 70 bytes give two records and the last 10 go unseen.
  // A test that cares about the exact length must check the size as well.
  for (std::size_t at = 0; at + 30 <= bytes.size(); at += 30) out.push_back(bytes.substr(at, 30));
  return out;
}

// An index already in the rig is not removed, so a second call on the same rig sorts over the
// result of the first.
void sortDatabase(StorageRig& rig, const std::vector<std::string>& names) {
  rig.folder.write("A:TEST.DAT", datOf(names));
  sortMainFiles(rig.p());
}

// The expected bytes are spelled out without entry or pad, so a wrong width in those helpers would
// show here: ANCHOR and 20 blanks make 26, then " 2  " makes 30. Five records give 150 bytes.
TEST(Sort, BoatAnchorCarGiveTheIndexInNameOrder) {
  StorageRig rig;
  sortDatabase(rig, {"BOAT", "ANCHOR", "CAR"});
  EXPECT_EQ(rig.key(), std::string(30, ' ') + "ANCHOR" + std::string(20, ' ') + " 2  " + "BOAT" +
                           std::string(22, ' ') + " 1  " + "CAR" + std::string(23, ' ') + " 3  " + "ZZZZZZ" +
                           std::string(20, ' ') + "****");
  EXPECT_TRUE(rig.errors.raised.empty());
  EXPECT_FALSE(rig.p().db.files.piece || rig.p().db.files.code || rig.p().db.files.index);
  EXPECT_EQ(rig.dat(), datOf({"BOAT", "ANCHOR", "CAR"}));  // the pieces are not moved
}

// Equal names do not stay in record order. The expected sequences, 2 1 for two and 1 3 2 for
// three, pin down how the sort itself moves entries; a stable sort put in its place would give 1 2
// and fail.
TEST(Sort, OrderRules) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::string> index;  // the records written, in order
  };
  // Names compare by unsigned byte: B is 66, a is 97, b is 98, and \x81 is 129, which as a signed
  // character would be negative and come before Z. The literal is split after \x81 because B and E
  // are hexadecimal digits and would otherwise be read as part of the escape.
  const Case cases[] = {
      {"two equal names: record 2 first",
       {"X", "X"},
       {EmptyEntry, entry("X", " 2"), entry("X", " 1"), EndEntry}},
      {"three equal names: 1, 3, 2",
       {"X", "X", "X"},
       {EmptyEntry, entry("X", " 1"), entry("X", " 3"), entry("X", " 2"), EndEntry}},
      {"no case folding",
       {"b", "B", "a"},
       {EmptyEntry, entry("B", " 2"), entry("a", " 3"), entry("b", " 1"), EndEntry}},
      {"a name beginning with 0 is loaded",
       {"M", "0", "9"},
       {EmptyEntry, entry("0", " 2"), entry("9", " 3"), entry("M", " 1"), EndEntry}},
      {"characters above 127 come after the letters",
       {"\x81"
        "BER",
        "ZZ"},
       {EmptyEntry, entry("ZZ", " 2"),
        entry("\x81"
              "BER",
              " 1"),
        EndEntry}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StorageRig rig;
    sortDatabase(rig, c.names);
    EXPECT_EQ(recordsOf(rig.key()), c.index);
    EXPECT_TRUE(rig.errors.raised.empty());
  }
}

/// Names that once ended the loading (a first character below "0") or stood behind the
/// end entry (after "ZZZZZZ"), each as the first of three pieces: every piece is
/// indexed, in name order, and the end entry comes last.
TEST(Sort, EveryPieceIsIndexedWhateverItsNameWithTheEndEntryLast) {
  struct Case {
    const char* what;
    std::string name;
    bool beforeTheLetters;
  };
  // The names marked true begin with a byte below "0", which is 48: a blank is 32, the apostrophe
  // 39, the dot 46. Those marked false come after M, and "[" is 91, just past Z.
  const Case cases[] = {
      {"blank name", "", true},
      {"zero bytes", std::string(26, '\0'), true},
      {"leading blank", " LEADING", true},
      {"apostrophe", "'57 CHEVY", true},
      {"number sign", "#1 ENGINE", true},
      {"parenthesis", "(BOXED) TRAIN", true},
      {"dash", "-DASH", true},
      {"dot", ".DOT", true},
      {"bracket", "[ABC", false},
      {"ZZZZZZ", "ZZZZZZ", false},
      {"ZZZZZZTOP", "ZZZZZZTOP", false},
      {"PC letter",
       "\x8E"
       "RGER",
       false},  // Ä
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StorageRig rig;
    sortDatabase(rig, {c.name, "M", "A"});
    const std::string named = entry(c.name, " 1");
    // The piece under test is record 1, M is 2 and A is 3, so only the place of the first changes
    // between the two expected lists.
    const std::vector<std::string> expected =
        c.beforeTheLetters
            ? std::vector<std::string>{EmptyEntry, named, entry("A", " 3"), entry("M", " 2"), EndEntry}
            : std::vector<std::string>{EmptyEntry, entry("A", " 3"), entry("M", " 2"), named, EndEntry};
    EXPECT_EQ(recordsOf(rig.key()), expected);
    EXPECT_TRUE(rig.errors.raised.empty());
  }
}

TEST(Sort, AShorterSortLeavesTheOldTailBehindTheNewEndEntry) {
  StorageRig rig;
  std::vector<std::string> names;
  // The letters run backwards, PIECEJ for record 1 down to PIECEA for record 10, so the sort has
  // to reverse the whole list.
  for (int i = 1; i <= 10; ++i) names.push_back("PIECE" + std::string(1, static_cast<char>('A' + 10 - i)));
  sortDatabase(rig, names);
  const std::vector<std::string> before = recordsOf(rig.key());
  ASSERT_EQ(before.size(), 12u);

  names.resize(4);  // a piece file of four pieces, as a repair may leave it
  sortDatabase(rig, names);
  std::vector<std::string> expected{
      EmptyEntry, entry("PIECEG", " 4"), entry("PIECEH", " 3"), entry("PIECEI", " 2"), entry("PIECEJ", " 1"),
      EndEntry};
  // The second sort writes six records over twelve. Records 7 to 12 are still those of the first
  // sort, PIECEF to PIECEJ and the old end entry, so the index now has two end entries and the
  // first one marks where the current list stops.
  expected.insert(expected.end(), before.begin() + 6, before.end());
  EXPECT_EQ(recordsOf(rig.key()), expected);
  EXPECT_EQ(rig.key().size(), 360u);
}

// The rows are read once the sort has returned, so the test proves that all the messages stand on
// the screen together at the end, not when each one appeared.
TEST(Sort, ScreensWhileSorting) {
  StorageRig rig;
  sortDatabase(rig, {"BOAT", "ANCHOR"});
  EXPECT_EQ(rig.row(4), std::string(27, ' ') + "SORT FOR INVENTORY PROGRAM:");
  EXPECT_EQ(rig.row(6), std::string(26, ' ') + "PLEASE WAIT WHILE I SORT DATA:");
  EXPECT_EQ(rig.row(8), std::string(33, ' ') + "LOADING ARRAY:");
  EXPECT_EQ(rig.row(12), std::string(29, ' ') + "SORTING DATA IN ARRAY:");
  EXPECT_EQ(rig.row(16), std::string(34, ' ') + "END OF SORT:");
  EXPECT_EQ(rig.row(20), std::string(29, ' ') + "WRITITNG DATA TO DISK:");
  for (int r : {1, 2, 3, 5, 7, 9, 10, 11, 13, 14, 15, 17, 18, 19, 21, 22, 23, 24, 25})
    EXPECT_EQ(rig.row(r), "") << r;
  EXPECT_TRUE(rig.terminal.exhausted());  // no key is asked for
}

TEST(Sort, NoDataScreen) {
  struct Case {
    const char* what;
    std::string dat;  // empty: no piece file at all
  };
  // The second file is one whole record, 117 + 4 + 7 = 128 bytes, with a count of 0. An empty text
  // stands for no file at all.
  const Case cases[] = {
      {"new database", ""},
      {"count 0", zeros(117) + " 0  " + zeros(7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StorageRig rig;
    const std::string oldIndex = EmptyEntry + entry("OLD", " 1") + EndEntry;
    if (!c.dat.empty()) rig.folder.write("A:TEST.DAT", c.dat);
    // Only the case with a piece file starts with an index. There the old index must survive byte
    // for byte; in the other case the sort must not create one.
    const bool keepIndex = !c.dat.empty();
    if (keepIndex) rig.folder.write("A:TEST.KEY", oldIndex);
    // The key that ends the wait is kept in menuKey, and here it is not even the Return that the
    // screen asks for.
    rig.terminal.type("x");
    sortMainFiles(rig.p());
    EXPECT_EQ(rig.row(12), std::string(23, ' ') + "CAN NOT FIND ANY DATA IN THIS FILE:");
    EXPECT_EQ(rig.row(13), "");
    EXPECT_EQ(rig.row(14), std::string(24, ' ') + "PLEASE CHECK FOR PROPER DATA DISK:");
    EXPECT_EQ(rig.row(20), std::string(39, ' ') + "PRESS RETURN:");
    EXPECT_EQ(rig.row(4), "");  // the sort's own screen was cleared
    EXPECT_EQ(rig.p().menuKey, "x");
    EXPECT_TRUE(rig.terminal.exhausted());
    EXPECT_FALSE(rig.p().db.files.piece || rig.p().db.files.index);
    if (keepIndex) {
      EXPECT_EQ(rig.key(), oldIndex);
    } else {
      EXPECT_FALSE(rig.folder.exists("A:TEST.KEY"));
    }
    EXPECT_TRUE(rig.errors.raised.empty());
  }
}

TEST(Sort, ADamagedPieceFileShowsTheDamageScreenAndLeavesTheIndex) {
  const std::string two = datOf({"BOAT", "ANCHOR"});
  // Two records are 256 bytes, so a count of 4 claims more than there is, and 50 bytes more leave
  // a size of 306 that is no multiple of 128. The other two counts are outside the range whatever
  // the size.
  const struct {
    const char* what;
    std::string dat;
  } cases[] = {
      {"count beyond the records", std::string(two).replace(117, 4, " 4  ")},
      {"count above 999", std::string(two).replace(117, 4, "9999")},
      {"negative count", datOf({"BOAT"}).replace(117, 4, "-1  ")},
      {"torn last record", two + std::string(50, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StorageRig rig;
    const std::string oldIndex = EmptyEntry + entry("OLD", " 1") + EndEntry;
    rig.folder.write("A:TEST.DAT", c.dat);
    rig.folder.write("A:TEST.KEY", oldIndex);
    rig.terminal.type("x");
    sortMainFiles(rig.p());
    EXPECT_EQ(rig.row(12), std::string(18, ' ') + "THE PIECE FILE IS DAMAGED: THE FILES CAN NOT BE SORTED:");
    EXPECT_EQ(rig.row(16), std::string(18, ' ') + "TO MEND IT RUN: vitrine check --repair A:TEST");
    EXPECT_EQ(rig.p().menuKey, "x");
    EXPECT_TRUE(rig.terminal.exhausted());
    EXPECT_FALSE(rig.p().db.files.piece || rig.p().db.files.index);
    EXPECT_EQ(rig.key(), oldIndex);
    EXPECT_EQ(rig.dat(), c.dat);
    EXPECT_TRUE(rig.errors.raised.empty());
  }
}

TEST(Sort, TheWorkTableGrowsBeyondTwoAndAHalfThousandPieces) {
  // More than 999 pieces would be refused as damage by sortMainFiles, so the count is handed
  // straight to sortedIndexRecords.
  constexpr int Count = 3000;
  std::string dat;
  for (int r = 1; r <= Count; ++r) {
    char name[16];
    // 10007 is prime and larger than Count, so no two records share a name, and the order is well
    // mixed: record 1 is N07919, record 2 is N05831.
    std::snprintf(name, sizeof name, "N%05d", (r * 7919) % 10007);
    dat += pieceRecord({name}, countTail(""));
  }
  const std::vector<std::uint8_t> bytes(dat.begin(), dat.end());
  const std::vector<std::uint8_t> image = indexFileImage(sortedIndexRecords(bytes, Count), {});
  const auto index = recordsOf(std::string(image.begin(), image.end()));
  ASSERT_EQ(index.size(), static_cast<std::size_t>(Count + 2));
  EXPECT_EQ(index.front(), EmptyEntry);
  EXPECT_EQ(index.back(), EndEntry);
  // The first and last entries can take part in the check, since blanks sort before N and ZZZZZZ
  // after it.
  EXPECT_TRUE(std::is_sorted(index.begin(), index.end(), [](const std::string& a, const std::string& b) {
    return a.substr(0, 26) < b.substr(0, 26);
  }));
  char fifth[16];
  // 5 * 7919 is 39595, less 3 * 10007 leaves 9574: record 5 must be listed as N09574.
  std::snprintf(fifth, sizeof fifth, "N%05d", (5 * 7919) % 10007);
  EXPECT_NE(std::find(index.begin(), index.end(), entry(fifth, " 5")), index.end());
}

TEST(SortEntries, SortsByNameWithEveryEntryKept) {
  std::mt19937 random(1987);
  for (int size : {1, 2, 3, 5, 8, 13, 64, 100, 257}) {
    SCOPED_TRACE(size);
    // Slot 0 is a filler: the entries to sort begin at index 1, and the checks below start there
    // too.
    std::vector<SortEntry> table(1);
    for (int i = 1; i <= size; ++i) {
      // One to four characters out of five give many equal names in the larger tables, and \xff
      // checks the unsigned order again. The fixed seed makes the same tables on every run.
      std::string name(1 + random() % 4, ' ');
      for (char& ch : name) ch = static_cast<char>("ABZ \xff"[random() % 5]);
      table.push_back({name, std::to_string(i)});
    }
    std::vector<SortEntry> sorted = table;
    sortEntries(sorted);
    // Equal names pass in either order here; OrderRules is the test that fixes it.
    EXPECT_TRUE(std::is_sorted(sorted.begin() + 1, sorted.end(),
                               [](const SortEntry& a, const SortEntry& b) { return a.name < b.name; }));
    // Numbers are unique within a table, so an entry lost or doubled among equal names still
    // shows.
    const auto key = [](const SortEntry& e) { return e.name + "|" + e.number; };
    std::vector<std::string> in, out;
    for (std::size_t i = 1; i < table.size(); ++i) in.push_back(key(table[i]));
    for (std::size_t i = 1; i < sorted.size(); ++i) out.push_back(key(sorted[i]));
    std::sort(in.begin(), in.end());
    std::sort(out.begin(), out.end());
    EXPECT_EQ(in, out);
  }
}

}  // namespace
}  // namespace vitrine::testing

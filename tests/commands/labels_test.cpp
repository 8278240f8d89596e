// The label sheets read back as a printer and a phone meet them: each word's box by
// pdftotext -bbox against the cell of its label, the QR codes by zbarimg from the pages
// as pdftoppm renders them at 300 dpi.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "command_run.hpp"
#include "documents/label_sheets.hpp"
#include "support/stored_database.hpp"

namespace vitrine::testing {
namespace {

using Pieces = std::vector<std::vector<std::string>>;

// 72 points and 25.4 mm are both an inch, so 1 mm is about 2.83 points and a label 38.1 mm wide is
// 108 points.
constexpr double PointsPerMm = 72 / 25.4;
// Half a millimetre, about 1.4 points, the room a word's box may take past its label's edge.
constexpr double Tolerance = 0.5 * PointsPerMm;

struct Word {
  double xMin, yMin, xMax, yMax;  // points from the page's top left corner
  std::string text;
};
struct PageWords {
  double width = 0, height = 0;
  std::vector<Word> words;
};

std::string unescaped(std::string text) {
  // &amp; has to come last. Were it first, the text "&amp;lt;" would become "&lt;" and then "<",
  // though it stands for the four characters "&lt;".
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities)
    for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::string(entity).size(), character);
  return text;
}

// Takes the first attribute of that name from `from` on: past the name it skips =" and stod stops
// at the closing quote, so width="595.3" gives 595.3. The attribute must be there, as nothing
// tells the caller that it was not found.
double attribute(const std::string& xml, std::size_t from, const std::string& name) {
  return std::stod(xml.substr(xml.find(name + "=\"", from) + name.size() + 2));
}

/// Every word of every page with its box, as pdftotext -bbox gives them.
std::vector<PageWords> wordBoxes(const std::filesystem::path& pdf) {
  const std::string xml = commandOutput("pdftotext -bbox '" + pdf.string() + "' - 2>/dev/null");
  std::vector<PageWords> pages;
  for (auto page = xml.find("<page "); page != std::string::npos; page = xml.find("<page ", page + 1)) {
    PageWords words{attribute(xml, page, "width"), attribute(xml, page, "height"), {}};
    const auto end = xml.find("</page>", page);
    // The end of the page bounds the search, or the words of later pages would be counted to this
    // one. When no word is left, find gives npos, which is not below `end` either.
    for (auto at = xml.find("<word ", page); at < end; at = xml.find("<word ", at + 1)) {
      const auto open = xml.find('>', at) + 1;
      words.words.push_back({attribute(xml, at, "xMin"), attribute(xml, at, "yMin"),
                             attribute(xml, at, "xMax"), attribute(xml, at, "yMax"),
                             unescaped(xml.substr(open, xml.find("</word>", at) - open))});
    }
    pages.push_back(std::move(words));
  }
  return pages;
}

/// The cell of place `place` on a sheet, in points.
struct Cell {
  double x, y, w, h;
  // The edges belong to the cell and `margin` widens it on all four sides. A point on the edge
  // that two touching labels share is therefore held by both.
  bool holds(double px, double py, double margin = 0) const {
    return px >= x - margin && px <= x + w + margin && py >= y - margin && py <= y + h + margin;
  }
};
// Places count from 0, while pieces and File# numbers count from 1.
Cell cellOf(const LabelSheet& sheet, int place) {
  const LabelPlace at = labelPlace(sheet, place);
  return {at.x * PointsPerMm, at.y * PointsPerMm, sheet.width * PointsPerMm, sheet.height * PointsPerMm};
}

/// The words of each label, by page and place; every word must lie inside the cell it
/// stands in, to 0.5 mm.
std::map<std::pair<int, int>, std::vector<std::string>> wordsByLabel(const std::filesystem::path& pdf,
                                                                     const LabelSheet& sheet) {
  std::map<std::pair<int, int>, std::vector<std::string>> labels;
  const std::vector<PageWords> pages = wordBoxes(pdf);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    for (const Word& word : pages[p].words) {
      int found = -1;
      // The middle of the word decides its label, and the first place that holds it wins. A word
      // that sticks out over an edge is thus still given to its own label, where the checks below
      // catch it.
      for (int place = 0; place < sheet.labelsPerSheet() && found < 0; ++place)
        if (cellOf(sheet, place).holds((word.xMin + word.xMax) / 2, (word.yMin + word.yMax) / 2))
          found = place;
      if (found < 0) {
        // Without a cell there is nothing to compare the box with, so the word is reported and
        // left out of the result.
        ADD_FAILURE() << "\"" << word.text << "\" on page " << p + 1 << " stands in no label";
        continue;
      }
      const Cell cell = cellOf(sheet, found);
      EXPECT_GE(word.xMin, cell.x - Tolerance) << word.text;
      EXPECT_GE(word.yMin, cell.y - Tolerance) << word.text;
      EXPECT_LE(word.xMax, cell.x + cell.w + Tolerance) << word.text;
      EXPECT_LE(word.yMax, cell.y + cell.h + Tolerance) << word.text;
      // Pages and places count from 0 in the key. The words of a label keep the order in which
      // pdftotext gives them.
      labels[{static_cast<int>(p), found}].push_back(word.text);
    }
  }
  return labels;
}

// Compares whole words, so "A" is not found in "CAR".
bool holds(const std::vector<std::string>& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

/// Pieces named PIECE 1, PIECE 2, ..., with makers, codes, scales and dates.
Pieces numberedPieces(int count) {
  Pieces pieces;
  for (int n = 1; n <= count; ++n) {
    // Room for 26 characters, the length of the longest names used here, and the closing zero. The
    // number has three digits at least: piece 7 is "PIECE 007".
    char name[27];
    std::snprintf(name, sizeof name, "PIECE %03d", n);
    // Odd pieces are by DINKY TOYS and even ones by MATCHBOX, which the search for maker=MATCHBOX
    // relies on.
    pieces.push_back(
        {name, "", n % 2 ? "DINKY TOYS" : "MATCHBOX", "C" + std::to_string(n), "1:43", "", "", "06/85"});
  }
  return pieces;
}

class Labels : public ::testing::Test {
 protected:
  void write(const Pieces& pieces) { writeDatabase(folder, "A:COINS", programDatabase(pieces)); }
  // Puts the command, the database and the output file before the case's own options. Each run
  // names the same file, so a later run in one test writes over the earlier one, and the readers
  // below look at the last.
  Outcome labels(std::vector<std::string> args) {
    args.insert(args.begin(), {"labels", "A:COINS", "-o", pdf.string()});
    return runCommand(folder, args);
  }
  // value() throws when the name is not a sheet, so this is for names that the test knows to be
  // good.
  static LabelSheet sheet(const std::string& name) {
    std::string problem;
    return labelSheetOf(name, problem).value();
  }
  /// The File# on each label, by page and place.
  std::map<std::pair<int, int>, int> numbersByLabel(const LabelSheet& s) const {
    // Takes the word that begins with "#": "#12" gives 12. Labels without one are left out of the
    // map, so comparing whole maps also shows that no further label was printed. A piece whose own
    // texts begin with "#" would disturb this.
    std::map<std::pair<int, int>, int> numbers;
    for (const auto& [where, words] : wordsByLabel(pdf, s))
      for (const std::string& word : words)
        if (word.starts_with("#")) numbers[where] = std::stoi(word.substr(1));
    return numbers;
  }

  // Must stay ahead of `pdf`, whose initial value uses the folder's path; members are initialised
  // in the order they are declared.
  TempDataFolder folder;
  std::filesystem::path pdf = folder.path() / "labels.pdf";
};

TEST_F(Labels, OnEverySheetEachLabelsTextStaysInsideItsCell) {
  // A full first sheet and two labels on the second, among them the hardest texts.
  for (const std::string name :
       {"L7160", "L7163", "L7651", "5160", "5163", "custom:letter,50x30,4x8,10,5,52,32"}) {
    SCOPED_TRACE(name);
    const LabelSheet s = sheet(name);
    // Two more than a sheet holds forces a second page: 21 labels of L7160 make 23 pieces.
    Pieces pieces = numberedPieces(s.labelsPerSheet() + 2);
    // W and M are among the widest letters, and the texts are long, so this label strains the
    // width.
    pieces[0] = {std::string(26, 'W'), "", "MMMMMMMMMMMMMMMMMMMM", "WWWWWWWW", "MMMMMMMM", "", "", "12/99"};
    // The bytes 90, 9C and 9A are É, £ and Ü in the PC character set. The PDF has to give them
    // back as Unicode, which is checked below.
    pieces[1] = {"A WIDE NAME IN WORDS MMMMM", "", "CAF\x90 \x9c ROYAL M\x9aLLER", "", "", "", "", ""};
    // A piece with all its texts blank still gets a label, so the later pieces keep their places.
    pieces[2] = {"", "", "", "", "", "", "", ""};
    write(pieces);
    const Outcome made = labels({"--sheet", name});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::vector<PageWords> pages = wordBoxes(pdf);
    ASSERT_EQ(pages.size(), 2u);
    const PaperSize paper = paperSizeInMm(s.paper);
    EXPECT_NEAR(pages[0].width, paper.width * PointsPerMm, 0.5);
    EXPECT_NEAR(pages[0].height, paper.height * PointsPerMm, 0.5);
    const std::map<std::pair<int, int>, int> numbers = numbersByLabel(s);
    // Has to hold before the loop, since at() throws for a label without a number.
    ASSERT_EQ(numbers.size(), pieces.size());
    for (int n = 1; n <= static_cast<int>(pieces.size()); ++n) {
      // Piece n stands at place n - 1, counted over all sheets. On L7160 piece 22 is place 21, and
      // 21 / 21 and 21 % 21 give page 1, place 0.
      const int place = n - 1;
      EXPECT_EQ(numbers.at({place / s.labelsPerSheet(), place % s.labelsPerSheet()}), n);
    }
    const auto words = wordsByLabel(pdf, s);
    EXPECT_TRUE(holds(words.at({0, 1}), "CAF\u00c9")) << "PC letters";
    EXPECT_TRUE(holds(words.at({0, 1}), "\u00a3"));
    EXPECT_TRUE(holds(words.at({0, 1}), "M\u00dcLLER"));
    // The blank Name's label has its reference alone.
    EXPECT_EQ(words.at({0, 2}), (std::vector<std::string>{"A:COINS", "#3"}));
  }
}

TEST_F(Labels, TextShrinksToSixPointsThenWrapsAtBlanksAndIsCutWithAnEllipsis) {
  // Three ways for a name to go: one without a blank, which can only be cut; one with blanks,
  // which can wrap; and one that is short.
  write({{std::string(26, 'W'), "", "DINKY TOYS", "", "", "", "", ""},
         {"FORD MODEL T SALOON 1927 A", "", "MATCHBOX", "", "", "", "", ""},
         {"CAR", "", "", "", "", "", "", ""}});
  const Outcome made = labels({"--sheet", "L7651"});
  ASSERT_EQ(made.status, 0) << made.err;
  const auto words = wordsByLabel(pdf, sheet("L7651"));
  // 26 wide letters are wider than a 38.1 mm label at 6 points: cut, said on stderr.
  const std::vector<std::string>& wide = words.at({0, 0});
  ASSERT_FALSE(wide.empty());
  EXPECT_TRUE(wide.front().starts_with("WWWW")) << wide.front();
  EXPECT_TRUE(wide.front().ends_with("\u2026")) << wide.front();
  // size() counts bytes and the ellipsis takes 3 of them in UTF-8, so at most 22 of the 26 letters
  // may be left.
  EXPECT_LT(wide.front().size(), 26u);
  // The message has to quote the very text found on the label, so what is printed and what is said
  // cannot drift apart.
  EXPECT_NE(made.err.find("vitrine: the label of piece 1 shows its Name \"" + std::string(26, 'W') +
                          "\" as \"" + wide.front() + "\", all that fits at 6 pt.\n"),
            std::string::npos)
      << made.err;
  // A name of words wraps at its blanks, each word whole.
  for (const char* word : {"FORD", "MODEL", "T", "SALOON", "1927", "A"})
    EXPECT_TRUE(holds(words.at({0, 1}), word)) << word;
  // Wrapping loses nothing, so piece 2 must not be mentioned.
  EXPECT_EQ(made.err.find("piece 2"), std::string::npos) << made.err;
  // No text is set below 6 points: its box is at least as high as 6-point DejaVu Sans.
  for (const PageWords& page : wordBoxes(pdf))
    for (const Word& word : page.words) EXPECT_GE(word.yMax - word.yMin, 6 * 1.16) << word.text;

  // A label with room for less than a line shows nothing and says what it leaves out.
  const Outcome tiny = labels({"--sheet", "custom:a4,30x3,2x2,10,10,40,10"});
  // Labels 3 mm high, about 8.5 points, are still a sheet that can be printed: the command says
  // what it left out and ends with 0.
  ASSERT_EQ(tiny.status, 0) << tiny.err;
  EXPECT_NE(tiny.err.find("vitrine: the label of piece 3 has no room for its Name \"CAR\".\n"),
            std::string::npos)
      << tiny.err;
  // at(0) throws if there is no page, so this asks for a page that exists and is blank.
  EXPECT_TRUE(wordBoxes(pdf).at(0).words.empty());
}

TEST_F(Labels, SkipAndPiecesPlaceTheChosenLabels) {
  write(numberedPieces(30));
  const LabelSheet s = sheet("L7160");
  struct Case {
    std::vector<std::string> args;
    // Skipped places count from the first sheet's start, so --skip 4 puts the first label at place
    // 4. After --skip 20 one label fits on the 21 of L7160 and the next two go to page 1.
    // "30,2,2-2" gives 2 and 30: the order is that of the File# and a piece named twice is printed
    // once. A search and --pieces both have to pick a piece, so the MATCHBOX ones among 1 to 6 are
    // 2, 4 and 6.
    std::map<std::pair<int, int>, int> expected;  // page and place: File#
  } cases[] = {
      {{"--skip", "4", "--pieces", "3,7,12-14"},
       {{{0, 4}, 3}, {{0, 5}, 7}, {{0, 6}, 12}, {{0, 7}, 13}, {{0, 8}, 14}}},
      {{"--skip", "20", "--pieces", "14-16"}, {{{0, 20}, 14}, {{1, 0}, 15}, {{1, 1}, 16}}},
      {{"--pieces", "30,2,2-2"}, {{{0, 0}, 2}, {{0, 1}, 30}}},
      {{"--search", "maker=MATCHBOX", "--pieces", "1-6"}, {{{0, 0}, 2}, {{0, 1}, 4}, {{0, 2}, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.at(1));
    const Outcome made = labels(c.args);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(numbersByLabel(s), c.expected);
  }
  // Every piece, a sheet and 9 more, in File# order.
  ASSERT_EQ(labels({}).status, 0);
  const auto all = numbersByLabel(s);
  // 21 labels on the first sheet and 9 on the second, whose last place is therefore 8.
  ASSERT_EQ(all.size(), 30u);
  EXPECT_EQ(all.at({1, 8}), 30);
}

TEST_F(Labels, SortedFollowsTheNameIndex) {
  write({{"ZEBRA", "", "", "", "", "", "", ""},
         {"ANT", "", "", "", "", "", "", ""},
         {"MOLE", "", "", "", "", "", "", ""}});
  ASSERT_EQ(labels({"--sorted"}).status, 0);
  // By name the order is ANT, MOLE, ZEBRA, which are pieces 2, 3 and 1; the label keeps the
  // piece's own number.
  EXPECT_EQ(numbersByLabel(sheet("L7160")),
            (std::map<std::pair<int, int>, int>{{{0, 0}, 2}, {{0, 1}, 3}, {{0, 2}, 1}}));
}

TEST_F(Labels, MistakesAreRefusedAndNothingIsWritten) {
  write(numberedPieces(12));
  const struct {
    // A custom sheet gives paper, label size, columns x rows, top and left margin, and the steps
    // across and down. With 70 mm labels, 3 columns, a left margin of 1 and a step of 70, the last
    // column ends at 1 + 2 x 70 + 70 = 211 mm. On the Letter sheet the last row ends at 12.7 + 10
    // x 25.4 + 25.4 = 292.1 mm.
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{"--skip", "21"}, "--skip takes 0 to 20: a sheet of L7160 holds 21 labels."},
      {{"--skip", "-1"}, "--skip takes 0 to 20"},
      {{"--sheet", "custom:a4,70x37,2x2,0,0,70,37", "--skip", "4"},
       "--skip takes 0 to 3: the custom sheet holds 4 labels."},
      {{"--sheet", "L7999"}, "--sheet takes L7160, L7163, L7651, 5160, 5163 or custom:"},
      {{"--sheet", "custom:a4,70x37,3x8,0,0,70"}, "--sheet takes"},
      {{"--sheet", "custom:a5,70x37,3x8,0,0,70,37"}, "--sheet takes"},
      {{"--sheet", "custom:a4,0x37,3x8,0,0,70,37"}, "--sheet takes"},
      {{"--sheet", "custom:a4,70x37,3x8,0,1,70,37"},
       "the sheet custom:a4,70x37,3x8,0,1,70,37 cannot be printed: its labels pass the paper's right edge: "
       "the last "
       "column ends at 211 mm and A4 paper is 210 mm wide."},
      {{"--sheet", "custom:letter,66.675x25.4,3x11,12.7,4.7625,69.85,25.4"},
       "its labels pass the paper's bottom edge: the last row ends at 292.1 mm and Letter paper is 279.4 mm "
       "high."},
      {{"--sheet", "custom:a4,70x37,3x7,0,0,60,37"},
       "its labels overlap: they are 70 mm wide and 60 mm apart across."},
      {{"--pieces", "3,,7"}, "--pieces takes File# numbers and ranges, such as 3,7,12-20, not \"3,,7\"."},
      {{"--pieces", "9-2"}, "--pieces takes"},
      {{"--pieces", "0"}, "--pieces takes"},
      {{"--pieces", "x"}, "--pieces takes"},
      {{"--pieces", "5,13-14"}, "there is no piece 13 among the 12 pieces of A:COINS; nothing was written."},
      {{"--link", "https://example.org/cars.html#top"}, "--link takes the address of the published page"},
      {{"--link", "https://example.org/my cars.html"}, "--link takes the address"},
      {{"--search", "colour=RED"}, "--search takes FIELD=TEXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const Outcome made = labels(c.args);
    EXPECT_EQ(made.status, 2);
    EXPECT_NE(made.err.find(c.said), std::string::npos) << made.err;
    // The cases share one folder and none may write, so a file left by any of them shows at once.
    EXPECT_FALSE(std::filesystem::exists(pdf));
  }
  // A PDF is not for the terminal.
  const Outcome toTerminal = runCommand(folder, {"labels", "A:COINS"}, "", true);
  // This run does not go through labels(), which would add -o and so give the PDF a file to go to.
  EXPECT_EQ(toTerminal.status, 2);
  EXPECT_EQ(toTerminal.out, "");
}

TEST_F(Labels, ASearchThatPicksNothingWritesNoFileAndEndsWithStatus1) {
  write({{"CAR", "", "DINKY TOYS", "", "", "", "", ""}});
  const Outcome none = labels({"--search", "maker=Dinky Toys"});
  // Status 1 and not 2: the request was understood, but there is nothing to print. The search
  // minds capitals, and the second line names the spelling that would have found the piece.
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err,
            "vitrine: --search \"maker=Dinky Toys\" finds no piece of A:COINS, so no document was written.\n"
            "vitrine: the screens store texts in capitals: --search \"maker=DINKY TOYS\" picks piece 1.\n");
  EXPECT_FALSE(std::filesystem::exists(pdf));
  // The same database, now without pieces. The message has to speak of the empty database, not of
  // a search.
  write({});
  const Outcome empty = labels({});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "vitrine: A:COINS holds no piece.\nvitrine: no labels were written.\n");
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

/// A page rendered in grey at 300 dpi by pdftoppm.
struct Raster {
  int width = 0, height = 0;
  std::string pixels;  // one byte a pixel, 255 white
  // The pixels lie row by row from the top. The cast matters where char is signed: white, 255,
  // would come out as -1 and pass for ink.
  unsigned char at(int x, int y) const { return static_cast<unsigned char>(pixels[y * width + x]); }
};
// Has to agree with the -r 300 given to pdftoppm, since pixels are turned into points and back
// with it.
constexpr double Dpi = 300;

Raster rendered(const std::filesystem::path& pdf, int page, const std::filesystem::path& folder) {
  // With -singlefile pdftoppm adds no page number to the name, so the image is page.pgm, and a
  // second call in the same folder writes over it.
  const std::string stem = (folder / "page").string();
  commandOutput("pdftoppm -r 300 -gray -singlefile -f " + std::to_string(page) + " -l " +
                std::to_string(page) + " '" + pdf.string() + "' '" + stem + "'");
  std::ifstream in(stem + ".pgm", std::ios::binary);
  std::string magic;
  Raster raster;
  int most = 0;
  in >> magic >> raster.width >> raster.height >> most;
  // Reading the numbers stops in front of the one blank character that ends the heading. Left
  // unread, it would count as the first pixel and shift the whole image by one.
  in.get();
  raster.pixels.resize(static_cast<std::size_t>(raster.width) * raster.height);
  in.read(raster.pixels.data(), static_cast<std::streamsize>(raster.pixels.size()));
  EXPECT_EQ(magic, "P5");
  return raster;
}

/// What zbarimg reads in one cell of the page, the cell's pixels alone.
std::string codesIn(const Raster& page, const Cell& cell, const std::filesystem::path& folder) {
  // Cuts off to whole pixels: 72 points are 300 pixels.
  const auto px = [](double points) { return static_cast<int>(points / 72 * Dpi); };
  const int x0 = px(cell.x), y0 = px(cell.y), w = px(cell.w), h = px(cell.h);
  const std::filesystem::path file = folder / "cell.pgm";
  {
    // The inner block closes the file, and so writes out all of it, before zbarimg opens it.
    std::ofstream out(file, std::ios::binary);
    out << "P5\n" << w << ' ' << h << "\n255\n";
    // Copies the cell's part of each row into an image of its own, so a code on a neighbouring
    // label cannot be read in its place.
    for (int y = y0; y < y0 + h; ++y) out.write(page.pixels.data() + y * page.width + x0, w);
  }
  // --raw gives the bare contents of a code and a line break; a cell without a code gives an empty
  // text.
  return commandOutput("zbarimg -q --raw '" + file.string() + "' 2>/dev/null");
}

struct Box {
  // Starts inside out, with the left far right of the right, so the first dark pixel sets all four
  // sides. Without any ink it stays so.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // in pixels, right and bottom past the ink
};

/// The box of the dark pixels of a cell outside the boxes of the words.
Box inkBesideTheText(const Raster& page, const Cell& cell, const std::vector<Word>& words) {
  const auto px = [](double points) { return static_cast<int>(points / 72 * Dpi); };
  Box box;
  for (int y = px(cell.y); y < px(cell.y + cell.h); ++y) {
    for (int x = px(cell.x); x < px(cell.x + cell.w); ++x) {
      // Darker than the middle grey counts as ink; the lighter shades that smoothing leaves along
      // edges do not.
      if (page.at(x, y) > 128) continue;
      const double pointX = x * 72 / Dpi, pointY = y * 72 / Dpi;
      // The pixel is turned back into points, the unit of the words' boxes. Each box is widened by
      // 1 point, so the rim of a letter is not taken for part of the code.
      const bool text = std::any_of(words.begin(), words.end(), [&](const Word& w) {
        return pointX >= w.xMin - 1 && pointX <= w.xMax + 1 && pointY >= w.yMin - 1 && pointY <= w.yMax + 1;
      });
      if (text) continue;
      // Right and bottom lie one pixel past the ink, so right - left is the width: ink from 10 to
      // 19 gives 20 - 10 = 10.
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
             std::max(box.bottom, y + 1)};
    }
  }
  return box;
}

TEST_F(Labels, EachQrCodeReadsBackToItsPiecesRowAndLiesInsideItsLabel) {
  for (const std::string name : {"L7160", "L7163", "L7651", "5160", "5163"}) {
    SCOPED_TRACE(name);
    const LabelSheet s = sheet(name);
    Pieces pieces = numberedPieces(4);
    // The longest name leaves the code of piece 2 the least room beside the text.
    pieces[1][0] = std::string(26, 'W');
    write(pieces);
    const Outcome made = labels({"--sheet", name, "--skip", "1", "--link", "https://example.org/cars.html"});
    ASSERT_EQ(made.status, 0) << made.err;
    const Raster page = rendered(pdf, 1, folder.path());
    // A4 at 300 dpi is 2480 pixels wide and Letter 2550, so a smaller width means that the page
    // was not rendered, and the loops below would have nothing to look at.
    ASSERT_GT(page.width, 2000);
    const std::vector<Word> words = wordBoxes(pdf).at(0).words;
    for (int n = 1; n <= 4; ++n) {
      SCOPED_TRACE(n);
      // One place is skipped, so piece n stands at place n and not at n - 1.
      const Cell cell = cellOf(s, n);
      EXPECT_EQ(codesIn(page, cell, folder.path()),
                "https://example.org/cars.html#p" + std::to_string(n) + "\n");
      // The ink that no word of the text accounts for is the code: its modules a
      // square of 15 mm or more.
      const Box code = inkBesideTheText(page, cell, words);
      // 15 mm are 177.2 pixels. The added 1 lets a code of 177 whole pixels pass.
      EXPECT_GE(code.right - code.left + 1, 15 / 25.4 * Dpi);  // to the pixel
      EXPECT_NEAR(code.right - code.left, code.bottom - code.top, 2);
    }
    // Place 0 was left free by --skip 1, so nothing may be read there.
    EXPECT_EQ(codesIn(page, cellOf(s, 0), folder.path()), "") << "the label skipped";
    // Nothing is drawn outside the labels.
    int inkOutside = 0;
    for (int y = 0; y < page.height; ++y) {
      for (int x = 0; x < page.width; ++x) {
        // A stricter bound than for the code's box: fainter grey counts as ink here too.
        if (page.at(x, y) > 200) continue;
        const double px = x * 72 / Dpi, py = y * 72 / Dpi;
        bool inside = false;
        // Looks at the four printed labels alone, so ink in the skipped label, or in places after
        // the fourth, counts as outside. The margin of 0.5 points forgives a pixel on the edge.
        for (int place = 1; place <= 4 && !inside; ++place) inside = cellOf(s, place).holds(px, py, 0.5);
        inkOutside += inside ? 0 : 1;
      }
    }
    EXPECT_EQ(inkOutside, 0);
  }
}

TEST_F(Labels, LabelsLessThan20MillimetresHighHaveNoCodeSaidOnce) {
  write(numberedPieces(3));
  const Outcome made = labels(
      {"--sheet", "custom:a4,38.1x16.9,5x16,13,4.75,40.6,16.9", "--link", "https://example.org/cars.html"});
  ASSERT_EQ(made.status, 0) << made.err;
  // Three labels go without a code, yet the whole error text is this one line, so it is said for
  // the sheet and not for each piece.
  EXPECT_EQ(
      made.err,
      "vitrine: the labels are 38.1 x 16.9 mm, less than 20 mm high or wide, so they carry no QR code.\n");
  // Reads the whole page at once, since a code anywhere on it would be wrong.
  EXPECT_EQ(commandOutput("pdftoppm -r 300 -gray -singlefile '" + pdf.string() + "' '" +
                          (folder.path() / "page").string() + "' && zbarimg -q --raw '" +
                          (folder.path() / "page.pgm").string() + "' 2>/dev/null"),
            "");
}

}  // namespace
}  // namespace vitrine::testing

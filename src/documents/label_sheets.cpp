/*
 * Works out the geometry and the contents of label sheets, with lengths in millimetres.
 * labelSheetOf() turns an option into a sheet, either a named one or a custom one that
 * customSheet() parses and misfit() checks against its paper. The sheet then goes to labelPlace()
 * for the position of each label and to linkCodeSide() for the size of its code, while
 * pieceLabel() fills in the texts from a stored record. Nothing is drawn here.
 */
#include "documents/label_sheets.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "console/text.hpp"
#include "storage/stored_database.hpp"

namespace vitrine {

namespace {

constexpr const char* SheetForms =
    "--sheet takes L7160, L7163, L7651, 5160, 5163 or custom:PAPER,WxH,COLSxROWS,TOP,LEFT,ACROSS,DOWN in "
    "millimetres, PAPER a4 or letter (such as custom:a4,70x37,3x8,0,0,70,37)";

/// Lengths beyond this are no sheet's, and more labels a row or a column no sheet's.
constexpr double LongestLength = 1000;
constexpr int MostLabelsInALine = 100;
/// How far a label may pass the edge by the rounding of millimetres given to 0.01.
constexpr double EdgeTolerance = 0.005;

/// The comma-separated parts of a text.
std::vector<std::string_view> parts(std::string_view text, char separator) {
  // Empty parts are kept, so "a4,,3x8" gives three and a missing value is noticed instead of
  // moving the later ones forward. The parts are views into the text, which must outlive them.
  std::vector<std::string_view> found;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    found.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return found;
    start = end + 1;
  }
}

std::optional<double> length(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be the number, so "70mm" and "70 " are refused.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Written as a negated range so that NaN, which from_chars can read, fails it as well.
  if (!(value >= 0 && value <= LongestLength)) return std::nullopt;
  return value;
}

std::optional<int> count(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // At least 1, because labelPlace() divides by the number of columns.
  if (value < 1 || value > MostLabelsInALine) return std::nullopt;
  return value;
}

std::string millimetres(double value) { return millimetreText(value) + " mm"; }

/// A custom sheet from the text after "custom:"; nothing when the text is not of that form.
std::optional<LabelSheet> customSheet(std::string_view text) {
  const std::vector<std::string_view> fields = parts(text, ',');
  // The seven are paper, size, grid, top, left, across and down, in that order.
  if (fields.size() != 7) return std::nullopt;
  LabelSheet sheet;
  sheet.name = "custom";
  const std::string paper = lowerCase(fields[0]);
  if (paper != "a4" && paper != "letter") return std::nullopt;
  sheet.paper = paper == "a4" ? Paper::A4 : Paper::Letter;
  // The lowered copies need names of their own: size and grid hold views into them, and lowering
  // also lets 70X37 pass.
  const std::string sizeText = lowerCase(fields[1]), gridText = lowerCase(fields[2]);
  const std::vector<std::string_view> size = parts(sizeText, 'x');
  const std::vector<std::string_view> grid = parts(gridText, 'x');
  if (size.size() != 2 || grid.size() != 2) return std::nullopt;
  const auto width = length(size[0]), height = length(size[1]);
  const auto columns = count(grid[0]), rows = count(grid[1]);
  const auto top = length(fields[3]), left = length(fields[4]);
  const auto across = length(fields[5]), down = length(fields[6]);
  if (!width || !height || !columns || !rows || !top || !left || !across || !down) return std::nullopt;
  // length() accepts 0, which suits a margin or the step of a single row or column but not the
  // label itself.
  if (*width <= 0 || *height <= 0) return std::nullopt;
  sheet.width = *width;
  sheet.height = *height;
  sheet.columns = *columns;
  sheet.rows = *rows;
  sheet.top = *top;
  sheet.left = *left;
  sheet.across = *across;
  sheet.down = *down;
  return sheet;
}

/// Why the labels of a sheet do not stand on its paper side by side; empty when they do.
std::string misfit(const LabelSheet& sheet) {
  const PaperSize paper = paperSizeInMm(sheet.paper);
  const std::string paperName = sheet.paper == Paper::A4 ? "A4" : "Letter";
  // The last label begins one step fewer than there are columns from the left margin: for 3
  // columns of 70 mm, 70 mm apart, 0 + 2 * 70 + 70 = 210, just the width of A4.
  const double right = sheet.left + (sheet.columns - 1) * sheet.across + sheet.width;
  const double bottom = sheet.top + (sheet.rows - 1) * sheet.down + sheet.height;
  if (right > paper.width + EdgeTolerance)
    return "its labels pass the paper's right edge: the last column ends at " + millimetres(right) + " and " +
           paperName + " paper is " + millimetres(paper.width) + " wide";
  if (bottom > paper.height + EdgeTolerance)
    return "its labels pass the paper's bottom edge: the last row ends at " + millimetres(bottom) + " and " +
           paperName + " paper is " + millimetres(paper.height) + " high";
  // The step matters only with a second column to overlap; labels that touch are accepted.
  if (sheet.columns > 1 && sheet.across + EdgeTolerance < sheet.width)
    return "its labels overlap: they are " + millimetres(sheet.width) + " wide and " +
           millimetres(sheet.across) + " apart across";
  if (sheet.rows > 1 && sheet.down + EdgeTolerance < sheet.height)
    return "its labels overlap: they are " + millimetres(sheet.height) + " high and " +
           millimetres(sheet.down) + " apart down";
  return "";
}

}  // namespace

std::string millimetreText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string shown = text;
  // Two decimals are always printed, so the zeros stop at the point at the latest: 38.10 becomes
  // 38.1, and 210.00 becomes "210.", which loses its point next.
  shown.erase(shown.find_last_not_of('0') + 1);
  if (shown.back() == '.') shown.pop_back();
  return shown;
}

const std::vector<LabelSheet>& namedLabelSheets() {
  // Each row gives name, paper, width, height, columns, rows, top, left, across and down.
  // labelSheetOf() returns these without calling misfit(), so a new row has to fit its paper by
  // itself: the L7160 ends at 7.21 + 2 * 66.04 + 63.5 = 202.79 of 210 mm. The list is built once,
  // so the reference stays valid.
  static const std::vector<LabelSheet> sheets{
      {"L7160", Paper::A4, 63.5, 38.1, 3, 7, 15.15, 7.21, 66.04, 38.1},
      {"L7163", Paper::A4, 99.1, 38.1, 2, 7, 15.15, 4.65, 101.6, 38.1},
      {"L7651", Paper::A4, 38.1, 21.2, 5, 13, 10.7, 4.75, 40.6, 21.2},
      {"5160", Paper::Letter, 66.675, 25.4, 3, 10, 12.7, 4.7625, 69.85, 25.4},
      {"5163", Paper::Letter, 101.6, 50.8, 2, 5, 12.7, 3.96875, 106.3625, 50.8},
  };
  return sheets;
}

PaperSize paperSizeInMm(Paper paper) {
  return paper == Paper::A4 ? PaperSize{210, 297} : PaperSize{215.9, 279.4};
}

std::optional<LabelSheet> labelSheetOf(std::string_view option, std::string& problem) {
  // Names are matched without regard to case, and before the custom form is tried.
  const std::string low = lowerCase(option);
  for (const LabelSheet& sheet : namedLabelSheets())
    if (lowerCase(sheet.name) == low) return sheet;
  constexpr std::string_view Custom = "custom:";
  const std::optional<LabelSheet> custom =
      low.starts_with(Custom) ? customSheet(option.substr(Custom.size())) : std::nullopt;
  if (!custom) {
    // A text of the wrong form gets the list of forms; one that parses but does not fit its paper
    // gets the reason from misfit() below.
    problem = std::string(SheetForms) + ", not " + quotedInput(option) + ".";
    return std::nullopt;
  }
  if (const std::string why = misfit(*custom); !why.empty()) {
    problem = "the sheet " + std::string(option) + " cannot be printed: " + why + ".";
    return std::nullopt;
  }
  return custom;
}

LabelPlace labelPlace(const LabelSheet& sheet, int place) {
  // Places count from 0, along a row and then down. On the L7160 place 4 is column 1 of row 1, at
  // 7.21 + 66.04 = 73.25 from the left and 15.15 + 38.1 = 53.25 from the top. A place beyond the
  // last label is not caught here, so the caller must keep it below columns * rows.
  const int column = place % sheet.columns;
  const int row = place / sheet.columns;
  return {sheet.left + column * sheet.across, sheet.top + row * sheet.down};
}

bool carriesLinkCode(const LabelSheet& sheet) {
  return sheet.height >= LeastLinkedLabelSide && sheet.width >= LeastLinkedLabelSide;
}

double linkCodeSide(const LabelSheet& sheet, int modules) {
  constexpr double Least = 15, Most = 24, QuietModules = 8;
  // A side of 0 means no code; the check on modules also guards the division below.
  if (!carriesLinkCode(sheet) || modules <= 0) return 0;
  // As large as the label lets it be up to Most, leaving half a narrow label to the
  // text, and larger where the modules would be less than 15 mm, as far as it can.
  const double room = std::min(sheet.height, sheet.width);
  // For a label 38.1 wide and 21.2 high this is the least of 21.2, 24 and 19.05, so 19.05.
  const double chosen = std::min({sheet.height, Most, std::max(Least, sheet.width / 2)});
  // The side at which the modules alone, without the quiet ones around them, measure 15 mm: for 25
  // modules 15 * 33 / 25 = 19.8. That is above the 19.05 of the example and within its room of
  // 21.2, so 19.8 is returned.
  const double forModules = Least * (modules + QuietModules) / modules;
  return std::min(room, std::max(chosen, forModules));
}

PieceLabel pieceLabel(const PieceBuffer& record, int number, const std::string& database,
                      const std::string& linkBase) {
  PieceLabel label;
  label.record = number;
  label.name = cleanField(record, field::Name);
  label.maker = cleanField(record, field::Maker);
  label.code = cleanField(record, field::Code);
  label.scale = cleanField(record, field::Scale);
  label.purchased = cleanField(record, field::Purchased);
  // The reference joins the database's name and the record number, as in "models #12"; the link
  // ends in #p12 and is set only when there is a base for it.
  label.reference = database + " #" + std::to_string(number);
  if (!linkBase.empty()) label.link = linkBase + "#p" + std::to_string(number);
  return label;
}

}  // namespace vitrine

// The piece form: a shaded box with the numbered captions, the date line, the
// database name over the top edge and the code columns at both sides.

#include <string>

#include "entry/entry.hpp"
#include "entry/locations.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

constexpr char Shade = static_cast<char>(176);
constexpr int BoxLeft = 10;
constexpr int BoxRight = 68;  // the right edge takes columns 68 and 69
constexpr int BoxTop = 5;
constexpr int BoxBottom = 16;
constexpr int BoxWidth = 60;
constexpr int CaptionColumn = 13;

void drawBox(Program& p) {
  const std::string edge = repeat(BoxWidth, Shade);
  const std::string side = repeat(2, Shade);
  p.con.printAt(BoxTop, BoxLeft, {edge}, loc::FormTopEdge);
  for (int row = BoxTop + 1; row <= BoxBottom; ++row) p.con.printAt(row, BoxLeft, {side}, loc::FormLeftEdge);
  p.con.printAt(BoxBottom, BoxLeft, {edge}, loc::FormBottomEdge);
  for (int row = BoxBottom; row >= BoxTop + 1; --row)
    p.con.printAt(row, BoxRight, {side}, loc::FormRightEdge);
}

void drawCaptions(Program& p) {
  for (int n = 1; n <= FieldCount; ++n)
    p.con.printAt(FormFirstRow + n, CaptionColumn,
                  {"(", num(static_cast<float>(n)), ")=", p.db.fieldLabels[n - 1]}, loc::FormCaption);
}

}  // namespace

void drawPieceForm(Program& p) {
  drawBox(p);
  drawCaptions(p);
  p.con.printAt(3, 10, {"Todays Date:", p.con.dateText(), blanks(23), "File# - "}, loc::FormDateLine);
  p.con.printAt(BoxTop, 30, {blanks(3), p.db.pieceFilePath, blanks(4)}, loc::FormDatabaseName);
  showCodes(p);
}

void showPieceValues(Program& p) {
  for (int n = 1; n <= FieldCount; ++n)
    p.con.printAt(FormFirstRow + n, FormValueColumn, {p.db.workingPiece[n - 1]}, loc::FormValue);
}

void showPieceNumber(Program& p, int number) {
  p.con.printAt(3, 65, {num(static_cast<float>(number))}, loc::FormPieceNumber);
}

}  // namespace vitrine

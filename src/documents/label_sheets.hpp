#pragma once
// `vitrine labels`: the sheets of labels that the command prints on, and what each label
// of a piece says.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/report_options.hpp"
#include "storage/database.hpp"

namespace vitrine {

/// The geometry of a sheet of labels, in millimetres: the first label's top left corner
/// from the paper's, and the pitch (a label and the gap after it) across and down.
struct LabelSheet {
  std::string name;  // "L7160", or "custom"
  Paper paper = Paper::A4;
  double width = 0, height = 0;  // of one label
  int columns = 0, rows = 0;
  double top = 0, left = 0;
  double across = 0, down = 0;

  int labelsPerSheet() const { return columns * rows; }
};

/// The sheets that --sheet names, the first the default.
const std::vector<LabelSheet>& namedLabelSheets();

/// The paper's width and height in millimetres.
struct PaperSize {
  double width, height;
};
PaperSize paperSizeInMm(Paper paper);

/// The sheet of --sheet NAME: a named one (in either case) or
/// custom:PAPER,WxH,COLSxROWS,TOP,LEFT,ACROSS,DOWN; nothing with the sentence in
/// `problem`, also for a custom sheet whose labels pass the paper's edge or overlap.
std::optional<LabelSheet> labelSheetOf(std::string_view option, std::string& problem);

/// A length in millimetres as the messages give it, without trailing zeros: "210",
/// "66.04".
std::string millimetreText(double value);

/// A label's top left corner on its page, in millimetres, for its place on the sheet
/// (0 is the top left label, across the rows first).
struct LabelPlace {
  double x, y;
};
LabelPlace labelPlace(const LabelSheet& sheet, int place);

/// What one label says, in UTF-8: the piece's Name large, its Manufactured by, Code,
/// Scale and Purchased small, and the database and File# ("A:COINS #12") smallest; the
/// address of its row on the published page when there is one.
struct PieceLabel {
  int record = 0;
  std::string name, maker, code, scale, purchased;
  std::string reference;  // "A:COINS #12"
  std::string link;       // "https://example.org/cars.html#p12", or empty
};

/// The labels to print: the sheet, the labels left empty before the first, and one
/// label per piece in order.
struct LabelDocument {
  std::string database;  // UTF-8, for the document's title
  Date made;             // the date the document states it was made
  LabelSheet sheet;
  int skip = 0;
  std::vector<PieceLabel> labels;
};

/// The label of piece `number` of database `database` (UTF-8) from its record, linked to
/// `linkBase` + "#p" + File# where `linkBase` is not empty.
PieceLabel pieceLabel(const PieceBuffer& record, int number, const std::string& database,
                      const std::string& linkBase);

/// A part of a label that did not fit: the field, its whole text, and what the label
/// shows of it (empty when it is left out).
struct LabelCut {
  int record = 0;
  std::string field;  // "Name", "Manufactured by", ...
  std::string whole;
  std::string shown;
};

/// The least height and width, in millimetres, of a label that carries a QR code.
inline constexpr double LeastLinkedLabelSide = 20;

/// Whether the labels of a sheet carry a QR code: not those less than 20 mm high or wide.
bool carriesLinkCode(const LabelSheet& sheet);

/// The side of a label's QR code of `modules` modules a side with its quiet zone of 4
/// modules around, in millimetres: the modules at least 15 mm where the label has room,
/// the whole never less than 15 mm; 0 where the sheet carries no code. The code stands
/// at the label's right edge, centred down it.
double linkCodeSide(const LabelSheet& sheet, int modules);

}  // namespace vitrine

/*
 * Turns a report's contents into a PDF in two passes. The first gives each table row, note and
 * closing block a page and a height on it; the second draws those pages in order, so that the
 * first foot can already state the number of pages. Both passes rely on the same height constants,
 * and a change to what a block draws needs the same change in the height reserved for it. Text
 * goes through one shared pango layout, which is set up, measured and shrunk before it is shown.
 */
#include "drawing/pdf_report.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <vector>

#include "console/cp437.hpp"
#include "drawing/pdf_pages.hpp"

namespace vitrine {

namespace {

// ---------------------------------------------------------------------------
// Page geometry, in points.

struct PageSize {
  double width;
  double height;
};

// Any paper other than A4 gets 612 x 792 points, which is 8.5 x 11 inches at 72 points to the
// inch.
PageSize sizeOf(Paper paper) { return paper == Paper::A4 ? PageSize{595.28, 841.89} : PageSize{612, 792}; }

constexpr double Margin = 42;
constexpr double TopMargin = 38;
constexpr double HeaderHeight = 46;      // title, database and date, then a rule
constexpr double ColumnHeadHeight = 24;  // the captions of the table
constexpr double RowHeight = 24;         // two lines of text
constexpr double FootHeight = 40;        // "Page N of M" and the bottom margin
constexpr double NoteHeight = 12;
constexpr double Gap = 14;

constexpr double BodySize = 8;
constexpr double SmallSize = 7.5;

// The first row starts at 38 + 46 + 24 = 108 points; pages without captions start their blocks at
// 84.
double tableTop() { return TopMargin + HeaderHeight + ColumnHeadHeight; }
double flowTop() { return TopMargin + HeaderHeight; }
// Blocks end here: 801.89 on A4 and 752 on the other size. The foot is drawn below it.
double flowBottom(Paper paper) { return sizeOf(paper).height - FootHeight; }

/// The table's columns: their share of the text width and how their text stands.
enum class Align { Left, Right };
// The shares are relative weights, which ReportDrawing scales to the text width. Their sum is 511,
// close to the 511.28 points between the margins on A4, so there a share is nearly a width in
// points. The drawing code addresses columns by their position in the table below, so moving one
// means changing drawRow too.
struct Column {
  const char* caption;
  double share;
  Align align;
};
// The amounts have room for "$9,999,999.99 *" at the body size, the codes and scales
// for 8 characters on one line.
constexpr std::array<Column, 8> Columns{{
    {"No.", 22, Align::Right},
    {"Name\nDescription", 113, Align::Left},
    {"Manufactured by", 84, Align::Left},
    {"Code", 44, Align::Left},
    {"Scale", 44, Align::Left},
    {"Purchased\n(mm/yy)", 48, Align::Left},
    {"Initial Cost", 78, Align::Right},
    {"Current Value", 78, Align::Right},
}};
// Taken off on both sides, so a cell's text has 7 points less than its column.
constexpr double CellPadding = 3.5;

struct Rgb {
  double r, g, b;
};
constexpr Rgb Ink{0, 0, 0};
constexpr Rgb SoftInk{0.33, 0.33, 0.33};
constexpr Rgb RuleGrey{0.55, 0.55, 0.55};
constexpr Rgb HeadShade{0.90, 0.90, 0.90};
constexpr Rgb RowShade{0.96, 0.96, 0.96};
constexpr Rgb Bar{0.27, 0.45, 0.70};

std::string preparedText(const Date& d) { return "Prepared " + longDateText(d); }

// ---------------------------------------------------------------------------
// cairo and pango behind RAII.

struct TextStyle {
  // Callers fill these fields by position, as in {9, false, Ink, Align::Right}, so changing their
  // order would change those calls.
  double size = BodySize;
  bool bold = false;
  Rgb colour = Ink;
  Align align = Align::Left;
  int lines = 1;  // at most this many lines; a longer text is set smaller, never cut
};

/// One page surface with a pango context in points.
class Canvas {
 public:
  Canvas(std::string& bytes, PageSize size) : pages_(bytes, size.width, size.height) {
    // A word broken over two lines is broken without a hyphen that the data lacks.
    const Owned<PangoAttrList> attributes(pango_attr_list_new(), {pango_attr_list_unref});
    pango_attr_list_insert(attributes.get(), pango_attr_insert_hyphens_new(FALSE));
    // The layout takes its own reference to the list, so the local one may be released. The
    // attributes stay on the layout when its text is replaced.
    pango_layout_set_attributes(pages_.layout(), attributes.get());
  }

  /// The title, the creator, and the date the document states as its creation date, so
  /// that the same pieces on the same date give the same bytes.
  void setMetadata(const std::string& title, const Date& prepared) { pages_.setMetadata(title, prepared); }

  /// Writes a text in the box from (x, y) of the given width; gives its height.
  double text(const std::string& text, double x, double y, double width, const TextStyle& style) {
    // Each failed try takes 8 percent off. Twelve sizes are tried at most, the last being 0.92 to
    // the 11th power, about 0.4 of the first: 8 points go down to about 3.2. If that does not fit
    // either, the text is drawn at that size.
    double size = style.size;
    // A text that does not fit is set smaller until it does.
    for (int tries = 0; tries < 12 && !fitsAt(text, size, style, width); ++tries) size *= 0.92;
    // This measures what the last fitsAt call left in the layout, so nothing may set the layout up
    // anew between the loop and the drawing.
    int w = 0, h = 0;
    pango_layout_get_size(pages_.layout(), &w, &h);
    const double shown = static_cast<double>(w) / PANGO_SCALE;
    double left = x;
    // A one-line text has no layout width for pango to align in, so its left edge is worked out
    // here: a text 30 wide in a box 70 wide at x = 100 starts at 140. Texts of several lines are
    // aligned by pango within the box.
    if (style.align == Align::Right && style.lines == 1) left = x + width - shown;
    cairo_set_source_rgb(pages_.cr(), style.colour.r, style.colour.g, style.colour.b);
    cairo_move_to(pages_.cr(), left, y);
    pango_cairo_show_layout(pages_.cr(), pages_.layout());
    return static_cast<double>(h) / PANGO_SCALE;
  }

  // The stroke is centred on y, so half of its width lies above and half below.
  void rule(double x1, double y, double x2, double width = 0.5, Rgb colour = RuleGrey) {
    cairo_set_source_rgb(pages_.cr(), colour.r, colour.g, colour.b);
    cairo_set_line_width(pages_.cr(), width);
    cairo_move_to(pages_.cr(), x1, y);
    cairo_line_to(pages_.cr(), x2, y);
    cairo_stroke(pages_.cr());
  }

  // Covers whatever was drawn there before, so a background has to come before its text.
  void box(double x, double y, double w, double h, Rgb colour) {
    cairo_set_source_rgb(pages_.cr(), colour.r, colour.g, colour.b);
    cairo_rectangle(pages_.cr(), x, y, w, h);
    cairo_fill(pages_.cr());
  }

  void endPage() { pages_.endPage(); }

  /// Finishes the document; empty, or what cairo reports.
  std::string finish() { return pages_.finish(); }

 private:
  void prepare(const std::string& text, double size, const TextStyle& style, double width) {
    // Pango counts sizes in 1024ths of a point, so 8 points are 8192.
    pango_font_description_set_size(pages_.font(), static_cast<gint>(size * PANGO_SCALE));
    pango_font_description_set_weight(pages_.font(), style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // The layout copies the description, so it has to be set again after each change of size or
    // weight.
    pango_layout_set_font_description(pages_.layout(), pages_.font());
    pango_layout_set_text(pages_.layout(), text.c_str(), static_cast<int>(text.size()));
    if (width > 0 && style.lines > 1) {
      pango_layout_set_width(pages_.layout(), static_cast<int>(width * PANGO_SCALE));
      // Breaks between words where it can, and inside a word only when the word alone is wider
      // than the line.
      pango_layout_set_wrap(pages_.layout(), PANGO_WRAP_WORD_CHAR);
      pango_layout_set_alignment(pages_.layout(),
                                 style.align == Align::Right ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
    } else {
      // Turns wrapping off, and with it any width that an earlier text of several lines left on
      // the shared layout.
      pango_layout_set_width(pages_.layout(), -1);
      pango_layout_set_alignment(pages_.layout(), PANGO_ALIGN_LEFT);
    }
  }

  /// Whether the text fits its box at this size, with no word broken over two lines;
  /// the layout holds the text at that size afterwards.
  bool fitsAt(const std::string& text, double size, const TextStyle& style, double width) {
    // Wrapping may break a long word and still stay within the allowed lines, so the line count
    // alone would not show it. Each word is therefore measured by itself first:
    // "Purchased\n(mm/yy)" is tried as "Purchased" and as "(mm/yy)".
    if (style.lines > 1 && width > 0) {
      TextStyle oneLine = style;
      oneLine.lines = 1;
      for (std::size_t start = 0; start < text.size();) {
        // Without a further separator the search gives npos, which min turns into the end of the
        // text. Two separators in a row give an empty word, which has no width and fits.
        const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
        prepare(text.substr(start, end - start), size, oneLine, width);
        if (!fits(width, 1)) {
          // Puts the whole text back in place of the single word, because text() may draw what
          // this call leaves behind.
          prepare(text, size, style, width);
          return false;
        }
        start = end + 1;
      }
    }
    prepare(text, size, style, width);
    return fits(width, style.lines);
  }

  bool fits(double width, int lines) {
    int w = 0, h = 0;
    pango_layout_get_size(pages_.layout(), &w, &h);
    // Wrapping has already kept the lines within the width, so only their number is left to check.
    // A one-line text is not wrapped and is judged by its width.
    if (lines > 1) return pango_layout_get_line_count(pages_.layout()) <= lines;
    return static_cast<double>(w) / PANGO_SCALE <= width;
  }

  PdfPages pages_;
};

// ---------------------------------------------------------------------------
// What goes on the pages.

/// An amount as the table shows it: the money text, marked when its stored text does
/// not read fully as a number.
std::string amountCell(const ReportAmount& amount) {
  // A blank amount leaves its cell empty instead of showing a zero sum.
  if (amount.blank) return "";
  std::string text = moneyText(amount.counted);
  // The same test as in amountNotes, so a starred amount has its note after the table.
  if (!amount.unread.empty()) text += " *";
  return text;
}

// Points into the report's pieces, so the report must outlive the notes and its pieces must not be
// moved meanwhile.
struct AmountNote {
  int record;
  const char* label;
  const ReportAmount* amount;
};

// Goes by piece, cost before value, so one piece can give two notes.
std::vector<AmountNote> amountNotes(const ReportContents& report) {
  std::vector<AmountNote> notes;
  for (const ReportPiece& piece : report.pieces) {
    if (!piece.cost.unread.empty()) notes.push_back({piece.record, "Initial Cost", &piece.cost});
    if (!piece.value.unread.empty()) notes.push_back({piece.record, "Current Value", &piece.value});
  }
  return notes;
}

std::string noteText(const AmountNote& note) {
  std::string text = "No. " + std::to_string(note.record) + ", " + note.label + ": stored as \u201c" +
                     note.amount->unread + "\u201d, ";
  if (note.amount->overflow) return text + "too large for any amount; counted as $0.00.";
  return text + "counted as $0.00.";
}

std::string titleOf(const ReportContents& report) {
  return report.kind == ReportKind::Insurance ? "Insurance report" : "Listing";
}

std::string selectionOf(const ReportContents& report) {
  const SearchRequest& r = report.request;
  // An insurance report ignores the search request altogether.
  if (report.kind == ReportKind::Insurance || r.matchMode == MatchMode::AllPieces)
    return "All pieces in name order";
  // The search text is held in code page 437, while pango takes UTF-8.
  const std::string text = "\u201c" + cp437ToUtf8(r.searchText) + "\u201d";
  if (r.matchMode == MatchMode::PurchaseYear) return r.searchLabel + ": year ending in " + text;
  return r.searchLabel + ": " + text;
}

/// Block kinds of the flow after the table.
enum class Block { Row, NoteHead, Note, Totals, Summary };
// The height y is measured from the top of the page. Totals, summary and the notes' heading need
// no index and carry 0.
struct Placed {
  Block kind;
  std::size_t index;  // the piece or the note
  double y;
};
struct Page {
  std::vector<Placed> blocks;
  bool table = false;  // the page begins with the table's captions
};

// Comes to 100 points. drawTotals puts five lines of 15 points from 4 below the block's top, so
// they end at 79 and the rest stays free.
constexpr double TotalsHeight = 6 * 15 + 10;

// The summary's parts, from its heading down: the figures, the makers' table (a row of
// captions, then a row for each maker or one that says there are none) and the lines
// for the insurer.
constexpr double SummaryHeadHeight = 22;
// This and the other steps here are used both by summaryHeight and by the drawing, which keeps the
// two in agreement.
constexpr double FigureStep = 16;
constexpr double MakersHeadHeight = 19;
constexpr double MakerStep = 15;
constexpr double InsurerHeadHeight = 30;
constexpr double InsurerLineStep = 30;

/// The rules for the insurer: the owner's name, the address (two lines, or as many as
/// it has up to the most it may have) and the policy number.
std::size_t insurerRuleCount(const InsurerLines& insurer) {
  // The 2 in front stands for owner and policy number. An empty or one-line address still gets two
  // rules, which makes four in all.
  return 2 + std::clamp<std::size_t>(addressLines(insurer.address).size(), 2, MostAddressLines);
}

// Has to add up the same steps that drawSummary, drawMakers and drawOwnerLines take. With one
// maker, no pieces left out and four rules it is 22 + 80 + 14 + 19 + 30 + 14 + 30 + 120 = 329
// points.
double summaryHeight(const ReportContents& report, std::size_t insurerRules) {
  // Without makers one row is still needed for the line that says so.
  const auto makerRows = static_cast<double>(std::max<std::size_t>(1, report.byMaker.size()));
  const double leftOut = report.unindexed > 0 ? FigureStep : 0;
  return SummaryHeadHeight + 5 * FigureStep + leftOut + Gap + MakersHeadHeight + MakerStep * (1 + makerRows) +
         Gap + InsurerHeadHeight + InsurerLineStep * static_cast<double>(insurerRules);
}

std::vector<Page> paginate(const ReportContents& report, std::size_t notes, Paper paper,
                           std::size_t insurerRules) {
  std::vector<Page> pages;
  const double bottom = flowBottom(paper);
  double y = 0;
  // Also moves y to the top of the new page, which drops any gap added just before.
  const auto newPage = [&](bool table) {
    pages.push_back(Page{{}, table});
    y = table ? tableTop() : flowTop();
  };
  // The first page has the captions even when there are no pieces, since drawNoPieces writes
  // beneath them.
  newPage(true);
  for (std::size_t i = 0; i < report.pieces.size(); ++i) {
    // On A4 the 29th row would run from 780 to 804, past 801.89, so it opens a second page. The
    // 0.01 keeps rounding from turning away a row that just fits.
    if (y + RowHeight > bottom + 0.01) newPage(true);
    pages.back().blocks.push_back({Block::Row, i, y});
    y += RowHeight;
  }
  if (report.pieces.empty()) y += RowHeight;  // the line that says so
  // Places a block after the table. A page begun here has no captions, as no rows follow on it.
  const auto place = [&](Block kind, std::size_t index, double height) {
    if (y + height > bottom + 0.01) newPage(false);
    pages.back().blocks.push_back({kind, index, y});
    y += height;
  };
  if (notes > 0) {
    y += Gap / 2;
    // The heading stays with the first note.
    if (y + 3 * NoteHeight > bottom + 0.01) newPage(false);
    place(Block::NoteHead, 0, 2 * NoteHeight);
    for (std::size_t i = 0; i < notes; ++i) place(Block::Note, i, NoteHeight);
  }
  if (report.kind == ReportKind::Listing) {
    y += Gap;
    place(Block::Totals, 0, TotalsHeight);
  } else {
    // The summary follows the table on its last page when it fits there.
    y += Gap;
    // The summary is one block and is not split, so the list of makers has to be short enough for
    // a page. On the 792-point page, with four rules and no pieces left out, 23 makers need 659 of
    // the 668 points.
    if (y + summaryHeight(report, insurerRules) > bottom + 0.01) newPage(false);
    pages.back().blocks.push_back({Block::Summary, 0, y});
  }
  return pages;
}

// ---------------------------------------------------------------------------
// Drawing.

class ReportDrawing {
 public:
  // Keeps references to the canvas, the report and the insurer's lines, so all three must outlive
  // this object.
  ReportDrawing(Canvas& canvas, const ReportContents& report, Paper paper, const Date& prepared,
                const InsurerLines& insurer)
      : c_(canvas),
        report_(report),
        insurer_(insurer),
        size_(sizeOf(paper)),
        prepared_(preparedText(prepared)),
        notes_(amountNotes(report)) {
    const double textWidth = size_.width - 2 * Margin;
    double total = 0;
    // The sum is needed before the first width, because each width is a fraction of it. The
    // columns then join without gaps and end at the right margin.
    for (const Column& col : Columns) total += col.share;
    double x = Margin;
    for (std::size_t i = 0; i < Columns.size(); ++i) {
      left_[i] = x;
      width_[i] = Columns[i].share / total * textWidth;
      x += width_[i];
    }
  }

  // paginate must be given this count, as the index of a note block is looked up in notes_.
  std::size_t noteCount() const { return notes_.size(); }

  void drawPage(const Page& page, std::size_t number, std::size_t of) {
    drawHeader();
    if (page.table) drawColumnHeads();
    if (page.table && report_.pieces.empty()) drawNoPieces();
    for (const Placed& b : page.blocks) {
      switch (b.kind) {
        case Block::Row: drawRow(b.index, b.y); break;
        case Block::NoteHead: drawNoteHead(b.y); break;
        case Block::Note: drawNote(b.index, b.y); break;
        case Block::Totals: drawTotals(b.y); break;
        case Block::Summary: drawSummary(b.y); break;
      }
    }
    drawFoot(number, of);
    // Must come last, since it sends the page out and later drawing lands on the next one.
    c_.endPage();
  }

 private:
  double right() const { return size_.width - Margin; }

  void drawHeader() {
    const double width = right() - Margin;
    c_.text(titleOf(report_), Margin, TopMargin, width, {13, true});
    c_.text(prepared_, Margin, TopMargin + 4, width, {9, false, Ink, Align::Right});
    // Database and selection share a line, each fitted to its own half of the width.
    c_.text("Database " + report_.database, Margin, TopMargin + 21, width / 2, {9});
    c_.text(selectionOf(report_), Margin + width / 2, TopMargin + 21, width / 2,
            {9, false, Ink, Align::Right});
    c_.rule(Margin, TopMargin + HeaderHeight - 8, right(), 1.0, Ink);
  }

  void drawColumnHeads() {
    const double y = TopMargin + HeaderHeight;
    c_.box(Margin, y - 3, right() - Margin, ColumnHeadHeight - 1, HeadShade);
    for (std::size_t i = 0; i < Columns.size(); ++i) {
      c_.text(Columns[i].caption, left_[i] + CellPadding, y - 1, width_[i] - 2 * CellPadding,
              {SmallSize, true, Ink, Columns[i].align, 2});
    }
  }

  void cell(std::size_t column, const std::string& text, double y, const TextStyle& style) {
    TextStyle s = style;
    // The column decides the alignment, whatever the given style says.
    s.align = Columns[column].align;
    c_.text(text, left_[column] + CellPadding, y, width_[column] - 2 * CellPadding, s);
  }

  void drawRow(std::size_t i, double y) {
    const ReportPiece& piece = report_.pieces[i];
    // The shading goes by the piece's place in the report, not on the page. It is painted first so
    // that the texts lie on top.
    if (i % 2 == 1) c_.box(Margin, y, right() - Margin, RowHeight, RowShade);
    const double line1 = y + 2.5;
    const double line2 = y + 12.5;
    cell(0, std::to_string(piece.record), line1, {});
    cell(1, piece.name, line1, {});
    cell(1, piece.description, line2, {SmallSize, false, SoftInk});
    // The maker may use both lines of the row, while the other cells are held to one.
    cell(2, piece.maker, line1, {BodySize, false, Ink, Align::Left, 2});
    cell(3, piece.code, line1, {});
    cell(4, piece.scale, line1, {});
    cell(5, piece.purchased, line1, {});
    cell(6, amountCell(piece.cost), line1, {});
    cell(7, amountCell(piece.value), line1, {});
  }

  void drawNoPieces() {
    // The order matters: an empty database is told apart first, then an index without pieces, and
    // only what remains is a search without a match.
    const char* text =
        report_.pieceCount <= 0 ? "The database holds no piece."
        : report_.request.matchMode == MatchMode::AllPieces
            ? "The name index holds no piece: the database has not been sorted since pieces were added."
            : "No piece matches.";
    c_.text(text, Margin + CellPadding, tableTop() + 4, right() - Margin, {});
  }

  void drawNoteHead(double y) {
    // Drawn as two texts one NoteHeight apart, which is the height paginate reserves for the
    // heading.
    c_.text("* The stored text of these amounts does not read fully as a number. The totals of this report "
            "count each as 0;",
            Margin, y, right() - Margin, {SmallSize});
    c_.text("  the screen's totals read it up to the first character that cannot belong to a number:", Margin,
            y + NoteHeight, right() - Margin, {SmallSize});
  }

  void drawNote(std::size_t i, double y) {
    c_.text(noteText(notes_[i]), Margin + 10, y, right() - Margin - 10, {SmallSize, false, SoftInk});
  }

  /// Label and value pairs, the values right-aligned at one edge.
  void figures(const std::vector<std::pair<std::string, std::string>>& rows, double x, double y, double width,
               double step) {
    for (const auto& [label, value] : rows) {
      c_.text(label, x, y, width * 0.6, {9.5});
      c_.text(value, x + width * 0.6, y, width * 0.4, {9.5, true, Ink, Align::Right});
      y += step;
    }
  }

  std::string percentFigure() const {
    const ReportTotals& t = report_.totals;
    // The percentage text is empty where there is no cost to compare with.
    if (t.appreciationPercent.empty()) return "none (no cost)";
    return t.appreciationPercent + " %";
  }

  void drawTotals(double y) {
    const ReportTotals& t = report_.totals;
    c_.rule(Margin, y - 4, right(), 1.0, Ink);
    // Measured back from the right margin, so the figures stand at the right of the page.
    const double width = 270;
    figures({{"Total cost", moneyText(t.totalCost)},
             {"Total value", moneyText(t.totalValue)},
             {"Appreciation value", moneyText(t.appreciationValue)},
             {"Number of pieces", std::to_string(t.pieces)},
             {"Appreciation percent", percentFigure()}},
            right() - width, y + 4, width, 15);
  }

  void drawSummary(double y) {
    const ReportTotals& t = report_.totals;
    c_.text("Summary", Margin, y, right() - Margin, {12, true});
    y += SummaryHeadHeight;
    figures({{"Number of pieces", std::to_string(t.pieces)},
             {"Total current value", moneyText(t.totalValue)},
             {"Total cost", moneyText(t.totalCost)},
             {"Appreciation", moneyText(t.appreciationValue)},
             {"Appreciation in percent", percentFigure()}},
            Margin, y, 300, FigureStep);
    // Counts the five rows above; another row would need this line and summaryHeight changed
    // together.
    y += 5 * FigureStep;
    // The figures are those of the pieces the name index reaches; stats counts every piece.
    if (report_.unindexed > 0) {
      const int n = report_.unindexed;
      c_.text(std::to_string(n) + (n == 1 ? " piece of the piece file is" : " pieces of the piece file are") +
                  " not in the name index and so not in this report; sorting the database adds them.",
              Margin, y, right() - Margin, {SmallSize, false, SoftInk});
      // summaryHeight adds the same step under the same condition.
      y += FigureStep;
    }
    y += Gap;
    y = drawMakers(y);
    drawOwnerLines(y + Gap);
  }

  // Gives the y below the last row, from which drawSummary goes on.
  double drawMakers(double y) {
    c_.text("Value by maker", Margin, y, right() - Margin, {11, true});
    y += MakersHeadHeight;
    const double makerW = 150, piecesW = 46, valueW = 80, shareW = 46;
    // The bars start at 42 + 150 + 46 + 80 + 46 + 14 = 378 and have the rest of the line, 175.28
    // points on A4.
    const double barX = Margin + makerW + piecesW + valueW + shareW + 14;
    const double barW = right() - barX;
    const double step = MakerStep;
    c_.box(Margin, y - 2, right() - Margin, step, HeadShade);
    c_.text("Manufactured by", Margin + CellPadding, y, makerW, {SmallSize, true});
    c_.text("Pieces", Margin + makerW, y, piecesW, {SmallSize, true, Ink, Align::Right});
    c_.text("Current Value", Margin + makerW + piecesW, y, valueW, {SmallSize, true, Ink, Align::Right});
    c_.text("Share", Margin + makerW + piecesW + valueW, y, shareW, {SmallSize, true, Ink, Align::Right});
    y += step;
    double largest = 0;
    // Found before any row is drawn, as the bars are scaled to it. The rounded doubles serve only
    // for bar lengths; the printed amounts and shares come from the exact values.
    for (const MakerShare& m : report_.byMaker) largest = std::max(largest, m.value.nearestDouble());
    const ExactAmount& total = report_.totals.totalValue;
    if (report_.byMaker.empty()) {
      c_.text("No pieces.", Margin + CellPadding, y + 1, makerW, {BodySize});
      y += step;
    }
    for (const MakerShare& m : report_.byMaker) {
      std::string name = m.maker.empty() ? "(no maker given)" : m.maker;
      // A row that stands for several makers shows their number in place of a name.
      if (m.makers > 1) name = "All other makers (" + std::to_string(m.makers) + ")";
      c_.text(name, Margin + CellPadding, y + 1, makerW - CellPadding, {BodySize});
      c_.text(std::to_string(m.pieces), Margin + makerW, y + 1, piecesW,
              {BodySize, false, Ink, Align::Right});
      c_.text(moneyText(m.value), Margin + makerW + piecesW, y + 1, valueW,
              {BodySize, false, Ink, Align::Right});
      // A share of a zero or negative total would have no meaning, so the column then stays empty.
      if (!total.isZero() && !total.isNegative()) {
        c_.text(exactPercentText(m.value, total) + " %", Margin + makerW + piecesW + valueW, y + 1, shareW,
                {BodySize, false, Ink, Align::Right});
      }
      const double value = m.value.nearestDouble();
      // The largest value fills the whole bar width and a value of 50 beside a largest of 200 a
      // quarter of it. Zero and negative values get no bar.
      if (largest > 0 && value > 0) c_.box(barX, y + 2, barW * (value / largest), step - 5, Bar);
      c_.rule(Margin, y + step - 1.5, right(), 0.3);
      y += step;
    }
    return y;
  }

  void drawOwnerLines(double y) {
    c_.text("For the insurer", Margin, y, right() - Margin, {11, true});
    // From here y is the height of a rule, and the texts are placed 11 or 12 points above it to
    // stand on it.
    y += InsurerHeadHeight;
    std::vector<std::string> address = addressLines(insurer_.address);
    // Taking off the rules for owner and policy leaves the address lines. A short address is
    // padded with empty lines and a longer one ends at the most allowed, so the rules drawn match
    // the height reserved.
    address.resize(insurerRuleCount(insurer_) - 2);
    std::vector<std::pair<const char*, std::string>> lines{{"Owner's name", insurer_.owner}};
    for (std::size_t i = 0; i < address.size(); ++i) lines.emplace_back(i == 0 ? "Address" : "", address[i]);
    lines.emplace_back("Policy number", insurer_.policy);
    for (const auto& [label, text] : lines) {
      c_.text(label, Margin, y - 11, 100, {9});
      // An empty entry leaves a bare rule.
      if (!text.empty()) c_.text(text, Margin + 104, y - 12, right() - Margin - 104, {10});
      c_.rule(Margin + 100, y, right(), 0.6, Ink);
      y += InsurerLineStep;
    }
  }

  void drawFoot(std::size_t number, std::size_t of) {
    const std::string text = "Page " + std::to_string(number) + " of " + std::to_string(of);
    // Lies 14 points below the limit for blocks, with the rule 4 points above the text, so neither
    // touches the last row.
    const double y = size_.height - FootHeight + 14;
    c_.rule(Margin, y - 4, right(), 0.5);
    c_.text(text, Margin, y, right() - Margin, {SmallSize, false, SoftInk, Align::Right});
    c_.text(report_.database + " \u2013 " + titleOf(report_), Margin, y, right() - Margin,
            {SmallSize, false, SoftInk});
  }

  Canvas& c_;
  const ReportContents& report_;
  const InsurerLines& insurer_;
  PageSize size_;
  std::string prepared_;
  std::vector<AmountNote> notes_;
  std::array<double, Columns.size()> left_{};
  std::array<double, Columns.size()> width_{};
};

// ---------------------------------------------------------------------------

}  // namespace

// Must give the same answer as the test in paginate, hence the same 0.01. On A4 693.9 / 24 gives
// 28 rows, on the other size 644.01 / 24 gives 26.
int rowsPerPage(Paper paper) {
  return static_cast<int>(std::floor((flowBottom(paper) - tableTop() + 0.01) / RowHeight));
}

std::optional<std::string> renderReportPdf(const ReportContents& report, Paper paper, const Date& prepared,
                                           const InsurerLines& insurer, std::string& problem) {
  // Declared outside the block so that it outlives the canvas, whose surface writes into it until
  // it is destroyed.
  std::string bytes;
  {
    Canvas canvas(bytes, sizeOf(paper));
    canvas.setMetadata(titleOf(report) + " \u2013 " + report.database, prepared);
    ReportDrawing drawing(canvas, report, paper, prepared, insurer);
    const std::vector<Page> pages = paginate(report, drawing.noteCount(), paper, insurerRuleCount(insurer));
    for (std::size_t i = 0; i < pages.size(); ++i) drawing.drawPage(pages[i], i + 1, pages.size());
    // Replaces whatever the caller had in the message, so it is empty after success.
    problem = canvas.finish();
  }
  // On failure the bytes gathered so far are dropped and not handed out as a document.
  if (!problem.empty()) return std::nullopt;
  return bytes;
}

}  // namespace vitrine

#include "drawing/pdf_labels.hpp"

#include <pango/pangocairo.h>
#include <qrencode.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "console/text.hpp"
#include "drawing/pdf_pages.hpp"

namespace vitrine {

namespace {

constexpr double PointsPerMm = 72 / 25.4;
constexpr double Padding = 1.5 * PointsPerMm;  // between a label's edge and its text
constexpr double LeastSize = 6;                // points; text is never set smaller
constexpr const char* Ellipsis = "\u2026";
// A blank that the text is never wrapped at: between a caption and its value.
constexpr const char* NoBreakSpace = "\u00a0";
// Between two fields on one line.
constexpr const char* FieldGap = "   ";

double points(double mm) { return mm * PointsPerMm; }

/// The fields that a label shows, in the order of the messages about them.
enum Field : std::size_t { Name, Maker, Code, Scale, Purchased, Reference, FieldCountOnLabel };
constexpr const char* FieldNames[FieldCountOnLabel] = {"Name",  "Manufactured by", "Code",
                                                       "Scale", "Purchased",       "database and File#"};

/// The texts of a label, each as set on it: the Name large, then the maker, then Code,
/// Scale and Purchased on one line, then the reference smallest and grey.
struct Block {
  std::vector<Field> fields;
  double size;
  bool bold = false;
  bool soft = false;
};
constexpr double NameSize = 12, DetailSize = 8, ReferenceSize = 7;

/// A word of a field as it stands on a line: cut words end in "…".
struct SetWord {
  std::string text;
  Field field;
};
struct Line {
  std::vector<SetWord> words;
  std::size_t block = 0;
  double size = LeastSize;
  double height = 0;
};

std::vector<std::string> blankSeparated(const std::string& text) {
  std::vector<std::string> words;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

/// The words of each field as the label gives them: the captions of Code, Scale and
/// Purchased joined to their first word so that no line ends between them.
std::array<std::vector<std::string>, FieldCountOnLabel> labelWords(const PieceLabel& label) {
  std::array<std::vector<std::string>, FieldCountOnLabel> words;
  const std::pair<Field, const std::string*> texts[] = {{Name, &label.name},
                                                        {Maker, &label.maker},
                                                        {Code, &label.code},
                                                        {Scale, &label.scale},
                                                        {Purchased, &label.purchased}};
  for (const auto& [field, text] : texts) words[field] = blankSeparated(*text);
  for (const Field field : {Code, Scale, Purchased})
    if (!words[field].empty())
      words[field].front() = FieldNames[field] + std::string(NoBreakSpace) + words[field].front();
  words[Reference] = {label.reference};
  for (std::string& word : words[Reference]) {
    const auto blank = word.find(' ');
    if (blank != std::string::npos) word.replace(blank, 1, NoBreakSpace);
  }
  return words;
}

std::string lineText(const std::vector<SetWord>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += words[i].field == words[i - 1].field ? " " : FieldGap;
    text += words[i].text;
  }
  return text;
}

/// The start of each character of a UTF-8 text, and its end, as the one reader of text
/// steps through it.
std::vector<std::size_t> characterStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0, length = 1; i < text.size(); i += length) {
    starts.push_back(i);
    (void)decodeUtf8At(text, i, length);
  }
  starts.push_back(text.size());
  return starts;
}

/// The pages of the document and the one layout that measures and sets every line.
class LabelCanvas {
 public:
  LabelCanvas(std::string& bytes, PaperSize paper)
      : pages_(bytes, points(paper.width), points(paper.height)) {
    pango_layout_set_width(pages_.layout(), -1);
  }

  void setMetadata(const std::string& title, const Date& created) { pages_.setMetadata(title, created); }

  /// The width and height of a text on one line, in points.
  std::pair<double, double> measure(const std::string& text, double size, bool bold) {
    prepare(text, size, bold);
    PangoRectangle logical{};
    pango_layout_get_extents(pages_.layout(), nullptr, &logical);
    return {static_cast<double>(logical.width) / PANGO_SCALE,
            static_cast<double>(logical.height) / PANGO_SCALE};
  }
  double width(const std::string& text, double size, bool bold) { return measure(text, size, bold).first; }

  /// Sets a text on one line with its top left corner at (x, y).
  void show(const std::string& text, double x, double y, double size, bool bold, bool soft) {
    prepare(text, size, bold);
    const double grey = soft ? 0.33 : 0;
    cairo_set_source_rgb(pages_.cr(), grey, grey, grey);
    cairo_move_to(pages_.cr(), x, y);
    pango_cairo_show_layout(pages_.cr(), pages_.layout());
  }

  /// The dark modules of `code` in black, the square of `side` points with its quiet
  /// zone of four modules from (x, y).
  void qrCode(const QRcode& code, double x, double y, double side) {
    const double module = side / (code.width + 8);
    cairo_set_source_rgb(pages_.cr(), 0, 0, 0);
    for (int row = 0; row < code.width; ++row) {
      for (int column = 0; column < code.width;) {
        const auto dark = [&](int c) { return (code.data[row * code.width + c] & 1) != 0; };
        if (!dark(column)) {
          ++column;
          continue;
        }
        int end = column;
        while (end < code.width && dark(end)) ++end;
        cairo_rectangle(pages_.cr(), x + (column + 4) * module, y + (row + 4) * module,
                        (end - column) * module, module);
        column = end;
      }
    }
    // One fill for the whole code, so that no seam shows between neighbouring modules.
    cairo_fill(pages_.cr());
  }

  /// What is drawn until unclip() stays inside the rectangle.
  void clip(double x, double y, double w, double h) {
    cairo_save(pages_.cr());
    cairo_rectangle(pages_.cr(), x, y, w, h);
    cairo_clip(pages_.cr());
  }
  void unclip() { cairo_restore(pages_.cr()); }

  void endPage() { pages_.endPage(); }

  /// Finishes the document; empty, or what cairo reports.
  std::string finish() { return pages_.finish(); }

 private:
  void prepare(const std::string& text, double size, bool bold) {
    pango_font_description_set_size(pages_.font(), static_cast<gint>(size * PANGO_SCALE));
    pango_font_description_set_weight(pages_.font(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(pages_.layout(), pages_.font());
    pango_layout_set_text(pages_.layout(), text.c_str(), static_cast<int>(text.size()));
  }

  PdfPages pages_;
};

/// Fits the text of one label into its text area: each text set as large as its width
/// allows down to 6 points, all of them smaller while they are too high together, then
/// at 6 points wrapped at blanks; a word wider than the area is cut and ends in "…",
/// and the lines that still find no room are left out from the bottom up.
class LabelFitter {
 public:
  LabelFitter(LabelCanvas& canvas, const PieceLabel& label, double width, double height)
      : c_(canvas), words_(labelWords(label)), width_(width), height_(height) {
    if (!words_[Name].empty()) blocks_.push_back({{Name}, NameSize, true});
    if (!words_[Maker].empty()) blocks_.push_back({{Maker}, DetailSize});
    Block details{{}, DetailSize};
    for (const Field field : {Code, Scale, Purchased})
      if (!words_[field].empty()) details.fields.push_back(field);
    if (!details.fields.empty()) blocks_.push_back(details);
    blocks_.push_back({{Reference}, ReferenceSize, false, true});
  }

  std::vector<Line> fit() {
    std::vector<double> sizes;
    for (const Block& block : blocks_) sizes.push_back(widestSize(block));
    std::vector<Line> lines;
    for (double factor = 1;; factor *= 0.93) {
      std::vector<double> scaled;
      for (const double size : sizes) scaled.push_back(std::max(LeastSize, size * factor));
      lines = setLines(scaled);
      const bool smallest =
          std::all_of(scaled.begin(), scaled.end(), [](double s) { return s <= LeastSize; });
      if (totalHeight(lines) <= height_ || smallest) break;
    }
    leaveOutLines(lines);
    return lines;
  }

  const Block& blockOf(const Line& line) const { return blocks_[line.block]; }

  /// Each field whose text the lines do not show whole, with what they show of it.
  std::vector<LabelCut> cuts(const std::vector<Line>& lines, const PieceLabel& label) const {
    std::array<std::vector<std::string>, FieldCountOnLabel> shown;
    for (const Line& line : lines)
      for (const SetWord& word : line.words) shown[word.field].push_back(word.text);
    const std::string* wholes[FieldCountOnLabel] = {&label.name,  &label.maker,     &label.code,
                                                    &label.scale, &label.purchased, &label.reference};
    std::vector<LabelCut> found;
    for (std::size_t f = 0; f < FieldCountOnLabel; ++f) {
      if (shown[f] == words_[f]) continue;
      std::string text;
      for (const std::string& word : shown[f]) text += (text.empty() ? "" : " ") + word;
      // The caption is the label's own, not part of the field.
      const std::string caption = FieldNames[f] + std::string(NoBreakSpace);
      if (text.starts_with(caption)) text.erase(0, caption.size());
      found.push_back({label.record, FieldNames[f], *wholes[f], text});
    }
    return found;
  }

 private:
  std::string joined(const Block& block) const {
    std::vector<SetWord> words;
    for (const Field field : block.fields)
      for (const std::string& word : words_[field]) words.push_back({word, field});
    return lineText(words);
  }

  /// The largest size up to the block's own at which its text stands on one line, and
  /// 6 points when none does.
  double widestSize(const Block& block) {
    const std::string text = joined(block);
    double size = block.size;
    for (int tries = 0; tries < 8 && size > LeastSize; ++tries) {
      const double w = c_.width(text, size, block.bold);
      if (w <= width_) break;
      size = std::max(LeastSize, size * width_ / w * 0.995);
    }
    return size;
  }

  /// A word that is wider than the area alone, cut to the most of it that fits with "…".
  std::string cutToWidth(const std::string& word, double size, bool bold) {
    if (c_.width(word, size, bold) <= width_) return word;
    const std::vector<std::size_t> starts = characterStarts(word);
    std::size_t low = 0, high = starts.size() - 1;  // characters kept: low fits, high does not
    while (high - low > 1) {
      const std::size_t middle = (low + high) / 2;
      if (c_.width(word.substr(0, starts[middle]) + Ellipsis, size, bold) <= width_)
        low = middle;
      else
        high = middle;
    }
    if (low == 0 && c_.width(Ellipsis, size, bold) > width_) return "";
    return word.substr(0, starts[low]) + Ellipsis;
  }

  /// The lines of every block at the sizes given: a block on one line where it fits
  /// there, else wrapped at blanks.
  std::vector<Line> setLines(const std::vector<double>& sizes) {
    std::vector<Line> lines;
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      const Block& block = blocks_[b];
      const double size = sizes[b];
      const double lineHeight = c_.measure("Ag", size, block.bold).second;
      Line line{{}, b, size, lineHeight};
      for (const Field field : block.fields) {
        for (const std::string& word : words_[field]) {
          const SetWord set{cutToWidth(word, size, block.bold), field};
          if (set.text.empty()) {
            continue;  // not even "…" fits: the word is left out
          }
          std::vector<SetWord> longer = line.words;
          longer.push_back(set);
          if (line.words.empty() || c_.width(lineText(longer), size, block.bold) <= width_) {
            line.words = std::move(longer);
          } else {
            lines.push_back(line);
            line.words = {set};
          }
        }
      }
      if (!line.words.empty()) lines.push_back(line);
    }
    return lines;
  }

  static double totalHeight(const std::vector<Line>& lines) {
    double total = 0;
    for (const Line& line : lines) total += line.height;
    return total;
  }

  /// Lines left out while they are too high together: the last one above the reference
  /// while there are two or more, then the reference, then the one left.
  void leaveOutLines(std::vector<Line>& lines) const {
    const std::size_t reference = blocks_.size() - 1;
    while (!lines.empty() && totalHeight(lines) > height_) {
      const auto above = std::count_if(lines.begin(), lines.end(),
                                       [&](const Line& line) { return line.block != reference; });
      if (above >= 2) {
        const auto last = std::find_if(lines.rbegin(), lines.rend(),
                                       [&](const Line& line) { return line.block != reference; });
        lines.erase(std::next(last).base());
      } else {
        lines.pop_back();
      }
    }
  }

  LabelCanvas& c_;
  std::array<std::vector<std::string>, FieldCountOnLabel> words_;
  std::vector<Block> blocks_;
  double width_;
  double height_;
};

using OwnedCode = std::unique_ptr<QRcode, void (*)(QRcode*)>;

/// The QR code of a link at error correction level M, or nothing with the reason.
OwnedCode linkCode(const std::string& link, std::string& problem) {
  errno = 0;
  OwnedCode code(QRcode_encodeString(link.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), QRcode_free);
  if (!code) {
    problem = errno == ERANGE ? "the link " + link + " is too long for a QR code"
                              : "the QR code of " + link + " could not be made";
  }
  return code;
}

/// Draws the labels of one sheet after the places left empty.
class SheetDrawing {
 public:
  SheetDrawing(LabelCanvas& canvas, const LabelSheet& sheet) : c_(canvas), sheet_(sheet) {}

  /// Draws a label at its place; false with the reason when its code cannot be made.
  bool draw(const PieceLabel& label, int place, std::vector<LabelCut>& cuts, std::string& problem) {
    const LabelPlace at = labelPlace(sheet_, place);
    const double x = points(at.x), y = points(at.y);
    const double w = points(sheet_.width), h = points(sheet_.height);
    double codeSide = 0;
    c_.clip(x, y, w, h);
    if (!label.link.empty() && carriesLinkCode(sheet_)) {
      const OwnedCode code = linkCode(label.link, problem);
      if (!code) {
        c_.unclip();
        return false;
      }
      codeSide = points(linkCodeSide(sheet_, code->width));
      c_.qrCode(*code, x + w - codeSide, y + (h - codeSide) / 2, codeSide);
    }
    // Beside a code its quiet zone keeps the text off it.
    const double textWidth = w - Padding - (codeSide > 0 ? codeSide : Padding);
    const double textHeight = h - 2 * Padding;
    LabelFitter fitter(c_, label, textWidth, textHeight);
    const std::vector<Line> lines = fitter.fit();
    double total = 0;
    for (const Line& line : lines) total += line.height;
    double top = y + Padding + std::max(0.0, (textHeight - total) / 2);
    for (const Line& line : lines) {
      const Block& block = fitter.blockOf(line);
      c_.show(lineText(line.words), x + Padding, top, line.size, block.bold, block.soft);
      top += line.height;
    }
    c_.unclip();
    for (LabelCut& cut : fitter.cuts(lines, label)) cuts.push_back(std::move(cut));
    return true;
  }

 private:
  LabelCanvas& c_;
  const LabelSheet& sheet_;
};

}  // namespace

std::optional<std::string> renderLabelsPdf(const LabelDocument& labels, std::vector<LabelCut>& cuts,
                                           std::string& problem) {
  std::string bytes;
  {
    LabelCanvas canvas(bytes, paperSizeInMm(labels.sheet.paper));
    canvas.setMetadata("Labels \u2013 " + labels.database, labels.made);
    SheetDrawing drawing(canvas, labels.sheet);
    const int perSheet = labels.sheet.labelsPerSheet();
    int place = labels.skip;
    for (const PieceLabel& label : labels.labels) {
      if (place == perSheet) {
        canvas.endPage();
        place = 0;
      }
      if (!drawing.draw(label, place, cuts, problem)) {
        canvas.finish();
        return std::nullopt;
      }
      ++place;
    }
    canvas.endPage();
    problem = canvas.finish();
  }
  if (!problem.empty()) return std::nullopt;
  return bytes;
}

}  // namespace vitrine

/*
 * Turns an export selection into one self-contained HTML page and passes it on in parts of roughly
 * ExportPartBytes. Text goes in order through one buffer: head, intro and find box, then a table
 * row for each piece, then the totals and the maker chart, and last the fold table and the script.
 * A piece's amounts and names are read once and used both for its row and for the StatsTally, so
 * the totals can be written only after the last row. Text reaches the markup through two escapers,
 * one for UTF-8 and one for PC bytes, and a field must go to the one that matches its form.
 */
#include "documents/web_page.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "console/cp437.hpp"
#include "documents/collection_stats.hpp"
#include "documents/report_contents.hpp"
#include "documents/web_page_assets.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

using namespace std::string_view_literals;

/// "2027-01-03", for the time element.
std::string isoDate(const Date& date) {
  // Zero padding keeps the form that a datetime attribute needs: year 2027, month 1, day 3 gives
  // "2027-01-03".
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// Zero takes the plural too: "0 pieces", "1 piece", "2 pieces".
std::string piecesText(int n) { return std::to_string(n) + (n == 1 ? " piece" : " pieces"); }

/// The policy: nothing fetched, nothing but the page's own style and script run.
std::string securityPolicy() {
  // The browser compares these hashes with the exact bytes inside the style and script elements.
  // Changing Style or Script without its hash, or adding even a blank beside them between the
  // tags, makes the browser ignore that element.
  return std::string("default-src 'none'; style-src 'sha256-") + web_page_assets::StyleHash +
         "'; script-src 'sha256-" + web_page_assets::ScriptHash + "'; base-uri 'none'; form-action 'none'";
}

// Everything up to the end of the head. Style stands directly between its tags, since its hash in
// the policy covers the element's whole content, and it is not escaped because a style element's
// content is not read for references.
std::string head(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
         securityPolicy() +
         "\">\n<meta name=\"color-scheme\" content=\"light dark\">\n"
         "<title>" +
         htmlEscaped(title) + "</title>\n<style>" + web_page_assets::Style + "</style>\n</head>\n";
}

std::string intro(const WebPageRequest& request, const std::string& title, int pieces) {
  std::string html = "<header>\n<h1>" + htmlEscaped(title) + "</h1>\n";
  // Without an owner the whole paragraph is left out, so no empty "Owner:" stands on the page.
  if (!request.owner.empty()) html += "<p>Owner: " + htmlEscaped(request.owner) + "</p>\n";
  html += "<p>" + piecesText(pieces) + " of " + htmlEscaped(request.database) +
          ", made on <time datetime=\"" + isoDate(request.made) + "\">" + longDateText(request.made) +
          "</time> by vitrine.</p>\n</header>\n";
  return html;
}

/// The find box, shown by the script.
std::string findBox() {
  return "<div class=\"find\" hidden>\n<label for=\"find\">Find in any field</label>\n"
         "<input type=\"search\" id=\"find\" autocomplete=\"off\" spellcheck=\"false\">\n"
         "<output id=\"shown\" for=\"find\" aria-live=\"polite\"></output>\n</div>\n";
}

/// How the script sorts a column: by File#, by text, by amount or by date.
const char* columnType(int field) {
  // Both amount fields are caught here first; of the remaining fields just the purchase date has
  // an order of its own.
  if (isAmountField(field)) return "amount";
  return field == field::Purchased ? "date" : "text";
}

// The columns run in field order, 1 to FieldCount, after File#. appendPieceRow writes its cells by
// hand in its own sequence, so a field added or moved must be changed in both places or the cells
// stand under the wrong heading.
std::string headerRow() {
  std::string html =
      "<thead>\n<tr><th scope=\"col\" class=\"n\" data-key=\"file\" data-type=\"number\">File#</th>";
  for (int f = 1; f <= FieldCount; ++f) {
    // Fields count from 1 and the name arrays from 0, hence f - 1. The short name becomes the
    // column's data-key, while the label is what the reader sees.
    html += std::string("<th scope=\"col\"") + (isAmountField(f) ? " class=\"n\"" : "") + " data-key=\"" +
            std::string(FieldShortNames[static_cast<std::size_t>(f - 1)]) + "\" data-type=\"" +
            columnType(f) + "\">" + htmlEscaped(FixedFieldLabels[static_cast<std::size_t>(f - 1)]) + "</th>";
  }
  return html + "</tr>\n</thead>\n";
}

/// The reference of each character that HTML reads as markup; null for all others.
constexpr std::array<const char*, 256> MarkupReferences = [] {
  // The empty braces set all 256 entries to null, so each byte value has an entry and a lookup
  // needs no range check.
  std::array<const char*, 256> table{};
  table['&'] = "&amp;";
  table['<'] = "&lt;";
  table['>'] = "&gt;";
  table['"'] = "&quot;";
  table['\''] = "&#39;";
  return table;
}();

/// Adds the text to `html` with the characters that HTML reads as markup as references.
void appendEscaped(std::string& html, std::string_view text) {
  // Unchanged stretches are copied whole rather than byte by byte. For "A&B" the loop stops at i =
  // 1, adds "A" and "&amp;" and sets plain to 2; the append after the loop adds the "B".
  std::size_t plain = 0;  // where the text not yet added begins
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast matters where char is signed: a byte of 0x80 or more would otherwise be a negative
    // index.
    const char* reference = MarkupReferences[static_cast<unsigned char>(text[i])];
    if (!reference) continue;
    html.append(text.data() + plain, i - plain);
    html += reference;
    plain = i + 1;
  }
  html.append(text.data() + plain, text.size() - plain);
}

/// The same for a text of PC bytes, added as UTF-8.
void appendEscapedPc(std::string& html, std::string_view bytes) {
  // The characters of markup are the same bytes in both; blank to "~" are their own
  // glyphs.
  std::size_t plain = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    const char* reference = MarkupReferences[byte];
    // A printable ASCII byte without a reference stays in the pending stretch. The rest, control
    // codes and bytes above "~" included, ends the stretch and is written as a reference or as its
    // glyph in UTF-8.
    if (!reference && byte >= ' ' && byte <= '~') continue;
    html.append(bytes.data() + plain, i - plain);
    if (reference)
      html += reference;
    else
      appendCp437Utf8(html, bytes.substr(i, 1));
    plain = i + 1;
  }
  html.append(bytes.data() + plain, bytes.size() - plain);
}

// For text that is already UTF-8, such as the cleaned maker, code and scale; raw record bytes need
// appendEscapedPc instead.
void appendCell(std::string& html, std::string_view text) {
  html += "<td>"sv;
  appendEscaped(html, text);
  html += "</td>"sv;
}

/// An amount's cell: its text as stored, and the exact number that the totals count
/// where the text reads fully as one.
void appendAmountCell(std::string& html, const PieceBuffer& record, int field, const ReportAmount& amount) {
  // A blank amount and one with an unread text both go without data-v, and the cell then shows the
  // amount's unread text instead of the record's bytes.
  const bool counted = !amount.blank && amount.unread.empty();
  html += "<td class=\"n\""sv;
  if (counted) {
    html += " data-v=\""sv;
    html += amount.counted.exactText();
    html += '"';
  }
  html += '>';
  if (counted)
    appendEscapedPc(html, trimmedFieldBytes(record, field));
  else
    appendEscaped(html, amount.unread);
  html += "</td>"sv;
}

/// The amounts of a piece, and the names it is counted under, as reportPiece reads them.
struct PageAmounts {
  // One object serves all rows of the page, so writeWebPage must set all five members anew for
  // each piece, or a row would show the piece before it.
  ReportAmount value, cost;
  std::string maker, code, scale;
};

/// A piece's row: File#, then its fields, as reportPiece reads them.
void appendPieceRow(std::string& html, const ExportedPiece& piece, const PageAmounts& shown) {
  const std::string number = std::to_string(piece.record);
  // The id, such as "p12" for record 12, is the target of the page's #p12 links that
  // renumberingNote describes.
  html += "<tr id=\"p"sv;
  html += number;
  html += "\"><td class=\"n\">"sv;
  html += number;
  html += "</td>"sv;
  for (const int f : {field::Name, field::Description}) {
    html += "<td>"sv;
    appendEscapedPc(html, trimmedFieldBytes(piece.bytes, f));
    html += "</td>"sv;
  }
  for (const std::string* text : {&shown.maker, &shown.code, &shown.scale}) appendCell(html, *text);
  appendAmountCell(html, piece.bytes, field::Value, shown.value);
  appendAmountCell(html, piece.bytes, field::Cost, shown.cost);
  html += "<td"sv;
  // The month number is added as data-k just where purchaseMonth finds one; the cell shows the
  // stored text either way, so an unreadable date still appears.
  if (const auto month = purchaseMonth(piece.bytes)) {
    html += " data-k=\""sv;
    html += std::to_string(*month);
    html += '"';
  }
  html += '>';
  appendEscapedPc(html, trimmedFieldBytes(piece.bytes, field::Purchased));
  html += "</td></tr>\n"sv;
}

/// The table of pieces up to its first row.
void appendTableStart(std::string& html) {
  // Opens a div, a table and a tbody that writeWebPage closes after the last row. The tabindex
  // lets keyboard users focus the region and scroll a wide table, and the caption's id gives the
  // region its name.
  html += "<div class=\"scroll\" role=\"region\" aria-labelledby=\"pieces-caption\" tabindex=\"0\">\n"
          "<table id=\"pieces\">\n<caption id=\"pieces-caption\">Pieces</caption>\n";
  html += headerRow();
  html += "<tbody>\n";
}

// An empty percentage text from the group becomes "-", without a percent sign.
std::string percentCell(const GroupFigures& group) {
  const std::string percent = group.appreciationPercent();
  return percent.empty() ? "-" : percent + " %";
}

std::string figuresRow(const std::string& name, const GroupFigures& group) {
  return "<tr><th scope=\"row\">" + htmlEscaped(name) + "</th><td class=\"n\">" +
         std::to_string(group.pieces) + "</td><td class=\"n\">" + moneyText(group.cost) +
         "</td><td class=\"n\">" + moneyText(group.value) + "</td><td class=\"n\">" +
         moneyText(group.value - group.cost) + "</td><td class=\"n\">" + percentCell(group) + "</td></tr>\n";
}

// The names and groups go together by index, so there must be at least as many names as groups.
// The groups are borrowed pointers and must stay valid until the call returns.
std::string figuresTable(const std::string& heading, const std::vector<std::string>& names,
                         const std::vector<const GroupFigures*>& groups) {
  std::string html = "<table class=\"figures\">\n<thead>\n<tr><th scope=\"col\">" + htmlEscaped(heading) +
                     "</th><th scope=\"col\" class=\"n\">Pieces</th><th scope=\"col\" class=\"n\">Initial "
                     "Cost</th><th scope=\"col\" class=\"n\">Current Value</th><th scope=\"col\" "
                     "class=\"n\">Appreciation</th><th scope=\"col\" class=\"n\">Appreciation %</th></tr>\n"
                     "</thead>\n<tbody>\n";
  for (std::size_t i = 0; i < groups.size(); ++i) html += figuresRow(names[i], *groups[i]);
  return html + "</tbody>\n</table>\n";
}

/// The value by maker as bars, as the PDF report draws it.
std::string makerChart(const std::vector<MakerShare>& shares) {
  constexpr int Width = 720, NameWidth = 220, ValueWidth = 110, Step = 22, BarHeight = 15;
  // At least one step of height is kept, so an empty list gives a drawing 22 high instead of 0;
  // three shares give 66.
  const int height = Step * static_cast<int>(std::max<std::size_t>(shares.size(), 1));
  std::string html =
      "<h3 id=\"chart-heading\">Current Value by maker</h3>\n<svg class=\"chart\" role=\"img\" "
      "aria-labelledby=\"chart-heading\" width=\"" +
      std::to_string(Width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
      std::to_string(Width) + " " + std::to_string(height) + "\">\n";
  // Starting from 0 means that a list with no positive value leaves largest at 0, and then no bar
  // is drawn.
  double largest = 0;
  for (const MakerShare& m : shares) largest = std::max(largest, m.value.nearestDouble());
  int y = 0;
  for (const MakerShare& m : shares) {
    std::string name = m.maker.empty() ? "(no maker given)" : m.maker;
    // A share that stands for more than one maker is named by their number, whatever its own maker
    // text says.
    if (m.makers > 1) name = "All other makers (" + std::to_string(m.makers) + ")";
    const int baseline = y + BarHeight - 2;
    html += "<text x=\"0\" y=\"" + std::to_string(baseline) + "\">" + htmlEscaped(name) +
            "</text><text x=\"" + std::to_string(NameWidth + ValueWidth - 8) + "\" y=\"" +
            std::to_string(baseline) + "\" text-anchor=\"end\">" + moneyText(m.value) + "</text>";
    // The double serves just the bar's length; the amount printed beside it comes from the share's
    // own value.
    const double value = m.value.nearestDouble();
    // Zero and negative values get their text but no bar, as a rect cannot have a negative width,
    // and the test of largest keeps the division from 0.
    if (largest > 0 && value > 0) {
      char bar[32];
      // Bars share the 720 - 220 - 110 = 390 units right of the names and amounts. With a largest
      // value of 200, a maker of 50 gets 390 * 0.25 = "97.5", and the largest itself "390.0".
      std::snprintf(bar, sizeof bar, "%.1f", (Width - NameWidth - ValueWidth) * (value / largest));
      html += "<rect class=\"bar\" x=\"" + std::to_string(NameWidth + ValueWidth) + "\" y=\"" +
              std::to_string(y + 2) + "\" width=\"" + bar + "\" height=\"" + std::to_string(BarHeight) +
              "\"/>";
    }
    html += "\n";
    y += Step;
  }
  return html + "</svg>\n";
}

/// Each grouping's heading on the page and its table's first column, as stats heads it.
struct GroupTitles {
  const char* heading;
  const char* column;
};
// Read by the same index as Groupings and stats.groups, so the entries must keep the order of
// Groupings.
constexpr GroupTitles Titles[] = {{"By maker", "Manufactured by"},
                                  {"By code", "Code"},
                                  {"By scale", "Scale"},
                                  {"By year purchased", "Year purchased"}};
// Catches a grouping added without its titles, but not a changed order, since it compares just the
// counts.
static_assert(std::size(Titles) == Groupings.size());

std::string totals(const CollectionStats& stats, const std::vector<MakerShare>& shares) {
  std::string html = "<section class=\"totals\" aria-labelledby=\"totals-heading\">\n"
                     "<h2 id=\"totals-heading\">Totals</h2>\n" +
                     figuresTable("Pieces of the page", {"All pieces"}, {&stats.whole});
  if (stats.unreadAmounts > 0) {
    html += "<p>" + std::to_string(stats.unreadAmounts) +
            (stats.unreadAmounts == 1 ? " amount does" : " amounts do") +
            " not read fully as a number; the totals count " + (stats.unreadAmounts == 1 ? "it" : "each") +
            " as 0.</p>\n";
  }
  for (std::size_t g = 0; g < Groupings.size(); ++g) {
    std::vector<std::string> names;
    std::vector<const GroupFigures*> groups;
    // The loop variable must stay a reference: its address is kept in groups and has to point into
    // stats, not at a copy that ends with each turn.
    for (const GroupFigures& group : stats.groups[g]) {
      names.push_back(group.name.empty() ? "(none)" : group.name);
      groups.push_back(&group);
    }
    html +=
        std::string("<h3>") + Titles[g].heading + "</h3>\n" + figuresTable(Titles[g].column, names, groups);
  }
  return html + makerChart(shares) + "</section>\n";
}

std::string renumberingNote() {
  return "<p>Each piece's File# is also its place on this page: the page's address with #p12 after it opens "
         "piece 12. vitrine remove renumbers the pieces after the one it removes, so a link made before a "
         "removal may point at another piece.</p>\n";
}

}  // namespace

// Fits both element text and quoted attribute values, as both kinds of quote are replaced. Bytes
// of multi-byte UTF-8 characters have no reference and pass through unchanged.
std::string htmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendEscaped(out, text);
  return out;
}

std::string foldTableJson() {
  // [["glyph", "glyph kept"], ...] for the 256 codes, null where the field refuses it.
  std::string json = "[";
  json.reserve(4096);
  // The codes are written in rising order, so an entry's position in the outer array is its PC
  // code.
  for (int code = 0; code < 256; ++code) {
    const auto folded = foldFieldCharacter(static_cast<std::uint8_t>(code));
    json += code == 0 ? "[" : ",[";
    appendJsonString(json, cp437Utf8(static_cast<std::uint8_t>(code)));
    json += ',';
    if (folded)
      appendJsonString(json, cp437Utf8(*folded));
    else
      json += "null";
    json += ']';
  }
  json += ']';
  // Inside a script element "<" could end it; in JSON it stands only in strings.
  for (std::size_t at = json.find('<'); at != std::string::npos; at = json.find('<', at))
    json.replace(at, 1, "\\u003c");
  return json;
}

// The order of steps is fixed: rows are tallied as they are written, and the figures are taken
// after the last one. The writer gets a view of a buffer that is cleared and filled again, so it
// must use or copy each part before it returns.
void writeWebPage(const ExportSelection& selection, const WebPageRequest& request, const PartWriter& write) {
  const std::string title = request.title.empty() ? request.database : request.title;
  std::string html;
  html.reserve(ExportPartBytes + 4096);
  const auto hand = [&](std::string_view text) {
    // What is waiting goes out before a text that would overfill the part. This also keeps the
    // order for a text larger than a whole part, which is then written directly with nothing left
    // before it.
    if (html.size() + text.size() > ExportPartBytes && !html.empty()) {
      write(html);
      html.clear();
    }
    if (text.size() > ExportPartBytes) {
      write(text);
    } else {
      html += text;
    }
  };
  hand(head(title));
  hand("<body>\n");
  hand(intro(request, title, static_cast<int>(selection.pieces.size())));
  hand("<main>\n");
  hand(findBox());
  // Each piece is read once, for its row and for the totals.
  StatsTally tally(request.database);
  // From here the rows are added to the buffer without hand, to spare a string for each. The size
  // is checked after each row, so a part can pass ExportPartBytes by the end of its last row; the
  // extra 4096 reserved leave room for that.
  appendTableStart(html);
  PageAmounts shown;
  for (const ExportedPiece& piece : selection.pieces) {
    shown.value = amountIn(piece.bytes, field::Value);
    shown.cost = amountIn(piece.bytes, field::Cost);
    shown.maker = cleanField(piece.bytes, field::Maker);
    shown.code = cleanField(piece.bytes, field::Code);
    shown.scale = cleanField(piece.bytes, field::Scale);
    appendPieceRow(html, piece, shown);
    tally.count(piece.bytes, shown.cost, shown.value, {shown.maker, shown.code, shown.scale});
    if (html.size() >= ExportPartBytes) {
      write(html);
      html.clear();
    }
  }
  hand("</tbody>\n</table>\n</div>\n");
  // The tally is given up here, so no piece can be counted after this line.
  const CollectionStats stats = std::move(tally).result();
  hand(renumberingNote());
  hand(totals(stats, valueByMaker(stats)));
  // A script element of type application/json is data that the browser does not run, so it needs
  // no hash in the policy. It stands before the script, which runs as soon as it is parsed and by
  // then finds both the table and this data in the page.
  hand("</main>\n<script type=\"application/json\" id=\"fold-table\">");
  hand(foldTableJson());
  hand("</script>\n<script>");
  hand(web_page_assets::Script);
  hand("</script>\n</body>\n</html>\n");
  // Hands over what is left after the last full part.
  if (!html.empty()) write(html);
}

// Gives the whole page as one string by joining the parts in the order they come. The reserved
// size is an estimate that spares repeated growth; longer fields just make the string grow
// further.
std::string webPageText(const ExportSelection& selection, const WebPageRequest& request) {
  std::string page;
  // Its rows take about 300 bytes a piece.
  page.reserve(std::size(web_page_assets::Style) + std::size(web_page_assets::Script) + 32 * 1024 +
               selection.pieces.size() * 320);
  writeWebPage(selection, request, [&page](std::string_view part) { page += part; });
  return page;
}

}  // namespace vitrine

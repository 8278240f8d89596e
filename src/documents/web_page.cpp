#include "documents/web_page.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

#include "console/cp437.hpp"
#include "documents/collection_stats.hpp"
#include "documents/report_contents.hpp"
#include "documents/web_page_assets.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

/// "2027-01-03", for the time element.
std::string isoDate(const Date& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string piecesText(int n) { return std::to_string(n) + (n == 1 ? " piece" : " pieces"); }

/// The policy: nothing fetched, nothing but the page's own style and script run.
std::string securityPolicy() {
  return std::string("default-src 'none'; style-src 'sha256-") + web_page_assets::StyleHash +
         "'; script-src 'sha256-" + web_page_assets::ScriptHash + "'; base-uri 'none'; form-action 'none'";
}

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
  if (isAmountField(field)) return "amount";
  return field == field::Purchased ? "date" : "text";
}

std::string headerRow() {
  std::string html =
      "<thead>\n<tr><th scope=\"col\" class=\"n\" data-key=\"file\" data-type=\"number\">File#</th>";
  for (int f = 1; f <= FieldCount; ++f) {
    html += std::string("<th scope=\"col\"") + (isAmountField(f) ? " class=\"n\"" : "") + " data-key=\"" +
            std::string(FieldShortNames[static_cast<std::size_t>(f - 1)]) + "\" data-type=\"" +
            columnType(f) + "\">" + htmlEscaped(FixedFieldLabels[static_cast<std::size_t>(f - 1)]) + "</th>";
  }
  return html + "</tr>\n</thead>\n";
}

/// Adds the text to `html` with the characters that HTML reads as markup as references.
void appendEscaped(std::string& html, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '"': html += "&quot;"; break;
      case '\'': html += "&#39;"; break;
      default: html += c;
    }
  }
}

void appendCell(std::string& html, std::string_view text) {
  html += "<td>";
  appendEscaped(html, text);
  html += "</td>";
}

/// An amount's cell: its text as stored, and the exact number that the totals count
/// where the text reads fully as one.
void appendAmountCell(std::string& html, const PieceBuffer& record, int field, const ReportAmount& amount) {
  const bool counted = !amount.blank && amount.unread.empty();
  html += "<td class=\"n\"";
  if (counted) {
    html += " data-v=\"";
    html += amount.counted.exactText();
    html += '"';
  }
  html += '>';
  appendEscaped(html, counted ? cleanField(record, field) : amount.unread);
  html += "</td>";
}

/// A piece's row: File#, then its fields as `shown` holds them.
void appendPieceRow(std::string& html, const ExportedPiece& piece, const ReportPiece& shown) {
  const std::string number = std::to_string(piece.record);
  html += "<tr id=\"p";
  html += number;
  html += "\"><td class=\"n\">";
  html += number;
  html += "</td>";
  for (const std::string* text : {&shown.name, &shown.description, &shown.maker, &shown.code, &shown.scale})
    appendCell(html, *text);
  appendAmountCell(html, piece.bytes, field::Value, shown.value);
  appendAmountCell(html, piece.bytes, field::Cost, shown.cost);
  html += "<td";
  if (const auto month = purchaseMonth(piece.bytes)) {
    html += " data-k=\"";
    html += std::to_string(*month);
    html += '"';
  }
  html += '>';
  appendEscaped(html, shown.purchased);
  html += "</td></tr>\n";
}

std::string pieceTable(const ExportSelection& selection, const std::vector<ReportPiece>& shown) {
  std::string html =
      "<div class=\"scroll\" role=\"region\" aria-labelledby=\"pieces-caption\" tabindex=\"0\">\n"
      "<table id=\"pieces\">\n<caption id=\"pieces-caption\">Pieces</caption>\n" +
      headerRow() + "<tbody>\n";
  html.reserve(html.size() + shown.size() * 300);
  for (std::size_t i = 0; i < shown.size(); ++i) appendPieceRow(html, selection.pieces[i], shown[i]);
  return html + "</tbody>\n</table>\n</div>\n";
}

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
  const int height = Step * static_cast<int>(std::max<std::size_t>(shares.size(), 1));
  std::string html =
      "<h3 id=\"chart-heading\">Current Value by maker</h3>\n<svg class=\"chart\" role=\"img\" "
      "aria-labelledby=\"chart-heading\" width=\"" +
      std::to_string(Width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
      std::to_string(Width) + " " + std::to_string(height) + "\">\n";
  double largest = 0;
  for (const MakerShare& m : shares) largest = std::max(largest, m.value.nearestDouble());
  int y = 0;
  for (const MakerShare& m : shares) {
    std::string name = m.maker.empty() ? "(no maker given)" : m.maker;
    if (m.makers > 1) name = "All other makers (" + std::to_string(m.makers) + ")";
    const int baseline = y + BarHeight - 2;
    html += "<text x=\"0\" y=\"" + std::to_string(baseline) + "\">" + htmlEscaped(name) +
            "</text><text x=\"" + std::to_string(NameWidth + ValueWidth - 8) + "\" y=\"" +
            std::to_string(baseline) + "\" text-anchor=\"end\">" + moneyText(m.value) + "</text>";
    const double value = m.value.nearestDouble();
    if (largest > 0 && value > 0) {
      char bar[32];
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
constexpr GroupTitles Titles[] = {{"By maker", "Manufactured by"},
                                  {"By code", "Code"},
                                  {"By scale", "Scale"},
                                  {"By year purchased", "Year purchased"}};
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

std::string htmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendEscaped(out, text);
  return out;
}

std::string foldTableJson() {
  nlohmann::json table = nlohmann::json::array();
  for (int code = 0; code < 256; ++code) {
    const auto folded = foldFieldCharacter(static_cast<std::uint8_t>(code));
    table.push_back({cp437Utf8(static_cast<std::uint8_t>(code)),
                     folded ? nlohmann::json(cp437Utf8(*folded)) : nlohmann::json()});
  }
  // Inside a script element "<" could end it; in JSON it stands only in strings.
  std::string json;
  for (const char c : table.dump()) json += c == '<' ? std::string("\\u003c") : std::string(1, c);
  return json;
}

std::string webPageText(const ExportSelection& selection, const WebPageRequest& request) {
  const std::string title = request.title.empty() ? request.database : request.title;
  std::vector<PieceBuffer> records;
  std::vector<ReportPiece> pieces;
  for (const ExportedPiece& piece : selection.pieces) {
    records.push_back(piece.bytes);
    pieces.push_back(reportPiece(piece.bytes, piece.record));
  }
  const CollectionStats stats = collectStats(request.database, records, pieces);
  return head(title) + "<body>\n" + intro(request, title, static_cast<int>(records.size())) + "<main>\n" +
         findBox() + pieceTable(selection, pieces) + renumberingNote() + totals(stats, valueByMaker(pieces)) +
         "</main>\n<script type=\"application/json\" id=\"fold-table\">" + foldTableJson() +
         "</script>\n<script>" + web_page_assets::Script + "</script>\n</body>\n</html>\n";
}

}  // namespace vitrine

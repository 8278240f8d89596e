#include "console/console.hpp"

#include <algorithm>
#include <cstdio>

#include "console/control_bytes.hpp"
#include "console/locations.hpp"
#include "console/numbers.hpp"

namespace vitrine {

Console::Console(Terminal& terminal, Clock& clock, PrinterPort& printer, FileStore& files,
                 ErrorSink& errors)
    : terminal_(terminal), clock_(clock), printer_(printer), files_(files), errors_(&errors) {}

void Console::clearScreen() { screen_.clear(); }

namespace {
bool onScreen(int row, int column) {
  return row >= 1 && row <= Screen::Rows && column >= 1 && column <= Screen::Columns;
}
}  // namespace

void Console::setCursor(int row, int column, int location) {
  if (!onScreen(row, column)) {
    raise(err::IllegalFunctionCall, location ? location : loc::SetCursor);
    return;
  }
  screen_.moveTo(row, column);
}

void Console::setCursorShown(int row, int column, int location) {
  if (!onScreen(row, column)) {
    raise(err::IllegalFunctionCall, location ? location : loc::SetCursor);
    return;
  }
  screen_.moveTo(row, column);
  screen_.setCursorVisible(true);
}

void Console::showCursor(bool visible) { screen_.setCursorVisible(visible); }

namespace {
/// The items of a print statement without copying them.
std::span<const PrintItem> itemsOf(std::initializer_list<PrintItem> items) { return {items.begin(), items.size()}; }
}  // namespace

void Console::print(std::initializer_list<PrintItem> items) { printTo(false, itemsOf(items), 0); }

void Console::print(const std::vector<PrintItem>& items) { printTo(false, items, 0); }

void Console::printAt(int row, int column, std::initializer_list<PrintItem> items, int location) {
  setCursor(row, column, location);
  printTo(false, itemsOf(items), 0);
}

void Console::lprint(std::initializer_list<PrintItem> items, int location) {
  printTo(true, itemsOf(items), location);
}

void Console::lprint(const std::vector<PrintItem>& items, int location) {
  printTo(true, items, location);
}

void Console::endPrintJob(int location) {
  if (const int code = printer_.endJob()) raise(code, location ? location : loc::EndPrintJob);
}

namespace {

/// Where the items of one print statement go: the screen model, or a line of
/// printer bytes with the printer's own character count.
class PrintTarget {
 public:
  /// `bytes` receives the printer bytes; it starts empty.
  PrintTarget(Screen* screen, int printerCount, std::string& bytes)
      : screen_(screen), count_(printerCount), bytes_(bytes) {
    bytes_.clear();
  }

  int position() const { return screen_ ? screen_->column() : count_ + 1; }

  void write(std::string_view text) {
    if (screen_) {
      screen_->put(text);
    } else {
      writeToPrinter(text, true);
    }
  }

  /// n blanks (n below 80), written at once.
  void writeBlanks(int n) {
    static constexpr std::string_view Blanks =
        "                                                                                ";
    const std::string_view blanks = Blanks.substr(0, static_cast<std::size_t>(n));
    if (screen_) {
      screen_->putGlyphs(blanks);
    } else {
      writeToPrinter(blanks, false);
    }
  }

  void lineEnd() {
    if (screen_) {
      screen_->lineEnd();
    } else {
      bytes_ += "\r\n";
      count_ = 0;
    }
  }

  const std::string& bytes() const { return bytes_; }
  int count() const { return count_; }

 private:
  /// The printer ends a line by itself at its 80th printable character. The bytes up
  /// to the line's room hold at most that many printable characters, so the line can
  /// only end after the last of them. Blanks need no count of bytes below 32.
  void writeToPrinter(std::string_view text, bool mayHoldControls) {
    if (text.size() < static_cast<std::size_t>(Width - count_)) {
      // Most texts fit before the line's room ends.
      count_ += static_cast<int>(text.size() - (mayHoldControls ? countBelowSpace(text) : 0));
      bytes_.append(text);
      return;
    }
    while (!text.empty()) {
      const std::string_view chunk = text.substr(0, static_cast<std::size_t>(Width - count_));
      const std::size_t controls = mayHoldControls ? countBelowSpace(chunk) : 0;
      count_ += static_cast<int>(chunk.size() - controls);
      bytes_.append(chunk);
      text.remove_prefix(chunk.size());
      if (count_ == Width) lineEnd();
    }
  }

  static constexpr int Width = 80;

  Screen* screen_;
  int count_;
  std::string& bytes_;
};

void printItem(PrintTarget& out, const PrintItem& item) {
  constexpr int Width = 80;
  const auto room = [&] { return Width + 1 - out.position(); };
  switch (item.kind) {
    case PrintItem::Kind::Text:
      if (static_cast<int>(item.text.size()) > room() && out.position() != 1) out.lineEnd();
      out.write(item.text);
      break;
    case PrintItem::Kind::Number: {
      const std::string text = numberText(item.value);
      if (static_cast<int>(text.size()) + 1 > room() && out.position() != 1) out.lineEnd();
      out.write(text);
      out.write(" ");
      break;
    }
    case PrintItem::Kind::Formatted:
      out.write(formatNumber(item.text, item.value));
      break;
    case PrintItem::Kind::Written:
      out.write(item.text);
      break;
    case PrintItem::Kind::Column: {
      // A column beyond the line counts around it, so the blanks always end.
      const int column = item.count < 1 ? 1 : (item.count - 1) % Width + 1;
      if (out.position() > column) out.lineEnd();
      if (out.position() < column) out.writeBlanks(column - out.position());
      break;
    }
    case PrintItem::Kind::Blanks:
      out.writeBlanks(std::max(item.count, 0) % Width);
      break;
    case PrintItem::Kind::Stay:
      break;
  }
}

}  // namespace

void Console::printTo(bool printer, std::span<const PrintItem> items, int location) {
  PrintTarget out(printer ? nullptr : &screen_, printerCount_, printerLine_);
  for (const auto& item : items) printItem(out, item);
  if (items.empty() || items.back().kind != PrintItem::Kind::Stay) out.lineEnd();

  if (!printer) {
    for (int n = screen_.takeBeeps(); n > 0; --n) terminal_.beep();
    terminal_.showSoon(screen_);
    return;
  }
  if (const int code = printer_.send(out.bytes())) {
    raise(code, location);
    return;
  }
  printerCount_ = out.count();
}

std::string Console::readKey() {
  terminal_.show(screen_);
  const Key key = terminal_.waitKey();
  return std::string(1, static_cast<char>(key.code));
}

std::string Console::pollKey() {
  terminal_.showSoon(screen_);
  const auto key = terminal_.pollKey();
  if (!key) return {};
  if (key->code == 0) return std::string{'\0', static_cast<char>(key->scan)};
  return std::string(1, static_cast<char>(key->code));
}

void Console::pause(int count) {
  terminal_.show(screen_);
  clock_.pause(count);
}

std::string Console::dateText() {
  const Date d = clock_.today();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", d.month % 100, d.day % 100, d.year % 10000);
  return text;
}

void Console::listFiles(char drive, std::string_view extension, int location) {
  std::vector<std::string> names;
  if (const int code = files_.list(drive, extension, names)) {
    raise(code, location);
    return;
  }
  if (names.empty()) {
    raise(err::FileNotFound, location);
    return;
  }
  for (const auto& name : names) {
    const auto dot = name.rfind('.');
    std::string base = name.substr(0, dot).substr(0, 8);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1).substr(0, 3);
    base.resize(8, ' ');
    ext.resize(3, ' ');
    screen_.put(base + (dot == std::string::npos ? " " : ".") + ext);
    if (screen_.column() + 12 <= Screen::Columns) {
      screen_.put(' ');
    } else {
      screen_.lineEnd();
    }
  }
  if (screen_.column() != 1) screen_.lineEnd();
  terminal_.showSoon(screen_);
}

std::optional<float> Console::toNumber(std::string_view text, int location) {
  const NumberValue v = textToNumber(text);
  if (v.overflow) {
    raise(err::Overflow, location ? location : loc::TextToNumber);
    return std::nullopt;
  }
  return v.value;
}

std::optional<std::int16_t> Console::toInteger(std::string_view text, int location) {
  const NumberValue v = textToNumber(text);
  const auto rounded = v.overflow ? std::nullopt : roundToInteger(v.value);
  if (!rounded) {
    raise(err::Overflow, location ? location : loc::TextToNumber);
    return std::nullopt;
  }
  return rounded;
}

}  // namespace vitrine

#include "console/console.hpp"

#include <algorithm>

#include "console/locations.hpp"
#include "console/numbers.hpp"

namespace vitrine {

Console::Console(Terminal& terminal, Clock& clock, PrinterPort& printer, FileStore& files, ErrorSink& errors)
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
std::span<const PrintItem> itemsOf(std::initializer_list<PrintItem> items) {
  return {items.begin(), items.size()};
}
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

void Console::lprint(const std::vector<PrintItem>& items, int location) { printTo(true, items, location); }

void Console::endPrintJob(int location) {
  // The end of a job may wait for the printer: the screen is shown first.
  if (printer_.endMayWait()) terminal_.show(screen_);
  if (const int code = printer_.endJob()) raise(code, location);
}

void Console::handOverPrint() {
  if (const int code = printer_.handOver()) raise(code, lastPrintLocation_);
}

namespace {

constexpr int LineWidth = 80;

/// Enough blanks for any column move or blank count on a line.
constexpr std::string_view LineOfBlanks =
    "                                                                                ";
static_assert(LineOfBlanks.size() == LineWidth);

/// The first `count` blanks of a line (count is below the line width).
std::string_view blanksText(int count) { return LineOfBlanks.substr(0, static_cast<std::size_t>(count)); }

/// The items of one print statement on the screen model.
class ScreenLine {
 public:
  explicit ScreenLine(Screen& screen) : screen_(screen) {}

  int position() const { return screen_.column(); }
  void write(std::string_view text) { screen_.put(text); }
  void lineEnd() { screen_.lineEnd(); }

 private:
  Screen& screen_;
};

/// The items of one print statement as a line of printer bytes, with the printer's own
/// count of printable characters: bytes below 32 are sent but not counted, and the
/// printer ends a line by itself at its 80th character.
class PrinterLine {
 public:
  /// The bytes go into `bytes`, emptied first: the console's own, whose room is kept
  /// from one statement to the next.
  PrinterLine(int printerCount, std::string& bytes) : bytes_(bytes), count_(printerCount) { bytes_.clear(); }

  int position() const { return count_ + 1; }
  void write(std::string_view text) {
    // Most texts fit in the room left on the line: they go in whole.
    if (text.size() <= static_cast<std::size_t>(LineWidth - count_)) {
      bytes_.append(text);
      std::size_t counted = leadingGlyphs(text, text.size());
      if (counted < text.size())
        counted += static_cast<std::size_t>(std::count_if(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                                           text.end(), [](char byte) {
                                                             return static_cast<unsigned char>(byte) >= 32;
                                                           }));
      count_ += static_cast<int>(counted);
      if (count_ == LineWidth) lineEnd();
      return;
    }
    while (!text.empty()) {
      // The bytes up to the one that makes the line full, or all of them.
      std::size_t taken = 0;
      while (taken < text.size() && count_ < LineWidth)
        if (static_cast<unsigned char>(text[taken++]) >= 32) ++count_;
      bytes_.append(text.substr(0, taken));
      text.remove_prefix(taken);
      if (count_ == LineWidth) lineEnd();
    }
  }
  void lineEnd() {
    bytes_ += "\r\n";
    count_ = 0;
  }

  const std::string& bytes() const { return bytes_; }
  int count() const { return count_; }

 private:
  std::string& bytes_;
  int count_;
};

/// Whether a text or number of `size` characters is written on the line it is on: it
/// fits in the room left, or the line is still empty.
template <class Line>
bool staysOnLine(const Line& out, std::size_t size) {
  const int position = out.position();
  return static_cast<int>(size) <= LineWidth + 1 - position || position == 1;
}

template <class Line>
void printItem(Line& out, const PrintItem& item) {
  switch (item.kind) {
    case PrintItem::Kind::Text:
      if (!staysOnLine(out, item.text.size())) out.lineEnd();
      out.write(item.text);
      break;
    case PrintItem::Kind::Number: {
      const std::string text = numberText(item.value) + " ";
      if (!staysOnLine(out, text.size())) out.lineEnd();
      out.write(text);
      break;
    }
    case PrintItem::Kind::Formatted: out.write(formatNumber(item.text, item.value)); break;
    case PrintItem::Kind::Written: out.write(item.text); break;
    case PrintItem::Kind::Column: {
      // A column beyond the line counts around it, so the blanks always end.
      const int column = item.count < 1 ? 1 : (item.count - 1) % LineWidth + 1;
      if (out.position() > column) out.lineEnd();
      out.write(blanksText(column - out.position()));
      break;
    }
    case PrintItem::Kind::Blanks: out.write(blanksText(std::max(item.count, 0) % LineWidth)); break;
    case PrintItem::Kind::Stay: break;
  }
}

/// Prints the items; the line ends after them unless the last one is `stay`.
template <class Line>
void printItems(Line& out, std::span<const PrintItem> items) {
  for (const auto& item : items) printItem(out, item);
  if (items.empty() || items.back().kind != PrintItem::Kind::Stay) out.lineEnd();
}

}  // namespace

void Console::printTo(bool printer, std::span<const PrintItem> items, int location) {
  if (!printer) {
    ScreenLine out(screen_);
    printItems(out, items);
    for (int n = screen_.takeBeeps(); n > 0; --n) terminal_.beep();
    if (framesHeld_ == 0) terminal_.showSoon(screen_);
    return;
  }
  PrinterLine out(printerCount_, printerLine_);
  printItems(out, items);
  lastPrintLocation_ = location;
  if (const int code = printer_.send(out.bytes())) {
    raise(code, location);
    return;
  }
  printerCount_ = out.count();
}

std::string Console::readKey() {
  handOverPrint();
  terminal_.show(screen_);
  const Key key = terminal_.waitKey();
  return std::string(1, static_cast<char>(key.code));
}

std::string Console::pollKey() {
  terminal_.showBatched(screen_);
  const auto key = terminal_.pollKey();
  if (!key) return {};
  if (key->code == 0) return std::string{'\0', static_cast<char>(key->scan)};
  return std::string(1, static_cast<char>(key->code));
}

bool Console::beforePause(int count) {
  // Before a pause the frame must be on the terminal and the printer must have what
  // was printed; a pause that takes no time holds nobody up and draws no frame of its
  // own.
  if (!clock_.takesTime(count)) {
    terminal_.showBatched(screen_);
    return false;
  }
  handOverPrint();
  terminal_.show(screen_);
  return true;
}

void Console::pause(int count) {
  beforePause(count);
  clock_.pause(count);
}

void Console::pauseUnlessKey(int count) {
  if (beforePause(count))
    clock_.pauseUnlessKey(count, terminal_);
  else
    clock_.pause(count);
}

namespace {
/// The last `width` decimal digits of `value` (negatives taken as their size), with
/// leading zeros, into text[at...].
void writeDigits(std::string& text, std::size_t at, std::size_t width, int value) {
  unsigned rest = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  for (std::size_t i = width; i-- > 0; rest /= 10) text[at + i] = static_cast<char>('0' + rest % 10);
}
}  // namespace

std::string Console::dateText() {
  const Date d = clock_.today();
  std::string text = "mm-dd-yyyy";
  writeDigits(text, 0, 2, d.month);
  writeDigits(text, 3, 2, d.day);
  writeDigits(text, 6, 4, d.year);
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

#include "console/console.hpp"

#include <algorithm>
#include <cstring>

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
  if (const int code = printer_.endJob()) raise(code, location);
}

namespace {

constexpr int LineWidth = 80;

/// The items of one print statement on the screen model.
class ScreenTarget {
 public:
  explicit ScreenTarget(Screen& screen) : screen_(screen) {}

  int position() const { return screen_.column(); }
  /// A position the exact one is not beyond; on the screen it is exact.
  int mostPosition() const { return position(); }
  void write(std::string_view text) { screen_.put(text); }
  /// Bytes known to hold no code below 32, such as blanks.
  void writeGlyphs(std::string_view glyphs) { screen_.putGlyphs(glyphs); }
  void lineEnd() { screen_.lineEnd(); }

 private:
  Screen& screen_;
};

/// The items of one print statement as a line of printer bytes, with the printer's own
/// count of printable characters: bytes below 32 are not counted, and the printer ends
/// a line by itself at its 80th character. The count is put off until a position is
/// asked for or the line's room could run out, so most texts are appended unscanned.
class PrinterTarget {
 public:
  /// `storage` holds the bytes; the line starts empty.
  PrinterTarget(int printerCount, std::string& storage) : count_(printerCount), storage_(storage) {}

  int position() {
    settle();
    return count_ + 1;
  }
  /// A position the exact one is not beyond: every byte not yet counted counts.
  int mostPosition() const { return count_ + static_cast<int>(uncounted()) + 1; }

  void write(std::string_view text) {
    if (staysBeforeRoomEnds(text)) return append(text);
    writeUpToLineEnds(text, true);
  }
  void writeGlyphs(std::string_view glyphs) {
    if (staysBeforeRoomEnds(glyphs)) return append(glyphs);
    writeUpToLineEnds(glyphs, false);
  }
  void lineEnd() {
    append("\r\n");
    count_ = 0;
    counted_ = size_;
  }

  std::string_view bytes() const { return {storage_.data(), size_}; }
  int count() {
    settle();
    return count_;
  }

 private:
  std::size_t uncounted() const { return size_ - counted_; }
  /// Whether the text ends before the line's room would, however many of the bytes
  /// not yet counted are printable.
  bool staysBeforeRoomEnds(std::string_view text) const {
    return uncounted() + text.size() < static_cast<std::size_t>(LineWidth - count_);
  }

  void append(std::string_view text) {
    if (text.empty()) return;  // an empty view may have no bytes to point to
    if (storage_.size() < size_ + text.size()) growFor(text.size());
    std::memcpy(storage_.data() + size_, text.data(), text.size());
    size_ += text.size();
  }
  [[gnu::noinline]] void growFor(std::size_t more) { storage_.resize(std::max(2 * storage_.size(), size_ + more)); }

  void settle() {
    const std::string_view fresh = bytes().substr(counted_);
    count_ += static_cast<int>(fresh.size() - countBelowSpace(fresh));
    counted_ = size_;
  }

  /// A text that may reach the 80th character: the bytes up to the line's room hold at
  /// most that many printable characters, so the line can only end after the last of
  /// them.
  [[gnu::noinline]] void writeUpToLineEnds(std::string_view text, bool mayHoldControls) {
    settle();
    while (!text.empty()) {
      const std::string_view chunk = text.substr(0, static_cast<std::size_t>(LineWidth - count_));
      const std::size_t controls = mayHoldControls ? countBelowSpace(chunk) : 0;
      count_ += static_cast<int>(chunk.size() - controls);
      append(chunk);
      text.remove_prefix(chunk.size());
      if (count_ == LineWidth) lineEnd();
    }
    counted_ = size_;
  }

  int count_;
  std::string& storage_;  // its first size_ bytes are the line's
  std::size_t size_ = 0;
  std::size_t counted_ = 0;  // the bytes that count_ has taken in
};

/// Whether a text or number of `size` characters is written on the line it is on: it
/// fits in the room left, or the line is still empty.
template <class Target>
bool staysOnLine(Target& out, std::size_t size) {
  const auto fits = [&](int position) { return static_cast<int>(size) <= LineWidth + 1 - position; };
  if (fits(out.mostPosition())) return true;
  const int position = out.position();
  return fits(position) || position == 1;
}

template <class Target>
void writeBlanks(Target& out, int n) {
  static constexpr std::string_view Blanks =
      "                                                                                ";
  out.writeGlyphs(Blanks.substr(0, static_cast<std::size_t>(n)));
}

template <class Target>
void printItem(Target& out, const PrintItem& item) {
  switch (item.kind) {
    case PrintItem::Kind::Text:
      if (!staysOnLine(out, item.text.size())) out.lineEnd();
      out.write(item.text);
      break;
    case PrintItem::Kind::Number: {
      const std::string text = numberText(item.value);
      if (!staysOnLine(out, text.size() + 1)) out.lineEnd();
      out.writeGlyphs(text);
      out.writeGlyphs(" ");
      break;
    }
    case PrintItem::Kind::Formatted:
      out.writeGlyphs(formatNumber(item.text, item.value));
      break;
    case PrintItem::Kind::Written:
      out.writeGlyphs(item.text);
      break;
    case PrintItem::Kind::Column: {
      // A column beyond the line counts around it, so the blanks always end.
      const int column = item.count < 1 ? 1 : (item.count - 1) % LineWidth + 1;
      if (out.position() > column) out.lineEnd();
      if (out.position() < column) writeBlanks(out, column - out.position());
      break;
    }
    case PrintItem::Kind::Blanks:
      writeBlanks(out, std::max(item.count, 0) % LineWidth);
      break;
    case PrintItem::Kind::Stay:
      break;
  }
}

/// Prints the items; the line ends after them unless the last one is `stay`.
template <class Target>
void printItems(Target& out, std::span<const PrintItem> items) {
  for (const auto& item : items) printItem(out, item);
  if (items.empty() || items.back().kind != PrintItem::Kind::Stay) out.lineEnd();
}

}  // namespace

void Console::printTo(bool printer, std::span<const PrintItem> items, int location) {
  if (!printer) {
    ScreenTarget out(screen_);
    printItems(out, items);
    for (int n = screen_.takeBeeps(); n > 0; --n) terminal_.beep();
    terminal_.showSoon(screen_);
    return;
  }
  PrinterTarget out(printerCount_, printerLine_);
  printItems(out, items);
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

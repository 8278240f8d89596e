#pragma once
// The console operations that every screen of the program is built from: the screen
// and its print items, the printer, the single-key read, the key poll, the line
// prompt, pauses, the date text and the file listing.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/errors.hpp"
#include "console/ports.hpp"
#include "console/screen.hpp"

namespace vitrine {

/// One item of a print statement: a text, a number, a formatted number, a move to a
/// column, a run of blanks, or the mark that the line goes on. A text that the
/// statement makes (a std::string temporary) is kept by the item; any other text is
/// referred to without a copy, so it must outlive the item, as the fields, labels and
/// literals of a print statement do.
struct PrintItem {
  enum class Kind { Text, Number, Formatted, Written, Column, Blanks, Stay };
  Kind kind = Kind::Text;
  std::string_view text;  // Text, Written; the format of Formatted
  float value = 0;        // Number, Formatted
  int count = 0;          // Column, Blanks

  PrintItem(const char* t) : text(t) {}
  PrintItem(std::string_view t) : text(t) {}
  PrintItem(const std::string& t) : text(t) {}
  PrintItem(std::string&& t) : kept_(std::make_unique<std::string>(std::move(t))) { text = *kept_; }
  PrintItem(Kind k, std::string_view t, float v, int n) : kind(k), text(t), value(v), count(n) {}

  PrintItem(const PrintItem& other)
      : kind(other.kind), text(other.text), value(other.value), count(other.count) {
    if (other.kept_) {
      kept_ = std::make_unique<std::string>(*other.kept_);
      text = *kept_;
    }
  }
  PrintItem(PrintItem&& other) noexcept = default;  // the kept text does not move
  PrintItem& operator=(const PrintItem& other) {
    if (this != &other) *this = PrintItem(other);
    return *this;
  }
  PrintItem& operator=(PrintItem&& other) noexcept = default;
  ~PrintItem() = default;

 private:
  // Kept apart on the heap, so that an item stays small and the view stays valid
  // however the item is moved.
  std::unique_ptr<std::string> kept_;
};

/// A number printed with its sign position and one trailing blank.
inline PrintItem num(float value) { return {PrintItem::Kind::Number, {}, value, 0}; }
/// A number under one of the three print formats, without the room test.
inline PrintItem fmt(std::string_view format, float value) {
  return {PrintItem::Kind::Formatted, format, value, 0};
}
/// A number that formatNumber has formatted already, written as fmt writes it: for a
/// number printed more than once under one format.
inline PrintItem written(std::string_view text) { return {PrintItem::Kind::Written, text, 0, 0}; }
/// Moves the print position to column c with blanks (a line end first when past it).
inline PrintItem col(int column) { return {PrintItem::Kind::Column, {}, 0, column}; }
/// n blanks (n modulo 80).
inline PrintItem blanks(int n) { return {PrintItem::Kind::Blanks, {}, 0, n}; }
/// Ends the list without a line end: the next print continues on the line.
inline const PrintItem stay{PrintItem::Kind::Stay, {}, 0, 0};
/// n copies of one character.
inline std::string repeat(int n, char c) { return std::string(static_cast<std::size_t>(n), c); }

class Console {
 public:
  Console(Terminal& terminal, Clock& clock, PrinterPort& printer, FileStore& files, ErrorSink& errors);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Terminal& terminal() { return terminal_; }
  Clock& clock() { return clock_; }
  FileStore& files() { return files_; }
  ErrorSink& errors() { return *errors_; }
  /// The error trap plugs in here.
  void setErrorSink(ErrorSink& errors) { errors_ = &errors; }
  /// Hands an error to the trap; returns when the trap lets the caller go on.
  void raise(int code, int location) { errors_->raise(code, location); }

  // Screen
  void clearScreen();
  /// Moves the cursor; raises 5 outside rows 1-25 and columns 1-80.
  void setCursor(int row, int column, int location = 0);
  /// Moves the cursor and makes it visible.
  void setCursorShown(int row, int column, int location = 0);
  void showCursor(bool visible);
  /// While one of these lives, the prints to the screen draw no frame of their own:
  /// for a group of prints that a pause or a key poll follows at once, which shows
  /// them together.
  class FramesHeld {
   public:
    explicit FramesHeld(Console& con) : con_(con) { ++con_.framesHeld_; }
    ~FramesHeld() { --con_.framesHeld_; }
    FramesHeld(const FramesHeld&) = delete;
    FramesHeld& operator=(const FramesHeld&) = delete;

   private:
    Console& con_;
  };

  /// Prints a list of items on the screen.
  void print(std::initializer_list<PrintItem> items);
  void print(const std::vector<PrintItem>& items);
  /// setCursor, then print.
  void printAt(int row, int column, std::initializer_list<PrintItem> items, int location = 0);

  // Printer
  /// Prints a list of items on the printer as one line (raises 24, 25 or 27).
  void lprint(std::initializer_list<PrintItem> items, int location);
  void lprint(const std::vector<PrintItem>& items, int location);
  /// The printer's count of printable characters since its last line end.
  int printerColumn() const { return printerCount_ + 1; }
  /// The function that printed has returned: the print job is over. Raises the
  /// printer's error when the job failed at its end.
  void endPrintJob(int location);
  /// Hands the printer what the current job has printed so far, as every wait for a
  /// key and every pause that takes time does first. A failure is raised as the
  /// printer's error at the last printed line.
  void handOverPrint();

  // Keyboard
  /// Waits for one key; returns it as one character (code 0 for keys without one).
  std::string readKey();
  /// A waiting key as one character (or code 0 and the scan code), or "" at once.
  std::string pollKey();
  /// The line prompt with its editor; returns the edited line.
  std::string readLine();

  // Time
  /// The pause of an empty count from 1 to `count`.
  void pause(int count);
  /// The same pause, ended as soon as a key is typed (the key stays for the next read).
  void pauseUnlessKey(int count);
  /// The current date as mm-dd-yyyy.
  std::string dateText();

  /// Prints the names of the files on `drive` with the extension, six to a row;
  /// raises 53 when there is none.
  void listFiles(char drive, std::string_view extension, int location);

  // Numbers with their run-time errors
  /// The text-to-number conversion; raises 6 on overflow and then gives nothing.
  std::optional<float> toNumber(std::string_view text, int location);
  /// The conversion rounded to an integer; raises 6 outside 16 bits and then gives nothing.
  std::optional<std::int16_t> toInteger(std::string_view text, int location);

 private:
  void printTo(bool printer, std::span<const PrintItem> items, int location);
  /// Brings the terminal and the printer up to date before a pause; false when the
  /// pause takes no time.
  bool beforePause(int count);

  Terminal& terminal_;
  Clock& clock_;
  PrinterPort& printer_;
  FileStore& files_;
  ErrorSink* errors_;
  Screen screen_;
  int framesHeld_ = 0;  // FramesHeld alive
  int printerCount_ = 0;
  std::string printerLine_;  // the bytes of the statement being printed
  int lastPrintLocation_ = 0;  // where the printer's bytes last came from
};

}  // namespace vitrine

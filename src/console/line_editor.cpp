// The line prompt: one line typed and edited at the cursor, echoed on the screen
// model as it changes. The line may run over several rows and scrolls the text area
// when it needs a row below row 24.
#include <algorithm>
#include <string>

#include "console/console.hpp"
#include "console/keys.hpp"

namespace vitrine {

namespace {

constexpr std::size_t MaxLineLength = 255;
/// Exit status of a program ended by Ctrl-C or Ctrl-Break at the line prompt.
constexpr int BreakStatus = 130;


/// What the editor does with one key.
enum class Action {
  Type,
  Tab,
  Backspace,
  Delete,
  Left,
  Right,
  End,
  EraseToEnd,
  ToggleInsert,
  Restart,
  Beep,
  Break,
  Enter
};

Action actionOf(Key key) {
  if (key.code == 0) {
    switch (key.scan) {
      case scan::Ins: return Action::ToggleInsert;
      case scan::Del: return Action::Delete;
      case scan::Left: return Action::Left;
      case scan::Right: return Action::Right;
      case scan::End: return Action::End;
      case scan::CtrlEnd: return Action::EraseToEnd;
      default: return Action::Beep;
    }
  }
  switch (key.code) {
    case code::CtrlC: return Action::Break;
    case code::CtrlE: return Action::EraseToEnd;
    case code::Backspace: return Action::Backspace;
    case code::Tab: return Action::Tab;
    case code::Enter: return Action::Enter;
    case code::CtrlN: return Action::End;
    case code::CtrlR: return Action::ToggleInsert;
    case code::Esc: return Action::Restart;
    case code::Right: return Action::Right;
    case code::Left: return Action::Left;
    case code::CtrlBackspace: return Action::Delete;
    case code::CtrlB:
    case code::CtrlF:
    case code::CtrlJ:
    case code::CtrlK:
    case code::CtrlL: return Action::Beep;
    default: return Action::Type;
  }
}

class LineEditor {
 public:
  LineEditor(Screen& screen, Terminal& terminal)
      : screen_(screen), terminal_(terminal), startRow_(screen.row()), startColumn_(screen.column()) {}

  std::string run() {
    setInsert(false);
    for (;;) {
      redraw();
      screen_.setCursorVisible(true);
      terminal_.show(screen_);
      const Key key = terminal_.waitKey();
      if (apply(key)) break;
    }
    finishLine();
    return text_;
  }

 private:
  /// Handles one key; true when the line is done.
  bool apply(Key key) {
    switch (actionOf(key)) {
      case Action::Type: type(static_cast<char>(key.code)); break;
      case Action::Tab: tab(); break;
      case Action::Backspace:
        if (cursor_ > 0) text_.erase(--cursor_, 1);
        break;
      case Action::Delete:
        if (cursor_ < text_.size()) text_.erase(cursor_, 1);
        break;
      case Action::Left:
        if (cursor_ > 0) --cursor_;
        setInsert(false);
        break;
      case Action::Right:
        if (cursor_ < text_.size()) ++cursor_;
        setInsert(false);
        break;
      case Action::End:
        cursor_ = text_.size();
        setInsert(false);
        break;
      case Action::EraseToEnd:
        text_.erase(cursor_);
        setInsert(false);
        break;
      case Action::ToggleInsert: setInsert(!insert_); break;
      case Action::Restart:
        text_.clear();
        cursor_ = 0;
        setInsert(false);
        break;
      case Action::Beep: terminal_.beep(); break;
      case Action::Break: breakProgram(); break;
      case Action::Enter: return true;
    }
    return false;
  }

  void type(char c) {
    if (cursor_ < text_.size() && !insert_) {
      text_[cursor_++] = c;
    } else if (text_.size() < MaxLineLength) {
      text_.insert(cursor_++, 1, c);
    } else {
      terminal_.beep();
    }
  }

  /// Blanks from the cursor through the next column that is a multiple of 8.
  void tab() {
    const int column = columnOf(cursor_);
    const std::size_t count = static_cast<std::size_t>(8 - (column - 1) % 8);
    if (text_.size() + count > MaxLineLength) {
      terminal_.beep();
      return;
    }
    text_.insert(cursor_, count, ' ');
    cursor_ += count;
  }

  void setInsert(bool on) {
    insert_ = on;
    screen_.setInsertShape(on);
  }

  /// Enter: the cursor leaves the line at its end with a line end.
  void finishLine() {
    setInsert(false);
    cursor_ = text_.size();
    redraw();
    screen_.lineEnd();
    screen_.setCursorVisible(false);
  }

  [[noreturn]] void breakProgram() {
    finishLine();
    screen_.put("*Break*");
    screen_.lineEnd();
    terminal_.show(screen_);
    throw ProgramEnd{BreakStatus};
  }

  int offsetOf(std::size_t index) const { return startColumn_ - 1 + static_cast<int>(index); }
  int rowOf(std::size_t index) const { return startRow_ + offsetOf(index) / Screen::Columns; }
  int columnOf(std::size_t index) const { return offsetOf(index) % Screen::Columns + 1; }

  /// Scrolls the text area until the rows that the line and its cursor need are on the
  /// screen. A line on row 25 stays there only while it fits on that row.
  void makeRoom() {
    std::size_t last = std::max(cursor_, text_.empty() ? 0 : text_.size() - 1);
    if (startRow_ > Screen::ScrollRows && rowOf(last) > startRow_) {
      for (std::size_t i = 0; i < drawn_; ++i) screen_.set(rowOf(i), columnOf(i), ' ');
      drawn_ = 0;
      screen_.scrollUp();
      startRow_ = Screen::ScrollRows;
    }
    while (startRow_ <= Screen::ScrollRows && rowOf(last) > Screen::ScrollRows) {
      screen_.scrollUp();
      --startRow_;
    }
  }

  /// Draws the line, blanks what it no longer covers and puts the cursor in place.
  void redraw() {
    makeRoom();
    for (std::size_t i = 0; i < text_.size(); ++i)
      screen_.set(rowOf(i), columnOf(i), static_cast<std::uint8_t>(text_[i]));
    for (std::size_t i = text_.size(); i < drawn_; ++i) screen_.set(rowOf(i), columnOf(i), ' ');
    drawn_ = text_.size();
    screen_.moveTo(rowOf(cursor_), columnOf(cursor_));
  }

  Screen& screen_;
  Terminal& terminal_;
  int startRow_;
  int startColumn_;
  std::string text_;
  std::size_t cursor_ = 0;
  std::size_t drawn_ = 0;
  bool insert_ = false;
};

}  // namespace

std::string Console::readLine() {
  handOverPrint();
  return LineEditor(screen_, terminal_).run();
}

}  // namespace vitrine

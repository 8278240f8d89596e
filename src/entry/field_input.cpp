// The masked field input: the field's room shown as "+" marks, typed characters
// replacing them from the left, with its own echo, editing and filtering.

#include <cstdint>
#include <string>

#include "console/cp437.hpp"
#include "console/keys.hpp"
#include "entry/entry.hpp"
#include "entry/locations.hpp"

namespace vitrine {

namespace {

constexpr char Mark = '+';

/// One call's state: where the field stands and what has been accepted so far.
class MaskedField {
 public:
  MaskedField(Program& p, int row, int column, int width)
      : p_(p), row_(row), column_(column), width_(width) {}

  /// Empties the text and shows the whole field as marks, the cursor at its start.
  void start() {
    text_.clear();
    p_.con.setCursorShown(row_, column_, loc::FieldMarks);
    p_.con.print({repeat(width_, Mark), stay});
    p_.con.setCursorShown(row_, column_, loc::FieldHome);
  }

  void eraseLast() {
    if (text_.empty()) {
      p_.con.setCursorShown(row_, column_, loc::FieldBackspaceHome);
      return;
    }
    const int eraseColumn = column_ + length() - 1;
    text_.pop_back();
    p_.con.setCursorShown(row_, eraseColumn, loc::FieldEraseMark);
    p_.con.print({std::string(1, Mark), stay});
    p_.con.setCursorShown(row_, eraseColumn, loc::FieldEraseBack);
  }

  /// Folds, filters and echoes one character key.
  void offer(std::uint8_t code) {
    const auto kept = foldFieldCharacter(code);
    if (length() == width_ || !kept) return;
    const std::string typed(1, static_cast<char>(*kept));
    p_.con.print({typed, stay});
    text_ += typed;
  }

  const std::string& text() const { return text_; }

 private:
  int length() const { return static_cast<int>(text_.size()); }

  Program& p_;
  int row_;
  int column_;
  int width_;
  std::string text_;
};

}  // namespace

std::string readField(Program& p, int row, int column, int width) {
  MaskedField field(p, row, column, width);
  field.start();
  for (;;) {
    p.menuKey = p.con.readKey();
    const auto typed = static_cast<std::uint8_t>(p.menuKey[0]);
    if (typed == code::CtrlBackspace) {
      field.start();
    } else if (typed == code::Backspace) {
      field.eraseLast();
    } else if (typed == code::Enter) {
      return field.text();
    } else {
      field.offer(typed);
    }
  }
}

}  // namespace vitrine

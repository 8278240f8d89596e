// The masked field input on any key sequence, for any field that fits on a row.
#include "console/cp437.hpp"
#include "entry/entry.hpp"
#include "fuzz_check.hpp"
#include "support/rig.hpp"
#include "support/session_driver.hpp"

using namespace vitrine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Bytes in(data, size);
  testing::Rig rig;
  const int row = 1 + in.byte() % 24;
  const int width = 1 + in.byte() % 30;
  const int column = 1 + in.byte() % (80 - width);
  testing::typeKeyBytes(rig.terminal, in.rest());
  try {
    for (;;) {
      const std::string text = readField(rig.program, row, column, width);
      fuzz::require(static_cast<int>(text.size()) <= width, "a field holds at most its width");
      for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        fuzz::require((code >= ' ' && code <= '`') || (code >= 128 && code <= 254),
                      "only blank to the grave accent and the PC characters 128 to 254 are kept");
        fuzz::require(foldFieldCharacter(code) == code, "a kept character folds to itself");
      }
      // The text stands in the field, followed by the marks of the room left.
      const std::string shown = text + std::string(static_cast<std::size_t>(width) - text.size(), '+');
      for (int i = 0; i < width; ++i) {
        fuzz::require(
            rig.screen().at(row, column + i) == static_cast<std::uint8_t>(shown[static_cast<std::size_t>(i)]),
            "the screen shows the field's text and marks");
      }
      fuzz::require(
          rig.screen().row() == row && rig.screen().column() == column + static_cast<int>(text.size()),
          "the cursor stands behind the text");
    }
  } catch (const testing::ScriptExhausted&) {
  }
  fuzz::require(rig.errors.raised.empty(), "the field input raises no error");
  return 0;
}

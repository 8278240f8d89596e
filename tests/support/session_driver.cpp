#include "support/session_driver.hpp"

#include "app/locations.hpp"
#include "app/shell.hpp"
#include "storage/storage.hpp"

namespace vitrine::testing {

RunEnd runProgram(Program& program) {
  RunEnd end = RunEnd::Quit;
  try {
    startProgram(program);
  } catch (const ProgramEnd&) {
    end = RunEnd::Ended;
  } catch (const ScriptExhausted&) {
    end = RunEnd::OutOfKeys;
  }
  // The trap is gone with the run: a failing close only reaches the recording sink.
  closeAllFiles(program);
  program.con.endPrintJob(loc::EndPrintJob);
  return end;
}

void typeKeyBytes(ScriptedTerminal& terminal, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto code = static_cast<std::uint8_t>(bytes[i]);
    if (code == 0 && i + 1 < bytes.size()) {
      terminal.press(specialKey(static_cast<std::uint8_t>(bytes[++i])));
    } else {
      terminal.press(charKey(code));
    }
  }
}

}  // namespace vitrine::testing

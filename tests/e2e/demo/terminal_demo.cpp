// A tiny program for the terminal harness: draws a screen model through the real
// terminal and shows the code and scan code of every key, so that the harness can
// check glyphs, keys, scrolling, the cursor, resizing and the way out.
//   q  end (status 0)     x  end with status 3     s  print 30 numbered lines
//   l  print one long line
//   i  cursor on, insert shape     c  cursor on, normal shape     h  cursor off
//   b  beep               p  one print job
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/errors.hpp"
#include "host/clock.hpp"
#include "host/curses_terminal.hpp"
#include "host/posix_files.hpp"
#include "host/printer.hpp"
#include "host/signals.hpp"

namespace {

class Continue : public vitrine::ErrorSink {
 public:
  void raise(int, int) override {}
};

std::string keyText(vitrine::Key key) {
  return "LAST: " + std::to_string(key.code) + " " + std::to_string(key.scan);
}

int run() {
  const auto folder = vitrine::chooseDataFolder().folder;
  std::ofstream(folder / "demo.pid") << ::getpid() << '\n';
  vitrine::PosixFileStore files(folder);
  const std::string target = vitrine::printerTarget(folder);
  std::vector<std::string> notices;
  vitrine::HostPrinter printer(target, vitrine::printerOptionsFromEnvironment(target, notices));
  vitrine::HostClock clock(0);
  Continue errors;
  vitrine::CursesTerminal terminal;
  vitrine::Console con(terminal, clock, printer, files, errors);
  vitrine::Screen& screen = con.screen();

  con.clearScreen();
  con.printAt(1, 1, {"TERMINAL DEMO"});
  screen.moveTo(2, 1);
  for (int code : {1, 4, 176, 177, 178, 219, 130, 156, 227, 0, 255, 127})
    screen.putGlyph(static_cast<std::uint8_t>(code));
  screen.set(25, 80, 'Z');
  con.printAt(3, 1, {"LAST: none"});
  con.setCursorShown(4, 1);
  for (int lines = 0;;) {
    terminal.show(screen);
    const vitrine::Key key = terminal.waitKey();
    const int row = screen.row(), column = screen.column();
    con.printAt(3, 1, {keyText(key), vitrine::blanks(10), vitrine::stay});
    screen.moveTo(row, column);
    switch (key.code) {
      case 'q': return 0;
      case 'x': return 3;
      case 's':
        for (int i = 0; i < 30; ++i) con.print({"LINE " + std::to_string(++lines)});
        break;
      case 'l': con.print({"LINE " + std::to_string(++lines) + " " + std::string(60, 'x')}); break;
      case 'i':
        screen.setCursorVisible(true);
        screen.setInsertShape(true);
        break;
      case 'c':
        screen.setCursorVisible(true);
        screen.setInsertShape(false);
        break;
      case 'h': screen.setCursorVisible(false); break;
      case 'b': terminal.beep(); break;
      case 'p':
        con.lprint({"PRINTED"}, 0);
        con.endPrintJob(0);
        break;
      default: break;
    }
  }
}

}  // namespace

int main() {
  vitrine::ignoreWriteSignals();
  try {
    return run();
  } catch (const vitrine::ProgramEnd& end) {
    return end.status;  // a signal or a hang-up ended it
  } catch (const std::exception& e) {
    std::fprintf(stderr, "terminal_demo: %s\n", e.what());
    return 1;
  }
}

#pragma once
// The real terminal: ncursesw sets it up, reads the keys in raw mode and puts it back;
// the 80x25 screen model is drawn by the program's own renderer, straight from terminfo.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/ports.hpp"
#include "host/key_decoder.hpp"
#include "host/screen_renderer.hpp"
#include "host/signals.hpp"

struct screen;  // the ncurses session

namespace vitrine {

/// Puts the terminal back into the modes it had before the program started: shell
/// modes, normal screen, visible cursor. Safe to call from a signal handler and more
/// than once; does nothing while no CursesTerminal is up.
void restoreTerminal() noexcept;

/// Owns the terminal while it exists: the constructor sets the user's locale and
/// brings up ncurses in raw mode (and installs the signal handlers: those that end the
/// program are noted and end it at its next wait, those that dump core restore the
/// terminal first, SIGTSTP gives it up and SIGCONT takes it back), the destructor
/// restores the terminal.
class CursesTerminal : public Terminal {
 public:
  /// Throws std::runtime_error when the terminal cannot be set up. `typedBefore` holds
  /// the bytes typed before (see terminal_probe.hpp): they are read as keys first.
  explicit CursesTerminal(std::string_view typedBefore = {});
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  void show(const Screen& screen) override;
  void showSoon(const Screen& screen) override;
  void showBatched(const Screen& screen) override;
  Key waitKey() override;
  std::optional<Key> pollKey() override;
  bool keyWithin(std::chrono::nanoseconds limit) override;
  void beep() override;

 private:
  enum class Input { Key, Resize, Other, None };

  bool fits() const;
  void waitUntilItFits();
  void afterResize();
  /// Lets ncurses take in a new size with its own (blank) screen, after which every
  /// cell is drawn again.
  void settleAfterResize();
  void redrawWhole();
  /// The terminal came back after a suspension: every cell is drawn again.
  void redrawAfterSuspension();
  /// Draws the frame of `screen` into the bytes to send.
  void draw(const Screen& screen, std::uint64_t scrolled);
  /// The frame of `screen` after a suspension or a resize has been taken care of.
  void drawFrame(const Screen& screen);
  /// Writes the frames' bytes that wait to go out.
  void sendPending();
  /// Reads one input event; None only when `wait` is false and nothing is there.
  /// Ends the program (ProgramEnd) when a signal asked it to end.
  Input readInput(bool wait, Key& key);
  /// Waits at most `limit` (a negative one: for good) for input or a signal, after the
  /// library found nothing to read; true when something came in. Ends the program
  /// when a signal asked it to end or the terminal has gone away.
  bool inputWithin(std::chrono::nanoseconds limit);
  /// True when a poll can say at once that no key waits: the library holds none and
  /// the terminal had none when last looked at, a moment ago, or has none now.
  bool nothingToRead();

  struct screen* session_ = nullptr;
  ExtendedKeys extended_;
  ScreenRenderer renderer_;
  Screen shown_;  // the model as last drawn, for a whole redraw
  std::uint64_t drawnScrolls_ = 0;
  std::deque<Key> typedAhead_;
  std::chrono::nanoseconds lastShow_{};  // on the coarse clock, as lastLook_
  std::chrono::nanoseconds lastLook_{};  // when the keyboard was last read
  std::chrono::nanoseconds lastKey_{};   // when waitKey last returned a key
  bool libraryMayHold_ = true;           // ncurses may hold keys already read
  std::string pending_;  // drawn frames not written yet
  std::optional<NotedSignals> signals_;
};

}  // namespace vitrine

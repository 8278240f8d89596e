#pragma once
// The real terminal: the 80x25 screen model drawn with ncursesw, keys read in raw mode.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

#include "host/key_decoder.hpp"
#include "host/ports.hpp"

struct screen;  // the ncurses session

namespace vitrine {

/// Puts the terminal back into the modes it had before the program started: shell
/// modes, normal screen, visible cursor. Safe to call from a signal handler and more
/// than once; does nothing while no CursesTerminal is up.
void restoreTerminal() noexcept;

/// Owns the terminal while it exists: the constructor sets the user's locale and
/// brings up ncurses in raw mode (and installs the signal handlers that restore the
/// terminal on SIGTERM, SIGHUP and SIGINT), the destructor restores the terminal.
class CursesTerminal : public Terminal {
 public:
  /// Throws std::runtime_error when the terminal cannot be set up.
  CursesTerminal();
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  void show(const Screen& screen) override;
  void showSoon(const Screen& screen) override;
  Key waitKey() override;
  std::optional<Key> pollKey() override;
  void beep() override;

 private:
  struct Drawn {
    std::array<std::array<std::uint8_t, Screen::Columns>, Screen::Rows> cells{};
    int row = 1;
    int column = 1;
    bool cursorVisible = false;
    bool insertShape = false;
  };

  enum class Input { Key, Resize, Other, None };

  bool fits() const;
  void waitUntilItFits();
  void afterResize();
  void redrawWhole();
  void scrollTextArea(int lines);
  void drawCell(int row, int column, std::uint8_t code);
  void placeCursor();
  /// Reads one input event; None only when `wait` is false and nothing is there.
  Input readInput(bool wait, Key& key);

  struct screen* session_ = nullptr;
  ExtendedKeys extended_;
  Drawn drawn_;
  std::uint64_t drawnScrolls_ = 0;
  int cursorMode_ = -1;  // what curs_set was last given
  std::deque<Key> typedAhead_;
  std::chrono::steady_clock::time_point lastShow_{};
};

}  // namespace vitrine

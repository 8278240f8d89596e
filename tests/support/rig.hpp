#pragma once
// Test doubles for the host ports and a rig that bundles them with a console and the
// program state, so that a test drives whole screens without a terminal.

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "host/posix_files.hpp"
#include "storage/program.hpp"

namespace vitrine::testing {

/// Thrown when the program waits for a key and the script has none left.
struct ScriptExhausted {};

class ScriptedTerminal : public Terminal {
 public:
  /// Queues the bytes of `text` as keys (use "\r" for Enter).
  void type(std::string_view text);
  void press(Key key);
  /// The next `n` key polls find no key waiting (waitKey passes over them).
  void idle(int n = 1);
  bool exhausted() const;

  void show(const Screen&) override { ++shows; }
  Key waitKey() override;
  std::optional<Key> pollKey() override;
  void beep() override { ++beeps; }

  int shows = 0;
  int beeps = 0;
  /// Runs at every wait for a key, before the key is taken, for a test that changes the
  /// files while the program waits.
  std::function<void()> onWait;

 private:
  std::deque<std::optional<Key>> script_;
};

class FakeClock : public Clock {
 public:
  void pause(int milliseconds) override {
    pauses.push_back(milliseconds);
    if (onPause) onPause();
  }
  Date today() override { return date; }

  std::vector<int> pauses;
  Date date{1987, 7, 4};
  /// Runs at every pause, for a test that looks at the screen while it stands.
  std::function<void()> onPause;
};

class CapturedPrinter : public PrinterPort {
 public:
  int send(std::string_view bytes) override;
  int handOver() override {
    handedOver = output.size();
    // A job's error is reported once.
    return std::exchange(failAtHandOver, 0);
  }
  int endJob() override {
    ++jobsEnded;
    handedOver = output.size();
    return failAtEnd;
  }

  std::string output;
  std::size_t handedOver = 0;  // how much of the output the printer has been handed
  int failAtHandOver = 0;      // when set, the next hand-over fails with this code
  int failWith = 0;  // when set, every send fails with this code
  int jobsEnded = 0;
  int failAtEnd = 0;  // when set, the end of every job fails with this code
};

/// Records every error. By default the caller goes on; `throwOnRaise` makes it throw
/// RaisedError instead, for tests that expect no error.
class RecordingErrors : public ErrorSink {
 public:
  struct RaisedError {
    int code;
    int location;
  };
  void raise(int code, int location) override;

  std::vector<std::pair<int, int>> raised;
  bool throwOnRaise = false;
};

/// A fresh temporary data folder, removed with its files at the end of the test.
class TempDataFolder {
 public:
  TempDataFolder();
  ~TempDataFolder();
  TempDataFolder(const TempDataFolder&) = delete;
  TempDataFolder& operator=(const TempDataFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  /// Host path of a drive-form name: "A:COINS.DAT" -> <folder>/A/COINS.DAT.
  std::filesystem::path file(std::string_view drivePath) const;
  std::string read(std::string_view drivePath) const;
  void write(std::string_view drivePath, const std::string& bytes) const;
  bool exists(std::string_view drivePath) const;

 private:
  std::filesystem::path path_;
};

struct Rig {
  Rig();

  TempDataFolder folder;
  ScriptedTerminal terminal;
  FakeClock clock;
  CapturedPrinter printer;
  PosixFileStore files;
  RecordingErrors errors;
  Console con;
  Program program;

  Screen& screen() { return con.screen(); }
  /// Row r of the screen as UTF-8 text with trailing blanks removed.
  std::string row(int r) const;
  /// Columns `from` to `to` of row r, as UTF-8 text.
  std::string cells(int r, int from, int to) const;
};

/// Bytes from a list of byte values and strings, for fixtures: bytes(" 0  ") etc.
std::string zeros(int n);

}  // namespace vitrine::testing

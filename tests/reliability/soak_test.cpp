// A soak on the scripted console: many random keys over several databases, the
// program started again whenever it ends, and the database invariants checked after
// every function. The seed is fixed; VITRINE_SOAK_SEED and VITRINE_SOAK_KEYS change it
// and the number of keys for a longer run.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

#include "console/numbers.hpp"
#include "support/rig.hpp"
#include "support/session_driver.hpp"

namespace vitrine::testing {
namespace {

constexpr unsigned DefaultSeed = 1987;
constexpr long DefaultKeys = 100'000;

struct DatabaseName {
  char drive;
  const char* name;
};
constexpr std::array<DatabaseName, 3> Databases{{{'A', "COINS"}, {'A', "TRAINS"}, {'B', "CARS"}}};

/// An invariant that did not hold; ends the soak.
struct SoakFailure {
  std::string what;
};

long settingFromEnvironment(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

/// The expected bytes of a record's eight fields for the working piece.
std::string storedFields(const std::array<std::string, FieldCount>& piece) {
  std::string out;
  for (int i = 0; i < FieldCount; ++i) {
    std::string field = piece[static_cast<std::size_t>(i)];
    field.resize(static_cast<std::size_t>(FieldWidths[static_cast<std::size_t>(i)]), ' ');
    out += field;
  }
  return out;
}

int storedCount(const std::string& pieces) {
  const auto value = textToNumber(std::string_view(pieces).substr(CountOffset, CountWidth));
  const auto count = roundToInteger(value.value);
  return count ? *count : -1;
}

/// Checks the files of every database against the invariants and against the pieces
/// seen so far.
class DatabaseWatch {
 public:
  DatabaseWatch(const TempDataFolder& folder) : folder_(folder) {}

  /// After every function. `changed` allows stored pieces to differ (the change
  /// function ran since the last check).
  void check(bool changed) {
    for (const auto& db : Databases) {
      const std::string base = std::string(1, db.drive) + ":" + db.name;
      const std::string dat = base + ".DAT";
      if (!folder_.exists(dat)) continue;
      const std::string pieces = folder_.read(dat);
      if (pieces.size() < PieceRecordLength) fail(dat + " is shorter than one record");
      const int count = storedCount(pieces);
      if (count < 0 || count > 999) fail(dat + " counts " + std::to_string(count) + " pieces");
      if (pieces.size() !=
          static_cast<std::size_t>(PieceRecordLength) * static_cast<std::size_t>(std::max(1, count)))
        fail(dat + " is " + std::to_string(pieces.size()) + " bytes for " + std::to_string(count) +
             " pieces");
      if (folder_.exists(base + ".INF") && folder_.read(base + ".INF").size() != 320)
        fail(base + ".INF is not 320 bytes");

      auto& known = known_[dat];
      for (int n = 1; n <= count; ++n) {
        const std::string record = fieldsOf(pieces, n);
        if (n <= static_cast<int>(known.size())) {
          if (record != known[static_cast<std::size_t>(n - 1)] && !changed)
            fail(dat + " piece " + std::to_string(n) + " changed by itself");
          known[static_cast<std::size_t>(n - 1)] = record;
        } else {
          known.push_back(record);
        }
      }
      if (static_cast<int>(known.size()) > count) fail(dat + " lost pieces");
    }
  }

  /// Just after a piece was written: it reads back as the working piece.
  void checkWritten(const Program& p) {
    // A name typed in small letters names the database's files in capitals.
    std::filesystem::path host;
    if (PosixFileStore(folder_.path()).hostFile(p.db.pieceFilePath, host) != 0)
      fail(p.db.pieceFilePath + ": no host file");
    std::ifstream in(host, std::ios::binary);
    const std::string pieces{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const int count = storedCount(pieces);
    if (count < 1) fail(p.db.pieceFilePath + ": no piece after writing one");
    if (fieldsOf(pieces, count) != storedFields(p.db.workingPiece))
      fail(p.db.pieceFilePath + " piece " + std::to_string(count) + " does not read back as written");
    ++written;
  }

  int written = 0;

 private:
  static std::string fieldsOf(const std::string& pieces, int n) {
    return pieces.substr(static_cast<std::size_t>(n - 1) * PieceRecordLength, CountOffset);
  }
  [[noreturn]] static void fail(const std::string& what) { throw SoakFailure{what}; }

  const TempDataFolder& folder_;
  std::map<std::string, std::vector<std::string>> known_;
};

/// A terminal that makes up its keys from what the screen shows: database names at the
/// database prompts, menu choices at the menus, text at the fields, and random keys of
/// every kind everywhere else.
class SoakTerminal : public Terminal {
 public:
  SoakTerminal(unsigned seed, long keys, DatabaseWatch& watch)
      : random_(seed), keysLeft_(keys), watch_(watch) {}
  void attach(const Program& p) { program_ = &p; }

  void show(const Screen& screen) override { screen_ = &screen; }
  Key waitKey() override { return nextKey(); }
  std::optional<Key> pollKey() override {
    if (chance(0.95)) return std::nullopt;
    return nextKey();
  }

  long keysLeft() const { return keysLeft_; }
  int menus = 0;

 private:
  Key nextKey() {
    if (keysLeft_ <= 0) throw ScriptExhausted{};
    --keysLeft_;
    if (!queued_.empty()) {
      const Key key = queued_.front();
      queued_.erase(queued_.begin());
      return key;
    }
    return chooseKey();
  }

  bool shows(int row, std::string_view text) const {
    return screen_ && screen_->rowText(row).find(text) != std::string::npos;
  }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  char pickOf(std::string_view chars) {
    return chars[static_cast<std::size_t>(pick(static_cast<int>(chars.size())))];
  }
  void queue(std::string_view text) {
    for (char c : text) queued_.push_back(charKey(static_cast<std::uint8_t>(c)));
  }

  Key chooseKey() {
    const int cursorRow = screen_ ? screen_->row() : 0;
    if (shows(24, "YOUR CHOICE:")) {
      ++menus;
      watch_.check(changeRan_);
      changeRan_ = false;
      if (chance(0.85)) {
        const char key = pickOf("11111122233444555SSGQ");
        changeRan_ = key == '4';
        return charKey(static_cast<std::uint8_t>(key));
      }
      changeRan_ = true;  // a random key may reach the change function too
    } else if (cursorRow == 10 && shows(10, "DRIVE TO READ AND WRITE TO")) {
      if (chance(0.9)) {
        database_ = Databases[static_cast<std::size_t>(pick(Databases.size()))];
        return charKey(static_cast<std::uint8_t>(database_.drive));
      }
    } else if (cursorRow == 20 && shows(20, "ENTER FILE NAME TO USE:")) {
      if (chance(0.9)) {
        queue(database_.name);
        queue("\r");
        return nextKeyFromQueue();
      }
    } else if (shows(12, "WRITE ANOTHER FILE? (Y/N):")) {
      if (!checkedWrite_) watch_.checkWritten(*program_);
      checkedWrite_ = true;
      return charKey(chance(0.5) ? 'Y' : 'N');
    } else if (shows(23, "IS THIS CORRECT?")) {
      checkedWrite_ = false;
      if (chance(0.9)) return charKey(static_cast<std::uint8_t>(pickOf("YYYYYYNNQ")));
    } else if (shows(23, "ENTER (Q) AT ANY LINE TO QUIT:") && cursorRow >= 7 && cursorRow <= 14) {
      if (chance(0.9)) return fieldKey();
    }
    return anyKey();
  }

  Key nextKeyFromQueue() {
    const Key key = queued_.front();
    queued_.erase(queued_.begin());
    return key;
  }

  Key fieldKey() {
    const int roll = pick(100);
    if (roll < 22) return charKey('\r');
    if (roll < 25) return charKey(8);
    if (roll < 26) return charKey(127);
    if (roll < 28) return charKey('q');
    if (roll < 40) return charKey(static_cast<std::uint8_t>('0' + pick(10)));
    return charKey(static_cast<std::uint8_t>(pickOf("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcxyz.,/-$")));
  }

  Key anyKey() {
    static constexpr std::array<std::uint8_t, 16> Scans{
        scan::F1,       scan::F10,       scan::Home,    scan::Up,       scan::PageUp, scan::Left,
        scan::Right,    scan::End,       scan::Down,    scan::PageDown, scan::Ins,    scan::Del,
        scan::CtrlLeft, scan::CtrlRight, scan::CtrlEnd, scan::CtrlHome};
    const int roll = pick(100);
    if (roll < 18) return charKey('\r');
    if (roll < 45) return charKey(static_cast<std::uint8_t>(pickOf("123456SGQNYqyn")));
    if (roll < 62) return charKey(static_cast<std::uint8_t>(32 + pick(95)));
    if (roll < 72) return charKey(static_cast<std::uint8_t>('0' + pick(10)));
    if (roll < 80)
      return charKey(
          static_cast<std::uint8_t>(pickOf("\x01\x02\x03\x05\x08\x09\x0a\x0e\x12\x1b\x1c\x1d\x7f")));
    if (roll < 85) return charKey(static_cast<std::uint8_t>(128 + pick(128)));
    return specialKey(Scans[static_cast<std::size_t>(pick(Scans.size()))]);
  }

  std::mt19937 random_;
  long keysLeft_;
  DatabaseWatch& watch_;
  const Program* program_ = nullptr;
  const Screen* screen_ = nullptr;
  std::vector<Key> queued_;
  DatabaseName database_ = Databases[0];
  bool changeRan_ = false;
  bool checkedWrite_ = false;
};

TEST(Soak, RandomKeysOverSeveralDatabasesKeepEveryFileWhole) {
  const auto seed = static_cast<unsigned>(settingFromEnvironment("VITRINE_SOAK_SEED", DefaultSeed));
  const long keys = settingFromEnvironment("VITRINE_SOAK_KEYS", DefaultKeys);
  // The databases live in memory where there is room, so that the many writes are quick.
  if (std::filesystem::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 1);
  TempDataFolder folder;
  DatabaseWatch watch(folder);
  SoakTerminal terminal(seed, keys, watch);
  FakeClock clock;
  CapturedPrinter printer;
  PosixFileStore files(folder.path());
  RecordingErrors errors;
  Console con(terminal, clock, printer, files, errors);
  Program program(con);
  terminal.attach(program);

  int runs = 0;
  try {
    while (terminal.keysLeft() > 0) {
      ++runs;
      runProgram(program);
      watch.check(true);
      printer.output.clear();
      clock.pauses.clear();
    }
  } catch (const SoakFailure& failure) {
    FAIL() << failure.what << " (seed " << seed << ", " << keys - terminal.keysLeft() << " keys in, run "
           << runs << ")\n"
           << con.screen().toString();
  }
  // The soak did reach the functions: menus, written pieces and restarts.
  EXPECT_GT(terminal.menus, 1000) << "seed " << seed;
  EXPECT_GT(watch.written, 50) << "seed " << seed;
  EXPECT_GT(runs, 10) << "seed " << seed;
  RecordProperty("pieces_written", watch.written);
  RecordProperty("runs", runs);
}

}  // namespace
}  // namespace vitrine::testing

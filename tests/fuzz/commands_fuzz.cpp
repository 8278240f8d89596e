// The export and check commands over a database whose files hold any bytes, or are
// missing: the readers of files that may come from anywhere. Each command ends with
// one of its exit statuses and leaves the files as they were.
#include <sstream>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "drawing/drawn_documents.hpp"
#include "fuzz_check.hpp"
#include "support/rig.hpp"

using namespace vitrine;

namespace {

constexpr std::size_t MaxFileBytes = 16 * 1024;

int run(const testing::TempDataFolder& folder, std::vector<std::string> args) {
  std::ostringstream out, err;
  std::istringstream none;
  return runCommandLine(args, CommandEnvironment{folder.path(), none, out, err, DrawnDocuments{}, false});
}

}  // namespace

// Layout of the input: a byte whose low three bits say which of the .DAT, .INF and
// .KEY files exist, then the bytes of each, after a two-byte length.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Bytes in(data, size);
  testing::TempDataFolder folder;
  const std::uint8_t present = in.byte();
  const char* const names[] = {"A:FZ.DAT", "A:FZ.INF", "A:FZ.KEY"};
  std::string before[3];
  for (int f = 0; f < 3; ++f) {
    const std::size_t length = in.word() % (MaxFileBytes + 1);
    before[f] = std::string(in.take(length));
    if (present & (1u << f)) folder.write(names[f], before[f]);
  }
  const int checked = run(folder, {"check", "A:FZ"});
  fuzz::require(checked >= 0 && checked <= 2, "check ends with 0, 1 or 2");
  for (const bool sorted : {false, true}) {
    std::vector<std::string> args{"export", "A:FZ"};
    if (sorted) args.emplace_back("--sorted");
    const int exported = run(folder, args);
    fuzz::require(exported >= 0 && exported <= 2, "export ends with 0, 1 or 2");
  }
  for (int f = 0; f < 3; ++f) {
    const bool exists = folder.exists(names[f]);
    fuzz::require(exists == ((present & (1u << f)) != 0), "the commands make no file");
    if (exists) fuzz::require(folder.read(names[f]) == before[f], "the commands change no file");
  }
  return 0;
}

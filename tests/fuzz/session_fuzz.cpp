// Whole runs of the program: any key stream against a database whose three files hold
// any bytes, with a printer that may fail. The program restarts whenever it ends,
// until the keys run out.
#include <array>

#include "console/errors.hpp"
#include "fuzz_check.hpp"
#include "support/rig.hpp"
#include "support/session_driver.hpp"

using namespace vitrine;

namespace {

constexpr std::size_t MaxFileBytes = 16 * 1024;
constexpr std::array<int, 4> PrinterFaults{0, err::DeviceFault, err::OutOfPaper, err::DeviceTimeout};

}  // namespace

// Layout of the input: a printer byte, then the .DAT, .INF and .KEY bytes, each after a
// two-byte length, then the keys. The keys begin with the choice of drive A and the
// database FZ, so that the fuzzer starts inside the program.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Bytes in(data, size);
  testing::Rig rig;
  rig.printer.failWith = PrinterFaults[in.byte() % PrinterFaults.size()];
  for (const char* name : {"A:FZ.DAT", "A:FZ.INF", "A:FZ.KEY"}) {
    const std::size_t length = in.word() % (MaxFileBytes + 1);
    rig.folder.write(name, std::string(in.take(length)));
  }
  rig.terminal.type("AFZ\r");
  testing::typeKeyBytes(rig.terminal, in.rest());
  // Each run that does not use up the keys consumes at least one of them.
  for (int runs = 0; runs <= static_cast<int>(size) + 1; ++runs) {
    if (testing::runProgram(rig.program) == testing::RunEnd::OutOfKeys) return 0;
    if (rig.terminal.exhausted()) return 0;
  }
  fuzz::require(false, "every run of the program uses keys");
  return 0;
}

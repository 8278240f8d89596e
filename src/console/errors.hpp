#pragma once
// Run-time error codes and the seam through which every failing action reports one.

#include <string>

namespace vitrine {

namespace err {
inline constexpr int IllegalFunctionCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int OutOfMemory = 7;
inline constexpr int DivisionByZero = 11;
inline constexpr int OutOfStringSpace = 14;
inline constexpr int DeviceTimeout = 24;
inline constexpr int DeviceFault = 25;
inline constexpr int OutOfPaper = 27;
inline constexpr int BadFileNumber = 52;
inline constexpr int FileNotFound = 53;
inline constexpr int BadFileMode = 54;
inline constexpr int FileAlreadyOpen = 55;
inline constexpr int DeviceIOError = 57;
inline constexpr int DiskFull = 61;
inline constexpr int BadRecordNumber = 63;
inline constexpr int BadFileName = 64;
inline constexpr int TooManyFiles = 67;
inline constexpr int DeviceUnavailable = 68;
inline constexpr int DiskWriteProtect = 70;
inline constexpr int DiskNotReady = 71;
inline constexpr int DiskMediaError = 72;
}  // namespace err

/// Receives every run-time error. `raise` returns when the failed action is to be
/// abandoned and its caller goes on; it throws when the program restarts or ends.
class ErrorSink {
 public:
  virtual ~ErrorSink() = default;
  virtual void raise(int code, int location) = 0;
};

/// Thrown to end the program at once (Ctrl-Break, an error that cannot be handled).
/// Caught at the top of the program, which closes all files and restores the terminal.
struct ProgramEnd {
  ProgramEnd() = default;
  explicit ProgramEnd(int endStatus, std::string why = {}) : status(endStatus), message(std::move(why)) {}

  int status = 0;
  /// Why the program ends early, for the top of the program to show once the terminal
  /// is restored (empty for an ordinary end).
  std::string message;
};

/// Thrown by the error trap to abandon every operation in progress and go on at the
/// restart point of start-up (the choice of database). Caught only there.
struct RestartSignal {};

}  // namespace vitrine

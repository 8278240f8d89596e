#pragma once
// Run-time error codes, their messages and handling, and the seam through which every failing action reports
// one.

#include <string>

namespace vitrine {

/// What the error trap does with an error code.
enum class ErrorHandling {
  PassOver,       // silently: the caller goes on
  ImproperInput,  // a screen, a key, then the restart at the choice of database
  Report,         // the code and location on a screen, a key, then the caller goes on
};

/// The one table of the run-time errors: code, name, message and the trap's handling.
#define VITRINE_ERROR_TABLE(X)                                      \
  X(5, IllegalFunctionCall, "Illegal function call", ImproperInput) \
  X(6, Overflow, "Overflow", Report)                                \
  X(7, OutOfMemory, "Out of memory", Report)                        \
  X(11, DivisionByZero, "Division by zero", PassOver)               \
  X(14, OutOfStringSpace, "Out of string space", Report)            \
  X(24, DeviceTimeout, "Device Timeout", Report)                    \
  X(25, DeviceFault, "Device Fault", Report)                        \
  X(27, OutOfPaper, "Out of Paper", Report)                         \
  X(52, BadFileNumber, "Bad file number", Report)                   \
  X(53, FileNotFound, "File not found", PassOver)                   \
  X(54, BadFileMode, "Bad file mode", ImproperInput)                \
  X(55, FileAlreadyOpen, "File already open", Report)               \
  X(57, DeviceIOError, "Device I/O Error", Report)                  \
  X(61, DiskFull, "Disk full", ImproperInput)                       \
  X(63, BadRecordNumber, "Bad record number", Report)               \
  X(64, BadFileName, "Bad file name", Report)                       \
  X(67, TooManyFiles, "Too many files", Report)                     \
  X(68, DeviceUnavailable, "Device Unavailable", Report)            \
  X(70, DiskWriteProtect, "Disk Write Protect", Report)             \
  X(71, DiskNotReady, "Disk not Ready", Report)                     \
  X(72, DiskMediaError, "Disk Media Error", Report)

namespace err {
#define VITRINE_ERROR_CODE(code, name, message, handling) inline constexpr int name = code;
VITRINE_ERROR_TABLE(VITRINE_ERROR_CODE)
#undef VITRINE_ERROR_CODE
}  // namespace err

/// The message of an error code in the table; empty for a code that it does not hold.
inline std::string errorMessageOf(int code) {
  switch (code) {
#define VITRINE_ERROR_MESSAGE(number, name, message, handling) \
  case number: return message;
    VITRINE_ERROR_TABLE(VITRINE_ERROR_MESSAGE)
#undef VITRINE_ERROR_MESSAGE
  }
  return {};
}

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

#pragma once
// The printer on the host: a file or device that print jobs are appended to, or a
// command that each print job is piped to. No printer can hold the program up: the
// open does not block, and every write and the wait for a command are bounded.

#include <sys/types.h>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/ports.hpp"

namespace vitrine {

/// Where printing goes: $VITRINE_PRINTER when set, else printer.txt in the data folder.
/// A value beginning with "|" names a command that receives each print job.
std::string printerTarget(const std::filesystem::path& dataFolder);

/// How the printer's bytes go out: as the PC bytes a line printer expects, or with
/// every byte from 32 up as the UTF-8 of its glyph (control codes stay as they are).
enum class PrinterCharset { Cp437, Utf8 };

struct PrinterOptions {
  /// How long a write or a command's end may go without progress before the job fails
  /// with error 24.
  std::chrono::milliseconds timeout{30'000};
  PrinterCharset charset = PrinterCharset::Cp437;
  /// Where a print command's standard error is kept, each job's under a line with the
  /// date and the command, and a command ended for want of progress; nowhere when empty.
  std::filesystem::path commandLog;
};

/// Whether a printer target is a command ("|lp").
bool isPrintCommand(std::string_view target);

/// Why the printer target cannot be printed to, in one sentence, or nothing: a file
/// outside /dev whose folder does not exist (a device is checked when it prints), or a
/// value with a blank whose first word is a command on $PATH (its "|" forgotten).
std::string printerTargetProblem(std::string_view target);

/// "cp437" or "utf-8" (also "utf8", either case); none for anything else.
std::optional<PrinterCharset> parsePrinterCharset(std::string_view text);
/// A number of seconds above 0, with or without decimals; none for anything else.
std::optional<std::chrono::milliseconds> parsePrinterTimeout(std::string_view text);
/// $VITRINE_PRINTER_TIMEOUT and $VITRINE_PRINTER_CHARSET for the printer `target`: a
/// command gets UTF-8 and a file or device the PC bytes unless the charset says
/// otherwise. An unset or empty value keeps its default; so does one that cannot be
/// used, and a sentence that says so and names the value used goes to `notices`.
PrinterOptions printerOptionsFromEnvironment(std::string_view target, std::vector<std::string>& notices);

class HostPrinter : public PrinterPort {
 public:
  explicit HostPrinter(std::string target, PrinterOptions options = {});
  ~HostPrinter() override;
  HostPrinter(const HostPrinter&) = delete;
  HostPrinter& operator=(const HostPrinter&) = delete;

  /// Opens the file or starts the command on the first bytes of a job, and holds the
  /// job's bytes until a batch is full. Errors: 24 when the printer makes no progress
  /// within the timeout (or a FIFO has no reader), 27 when the disk is full, 25 for
  /// every other failure. After a job's first error the rest of the job is dropped.
  int send(std::string_view bytes) override;
  /// Writes what the job holds, bounded as every write is.
  int handOver() override;
  /// Hands over what the job still holds, closes the file, or closes the command's
  /// input and waits (bounded) for it to finish; 25 when the command did not succeed,
  /// 24 when it had to be ended. 0 when a send of the job has already reported.
  int endJob() override;
  /// A job open on a print command or a device; not one in a plain file, whose end
  /// is a bounded write and a close.
  bool endMayWait() const override;

 private:
  bool piped() const { return isPrintCommand(target_); }
  int openJob();
  int openFile();
  int startCommand();
  void hold(std::string_view bytes);
  int flush();
  int writeBounded(std::string_view bytes);
  /// Closes the file or the command's input and reaps the command, bounded.
  int closeJob();
  /// The job failed: drops what it holds and ends the command without waiting for it.
  void abandonJob();
  /// Waits for the command to end, at most `limit`; true when it was reaped.
  bool reapWithin(std::chrono::milliseconds limit, int& status);
  /// Ends the command's process group with TERM, then KILL, and reaps it.
  void endCommand();
  /// The time by which a write or a wait that starts now must be over: the timeout, or
  /// less once a signal has asked the program to end, which leaves the printer
  /// 2 seconds in all.
  std::chrono::steady_clock::time_point deadlineFromNow();
  /// Appends what the command wrote on its standard error to the log, and how it was
  /// ended when it had to be, and forgets both.
  void keepCommandErrors();
  /// The command is ended for want of progress: the log says so with the timeout.
  void noteTimeout();

  std::string target_;
  PrinterOptions options_;
  int fd_ = -1;
  bool plainFile_ = false;  // the job's file is a regular file
  pid_t child_ = -1;
  bool failed_ = false;  // the job has reported an error; the rest of it is dropped
  std::string held_;     // the job's bytes not yet handed to the printer
  int errors_ = -1;      // the command's standard error, a file without a name
  std::string ending_;   // why the command was ended, for the log
  std::optional<std::chrono::steady_clock::time_point> endingBy_;  // set when a signal came
};

}  // namespace vitrine

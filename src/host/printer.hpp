#pragma once
// The printer on the host: a file that print jobs are appended to, or a command that
// each print job is piped to.

#include <filesystem>
#include <string>
#include <sys/types.h>

#include "console/ports.hpp"

namespace vitrine {

/// Where printing goes: $VITRINE_PRINTER when set, else printer.txt in the data folder.
/// A value beginning with "|" names a command that receives each print job.
std::string printerTarget(const std::filesystem::path& dataFolder);

class HostPrinter : public PrinterPort {
 public:
  explicit HostPrinter(std::string target);
  ~HostPrinter() override;
  HostPrinter(const HostPrinter&) = delete;
  HostPrinter& operator=(const HostPrinter&) = delete;

  /// Opens the file or starts the command on the first bytes of a job.
  /// Errors: 27 when the disk is full, 25 for every other failure.
  int send(std::string_view bytes) override;
  /// Closes the file, or closes the command's input and waits for it to finish;
  /// 25 when the command did not succeed and no send of the job has said so.
  int endJob() override;

 private:
  bool piped() const { return !target_.empty() && target_.front() == '|'; }
  int openJob();
  int startCommand();
  int writeAll(std::string_view bytes);
  int closeJob();

  std::string target_;
  int fd_ = -1;
  pid_t child_ = -1;
  bool failed_ = false;  // the job's command is gone; the rest of the job is refused
};

}  // namespace vitrine

/*
 * Wraps the host's file calls so that each failure code is raised at the caller's location and
 * comes back as false or an empty optional. Reads and writes check the file and record number
 * first, then turn the number into a byte offset. The buffer's size serves as the record length,
 * so a file must be accessed with buffers of one size.
 */
#include "storage/record_io.hpp"

#include <algorithm>
#include <vector>

namespace vitrine::records {

bool open(Program& p, std::unique_ptr<RecordFile>& slot, const std::string& path, int location) {
  if (slot) {
    p.con.raise(err::FileAlreadyOpen, location);
    return false;
  }
  // Opened into a local first, so a failure leaves the slot empty.
  std::unique_ptr<RecordFile> file;
  if (const int code = p.con.files().open(path, file)) {
    p.con.raise(code, location);
    return false;
  }
  slot = std::move(file);
  return true;
}

bool requireOpen(Program& p, const RecordFile* file, int location) {
  if (file) return true;
  p.con.raise(err::BadFileNumber, location);
  return false;
}

std::optional<std::uint64_t> length(Program& p, RecordFile* file, int location) {
  if (!requireOpen(p, file, location)) return std::nullopt;
  std::uint64_t bytes = 0;
  if (const int code = file->size(bytes)) {
    p.con.raise(code, location);
    return std::nullopt;
  }
  return bytes;
}

namespace {

/// The error of a record access before the host is asked, or 0.
int accessError(const RecordFile* file, int n) {
  // A closed file is reported before a bad record number.
  if (!file) return err::BadFileMode;
  if (n < 0) return err::IllegalFunctionCall;
  if (n == 0) return err::BadRecordNumber;
  return 0;
}

// Record 3 of 128 bytes starts at byte 256. n must be at least 1, which accessError ensures; 0
// would wrap to a huge unsigned offset.
std::uint64_t offsetOf(int n, std::size_t recordLength) {
  return static_cast<std::uint64_t>(n - 1) * recordLength;
}

}  // namespace

bool read(Program& p, RecordFile* file, int n, std::span<std::uint8_t> buffer, int location) {
  if (const int code = accessError(file, n)) {
    p.con.raise(code, location);
    return false;
  }
  // Read aside, so that a failed read leaves the buffer as it was.
  std::vector<std::uint8_t> record(buffer.size());
  if (const int code = file->read(offsetOf(n, buffer.size()), record)) {
    p.con.raise(code, location);
    return false;
  }
  std::copy(record.begin(), record.end(), buffer.begin());
  return true;
}

bool write(Program& p, RecordFile* file, int n, std::span<const std::uint8_t> buffer, int location) {
  if (const int code = accessError(file, n)) {
    p.con.raise(code, location);
    return false;
  }
  if (const int code = file->write(offsetOf(n, buffer.size()), buffer)) {
    p.con.raise(code, location);
    return false;
  }
  return true;
}

// For a width of 4, "AB" is stored with two blanks after it and "ABCDE" as "ABCD". The fill comes
// first so that nothing of a longer old text remains.
void setField(std::span<std::uint8_t> field, std::string_view text) {
  std::fill(field.begin(), field.end(), std::uint8_t{' '});
  const std::size_t count = std::min(field.size(), text.size());
  for (std::size_t i = 0; i < count; ++i) field[i] = static_cast<std::uint8_t>(text[i]);
}

// Trailing blanks and zero bytes stay in the text.
std::string fieldText(std::span<const std::uint8_t> field) { return std::string(field.begin(), field.end()); }

}  // namespace vitrine::records

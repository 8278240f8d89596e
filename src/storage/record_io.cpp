#include "storage/record_io.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace vitrine::records {

namespace {

/// The files read whole at most: as much as the commands read of a file.
constexpr std::uint64_t WholeReadLimit = 8u << 20;

/// An open file of records whose bytes are read whole at its first read, so that a
/// screen that goes through the records one by one asks the host once. Its own writes
/// are kept in the bytes read, and no other program changes an open file: a database is
/// replaced whole. Where the whole read fails, or the file is longer than the limit,
/// each record is read from the file as it is asked for, so that a failure comes at the
/// record it belongs to.
class WholeReadFile : public RecordFile {
 public:
  explicit WholeReadFile(std::unique_ptr<RecordFile> inner) : inner_(std::move(inner)) {}

  int size(std::uint64_t& bytes) override { return inner_->size(bytes); }
  int read(std::uint64_t offset, std::span<std::uint8_t> out) override {
    if (state_ == State::Unread) readWhole();
    if (state_ == State::Direct) return inner_->read(offset, out);
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    if (offset < bytes_.size()) {
      const auto from = static_cast<std::size_t>(offset);
      std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(from), std::min(out.size(), bytes_.size() - from),
                  out.begin());
    }
    return 0;
  }
  int write(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    const int code = inner_->write(offset, data);
    if (code == 0 && state_ == State::Whole) {
      const auto from = static_cast<std::size_t>(offset);
      if (bytes_.size() < from + data.size()) bytes_.resize(from + data.size(), 0);
      std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(from));
    }
    return code;
  }
  int close() override { return inner_->close(); }
  int identity(FileIdentity& id) override { return inner_->identity(id); }

 private:
  enum class State { Unread, Whole, Direct };

  void readWhole() {
    state_ = State::Direct;
    std::uint64_t length = 0;
    if (inner_->size(length) != 0 || length > WholeReadLimit) return;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    if (inner_->read(0, bytes) != 0) return;
    bytes_ = std::move(bytes);
    state_ = State::Whole;
  }

  std::unique_ptr<RecordFile> inner_;
  State state_ = State::Unread;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

bool open(Program& p, std::unique_ptr<RecordFile>& slot, const std::string& path, int location) {
  if (slot) {
    p.con.raise(err::FileAlreadyOpen, location);
    return false;
  }
  std::unique_ptr<RecordFile> file;
  if (const int code = p.con.files().open(path, file)) {
    p.con.raise(code, location);
    return false;
  }
  slot = std::make_unique<WholeReadFile>(std::move(file));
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
  // Read aside, so that a failed read leaves the buffer as it was; a record of the
  // files fits on the stack.
  std::array<std::uint8_t, 512> small{};
  std::vector<std::uint8_t> large;
  std::span<std::uint8_t> record(small.data(), buffer.size());
  if (buffer.size() > small.size()) {
    large.resize(buffer.size());
    record = large;
  }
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

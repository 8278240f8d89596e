#pragma once
// The record operations that the three database files share: opening into a slot of
// OpenFiles, the length query, reading and writing record n whole, and the fixed-width
// text fields of a record buffer. Every failure goes to the error trap; a failed
// action leaves the buffer and the open files as they were.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "storage/program.hpp"

namespace vitrine::records {

/// Opens `path` for reading and writing into `slot`, creating it when absent. Raises 55
/// when the slot already holds an open file, or the store's code; true when opened.
bool open(Program& p, std::unique_ptr<RecordFile>& slot, const std::string& path, int location);

/// True when `file` is open; otherwise raises 52 (laying out or measuring a closed file).
bool requireOpen(Program& p, const RecordFile* file, int location);

/// The file's length in bytes; nothing after raising (52 when the file is not open).
std::optional<std::uint64_t> length(Program& p, RecordFile* file, int location);

/// Reads record n (counted from 1, records of buffer.size() bytes) into `buffer`.
/// Raises 54 when the file is not open, 5 for n below 0, 63 for n = 0. True when read.
bool read(Program& p, RecordFile* file, int n, std::span<std::uint8_t> buffer, int location);

/// Writes `buffer` as record n, with the same errors as read. True when written.
bool write(Program& p, RecordFile* file, int n, std::span<const std::uint8_t> buffer, int location);

/// Sets a field of a record buffer: `text` left-justified, blank-filled, cut to width.
void setField(std::span<std::uint8_t> field, std::string_view text);

/// The bytes of a field, all of them.
std::string fieldText(std::span<const std::uint8_t> field);

}  // namespace vitrine::records

// The rules of the database files that the screens and the commands share.
#include "storage/database_model.hpp"

#include <algorithm>
#include <cstdio>

#include "console/numbers.hpp"
#include "storage/record_io.hpp"

namespace vitrine {

namespace {

/// A code as compared: followed by blanks and cut to 8 characters.
std::string paddedCode(const std::string& code) {
  // "AB" gets six blanks after it, and "ABCDEFGHIJ" becomes "ABCDEFGH", so codes that differ only
  // after the eighth character are the same code.
  return (code + std::string(CodeRecordLength, ' ')).substr(0, CodeRecordLength);
}

/// Empty, or beginning with a blank or any character before it.
bool isFreeSlot(const std::string& slot) {
  // Without the cast, a character above 127 would be negative where char is signed, and its slot
  // would pass for free. A slot of zero bytes is free.
  return slot.empty() || static_cast<unsigned char>(slot.front()) <= ' ';
}

}  // namespace

// The number's text starts with its sign blank: 7 gives " 7  " and 999 fills the field as " 999".
// A longer text would be cut, 1000 becoming " 100", so callers keep to MostPieces.
std::string countFieldText(int count) {
  std::string text = numberText(static_cast<float>(count));
  text.resize(CountWidth, ' ');
  return text;
}

// Gives nothing when the text overflows or rounds to no 16-bit integer. Negative counts and counts
// above 999 do come through, for the caller to judge.
std::optional<std::int16_t> readPieceCount(std::string_view countText) {
  const NumberValue value = textToNumber(countText);
  if (value.overflow) return std::nullopt;
  return roundToInteger(value.value);
}

// Writing the count again and comparing the bytes admits only the program's own form: " 7  "
// passes, "7   " does not.
std::optional<int> soundCount(std::string_view countText) {
  const auto count = readPieceCount(countText);
  if (!count || *count < 0 || *count > MostPieces || countText != countFieldText(*count)) return std::nullopt;
  return *count;
}

std::string countTextOf(const PieceBuffer& first) {
  return std::string(reinterpret_cast<const char*>(first.data()) + CountOffset, CountWidth);
}

// 990 pieces and 9 more fit exactly; 10 more do not.
bool roomForPieces(int count, int more) { return count + more <= MostPieces; }

// Looks at bytes 0 to 116, the eight fields, and leaves out the counter and reserved bytes, which
// may be filled without a piece. Zeros and blanks both count as empty.
bool fieldsHoldPiece(const PieceBuffer& record) {
  return std::any_of(record.begin(), record.begin() + CountOffset,
                     [](std::uint8_t b) { return b != 0 && b != ' '; });
}

std::string quotedBytes(std::string_view bytes) {
  std::string shown = "\"";
  for (const char c : bytes) {
    // As an unsigned value, a byte of 255 prints as \xFF; a negative char would widen to eight hex
    // digits and overrun the space.
    const auto code = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      shown += '\\';
      shown += c;
    } else if (code >= 32 && code < 127) {
      shown += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", code);
      shown += hex;
    }
  }
  return shown + "\"";
}

// An empty list means that no damage was found. An empty file or an unreadable count ends the
// checks early, since the later ones need a count; otherwise one line about the count and one
// about the length can both appear. `first` must be record 1, and is not looked at when the size
// is 0.
std::vector<std::string> pieceFileDamage(std::string_view path, std::uint64_t size,
                                         const PieceBuffer& first) {
  std::vector<std::string> lines;
  const std::string file(path);
  if (size == 0) {
    lines.push_back(file + " is empty; it lacks even its first record.");
    return lines;
  }
  const std::string text = countTextOf(first);
  const std::optional<std::int16_t> count = readPieceCount(text);
  if (!count) {
    lines.push_back(file + " holds the piece count as " + quotedBytes(text) + ", which is no count.");
    return lines;
  }
  if (*count < 0) {
    lines.push_back(file + " holds the piece count " + std::to_string(*count) + ", below 0.");
  } else if (*count > MostPieces) {
    lines.push_back(file + " holds the piece count " + std::to_string(*count) + ", above 999.");
  } else if (text != countFieldText(*count)) {
    lines.push_back(file + " holds the piece count as " + quotedBytes(text) +
                    ", not as the program writes it (" + quotedBytes(countFieldText(*count)) + ").");
  }
  // More whole records than the larger of 1 and the count, fewer than the count, or a
  // torn last record: the length is not that of the counted records.
  const std::uint64_t expected =
      std::uint64_t{PieceRecordLength} * static_cast<std::uint64_t>(std::max<int>(1, *count));
  // Counts of 0 and 1 both need 128 bytes, as record 1 exists even without a piece; a count of 3
  // needs 384.
  if (size != expected) {
    lines.push_back(file + " is " + std::to_string(size) + " bytes long, but a count of " +
                    std::to_string(*count) + " needs " + std::to_string(expected) + ".");
  }
  if (*count == 0 && fieldsHoldPiece(first)) {
    lines.push_back(file + " counts no piece, but its record 1 holds one (written before its count was).");
  }
  return lines;
}

std::vector<std::string> pieceFileDamage(const StoredDatabase& db) {
  return pieceFileDamage(db.piecePath(), db.pieces.size, storedPiece(db, 1));
}

// A missing or empty piece file is no obstacle to adding, because appendedPieces starts a new one
// from it.
std::vector<std::string> damageBeforeAdding(const StoredDatabase& db) {
  if (!db.pieces.exists || db.pieces.size == 0) return {};
  return pieceFileDamage(db);
}

// The smaller of the count and the whole records present, so a reader stays inside the file: a
// count of 10 in 1000 bytes gives 7. An unreadable or negative count gives 0.
int readablePieces(const StoredDatabase& db) {
  const auto count = storedPieceCount(db);
  if (!count || *count < 0) return 0;
  return static_cast<int>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(*count), db.pieces.size / PieceRecordLength));
}

// Sorts the index entries into pieces that can be read, kept in index order, and sentences about
// entries passed over, then finds the readable pieces no entry names. A piece named twice is
// listed twice.
IndexedPieces indexedPieces(const StoredDatabase& db) {
  IndexedPieces out;
  const int readable = readablePieces(db);
  const IndexList list = readIndexList(db);
  // The extra element lets a piece number serve as the index directly; element 0 stays unused.
  std::vector<bool> reached(static_cast<std::size_t>(readable) + 1, false);
  for (const IndexListEntry& entry : list.entries) {
    const int piece = *entry.piece;
    if (piece >= 1 && piece <= readable) {
      out.pieces.push_back(piece);
      reached[static_cast<std::size_t>(piece)] = true;
      continue;
    }
    const std::string range =
        readable < 1 ? "the piece file holds no piece a reader takes" : "outside pieces 1 to " + std::to_string(readable);
    out.leftOut.push_back(db.indexPath() + " entry " + std::to_string(entry.record) + " points to piece " +
                          std::to_string(piece) + ", " + range + "; it is passed over.");
  }
  // Only an end by overflow is reported; an ordinary end of the list needs no sentence.
  if (list.endsInOverflow) {
    const std::string number(reinterpret_cast<const char*>(list.end.data()) + IndexNameWidth, IndexNumberWidth);
    out.leftOut.push_back(db.indexPath() + " entry " + std::to_string(list.endRecord) + " has the number " +
                          quotedBytes(number) + ", which names no piece; the listings end there.");
  }
  for (int n = 1; n <= readable; ++n)
    if (!reached[static_cast<std::size_t>(n)]) out.unindexed.push_back(n);
  return out;
}

// Expects ascending numbers. Three or more in a row are drawn together and shorter runs are
// spelled out: 1, 2, 3, 5, 6 gives "pieces 1 to 3, 5 and 6".
std::string pieceNumbersText(const std::vector<int>& numbers) {
  std::string text = numbers.size() == 1 ? "piece " : "pieces ";
  std::vector<std::string> runs;
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    // j is the last index of the run, so a difference of 2 means three numbers.
    if (j - i >= 2) {
      runs.push_back(std::to_string(numbers[i]) + " to " + std::to_string(numbers[j]));
    } else {
      for (std::size_t k = i; k <= j; ++k) runs.push_back(std::to_string(numbers[k]));
    }
    i = j + 1;
  }
  for (std::size_t i = 0; i < runs.size(); ++i)
    text += (i == 0 ? "" : i + 1 == runs.size() ? " and " : ", ") + runs[i];
  return text;
}

// One pass looks for the code and for room: each slot is compared first and then tested for being
// free, and the search stops at the first free slot. The code is stored uncut; comparison and
// codeFileImage cut it to 8 characters. False means that no slot matched or was free.
bool takeCode(CodeSlotTable& table, const std::string& code) {
  const std::string wanted = paddedCode(code);
  for (std::string& slot : table) {
    if (paddedCode(slot) == wanted) return true;
    if (isFreeSlot(slot)) {
      slot = code;
      return true;
    }
  }
  return false;
}

int takenCodes(const CodeSlotTable& table) {
  return static_cast<int>(
      std::count_if(table.begin(), table.end(), [](const std::string& slot) { return !isFreeSlot(slot); }));
}

// Without a file, or with an empty one, all slots are blanks. In a file that is too short, the
// absent bytes are zeros; isFreeSlot takes either kind as free.
CodeSlotTable storedCodeTable(const StoredDatabase& db) {
  CodeSlotTable table;
  const bool filled = db.codes.exists && db.codes.size > 0;
  for (std::size_t n = 0; n < table.size(); ++n) {
    std::string slot(CodeRecordLength, filled ? '\0' : ' ');
    for (std::size_t i = 0; i < CodeRecordLength; ++i) {
      const std::size_t at = n * CodeRecordLength + i;
      if (filled && at < db.codes.bytes.size()) slot[i] = static_cast<char>(db.codes.bytes[at]);
    }
    table[n] = slot;
  }
  return table;
}

// The table replaces the first 320 bytes, and anything the old file holds after them is kept: an
// old file of 400 bytes passes on its last 80.
std::vector<std::uint8_t> codeFileImage(const CodeSlotTable& table, std::span<const std::uint8_t> old) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(std::max<std::size_t>(old.size(), CodeSlots * CodeRecordLength));
  for (const std::string& slot : table) {
    const std::string record = paddedCode(slot);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  if (old.size() > bytes.size())
    bytes.insert(bytes.end(), old.begin() + static_cast<std::ptrdiff_t>(bytes.size()), old.end());
  return bytes;
}

// Takes one record or a whole piece file, since record 1 begins at byte 0. The span must hold at
// least 121 bytes, the end of the counter.
void setCountBytes(std::span<std::uint8_t> pieceFile, std::string_view countText) {
  records::setField(pieceFile.subspan(CountOffset, CountWidth), countText);
}

void setCountText(PieceBuffer& first, int count) { setCountBytes(first, countFieldText(count)); }

// Piece 1 shares its record with the file's counter, so writing that piece also has to set the
// count.
void countFirstPiece(PieceBuffer& record, int n) {
  if (n == 1) setCountText(record, 1);
}

PieceBuffer newPieceRecord(const PieceBuffer& first, const std::array<std::string, FieldCount>& fields,
                           int record) {
  // Starting from record 1 carries over its counter and reserved bytes, 117 to 127; the fields
  // then replace bytes 0 to 116.
  PieceBuffer bytes = first;
  for (int f = 0; f < FieldCount; ++f) {
    const auto at = static_cast<std::size_t>(FieldOffsets[static_cast<std::size_t>(f)]);
    records::setField(
        std::span(bytes).subspan(at, static_cast<std::size_t>(FieldWidths[static_cast<std::size_t>(f)])),
        fields[static_cast<std::size_t>(f)]);
  }
  countFirstPiece(bytes, record);
  return bytes;
}

// `count` is the number of pieces already stored, and callers check the room first. With 2 pieces
// in 256 bytes, the next becomes piece 3 at byte 256, the file grows to 384 bytes and the counter
// becomes 3.
std::vector<std::uint8_t> appendedPieces(std::vector<std::uint8_t> pieces,
                                         const std::vector<std::array<std::string, FieldCount>>& added,
                                         int count) {
  if (pieces.size() < PieceRecordLength) {
    // A new file: its open writes record 1 with a count of 0.
    pieces.assign(PieceRecordLength, 0);
    PieceBuffer first{};
    setCountText(first, 0);
    std::copy(first.begin(), first.end(), pieces.begin());
  }
  for (const auto& fields : added) {
    const int n = ++count;
    PieceBuffer first{};
    // Record 1 is copied afresh for each piece, because its counter changes in every round.
    std::copy_n(pieces.begin(), PieceRecordLength, first.begin());
    const PieceBuffer record = newPieceRecord(first, fields, n);
    const auto at = static_cast<std::size_t>(n - 1) * PieceRecordLength;
    // Piece 1 of a new file goes into the record that is already there, so the file grows only
    // from piece 2 on.
    if (pieces.size() < at + PieceRecordLength) pieces.resize(at + PieceRecordLength, 0);
    std::copy(record.begin(), record.end(), pieces.begin() + static_cast<std::ptrdiff_t>(at));
    // Set in record 1 after each piece, so the next round copies the current count.
    setCountBytes(pieces, countFieldText(n));
  }
  return pieces;
}

}  // namespace vitrine

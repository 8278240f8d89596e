/*
 * Compares a loaded database's files with the form in which the program writes them and turns what
 * differs into sentences for the user. checkDatabase lets the piece, code and index checks append
 * to one vector in that order; checkNameIndex runs the last of them alone. The index check walks
 * the list once, noting which pieces its entries name, then judges how the list ends and reports
 * the pieces left out. amountNotes stands apart: it describes amounts that need no mending.
 */
#include "storage/integrity_check.hpp"

#include <algorithm>
#include <cstdio>
#include <map>

#include "console/money_text.hpp"
#include "console/numbers.hpp"
#include "storage/database_model.hpp"
#include "storage/name_index.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

inline constexpr std::uint64_t CodeFileLength = std::uint64_t{CodeSlots} * CodeRecordLength;

std::string quoted(std::string_view bytes) { return quotedBytes(bytes); }

std::string withoutTrailingBlanks(std::string text) {
  const auto last = text.find_last_not_of(' ');
  text.erase(last == std::string::npos ? 0 : last + 1);
  return text;
}

/// The text order of the sort: byte by byte by code, a beginning before the longer text.
bool comesBefore(std::string_view a, std::string_view b) {
  // Plain char may be signed, which would put PC bytes from 128 up before the letters. The sort
  // compares std::string values, which order as unsigned bytes, so the same order must be used
  // here or a sorted index would be reported.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

std::string missedPieces(int from, int to, const std::string& path) {
  if (from == to) return "Piece " + std::to_string(from) + " of " + path + " is not in the name index.";
  return "Pieces " + std::to_string(from) + " to " + std::to_string(to) + " of " + path +
         " are not in the name index.";
}

void checkPieceFile(const StoredDatabase& db, std::vector<std::string>& lines) {
  for (std::string& line : pieceFileDamage(db)) lines.push_back(std::move(line));
}

void checkCodeFile(const StoredDatabase& db, std::vector<std::string>& lines) {
  if (!db.codes.exists) {
    lines.push_back(db.codePath() + " is missing.");
  } else if (db.codes.size != CodeFileLength) {
    lines.push_back(db.codePath() + " is " + std::to_string(db.codes.size) + " bytes long, not " +
                    std::to_string(CodeFileLength) + ".");
  }
}

/// Whether the entry's number names a piece; reports it when it does not.
bool checkEntryNumber(const StoredDatabase& db, const IndexListEntry& entry, int count,
                      std::vector<std::string>& lines) {
  // The start of a line, made only for an entry that has one.
  const auto where = [&] { return db.indexPath() + " entry " + std::to_string(entry.record); };
  const int piece = *entry.piece;
  // With no pieces every number is out of range, and a range of 1 to 0 would make no sense, hence
  // the other ending. False keeps the entry out of the caller's map.
  if (piece < 1 || piece > count) {
    const std::string range = count < 1 ? ", but " + db.piecePath() + " holds no pieces."
                                        : ", outside pieces 1 to " + std::to_string(count) + ".";
    lines.push_back(where() + " points to piece " + std::to_string(piece) + range);
    return false;
  }
  // A number in another form still names its piece: it is reported, yet the entry counts as
  // covering that piece.
  if (entry.number != countFieldText(piece)) {
    lines.push_back(where() + " holds the number as " + quoted(entry.number) +
                    ", not as the program writes it (" + quoted(countFieldText(piece)) + ").");
  }
  return true;
}

void checkIndexFile(const StoredDatabase& db, std::vector<std::string>& lines) {
  const int count = readablePieces(db);
  const std::string path = db.indexPath();
  if (!db.index.exists) {
    if (count > 0) lines.push_back(path + " is missing, so no piece is in the name index.");
    return;
  }
  const IndexList list = readIndexList(db);
  std::map<int, int> entryOfPiece;  // piece -> the first index record that points to it
  const IndexListEntry* previous = nullptr;
  for (const IndexListEntry& entry : list.entries) {
    if (checkEntryNumber(db, entry, count, lines)) {
      const auto [at, fresh] = entryOfPiece.emplace(*entry.piece, entry.record);
      if (!fresh) {
        lines.push_back(path + " entries " + std::to_string(at->second) + " and " +
                        std::to_string(entry.record) + " both point to piece " +
                        std::to_string(*entry.piece) + ".");
      }
    }
    // Equal names pass, since only a strictly smaller name is out of order. Each entry is compared
    // with the one just before it, even if that one's number was bad: names A, M, C, D give one
    // line, for C.
    if (previous && comesBefore(entry.name, previous->name)) {
      lines.push_back(path + " entry " + std::to_string(entry.record) + " (" +
                      quoted(withoutTrailingBlanks(entry.name)) + ") is out of name order after " +
                      quoted(withoutTrailingBlanks(previous->name)) + ".");
    }
    previous = &entry;
  }

  const std::string endName(reinterpret_cast<const char*>(list.end.data()), IndexNameWidth);
  const std::string endNumber(reinterpret_cast<const char*>(list.end.data()) + IndexNameWidth,
                              IndexNumberWidth);
  const bool endEntry = endName == EndEntryName && endNumber == EndEntryNumber;
  // These bytes count as an end only in record 2, where openIndexFile puts them in an empty index.
  const bool freshMarker =
      list.endRecord == 2 && endName == FreshMarkerName && endNumber == FreshMarkerNumber;
  // The end entry stands behind the last piece, whatever the pieces' names.
  if (list.endsInOverflow) {
    lines.push_back(path + " entry " + std::to_string(list.endRecord) + " has the number " + quoted(endNumber) +
                    ", which names no piece; the listings end there.");
  } else if (!endEntry && !freshMarker) {
    lines.push_back(path + " ends at entry " + std::to_string(list.endRecord) + " without its end entry.");
  }

  // Neighbouring gaps are joined into one sentence: of six pieces with 2 and 5 indexed, the lines
  // name 1, 3 to 4, and 6. Each branch must move first on, as the loop head does not.
  for (int first = 1; first <= count;) {
    if (entryOfPiece.contains(first)) {
      ++first;
      continue;
    }
    int last = first;
    while (last < count && !entryOfPiece.contains(last + 1)) ++last;
    lines.push_back(missedPieces(first, last, db.piecePath()));
    first = last + 1;
  }
}

}  // namespace

std::vector<std::string> amountNotes(const StoredDatabase& db) {
  std::vector<std::string> notes;
  const int count = std::max<int>(0, storedPieceCount(db).value_or(0));
  // Only records wholly in the file are read, whatever the count text says: 300 bytes hold two
  // records of 128, so a count of 5 still stops at piece 2.
  const auto whole = static_cast<int>(std::min<std::uint64_t>(db.pieces.size / PieceRecordLength, 999));
  for (int n = 1; n <= std::min(count, whole); ++n) {
    const PieceBuffer record = storedPiece(db, n);
    for (const int f : {field::Value, field::Cost}) {
      const NumberValue number = textToNumber(pieceFieldText(record, f));
      const std::string text = cleanField(record, f);
      // The start of a note, made only for an amount that has one.
      const auto where = [&] {
        return "Note: " + db.piecePath() + " piece " + std::to_string(n) + ", " +
               FixedFieldLabels[static_cast<std::size_t>(f - 1)] + ": \"" + text + "\" is ";
      };
      if (const AmountReading money = readAmountText(text, DecimalMark::Point);
          money.kind == AmountReading::Kind::Money) {
        const std::string numberShown = numberText(number.value);
        // The comparison gives 1 for a leading blank and 0 otherwise, so substr drops just that
        // blank: " 12" becomes "12".
        const std::string counted = number.value == 0 ? "every total counts as 0"
                                                      : "the screens count as " +
                                                            numberShown.substr(numberShown[0] == ' ') +
                                                            " and the documents as 0";
        notes.push_back(where() + "a money text that " + counted +
                        "; typed again on the change screen it is stored as " + money.plain +
                        ". Nothing to mend.");
        continue;
      }
      if (!number.overflow) continue;
      notes.push_back(where() +
                      "beyond the largest amount the program can count; the listings show it with the "
                      "overflow mark and count it as 0. Nothing to mend.");
    }
  }
  return notes;
}

std::vector<std::string> checkNameIndex(const StoredDatabase& db) {
  std::vector<std::string> lines;
  checkIndexFile(db, lines);
  return lines;
}

// The checks do not wait on each other's result: damage found in the piece file does not stop the
// look at the other two.
std::vector<std::string> checkDatabase(const StoredDatabase& db) {
  std::vector<std::string> lines;
  checkPieceFile(db, lines);
  checkCodeFile(db, lines);
  checkIndexFile(db, lines);
  return lines;
}

}  // namespace vitrine

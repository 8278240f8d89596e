// The name index file: 30-byte records of a 26-byte name and a 4-byte record number.
#include "storage/name_index.hpp"

#include <algorithm>
#include <memory>
#include <span>
#include <utility>

#include "console/numbers.hpp"
#include "storage/database_writes.hpp"
#include "storage/locations.hpp"
#include "storage/record_io.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

std::span<std::uint8_t> nameField(IndexBuffer& buffer) { return std::span(buffer).first(IndexNameWidth); }

std::span<std::uint8_t> numberField(IndexBuffer& buffer) {
  return std::span(buffer).subspan(IndexNameWidth, IndexNumberWidth);
}

RecordFile* indexFile(Program& p) { return p.db.files.index.get(); }

}  // namespace

std::string indexEntryNumber(const IndexBuffer& buffer) {
  return records::fieldText(std::span(buffer).subspan(IndexNameWidth, IndexNumberWidth));
}

IndexStep indexStep(int position, std::string_view number) {
  // A walk of the index never goes past the last position a record number reaches.
  if (position > LastIndexPosition) return {};
  if (!number.empty() && number.front() == '*') return {};
  const NumberValue value = textToNumber(number);
  const auto record = value.overflow ? std::nullopt : roundToInteger(value.value);
  if (!record) return {IndexStep::Kind::Overflow, 0};
  // A name is no end: a piece may be named ZZZZZZ or ZZZZZZTOP. The end entry ends
  // the list by its number.
  if (*record == 0) return {};
  return {IndexStep::Kind::Piece, *record};
}

void openIndexFile(Program& p) {
  // The fresh marker below sets only the number field, so the zero bytes of its name come from
  // this fill.
  if (records::open(p, p.db.files.index, p.db.indexFilePath, loc::OpenIndexFile)) p.db.indexBuffer.fill(0);
  records::requireOpen(p, indexFile(p), loc::LayOutIndexRecord);
  if (const auto bytes = records::length(p, indexFile(p), loc::IndexFileLength); bytes && *bytes == 0) {
    // The fresh end marker: zero bytes for the name, "*" for the number.
    records::setField(numberField(p.db.indexBuffer), FreshMarkerNumber);
    records::write(p, indexFile(p), 2, p.db.indexBuffer, loc::WriteFreshEndMarker);
  }
}

namespace {

const SortEntry EndEntry{std::string(EndEntryText), EndEntryNumber};
const SortEntry EmptyEntry{"", ""};

/// The end entry is the one entry of six characters: every piece name has 26.
bool isEndEntry(const SortEntry& entry) {
  return entry.name == EndEntry.name && entry.number == EndEntry.number;
}

}  // namespace

// Position 0 does not count as an entry, and the gap halves down to 1: five entries are passed
// with gaps 2 and 1.
void sortEntries(std::vector<SortEntry>& table) {
  if (table.size() < 2) return;
  const std::size_t count = table.size() - 1;
  for (std::size_t gap = count / 2; gap > 0; gap /= 2) {
    const std::size_t last = count - gap;
    for (std::size_t start = 1; start <= last; ++start) {
      // Sift back in steps of the gap until a name comes before its partner; equal
      // names are exchanged too, which decides the order of equal names in the index.
      std::size_t i = start;
      // Only a strictly smaller name stops the sift, so three equal names numbered 1, 2, 3 come
      // out as 3, 2, 1. A stable sort would give another index.
      while (!(table[i].name < table[i + gap].name)) {
        std::swap(table[i], table[i + gap]);
        // Stops before the unsigned `i` reaches the unused position 0 or wraps below it.
        if (i <= gap) break;
        i -= gap;
      }
    }
  }
}

void sortIndexEntries(std::vector<SortEntry>& table) {
  table.push_back(EndEntry);
  table.push_back(EmptyEntry);
  // The empty name sorts before all others and takes record 1, so pieces start at record 2;
  // without pieces the end entry stands there.
  sortEntries(table);
  const auto end = std::find_if(table.begin() + 1, table.end(), isEndEntry);
  // Moves the end entry last and keeps the order of the rest: AMBER, ZZZZZZ, lamp becomes AMBER,
  // lamp, ZZZZZZ, since small letters sort after capitals.
  std::rotate(end, end + 1, table.end());
}

std::vector<IndexBuffer> indexRecords(const std::vector<SortEntry>& table) {
  std::vector<IndexBuffer> records;
  records.reserve(table.size());
  for (std::size_t k = 1; k < table.size(); ++k)
    records.push_back(indexRecord(table[k].name, table[k].number));
  return records;
}

std::vector<SortEntry> sortTable(int count, const std::function<std::string(int)>& nameOf) {
  std::vector<SortEntry> table(1);
  table.reserve(static_cast<std::size_t>(std::max(count, 0)) + 3);
  for (int r = 1; r <= count; ++r) table.push_back({nameOf(r), numberText(static_cast<float>(r))});
  return table;
}

std::vector<IndexBuffer> sortedIndexRecords(std::span<const std::uint8_t> pieces, int count) {
  std::vector<SortEntry> table = sortTable(count, [&](int r) {
    std::string name(IndexNameWidth, '\0');
    const std::size_t at = static_cast<std::size_t>(r - 1) * PieceRecordLength;
    for (std::size_t i = 0; i < name.size() && at + i < pieces.size(); ++i)
      name[i] = static_cast<char>(pieces[at + i]);
    return name;
  });
  sortIndexEntries(table);
  return indexRecords(table);
}

IndexBuffer indexRecord(std::string_view name, std::string_view number) {
  IndexBuffer record{};
  records::setField(nameField(record), name);
  records::setField(numberField(record), number);
  return record;
}

std::vector<std::uint8_t> indexFileImage(std::span<const IndexBuffer> records,
                                         std::span<const std::uint8_t> old) {
  std::vector<std::uint8_t> image;
  image.reserve(std::max(records.size() * IndexRecordLength, old.size()));
  for (const IndexBuffer& record : records) image.insert(image.end(), record.begin(), record.end());
  // Eight new records over an old file of 300 bytes give 240 new bytes, followed by the old bytes
  // 240 to 299.
  if (old.size() > image.size())
    image.insert(image.end(), old.begin() + static_cast<std::ptrdiff_t>(image.size()), old.end());
  return image;
}

namespace {

int replaceIndexFile(FileStore& files, const std::string& indexPath, std::span<const IndexBuffer> records) {
  // An index that does not exist yet counts as empty.
  std::vector<std::uint8_t> old;
  // Any other read error ends the replacement, because without the old bytes the tail beyond the
  // new records would be lost.
  if (const int code = readWholeFile(files, indexPath, old); code && code != err::FileNotFound) return code;
  const std::vector<std::uint8_t> image = indexFileImage(records, old);
  // An index that would not change is not written at all.
  if (image == old) return 0;
  return files.replace(indexPath, image);
}

}  // namespace

// Works on the path through the file store, not through the index file that openIndexFile holds
// open.
void replaceIndexFile(Program& p, std::span<const IndexBuffer> records) {
  if (const int code = replaceIndexFile(p.con.files(), p.db.indexFilePath, records))
    p.con.raise(code, loc::ReplaceIndexFile);
}

// Uses the same buffer as openIndexFile, so an entry must be used or copied before the next read.
void readIndexEntry(Program& p, int k) {
  records::read(p, indexFile(p), k, p.db.indexBuffer, loc::ReadIndexRecord);
}

}  // namespace vitrine

// The name index file: 30-byte records of a 26-byte name and a 4-byte record number.
#include <span>

#include "storage/locations.hpp"
#include "storage/record_io.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

std::span<std::uint8_t> nameField(IndexBuffer& buffer) {
  return std::span(buffer).first(IndexNameWidth);
}

std::span<std::uint8_t> numberField(IndexBuffer& buffer) {
  return std::span(buffer).subspan(IndexNameWidth, IndexNumberWidth);
}

RecordFile* indexFile(Program& p) { return p.db.files.index.get(); }

}  // namespace

std::string indexEntryName(const IndexBuffer& buffer) {
  return records::fieldText(std::span(buffer).first(IndexNameWidth));
}

std::string indexEntryNumber(const IndexBuffer& buffer) {
  return records::fieldText(std::span(buffer).subspan(IndexNameWidth, IndexNumberWidth));
}

void openIndexFile(Program& p) {
  if (records::open(p, p.db.files.index, p.db.indexFilePath, loc::OpenIndexFile))
    p.db.indexBuffer.fill(0);
  records::requireOpen(p, indexFile(p), loc::LayOutIndexRecord);
  if (const auto bytes = records::length(p, indexFile(p), loc::IndexFileLength); bytes && *bytes == 0) {
    // The fresh end marker: zero bytes for the name, "*" for the number.
    records::setField(numberField(p.db.indexBuffer), "*");
    records::write(p, indexFile(p), 2, p.db.indexBuffer, loc::WriteFreshEndMarker);
  }
}

void readIndexEntry(Program& p, int k) {
  records::read(p, indexFile(p), k, p.db.indexBuffer, loc::ReadIndexRecord);
}

void writeIndexEntry(Program& p, int k, std::string_view name, std::string_view number) {
  records::setField(nameField(p.db.indexBuffer), name);
  records::setField(numberField(p.db.indexBuffer), number);
  records::write(p, indexFile(p), k, p.db.indexBuffer, loc::WriteIndexRecord);
}

}  // namespace vitrine

// The code table: 40 slots of up to 8 characters, kept in the code file one slot a record.
#include "storage/code_table.hpp"

#include <array>

#include "storage/locations.hpp"
#include "storage/record_io.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

using CodeRecord = std::array<std::uint8_t, CodeRecordLength>;

RecordFile* codeFile(Program& p) { return p.db.files.code.get(); }

}  // namespace

// A length of 0 marks a new file, which is filled at once with the 40 slots now in memory, 320
// bytes. When the length cannot be had, nothing is written.
void openCodeFile(Program& p) {
  records::open(p, p.db.files.code, p.db.codeFilePath, loc::OpenCodeFile);
  if (const auto bytes = records::length(p, codeFile(p), loc::CodeFileLength); bytes && *bytes == 0)
    saveCodeTable(p);
}

void loadCodeTable(Program& p) {
  // Records count from 1 and the table from 0, so record 1 fills slot 0.
  for (int n = 1; n <= CodeSlots; ++n) {
    CodeRecord record{};
    // A failed read leaves the slot as it was.
    if (records::read(p, codeFile(p), n, record, loc::ReadCodeRecord))
      p.db.codeTable[n - 1] = records::fieldText(record);
  }
}

void saveCodeTable(Program& p) {
  for (int n = 1; n <= CodeSlots; ++n) {
    CodeRecord record{};
    records::setField(record, p.db.codeTable[n - 1]);
    records::write(p, codeFile(p), n, record, loc::WriteCodeRecord);
  }
}

void showCodes(Program& p) {
  p.con.printAt(2, 2, {"CODES:"}, loc::CodesHeadingLeft);
  p.con.printAt(2, 72, {"CODES:"}, loc::CodesHeadingRight);
  // Each side shows 20 slots: row 3 has slots 0 and 20, row 22 has slots 19 and 39.
  for (int r = 3; r <= 22; ++r) {
    p.con.printAt(r, 1, {p.db.codeTable[r - 3]}, loc::CodeSlotLeft);
    p.con.printAt(r, 71, {p.db.codeTable[r + 17]}, loc::CodeSlotRight);
  }
}

// A new code is placed in the table in memory only; saveCodeTable must run before the file holds
// it.
bool acceptCode(Program& p, const std::string& code) {
  if (takeCode(p.db.codeTable, code)) return true;
  p.con.printAt(23, 20, {"YOU HAVE USED ALL THE ROOM FOR CODES:", stay}, loc::CodesFull);
  p.con.pause(1000);
  return false;
}

}  // namespace vitrine

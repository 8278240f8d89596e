// The sort's index rebuild without the screen, for the commands that write a database.
#include <memory>

#include "console/numbers.hpp"
#include "sort/sort.hpp"
#include "storage/storage.hpp"

namespace vitrine {

int rebuildNameIndex(FileStore& files, const std::string& base, bool& changed) {
  changed = false;
  std::unique_ptr<RecordFile> pieces;
  if (const int code = files.openReadOnly(base + ".DAT", pieces)) return code;
  PieceBuffer record{};
  int code = pieces->read(0, record);
  const NumberValue counted =
      textToNumber(std::string_view(reinterpret_cast<const char*>(record.data()) + CountOffset, CountWidth));
  const int count = counted.overflow ? 0 : roundToInteger(counted.value).value_or(0);

  std::vector<SortEntry> table(1);
  for (int r = 1; code == 0 && r <= count; ++r) {
    code = pieces->read(static_cast<std::uint64_t>(r - 1) * PieceRecordLength, record);
    table.push_back({pieceField(record, field::Name), numberText(static_cast<float>(r))});
  }
  const int closed = pieces->close();
  if (code || closed) return code ? code : closed;
  if (count <= 0) return 0;  // as the sort's no-data screen: the index stays

  sortIndexEntries(table);
  return replaceIndexFile(files, base + ".KEY", indexRecords(table), changed);
}

}  // namespace vitrine

#pragma once
// The repair of a database whose piece file an add would damage further: a torn last
// record, a count that does not match the whole records, an index that misses pieces.

#include <string>
#include <vector>

#include "host/posix_files.hpp"
#include "storage/stored_database.hpp"

namespace vitrine {

/// Mends the database `db` as read from `files`, under its lock (the caller holds it).
/// When anything is to change, the three files are first copied to NAME.DAT.bak,
/// NAME.INF.bak and NAME.KEY.bak beside them; then a torn last record is cut (a lone
/// one is filled to a whole record), the count is set to the number of whole records
/// (0 when record 1 is the only one and its eight fields are empty) and the index is
/// rebuilt as the sort builds it. `lines` gets one line for each change, and stays
/// empty when there is nothing to mend. 0, or the error code of a failed step.
int repairDatabase(PosixFileStore& files, const StoredDatabase& db, std::vector<std::string>& lines);

}  // namespace vitrine

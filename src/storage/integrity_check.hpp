#pragma once
// The check of a database's files against the way the program writes them.

#include <string>
#include <vector>

#include "storage/stored_database.hpp"

namespace vitrine {

/// One line for each thing in the files that the program would not have written, in
/// the order piece file, code file, name index; empty when the database is whole.
std::vector<std::string> checkDatabase(const StoredDatabase& db);
/// The lines of the name index alone.
std::vector<std::string> checkNameIndex(const StoredDatabase& db);

/// One line for each amount beyond the single-precision range and each money text
/// ("$39.99"): the program wrote it as typed, so nothing is to mend, but the listings
/// count it as 0 (a money text's digits before a comma, on the screens).
std::vector<std::string> amountNotes(const StoredDatabase& db);

}  // namespace vitrine

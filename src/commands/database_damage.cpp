/*
 * Answers through the import's own rule, so both judge damage alike.
 */
#include "commands/database_damage.hpp"

#include "commands/piece_import.hpp"

namespace vitrine {

std::vector<std::string> pieceFileDamage(const StoredDatabase& db) { return damageBeforeAdding(db); }

}  // namespace vitrine

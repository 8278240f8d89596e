#pragma once
// The operations of the screens on the three database files, gathered: nothing else in
// the program touches them. Each is declared in the header of the source that has it.

#include "storage/close_files.hpp"
#include "storage/code_table.hpp"
#include "storage/database_model.hpp"
#include "storage/database_paths.hpp"
#include "storage/name_index.hpp"
#include "storage/piece_file.hpp"
#include "storage/program.hpp"

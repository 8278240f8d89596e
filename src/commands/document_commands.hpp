#pragma once
// The commands that turn a database into a document for a reader: the PDF report, the
// label sheets and the collection's figures.

#include <iosfwd>
#include <string>

#include "commands/command_support.hpp"
#include "console/ports.hpp"
#include "documents/collection_stats.hpp"
#include "documents/report_options.hpp"

namespace vitrine {

/// Reads the database from `files` (the data folder of `env`), writes the document to
/// the file or to standard output, and says on standard error what went wrong or what
/// the report leaves out. 0 when written, 1 when written from a damaged database or
/// not written because --search matched nothing (either said on standard error), 2
/// otherwise.
int runReport(const ReportOptions& options, FileStore& files, const CommandEnvironment& env);

/// When --search FIELD=TEXT (`option`) picks no piece of `db`: says so on `err`, with
/// no document written, and, where TEXT in capitals (as the piece form stores what is
/// typed) would pick some, which; otherwise points to find.
void warnOfNoMatch(const StoredDatabase& db, const std::string& option, std::ostream& err);

/// Reads the database from `files` (the data folder of `env`) and writes its figures to
/// standard output; 0, 1 when written from a damaged database (said on standard
/// error), or 2 with a sentence on standard error.
int runStats(const StatsOptions& options, FileStore& files, const CommandEnvironment& env);

}  // namespace vitrine

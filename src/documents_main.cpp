// vitrine-documents: the commands of vitrine that write the PDF reports, the label
// sheets and the spreadsheets, with cairo, pango, libqrencode and libxlsxwriter linked.
// vitrine runs it in its own place for `report`, `labels` and `export --format xlsx`, on
// the same command line, so that the screens start without those libraries.

#include <unistd.h>

#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "drawing/drawn_documents.hpp"
#include "host/posix_files.hpp"
#include "host/signals.hpp"

int main(int argc, char** argv) {
  vitrine::ignoreWriteSignals();
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
      std::cerr
          << "vitrine: vitrine-documents writes the reports and spreadsheets of vitrine's commands; run "
             "vitrine.\n";
      return 2;
    }
    const vitrine::DrawnDocuments documents;
    const vitrine::DataFolderChoice data = vitrine::chooseDataFolder();
    const vitrine::CommandEnvironment env{data.folder, std::cin,  std::cout, std::cerr, documents,
                                          ::isatty(STDOUT_FILENO) == 1, data.problem,
                                            vitrine::standardOutputNamesDatabaseFile(data.folder)};
    return vitrine::runCommandLine(args, env);
  } catch (const std::bad_alloc&) {
    std::cerr << "vitrine: the program ran out of memory and stopped.\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "vitrine: " << e.what() << '\n';
    return 1;
  }
}

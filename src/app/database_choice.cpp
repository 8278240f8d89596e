// The choice of drive and database name at start-up and after "G".
#include <string>

#include "app/database_choice.hpp"
#include "app/locations.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

/// The drive prompt until "A", "B" or "C" (capitals only) is typed.
char readDriveLetter(Program& p) {
  for (;;) {
    p.con.setCursorShown(10, 25);
    p.con.print({"DRIVE TO READ AND WRITE TO     ", stay});
    const std::string key = p.con.readKey();
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'C') return key[0];
  }
}

std::string readNameAnswer(Program& p) {
  p.con.setCursorShown(20, 10);
  p.con.print({"ENTER FILE NAME TO USE: (Up to 8 Char's (No Ext.)) ", stay});
  return p.con.readLine();
}

bool dotInName(const std::string& answer) {
  return answer.substr(0, DatabaseNameLength).find('.') != std::string::npos;
}

}  // namespace

void chooseDatabase(Program& p) {
  for (;;) {
    p.con.clearScreen();
    p.con.printAt(6, 25, {"PRESS CAP LOCK KEY:"});
    const char drive = readDriveLetter(p);

    p.con.clearScreen();
    p.db.driveSpec = std::string(1, drive) + ":";
    p.con.setCursor(4, 1);
    p.con.listFiles(drive, "DAT", loc::ListDatabaseFiles);

    std::string answer;
    do {
      answer = readNameAnswer(p);
    } while (answer.empty());
    if (dotInName(answer)) continue;  // an extension is not asked for: start again

    setDatabasePaths(p.db, drive, answer);
    p.con.clearScreen();
    return;
  }
}

}  // namespace vitrine

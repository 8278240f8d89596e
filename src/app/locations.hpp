#pragma once
// Location numbers of the shell's statements that can fail (range 100-999). Numbers
// never change once given; a new statement gets a new number.

namespace vitrine::loc {
/// The numeric value of the main menu's key.
inline constexpr int MenuChoiceValue = 110;
/// The end of the print job after a function.
inline constexpr int EndPrintJob = 120;
/// The listing of the databases on the chosen drive.
inline constexpr int ListDatabaseFiles = 210;
/// The finishing of a write of the chosen database that was cut short.
inline constexpr int FinishInterruptedWrite = 220;
}  // namespace vitrine::loc

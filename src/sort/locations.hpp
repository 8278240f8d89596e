#pragma once
// Location numbers of the sort's statements that can fail (range 5000-5999).
// Numbers never change once given. The file operations carry the storage numbers.

namespace vitrine::loc {
inline constexpr int SortTitle = 5001;
inline constexpr int SortPleaseWait = 5002;
inline constexpr int SortLoading = 5003;
inline constexpr int SortSorting = 5004;
inline constexpr int SortEnd = 5005;
inline constexpr int SortWriting = 5006;
inline constexpr int NoDataFirstLine = 5010;
inline constexpr int NoDataSecondLine = 5011;
inline constexpr int NoDataPrompt = 5012;
}  // namespace vitrine::loc

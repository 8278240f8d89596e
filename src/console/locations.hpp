#pragma once
// Location numbers of the console statements that can fail. Each module keeps its own
// range: app 100-999, console 1000-1999, storage 2000-2999, entry 3000-3999,
// reports 4000-4999, sort 5000-5999, all names in vitrine::loc, so that a name given
// twice fails to build wherever both headers meet. Numbers never change once given.

namespace vitrine::loc {
inline constexpr int SetCursor = 1010;
inline constexpr int TextToNumber = 1020;
inline constexpr int ReadLine = 1030;
}  // namespace vitrine::loc

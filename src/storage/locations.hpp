/*
 * Gives storage statements fixed numbers that travel with an error code, as when the name index
 * raises a failed replacement with `loc::ReplaceIndexFile`, so that a failure can be traced to its
 * place. The hundreds tell the file concerned: 20xx closing, 21xx pieces, 22xx codes, 23xx index.
 */
#pragma once
// Location numbers of the storage statements that can fail (range 2000-2999).
// Numbers never change once given.

namespace vitrine::loc {
// Closing all files
inline constexpr int ClosePieceFile = 2001;
inline constexpr int CloseCodeFile = 2002;
inline constexpr int CloseIndexFile = 2003;

// Piece file
inline constexpr int OpenPieceFile = 2100;
inline constexpr int LayOutPieceRecord = 2101;
inline constexpr int PieceFileLength = 2110;
inline constexpr int WriteFirstPieceRecord = 2111;
inline constexpr int ReadCountRecord = 2112;
inline constexpr int ReadPieceCount = 2113;
inline constexpr int ReadPieceRecord = 2120;
inline constexpr int WritePieceRecord = 2130;
inline constexpr int RereadCountRecord = 2131;
inline constexpr int RewriteCountRecord = 2132;
inline constexpr int DamagedMessage = 2140;
inline constexpr int DamagedPress = 2141;

// Code file
inline constexpr int OpenCodeFile = 2200;
inline constexpr int CodeFileLength = 2201;
inline constexpr int ReadCodeRecord = 2210;
inline constexpr int WriteCodeRecord = 2220;
inline constexpr int CodesHeadingLeft = 2230;
inline constexpr int CodesHeadingRight = 2231;
inline constexpr int CodeSlotLeft = 2232;
inline constexpr int CodeSlotRight = 2233;
inline constexpr int CodesFull = 2240;

// Index file
inline constexpr int OpenIndexFile = 2300;
// Goes with the check that the index is open, which follows the open itself.
inline constexpr int LayOutIndexRecord = 2301;
inline constexpr int IndexFileLength = 2302;
inline constexpr int WriteFreshEndMarker = 2303;
inline constexpr int ReadIndexRecord = 2310;
inline constexpr int WriteIndexRecord = 2320;
// Covers both steps of the replacement: a failed read of the old index is raised with this number
// too.
inline constexpr int ReplaceIndexFile = 2330;
}  // namespace vitrine::loc

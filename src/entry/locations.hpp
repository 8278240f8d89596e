#pragma once
// Location numbers of the data-entry statements that can fail (range 3000-3999).
// Numbers never change once given.

namespace vitrine::loc {
// Masked field input
inline constexpr int FieldMarks = 3000;
inline constexpr int FieldHome = 3001;
inline constexpr int FieldBackspaceHome = 3002;
inline constexpr int FieldEraseMark = 3003;
inline constexpr int FieldEraseBack = 3004;

// Piece form
inline constexpr int FormTopEdge = 3100;
inline constexpr int FormLeftEdge = 3101;
inline constexpr int FormBottomEdge = 3102;
inline constexpr int FormRightEdge = 3103;
inline constexpr int FormCaption = 3104;
inline constexpr int FormDateLine = 3105;
inline constexpr int FormDatabaseName = 3106;
inline constexpr int FormValue = 3107;
inline constexpr int FormPieceNumber = 3108;

// Add new piece
inline constexpr int AddQuitHint = 3200;
inline constexpr int AddConfirmBlank = 3201;
inline constexpr int AddConfirmPrompt = 3202;
inline constexpr int AddWriting = 3203;
inline constexpr int AddAnother = 3204;
inline constexpr int AddFullMessage = 3205;
inline constexpr int AddFullPress = 3206;
inline constexpr int AddAmountShown = 3207;
inline constexpr int AddAmountCursor = 3208;

// Change existing piece and the line chooser
inline constexpr int ChangeRange = 3300;
inline constexpr int ChangeQuitHint = 3301;
inline constexpr int ChangeNumberPrompt = 3302;
inline constexpr int ChangeNumberValue = 3303;
inline constexpr int ChangeConfirmBlank = 3304;
inline constexpr int ChangeConfirmPrompt = 3305;
inline constexpr int ChangeWriting = 3306;
inline constexpr int ChangeAnother = 3307;
inline constexpr int ChooserBlank = 3310;
inline constexpr int ChooserPrompt = 3311;
inline constexpr int ChooserLineValue = 3312;
}  // namespace vitrine::loc

/*
 * Gives the report statements distinct numbers, which they pass to console calls such as lprint,
 * toNumber and raise so that a failure can be tied to one place. The numbers run in blocks: 4010
 * for the menu, 4100 for the index walk, 4200 onwards for the listing and 4300 onwards for the
 * insurance report. Gaps between the groups leave room for a new statement beside its neighbours.
 * A value used twice would still compile, but the two statements could no longer be told apart.
 */
#pragma once
// Location numbers of the report statements that can fail (range 4000-4999).
// Numbers never change once given.

namespace vitrine::loc {
// Search menu
inline constexpr int SearchChoiceValue = 4010;

// Index walk
inline constexpr int IndexRecordNumber = 4100;

// Listing
inline constexpr int ListingPieceCost = 4200;
inline constexpr int ListingPieceValue = 4201;
inline constexpr int ListingPercent = 4210;
inline constexpr int ListingHeaderTitle = 4220;
inline constexpr int ListingHeaderRule = 4221;
inline constexpr int ListingFormFeed = 4222;
inline constexpr int ListingBlockCode = 4230;
inline constexpr int ListingBlockName = 4231;
inline constexpr int ListingBlockMaker = 4232;
inline constexpr int ListingBlockAmounts = 4233;
inline constexpr int ListingBlockRule = 4234;
inline constexpr int ListingTotalsRule = 4240;
inline constexpr int ListingTotalCost = 4241;
inline constexpr int ListingTotalValue = 4242;
inline constexpr int ListingAppreciation = 4243;
inline constexpr int ListingPiecesPercent = 4244;
inline constexpr int ListingTrailingLines = 4245;
inline constexpr int ListingEndPrintJob = 4250;

// Insurance report
inline constexpr int InsurancePieceValue = 4300;
inline constexpr int InsuranceHeaderTitle = 4310;
inline constexpr int InsuranceHeaderRule = 4311;
inline constexpr int InsuranceHeaderCaptions = 4312;
inline constexpr int InsuranceHeaderUnderline = 4313;
inline constexpr int InsuranceFormFeed = 4314;
inline constexpr int InsuranceLine = 4320;
inline constexpr int InsuranceTotalRule = 4330;
inline constexpr int InsuranceTotalGap = 4331;
inline constexpr int InsuranceTotal = 4332;
inline constexpr int InsuranceEndPrintJob = 4340;
}  // namespace vitrine::loc

// What an editable cell of the planner's editors takes: one finite number
// written whole, from `low` to `high`. The largest magnitude keeps the
// model's sums and the charts' scales finite.
#pragma once

#include <string>

struct TblRange {
    double low, high;
};
inline constexpr double kTblLargest = 1e16;
inline constexpr TblRange kTblAmount{0.0, kTblLargest};          // counts, times, rates, sizes
inline constexpr TblRange kTblSigned{-kTblLargest, kTblLargest};  // growth and other changes

// Why a cell's text is refused: "" when it is one number written whole
// (blanks around it allowed), finite and within the range (*value is then
// set, when given); else a sentence saying what is wrong.
std::string tblRefusal(const char *text, TblRange range, double *value);

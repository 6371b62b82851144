// A double in fixed notation, as printf's "%.<precision>f" writes it in the
// C locale, for writers that print many of them (MERG files, reports).
#pragma once

#include <charconv>

// Writes `value` into [first, last) exactly as std::to_chars(first, last,
// value, std::chars_format::fixed, precision) does, and answers as it does
// (value_too_large, nothing promised in the room, when the text does not
// fit). Most figures are printed from their scaled value's whole part
// without the general conversion; values whose scaled value is a tie of
// the last decimal, large ones (the scaled value 2^50 or more), precisions
// above 9 and NaN and infinities go to to_chars.
std::to_chars_result LibToCharsFixed(char *first, char *last, double value, int precision);

// Fixed notation of a double (lib_fixed.h).
//
// "%.<p>f" prints the exact binary value rounded to p decimals (a tie to
// the even last digit), that is the whole number nearest the exact product
// P = |value| * 10^p. For p <= 9 the scale is exact, so the computed
// product s is P rounded once to the nearest double. Below 2^50 a half
// (f + 0.5, f the whole part of s) is itself a double, and rounding keeps
// order: P below f + 0.5 gives s at most f + 0.5, P above it at least. So
// unless s is f + 0.5 exactly, s's fraction (exact) says on which side of
// the half P lies, and P rounds to f or f + 1. s exactly on a half, and
// everything else, goes to std::to_chars.
#include "lib_fixed.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr double fixed_scale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr std::uint64_t fixed_unit[] = {1,         10,         100,         1000,
                                        10000,     100000,     1000000,     10000000,
                                        100000000, 1000000000};
constexpr int fixed_most = 9;   // decimals the scale table covers
// Below it an ulp of the scaled value is at most 1/4 (a half is a double)
// and its whole part has at most 16 digits.
constexpr double fixed_limit = 0x1p50;

}   // namespace

std::to_chars_result LibToCharsFixed(char *first, char *last, double value, int precision) {
    if (precision >= 0 && precision <= fixed_most) {
        const double scaled = std::fabs(value) * fixed_scale[precision];
        if (scaled < fixed_limit) {   // false for NaN and infinities
            std::uint64_t whole = static_cast<std::uint64_t>(scaled);
            // The fraction of a double is exact, and so is taking a half
            // from it (where it is below a quarter, the difference is far
            // from zero anyway).
            const double past_half = (scaled - static_cast<double>(whole)) - 0.5;
            if (past_half != 0) {
                if (past_half > 0) ++whole;
                char text[32];   // sign, 16 digits, the point and 9 decimals
                char *at = text;
                if (std::signbit(value)) *at++ = '-';
                const std::uint64_t unit = fixed_unit[precision];
                at = std::to_chars(at, text + sizeof text, whole / unit).ptr;
                if (precision > 0) {
                    *at++ = '.';
                    std::uint64_t decimals = whole % unit;
                    for (int i = precision - 1; i >= 0; --i) {
                        at[i] = static_cast<char>('0' + decimals % 10);
                        decimals /= 10;
                    }
                    at += precision;
                }
                const auto n = at - text;
                if (last - first < n) return {last, std::errc::value_too_large};
                std::memcpy(first, text, static_cast<std::size_t>(n));
                return {first + n, std::errc()};
            }
        }
    }
    return std::to_chars(first, last, value, std::chars_format::fixed, precision);
}

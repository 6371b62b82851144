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

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int fixed_most = 9;   // decimals the fast path covers
// Below it an ulp of the scaled value is at most 1/4 (a half is a double)
// and its whole part has at most 16 digits.
constexpr double fixed_limit = 0x1p50;

// "00" to "99".
constexpr auto fixed_pairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

constexpr std::uint64_t fixed_powers[] = {1,
                                          10,
                                          100,
                                          1000,
                                          10000,
                                          100000,
                                          1000000,
                                          10000000,
                                          100000000,
                                          1000000000,
                                          10000000000,
                                          100000000000,
                                          1000000000000,
                                          10000000000000,
                                          100000000000000,
                                          1000000000000000};
// The longest text of the fast path: the sign, 16 digits, the point and 9
// decimals.
constexpr std::ptrdiff_t fixed_longest = 27;

// Puts the two digits of `pair` (below 100) at `at`.
void fixed_put_pair(char *at, std::uint32_t pair) { std::memcpy(at, &fixed_pairs[2 * pair], 2); }

// Writes `whole` (below 10^16) in decimal at `at`; answers the end.
char *fixed_put_whole(char *at, std::uint64_t whole) {
    if (whole < 10) {
        *at = static_cast<char>('0' + whole);
        return at + 1;
    }
    if (whole < 100) {
        fixed_put_pair(at, static_cast<std::uint32_t>(whole));
        return at + 2;
    }
    int digits = 3;
    while (digits < 16 && whole >= fixed_powers[digits]) ++digits;
    char *end = at + digits;
    for (char *d = end; whole >= 10; whole /= 100) {
        d -= 2;
        fixed_put_pair(d, static_cast<std::uint32_t>(whole % 100));
    }
    if (digits % 2) *at = static_cast<char>('0' + whole);
    return end;
}

// `value` at P decimals: the fast path, or to_chars. One routine a
// precision, each reached from LibToCharsFixed by a jump.
template <int P>
[[gnu::noinline]] std::to_chars_result fixed_write(char *first, char *last, double value) {
    constexpr double scale = static_cast<double>(fixed_powers[P]);   // exact
    constexpr std::uint64_t unit = fixed_powers[P];
    const double scaled = std::fabs(value) * scale;
    if (scaled < fixed_limit) {   // false for NaN and infinities
        auto units = static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled));
        // The fraction of a double is exact, and so is taking a half from
        // it (where it is below a quarter, the difference is far from zero
        // anyway).
        const double past_half = (scaled - static_cast<double>(units)) - 0.5;
        if (past_half != 0) {
            if (past_half > 0) ++units;
            char text[fixed_longest];
            char *const start = last - first >= fixed_longest ? first : text;   // the room itself when large enough
            char *at = start;
            if (std::signbit(value)) *at++ = '-';
            if (units == 0) {   // nearly half the figures of a MERG file
                *at++ = '0';
                if constexpr (P > 0) {
                    *at++ = '.';
                    std::memcpy(at, "000000000", fixed_most);   // within the room (fixed_longest)
                    at += P;
                }
            } else {
                const std::uint64_t whole = units / unit;
                at = fixed_put_whole(at, whole);
                if constexpr (P > 0) {
                    *at++ = '.';
                    auto decimals = static_cast<std::uint32_t>(units - whole * unit);
                    char *d = at + P;
                    for (int i = 0; i + 2 <= P; i += 2) {
                        d -= 2;
                        fixed_put_pair(d, decimals % 100);
                        decimals /= 100;
                    }
                    if constexpr (P % 2 == 1) *at = static_cast<char>('0' + decimals);
                    at += P;
                }
            }
            if (start == first) return {at, std::errc()};
            const auto n = at - start;
            if (last - first < n) return {last, std::errc::value_too_large};
            std::memcpy(first, start, static_cast<std::size_t>(n));
            return {first + n, std::errc()};
        }
    }
    return std::to_chars(first, last, value, std::chars_format::fixed, P);
}

}   // namespace

std::to_chars_result LibToCharsFixed(char *first, char *last, double value, int precision) {
    switch (precision) {
    case 0: return fixed_write<0>(first, last, value);
    case 1: return fixed_write<1>(first, last, value);
    case 2: return fixed_write<2>(first, last, value);
    case 3: return fixed_write<3>(first, last, value);
    case 4: return fixed_write<4>(first, last, value);
    case 5: return fixed_write<5>(first, last, value);
    case 6: return fixed_write<6>(first, last, value);
    case 7: return fixed_write<7>(first, last, value);
    case 8: return fixed_write<8>(first, last, value);
    case 9: return fixed_write<9>(first, last, value);
    default: return std::to_chars(first, last, value, std::chars_format::fixed, precision);
    }
}

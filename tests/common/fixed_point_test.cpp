#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "lib_fixed.h"

namespace {

std::string Fixed(double value, int precision) {
    char room[400];
    const auto made = LibToCharsFixed(room, room + sizeof room, value, precision);
    EXPECT_EQ(made.ec, std::errc());
    return std::string(room, made.ptr);
}

std::string ToChars(double value, int precision) {
    char room[400];
    const auto made = std::to_chars(room, room + sizeof room, value, std::chars_format::fixed, precision);
    return std::string(room, made.ptr);
}

std::string Printf(double value, int precision) {
    char room[400];
    const int n = std::snprintf(room, sizeof room, "%.*f", precision, value);
    return std::string(room, static_cast<std::size_t>(n));
}

// Compares a value at every precision the fast path covers and a few past
// it, against both printf and to_chars; the first difference is reported.
::testing::AssertionResult SameAsPrintf(double value) {
    for (int p : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17}) {
        const std::string ours = Fixed(value, p), printed = Printf(value, p), chars = ToChars(value, p);
        if (ours != printed || ours != chars) {
            char bits[64];
            std::snprintf(bits, sizeof bits, "%a", value);
            return ::testing::AssertionFailure() << bits << " at " << p << " decimals: " << ours << ", printf "
                                                 << printed << ", to_chars " << chars;
        }
    }
    return ::testing::AssertionSuccess();
}

double Up(double v) { return std::nextafter(v, std::numeric_limits<double>::infinity()); }
double Down(double v) { return std::nextafter(v, -std::numeric_limits<double>::infinity()); }

TEST(FixedPoint, HardCasesAsPrintfWritesThem) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> cases = {
        0.0, -0.0, 1e-9, -1e-9, -4e-7, 4e-7, 5e-7, -5e-7, 1.5e-6, -1.5e-6, 0.1, 0.2, 0.3, 1.0 / 3, -2.0 / 3, 1e-7,
        // Exact ties at one precision or another: odd multiples of 2^-(p+1).
        0.5, 1.5, 2.5, -2.5, 0.25, 0.75, 0.125, 0.375, 0.0078125, 3.0 / 128, 1000.0078125, -1000.0078125,
        1.0 / 1024, 5.0 / 2048, 123456.0078125, 999999999.5, 0x1p-10 * 3,
        // Decimals just either side of a rounding boundary.
        1.0000005, 2.0000005, 123.4565, 0.0000025, 1.00000049999, 1.00000050001, 99.9999995, 9.9999999995,
        999999999.9999995, 999999999.9999994, 999999999.9999996, 999999.9999995,
        // The fast range's end at 6 decimals (2^50 / 10^6) and at 0 and 9.
        1125899906.842624, 0x1p50, 0x1p50 / 1e9, 1125899.906842624,
        // Beyond it.
        1e9, 1e9 + 0.5, 1e15, 1e16, 0x1p53, 0x1p53 + 2, 1e22, 1e300, -1e300, DBL_MAX, -DBL_MAX,
        // Denormals and the smallest normals.
        std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(), DBL_MIN, -DBL_MIN,
        DBL_MIN / 3, inf, -inf};
    const std::size_t listed = cases.size();
    for (std::size_t i = 0; i < listed; ++i) {
        cases.push_back(Up(cases[i]));
        cases.push_back(Down(cases[i]));
    }
    for (double v : cases) EXPECT_TRUE(SameAsPrintf(v));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double v : {nan, -nan}) EXPECT_TRUE(SameAsPrintf(v));
    EXPECT_EQ(Fixed(-0.0, 6), "-0.000000");
    EXPECT_EQ(Fixed(-1e-9, 6), "-0.000000");
    EXPECT_EQ(Fixed(0.0078125, 6), "0.007812");   // a tie goes to the even digit
    EXPECT_EQ(Fixed(2.5, 0), "2");
}

// Seeded: the same values every run. Random bits over the magnitudes
// figures take, decimals as figures rounded to their decimals are, and
// halves of a last decimal with the doubles around them.
TEST(FixedPoint, RandomValuesAsPrintfWritesThem) {
    std::mt19937_64 random(20261219);
    std::uniform_int_distribution<int> exponent(-40, 52), decimals(0, 9), digits(1, 16), step(-3, 3);
    std::uniform_int_distribution<std::uint64_t> mantissa(0, (std::uint64_t{1} << 52) - 1);
    int failures = 0;
    for (int i = 0; i < 6000 && failures < 5; ++i) {
        const double sign = random() & 1 ? -1.0 : 1.0;
        const double bits = sign * std::ldexp(1.0 + std::ldexp(static_cast<double>(mantissa(random)), -52),
                                              exponent(random));
        const int p = decimals(random);
        const std::uint64_t n = random() % static_cast<std::uint64_t>(std::pow(10.0, digits(random)));
        const double figure = sign * static_cast<double>(n) / std::pow(10.0, p);
        double half = sign * (static_cast<double>(n) + 0.5) / std::pow(10.0, p);
        for (int k = step(random); k != 0; k += k > 0 ? -1 : 1) half = k > 0 ? Up(half) : Down(half);
        for (double v : {bits, figure, half}) {
            const ::testing::AssertionResult same = SameAsPrintf(v);
            EXPECT_TRUE(same);
            if (!same) ++failures;
        }
    }
}

TEST(FixedPoint, AnswersAsToCharsForTheRoom) {
    char room[64];
    for (double v : {12.345678, -0.5e-9, 1e20}) {
        const std::string whole = ToChars(v, 6);
        const auto n = static_cast<std::ptrdiff_t>(whole.size());
        const auto fits = LibToCharsFixed(room, room + n, v, 6);
        EXPECT_EQ(fits.ec, std::errc());
        EXPECT_EQ(std::string(room, fits.ptr), whole);
        const auto short_room = LibToCharsFixed(room, room + n - 1, v, 6);
        EXPECT_EQ(short_room.ec, std::errc::value_too_large) << whole;
        EXPECT_EQ(short_room.ptr, room + n - 1);
    }
}

}   // namespace

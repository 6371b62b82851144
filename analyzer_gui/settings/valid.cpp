// Tests of typed numbers, environment variables and the planner's
// command-line reset.
#include <cstdlib>
#include <cstring>

#include "lib_settings.h"
#include "lib_text.h"

// Judges typed text, answering 1 for accepted and 0 for refused, and wraps getenv and setenv for
// the settings. The tests that take a writable string pass it through LibTrim before scanning it,
// so they can't be given a literal; the two range tests only read theirs. One process-wide reset
// hook, null until it is set, is run by CsInitCommandLine.
int view_report;

namespace {

// Characters examined by the number tests after the sign.
constexpr int kValidExamined = 1023;

CsCommandLineReset valid_cmdline_reset = nullptr;

bool valid_is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits only over at most kValidExamined characters.
int valid_digits(const char *p) {
    for (int n = 0; *p && n < kValidExamined; ++p, ++n)
        if (!valid_is_digit(*p)) return 0;
    return 1;
}

}  // namespace

// A sign or a blank refuses the text. Empty text reads as 0, so it passes only when the range
// holds 0.
int LibValidRange(const char *text, int lowest, int highest) {
    if (!text) return 0;
    for (const char *p = text; *p; ++p)
        if (!valid_is_digit(*p)) return 0;
    // Digits only: strtol saturates instead of overflowing as atoi would.
    const long value = std::strtol(text, nullptr, 10);
    return value >= lowest && value <= highest ? 1 : 0;
}

int LibValidFloatRange(const char *text, double lowest, double highest) {
    if (!text) return 0;
    const double value = std::atof(text);
    return value >= lowest && value <= highest ? 1 : 0;
}

int LibValidNumber(char *text) {
    if (!text) return 0;
    LibTrim(text);
    const char *p = text;
    if (*p == '+') ++p;
    if (*p == '-') return 0;
    return valid_digits(p);
}

int LibValidNumberGen(char *text) {
    if (!text) return 0;
    LibTrim(text);
    const char *p = text;
    if (*p == '+' || *p == '-') ++p;
    return valid_digits(p);
}

int LibValidFloatGen(char *text) {
    if (!text) return 0;
    LibTrim(text);
    const char *p = text;
    if (*p == '+' || *p == '-') ++p;
    int points = 0;
    for (int n = 0; *p && n < kValidExamined; ++p, ++n) {
        if (*p == '.')
            ++points;
        else if (!valid_is_digit(*p))
            return 0;
    }
    // One point at most: "1.5" and ".5" pass, "1.2.3" counts two and fails.
    return points <= 1 ? 1 : 0;
}

int LibValidFloat(char *text) {
    if (!text) return 0;
    LibTrim(text);
    // The scan below accepts a minus, so negative values must be turned away here.
    if (std::atof(text) < 0.0) return 0;
    return LibValidFloatGen(text);
}

int LibGetLogical(const char *name, char *buffer, std::size_t size) {
    if (!name || !buffer || size == 0) return 0;
    buffer[0] = '\0';
    const char *value = std::getenv(name);
    if (!value) return 0;
    // strncat appends to what is there and adds its own terminator: the buffer has to start empty,
    // and a longer value is cut to size - 1 characters.
    std::strncat(buffer, value, size - 1);
    return 1;
}

int LibSetLogical(const char *name, const char *value) {
    if (!name || !*name || std::strchr(name, '=') || !value) return 0;
    // setenv keeps its own copy for as long as the variable lives.
    return ::setenv(name, value, 1) == 0 ? 1 : 0;
}

// The former hook is handed back so that a caller can put it back later; null switches the reset
// off.
CsCommandLineReset CsSetCommandLineReset(CsCommandLineReset reset) {
    CsCommandLineReset old = valid_cmdline_reset;
    valid_cmdline_reset = reset;
    return old;
}

int CsInitCommandLine() {
    if (valid_cmdline_reset) valid_cmdline_reset();
    return 1;
}

#include <gtest/gtest.h>

#include <vector>

#include "lib_regex.h"
#include "lib_strings.h"

namespace {

TEST(StringsMatch, MatchExp) {
    struct Case {
        const char *pattern;
        const char *text;
        int answer;
    } cases[] = {
        {"hme[0-9]*", "hme0", 1},
        {"hme[0-9]*", "ehme", 1},   // a match may start anywhere
        {"^hme$", "hme", 1},
        {"^hme$", "ehme", 0},
        {"ora.*pmon$", "ora_pmon_x", 0},
        {"ora.*pmon", "ora_pmon_x", 1},
        {"^\\(a\\)\\2", "aa", -1},  // anchored: back-reference to a group never closed
        {"^x[ab", "xa", -1},        // anchored pattern that does not compile
    };
    for (const Case &c : cases) EXPECT_EQ(LibMatchExp(c.pattern, c.text), c.answer) << c.pattern << " ~ " << c.text;
    EXPECT_EQ(LibMatchExp(nullptr, "x"), 0);
    EXPECT_EQ(LibMatchExp("x", nullptr), 0);
}

TEST(StringsMatch, ImageStringPatternLists) {
    char star[] = "*", zzz[] = "^zzz$", shells[] = "^sh$,^ksh$\t ^csh$", empty[] = "", bad[] = "^\\(a\\)\\2";
    struct Case {
        std::vector<char *> entries;
        int first, last;
        const char *name;
        int answer;
    } cases[] = {
        {{zzz, star, shells}, 1, 2, "anything", 1},  // "*" matches at once
        {{zzz, shells, star}, 1, 2, "anything", 1},
        {{zzz, shells}, 1, 1, "zzz", 0},  // entry 0 lies outside the range
        {{zzz, shells}, 0, 1, "zzz", 1},
        {{shells}, 0, 0, "csh", 1},  // the third word of the entry
        {{shells}, 0, 0, "tcsh", 0},
        {{empty, zzz}, 0, 1, "zzz", 1},  // an empty entry is skipped
        {{bad, star}, 0, 1, "aa", -1},   // the first non-zero answer wins
    };
    for (const Case &c : cases) {
        std::vector<char *> entries = c.entries;
        EXPECT_EQ(LibMatchImageString(c.first, c.last, entries.data(), c.name), c.answer) << c.name;
    }
    EXPECT_EQ(LibMatchImageString(0, 0, nullptr, "x"), 0);
}

}  // namespace

/*
 * Checks null-terminated lists of C strings: growing and freeing them, searching them, splitting a
 * text into one, splitting entries into columns and laying a list out as a padded row. Make builds
 * a list from literals and Entries copies one back into a vector, so most tests compare whole
 * lists by value. A list starts as a null pointer and is passed by address to the calls that grow
 * or free it. The row tests treat the output as a printf format, in which each percent sign has to
 * be doubled.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib_memory.h"
#include "lib_strings.h"

namespace {

// A null list and a list without entries both come back as an empty vector, so a test that cares
// about the difference must check the pointer itself.
std::vector<std::string> Entries(char *const *list) {
    std::vector<std::string> out;
    if (list)
        for (int i = 0; list[i]; ++i) out.emplace_back(list[i]);
    return out;
}

using Texts = std::vector<std::string>;

// The caller frees the result. Callers pass temporary vectors that die before the list is used, so
// the list has to hold its own copies of the texts. No texts give a null list.
LibStrList Make(const Texts &texts) {
    LibStrList list = nullptr;
    for (const std::string &t : texts) LibStrListAdd(&list, t.c_str());
    return list;
}

TEST(StrList, AddSizeAndFree) {
    LibStrList list = nullptr;
    EXPECT_EQ(LibStrListSize(list), 0);
    EXPECT_EQ(LibStrListMaxStrLen(list), 0);
    EXPECT_EQ(LibStrListAdd(&list, "a"), 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(LibStrListSize(list), 1);
    // The null after the last entry is what lets Entries walk a list without knowing its size.
    EXPECT_EQ(list[1], nullptr);
    EXPECT_EQ(LibStrListAdd(&list, nullptr), 0);
    EXPECT_EQ(LibStrListSize(list), 1);

    const char source[] = "abcdef";
    EXPECT_EQ(LibStrListAddWithLen(&list, source, 3), 1);
    EXPECT_EQ(LibStrListAddWithLen(&list, "ab", 5), 1);  // shorter text: the entry still has room for 5
    EXPECT_EQ(LibStrListAddWithLen(&list, nullptr, 2), 0);
    EXPECT_EQ(Entries(list), (Texts{"a", "abc", "ab"}));
    EXPECT_EQ(LibStrListMaxStrLen(list), 3);

    EXPECT_EQ(LibStrListMemFree(&list), 1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(LibStrListMemFree(&list), 0);  // a second call does nothing
}

TEST(StrList, FindItem) {
    LibStrList list = Make({"hme0", "qfe1"});
    struct Case {
        const char *text;
        // Mode 1 accepts containment either way round: "hme" is found in "hme0", and "hme0:1"
        // finds "hme0". Mode 0 needs the whole text to be equal.
        int mode;
        int found;
        int found_ignore_case;
    } cases[] = {
        {"hme", 1, 0, 0},   {"hme0:1", 1, 0, 0}, {"hme", 0, -1, -1}, {"hme0", 0, 0, 0},
        {"qfe", 1, 1, 1},   {"x", 1, -1, -1},    {"HME", 1, -1, 0},  {"QFE1", 0, -1, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LibStrListFindItem(list, c.text, c.mode), c.found) << c.text << " mode " << c.mode;
        EXPECT_EQ(LibStrListFindItemIgnoreCase(list, c.text, c.mode), c.found_ignore_case) << c.text;
    }
    EXPECT_EQ(LibStrListFindItem(list, nullptr, 1), -1);
    EXPECT_EQ(LibStrListFindItem(nullptr, "hme", 1), -1);
    LibStrListMemFree(&list);

    LibStrList with_empty = Make({"le0", "", "hme0"});
    EXPECT_EQ(LibStrListFindItem(with_empty, "hme0", 1), 1);  // an empty entry is in every text
    EXPECT_EQ(LibStrListFindItem(with_empty, "hme0", 0), 2);
    LibStrListMemFree(&with_empty);
}

TEST(StrList, ExtractSubstrs) {
    struct Case {
        const char *text;
        const char *delimiters;
        // The highest piece index, not a count: limit 1 on "  x  y z " gives two pieces, x and y,
        // and limit 0 still gives one. Runs of delimiters yield no empty pieces.
        int limit;
        Texts pieces;  // empty: a null list
    } cases[] = {
        {"a,,b,", ",", 5, {"a", "b"}},
        {"a,,b,", ",", 0, {"a"}},
        {",,", ",", 5, {}},
        {"", ",", 5, {}},
        {"  x  y z ", " ", 1, {"x", "y"}},
        {"cpu^Processor", "^", 2, {"cpu", "Processor"}},
        {"a:b;c", ":;", 9, {"a", "b", "c"}},
    };
    for (const Case &c : cases) {
        LibStrList pieces = LibExtractSubstrs(c.text, c.delimiters, c.limit);
        EXPECT_EQ(Entries(pieces), c.pieces) << c.text << " limit " << c.limit;
        if (c.pieces.empty()) {
            EXPECT_EQ(pieces, nullptr) << c.text;
        }
        LibStrListMemFree(&pieces);
    }
    EXPECT_EQ(LibExtractSubstrs(nullptr, ",", 3), nullptr);
    EXPECT_EQ(LibExtractSubstrs("a", nullptr, 3), nullptr);
}

TEST(StrList, FormatFromListIntoColumns) {
    LibStrList list = Make({"cpu^Processor", "disk", "^^", "a^b^c"});
    struct Case {
        // With 1, an entry lacking a second piece adds "" to the second column, so rows stay
        // aligned. With 0 nothing is added and "b" moves up to index 1, level with "disk". The
        // entry "^^" has no pieces and adds no row either way.
        int pad;
        Texts first, second;
    } cases[] = {
        {1, {"cpu", "disk", "a"}, {"Processor", "", "b"}},
        {0, {"cpu", "disk", "a"}, {"Processor", "b"}},
    };
    for (const Case &c : cases) {
        LibStrList *cols = LibStrListFormatFromList(list, "^", 2, c.pad);
        ASSERT_NE(cols, nullptr);
        EXPECT_EQ(Entries(cols[0]), c.first) << "pad " << c.pad;
        EXPECT_EQ(Entries(cols[1]), c.second) << "pad " << c.pad;
        EXPECT_EQ(cols[2], nullptr);
        // Each column is a list of its own, so the columns go first and then the array that holds
        // them.
        for (int j = 0; j < 2; ++j) LibStrListMemFree(&cols[j]);
        LibVfree(&cols);
    }
    EXPECT_EQ(LibStrListFormatFromList(list, "^", 0, 1), nullptr);
    EXPECT_EQ(LibStrListFormatFromList(nullptr, "^", 2, 1), nullptr);
    EXPECT_EQ(LibStrListFormatFromList(list, nullptr, 2, 1), nullptr);
    LibStrListMemFree(&list);
}

// Every '%' of a laid-out row must be one of a "%%" pair.
bool PercentsPaired(const std::string &row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i] != '%') continue;
        if (i + 1 >= row.size() || row[i + 1] != '%') return false;
        // Steps over the second sign of a pair, so "%%%" fails on its third sign.
        ++i;
    }
    return true;
}

TEST(StrList, FormatRow) {
    struct Case {
        const char *what;
        Texts entries;
        std::vector<int> widths;  // ended by 0 here
        // Added to each width to make room for the separator and its blank: width 10 with 2 extra
        // prints 12 characters. With 0 they come out of the width itself, so width 5 gives "a  |
        // ".
        int extra;
        char separator;
        // Counted over whole columns: with 12, two columns of 5 fit, while a third would reach 15
        // and is left out.
        int max_width;
        // 2 opens the row with the separator and a blank, 1 with the separator alone, 0 with
        // neither.
        int prefix_mode;
        std::string row;
    } cases[] = {
        {"tabular report row", {"name", "value"}, {10, 8, 0}, 2, '|', 80, 2, "| name      | value   | "},
        {"prefix mode 1", {"name"}, {6, 0}, 2, '|', 80, 1, "|name  | "},
        {"percent doubled", {"100%"}, {8, 0}, 0, '\0', 80, 0, "100%%    "},
        {"row stops at the maximum", {"a", "b", "c"}, {5, 5, 5, 0}, 0, '|', 12, 0, "a  | b  | "},
        {"widths end the row", {"a", "b"}, {3, 0}, 0, '\0', 80, 0, "a  "},
        {"long text cut to its column", {"abcdefghij"}, {4, 0}, 2, '|', 80, 0, "abcd| "},
        {"cut leaves no lone percent", {"abc%d"}, {3, 0}, 0, '\0', 80, 0, "abc "},
        {"separator over a percent", {"ab%"}, {3, 0}, 1, '|', 80, 0, "ab | "},
    };
    for (const Case &c : cases) {
        LibStrList list = Make(c.entries);
        char out[256];
        ASSERT_EQ(LibStrFormatFromList(list, c.separator, c.widths.data(), c.extra, c.max_width, c.prefix_mode, out),
                  1);
        EXPECT_EQ(std::string(out), c.row) << c.what;
        EXPECT_TRUE(PercentsPaired(out)) << c.what;
        LibStrListMemFree(&list);
    }
}

TEST(StrList, FormatRowPrintsAtColumnWidth) {
    LibStrList list = Make({"100%", "x"});
    const int widths[] = {8, 3, 0};
    char out[64];
    LibStrFormatFromList(list, '|', widths, 2, 80, 0, out);
    char printed[64];
    // Printing turns "100%%" back into four characters, so the first column is 8 wide again and
    // the row is 8 + 2 + 3 + 2 = 15 characters long.
    std::snprintf(printed, sizeof printed, out);  // the row is a format
    EXPECT_STREQ(printed, "100%    | x  | ");
    LibStrListMemFree(&list);
}

TEST(StrList, FormatRowArguments) {
    LibStrList list = Make({"name"});
    const int widths[] = {10, 0};
    // The preset text shows that a refused call writes nothing to the buffer.
    char out[16] = "untouched";
    EXPECT_EQ(LibStrFormatFromList(nullptr, '|', widths, 2, 80, 2, out), 0);
    EXPECT_EQ(LibStrFormatFromList(list, '|', nullptr, 2, 80, 2, out), 0);
    EXPECT_STREQ(out, "untouched");
    EXPECT_EQ(LibStrFormatFromList(list, '|', widths, 2, 80, 2, nullptr), 0);
    // A stated room cuts the row.
    EXPECT_EQ(LibStrFormatFromList(list, '|', widths, 2, 80, 2, out, 6), 1);
    // Room 6 counts the terminator, which leaves five characters of the row.
    EXPECT_STREQ(out, "| nam");
    LibStrListMemFree(&list);
}

}  // namespace

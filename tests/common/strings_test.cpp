/*
 * Runs string helpers over fixed texts: some edit the caller's buffer in place, some only compare
 * or read numbers, and some return or grow a heap text. Table rows go through a loop, and null
 * arguments are checked outside it. Heap texts belong to the test, which releases them with
 * LibVfree before the pointer goes out of use.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib_memory.h"
#include "lib_strings.h"

namespace {

std::string Copy(const char *text) { return text; }

TEST(Strings, TrimmingInPlace) {
    struct Case {
        const char *in;
        const char *spaces_out;
        int spaces_len;
        const char *trail_out;
    } cases[] = {
        {" a b  c ", "abc", 3, " a b  c"},
        {"\ta b\r\n", "\tab\r\n", 5, "\ta b"},
        {"   ", "", 0, ""},
        {"x\v\f", "x\v\f", 3, "x"},
        {"", "", 0, ""},
    };
    // Both helpers edit their argument, so each gets its own copy. LibTrimSpaces drops blanks
    // everywhere but keeps tabs and line ends: the six characters of "\ta b\r\n" become five.
    // LibStrRemoveTrailBlanks cuts white space at the end only and answers 1 even when there was
    // nothing to cut.
    for (const Case &c : cases) {
        char spaces[32], trail[32];
        std::snprintf(spaces, sizeof spaces, "%s", c.in);
        std::snprintf(trail, sizeof trail, "%s", c.in);
        EXPECT_EQ(LibTrimSpaces(spaces), c.spaces_len) << c.in;
        EXPECT_STREQ(spaces, c.spaces_out);
        EXPECT_EQ(LibStrRemoveTrailBlanks(trail), 1);
        EXPECT_STREQ(trail, c.trail_out);
    }
    EXPECT_EQ(LibTrimSpaces(nullptr), 0);
    EXPECT_EQ(LibStrRemoveTrailBlanks(nullptr), 0);
}

TEST(Strings, KeywordAbbreviations) {
    struct Case {
        const char *text;
        const char *keyword;
        int min;
        int answer;
    } cases[] = {
        {"inter", "interactive", 5, 1},        {"intera", "interactive", 5, 1},
        {"interactive", "interactive", 5, 1},  {"int", "interactive", 5, 0},
        {"interactive2", "interactive", 5, 0}, {"intex", "interactive", 5, 0},
        {"Inter", "interactive", 5, 0},        {"", "anything", 0, 1},
        {"", "anything", 1, 0},
    };
    // The last argument is the shortest abbreviation accepted: with 5, "inter" matches and "int"
    // does not. Further characters must still agree, so "intex" and "interactive2" fail.
    for (const Case &c : cases) EXPECT_EQ(LibMatch(c.text, c.keyword, c.min), c.answer) << c.text;
    EXPECT_EQ(LibMatch(nullptr, "x", 0), 0);
    EXPECT_EQ(LibMatch("x", nullptr, 0), 0);
}

TEST(Strings, FiltersAndFill) {
    char text[] = "a,b;c,";
    EXPECT_EQ(lib_filter_buffer(text, ",;", ' '), 1);
    EXPECT_STREQ(text, "a b c ");
    EXPECT_EQ(lib_filter_buffer(nullptr, ",", ' '), 0);

    char *kept = LibStrFilter("a-b_c-", "-_");
    EXPECT_STREQ(kept, "abc");
    LibVfree(&kept);
    // Filtering out every character gives an allocated empty text, whereas an empty input gives
    // null; callers can tell the two apart.
    char *none = LibStrFilter("--", "-");
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(none, "");
    LibVfree(&none);
    EXPECT_EQ(LibStrFilter("", "-"), nullptr);
    EXPECT_EQ(LibStrFilter(nullptr, "-"), nullptr);
    EXPECT_EQ(LibStrFilter("a", nullptr), nullptr);

    EXPECT_NE(LibIsdigit('0'), 0);
    EXPECT_NE(LibIsdigit('9'), 0);
    EXPECT_EQ(LibIsdigit('a'), 0);
    EXPECT_EQ(LibIsdigit(0xB2), 0);  // superscript two in Latin-1 is no digit

    char fill[8] = "zzzzzzz";
    // Three characters and a terminator are written, so the buffer needs one byte more than the
    // count. A negative count acts like 0.
    EXPECT_EQ(LibStrFillBuff(fill, 3, '-'), 1);
    EXPECT_STREQ(fill, "---");
    LibStrFillBuff(fill, -2, '-');
    EXPECT_STREQ(fill, "");
    EXPECT_EQ(LibStrFillBuff(nullptr, 3, '-'), 0);
}

TEST(Strings, DigitRuns) {
    struct Case {
        const char *text;
        int prefix;
        int suffix;
    } cases[] = {
        {"12abc", 12, 0}, {"abc", 0, 0},      {"disk10", 0, 10}, {"NET12", 0, 12}, {"42", 42, 42},
        {"", 0, 0},       {"7x8", 7, 8},      {"007", 7, 7},     {"99999999999", INT_MAX, INT_MAX},
    };
    // A text made of digits alone counts as both prefix and suffix. Leading zeros are read as
    // decimal, and a run too large for an int stops at INT_MAX.
    for (const Case &c : cases) {
        EXPECT_EQ(LibGetPrefixInteger(c.text), c.prefix) << c.text;
        EXPECT_EQ(LibGetSuffixInteger(c.text), c.suffix) << c.text;
    }
    EXPECT_EQ(LibGetPrefixInteger(nullptr), 0);
    EXPECT_EQ(LibGetSuffixInteger(nullptr), 0);
    // Texts longer than any scratch room keep working.
    const std::string long_text = std::string(300, 'a') + "123";
    EXPECT_EQ(LibGetSuffixInteger(long_text.c_str()), 123);
}

TEST(Strings, BufferAdd) {
    char *text = nullptr;
    EXPECT_EQ(LibStrBufferAdd(&text, "ab", "cd"), 1);
    EXPECT_STREQ(text, "abcd");
    EXPECT_EQ(LibStrBufferAdd(&text, "e", nullptr), 1);
    EXPECT_STREQ(text, "abcde");
    EXPECT_EQ(LibStrBufferAdd(&text, nullptr, "zz"), 0);
    EXPECT_STREQ(text, "abcde");
    // Both additions point into the block that is about to grow, so they must survive its
    // reallocation: "abcde" + "abcde" + "de" gives 12 characters.
    EXPECT_EQ(LibStrBufferAdd(&text, text, text + 3), 1);  // additions from the text itself
    EXPECT_STREQ(text, "abcdeabcdede");
    LibVfree(&text);
}

TEST(Strings, AppendStringToCommaList) {
    struct Case {
        const char *start;  // null: no text yet
        const char *item;
        const char *result;
    } cases[] = {{"a,", "b", "a,b"}, {"a", "b", "a,b"}, {"", "b", "b"}, {nullptr, "b", "b"}, {"a", "", "a,"}};
    for (const Case &c : cases) {
        char *list = nullptr;
        // A null start leaves the list pointer null, so the append itself has to make the first
        // block. A comma is added only after a non-empty text that does not already end in one.
        if (c.start) LibStrBufferAdd(&list, c.start, nullptr);
        EXPECT_EQ(LibAppendString(&list, c.item), 1);
        EXPECT_STREQ(list, c.result) << (c.start ? c.start : "(null)");
        LibVfree(&list);
    }
    // A list text of exactly its length (not the customary 1024 bytes) grows
    // well past 1024 characters without writing outside its block.
    char *list = nullptr;
    LibStrBufferAdd(&list, "x", nullptr);
    for (int i = 0; i < 400; ++i) LibAppendString(&list, "item");
    // One character for "x", then five for each ",item": 2001 in all.
    EXPECT_EQ(std::strlen(list), 1u + 400u * 5u);
    EXPECT_EQ(Copy(list).substr(0, 11), "x,item,item");
    EXPECT_EQ(LibAppendString(&list, nullptr), 0);
    LibVfree(&list);
}

}  // namespace

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "lib_regex.h"

namespace {

class Regex : public ::testing::Test {
  protected:
    void SetUp() override { LibRegexReset(); }
    void TearDown() override { LibRegexReset(); }
};

// Compiles (expecting success) and matches.
int match(const std::string &pattern, const char *text) {
    const char *error = _re_comp(pattern.c_str());
    EXPECT_EQ(error, nullptr) << pattern << ": " << error;
    return _re_exec(text);
}

TEST_F(Regex, Matches) {
    struct Case {
        const char *pattern;
        const char *text;
        int want;
    } cases[] = {
        // a match may start anywhere
        {"hme[0-9]*", "hme0", 1}, {"hme[0-9]*", "ehme", 1}, {"hme[0-9]*", "hm", 0},
        {"^hme$", "hme", 1}, {"^hme$", "hme0", 0}, {"^hme$", "xhme", 0},
        {"Hme", "hme", 0},   // case counts
        {"a*", "", 1}, {".*", "", 1}, {"^", "anything", 1},
        {"$", "", 1}, {"$", "abc", 1}, {"x$", "abx", 1}, {"x$", "xb", 0},
        {"a.c", "abc", 1}, {"a.c", "ac", 0}, {"a.c", "xxa-cyy", 1},
        // '*' first, after '\(' or after '^' is ordinary; a second '*' changes nothing
        {"*a", "*a", 1}, {"*a", "a", 0}, {"^*a", "*a", 1}, {"^*a", "x*a", 0},
        {"\\(*a\\)", "*a", 1}, {"\\(*a\\)", "a", 0},
        {"ax**b", "ab", 1}, {"ax**b", "axxb", 1}, {"ax**b", "ax*b", 0},
        // '^' and '$' elsewhere are ordinary
        {"^^a", "^a", 1}, {"^^a", "a", 0}, {"a$b", "a$b", 1}, {"a^b", "xa^b", 1},
        // escapes
        {"a\\.b", "a.b", 1}, {"a\\.b", "axb", 0}, {"\\x", "x", 1}, {"a\\", "a\\", 1}, {"a\\*", "a*", 1},
        // classes
        {"[]x]", "]", 1}, {"[]x]", "x", 1}, {"[]x]", "y", 0},
        {"[^0-9]", "123", 0}, {"[^0-9]", "12a", 1}, {"[^0-9]", "", 0},
        {"[a-]", "-", 1}, {"[-a]", "-", 1}, {"[^-]", "-", 0},
        {"[^]a]", "b", 1}, {"[^]a]", "]a", 0},
        {"[z-a]", "z", 1}, {"[z-a]", "a", 1}, {"[z-a]", "m", 0},
        {"^[a-c]*$", "abcabc", 1}, {"^[a-c]*$", "abcd", 0},
        {"^[^x]*x", "abcx", 1}, {"[ -~]", "\t", 0}, {"[\x80-\xff]", "caf\xe9", 1},
        // groups and back-references
        {"\\(ab\\)\\1", "abab", 1}, {"\\(ab\\)\\1", "abac", 0},
        {"^\\(a*\\)b\\1$", "aabaa", 1}, {"^\\(a*\\)b\\1$", "aaba", 0},
        {"^\\(ab\\)\\1*c", "abababc", 1}, {"^\\(ab\\)\\1*c", "ababac", 0},
        {"^\\(\\)\\1*x", "x", 1},   // an empty group repeated
        {"\\(a\\)\\(b\\)\\(c\\)\\(d\\)\\(e\\)\\(f\\)\\(g\\)\\(h\\)\\(i\\)\\9\\1", "abcdefghiia", 1},
        // backtracking over several repeats
        {"^a*ab*bc$", "aaabbbc", 1}, {"^.*x.*y$", "axbxcy", 1}, {"^.*x.*y$", "axbycz", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(match(c.pattern, c.text), c.want) << c.pattern << " on " << c.text;
}

TEST_F(Regex, UnclosedGroupReferences) {
    // An anchored pattern reports the error; an unanchored one finds no match.
    EXPECT_EQ(match("^\\2", "abc"), -1);
    EXPECT_EQ(match("^a*\\2", "aaa"), -1);
    EXPECT_EQ(match("\\2", "abc"), 0);
    EXPECT_EQ(match("a\\2", "xa"), 0);
    EXPECT_EQ(match("^\\(a\\1\\)", "aa"), -1);
}

TEST_F(Regex, CompileErrors) {
    std::string groups;
    for (int i = 0; i < 10; ++i) groups += "\\(";
    struct Case {
        std::string pattern;
        const char *message;
    } cases[] = {
        {"x[ab", "missing ]"},   {"[", "missing ]"},     {"[]", "missing ]"},
        {"[a-", "missing ]"},    {"[^", "missing ]"},    {groups, "too many \\(\\) pairs"},
        {"a\\)", "unmatched \\)"}, {"\\(a", "unmatched \\("}, {"\\(\\(a\\)", "unmatched \\("},
        {std::string(256, 'a'), "Regular expression too long"},
        // one byte short of room for a literal: refused, never written past the buffer
        {"." + std::string(255, 'a'), "Regular expression too long"},
        {std::string(250, 'a') + "[abcdefghij]", "Regular expression too long"},
        {"[\x01-\xff]", "Regular expression too long"},   // more members than the count byte holds
    };
    for (const Case &c : cases) {
        const char *error = _re_comp(c.pattern.c_str());
        ASSERT_NE(error, nullptr) << c.pattern;
        EXPECT_STREQ(error, c.message) << c.pattern;
        EXPECT_STREQ(_re_comp(""), "No previous regular expression") << c.pattern;
        EXPECT_EQ(_re_exec("aaa"), 0);
    }
}

TEST_F(Regex, LengthLimits) {
    const std::string longest(255, 'a');
    EXPECT_EQ(match(longest, (longest + "b").c_str()), 1);
    EXPECT_EQ(match(longest, longest.substr(1).c_str()), 0);
    EXPECT_EQ(match("." + std::string(254, 'a'), ("x" + std::string(254, 'a')).c_str()), 1);
    std::string nine;
    for (int i = 0; i < 9; ++i) nine += "\\(x\\)";
    EXPECT_EQ(match(nine, "xxxxxxxxx"), 1);
}

TEST_F(Regex, EmptyPatternReusesThePreviousOne) {
    EXPECT_STREQ(_re_comp(nullptr), "No previous regular expression");
    EXPECT_STREQ(_re_comp(""), "No previous regular expression");
    EXPECT_EQ(_re_exec("x"), 0);   // nothing compiled: no match

    ASSERT_EQ(_re_comp("^ab"), nullptr);
    EXPECT_EQ(_re_comp(""), nullptr);
    EXPECT_EQ(_re_comp(nullptr), nullptr);
    EXPECT_EQ(_re_exec("abc"), 1);
    EXPECT_EQ(_re_exec("cab"), 0);

    // A failed anchored pattern keeps its anchoring: matching it is an error.
    EXPECT_STREQ(_re_comp("^x["), "missing ]");
    EXPECT_EQ(_re_exec("x"), -1);
    EXPECT_STREQ(_re_comp("x["), "missing ]");
    EXPECT_EQ(_re_exec("x"), 0);
    EXPECT_EQ(_re_exec(nullptr), 0);

    ASSERT_EQ(_re_comp("b$"), nullptr);
    EXPECT_EQ(_re_exec("ab"), 1);
    EXPECT_EQ(_re_exec(nullptr), 0);
}

// Matching is bounded: a pattern of many stars against a text that almost
// matches answers at once, not after exponential backtracking.
TEST_F(Regex, StarsBacktrackWithinBounds) {
    ASSERT_EQ(_re_comp("a*a*a*a*a*a*a*b"), nullptr);
    const std::string text(30, 'a');
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(_re_exec(text.c_str()), 0);
    const auto spent = std::chrono::steady_clock::now() - start;
#if defined(VANTREL_SANITIZED)
    const auto bound = std::chrono::milliseconds(20);   // instrumented build
#else
    const auto bound = std::chrono::milliseconds(1);
#endif
    EXPECT_LT(spent, bound) << std::chrono::duration_cast<std::chrono::microseconds>(spent).count() << " us";
    EXPECT_EQ(_re_exec((text + "b").c_str()), 1);
    EXPECT_EQ(_re_exec(("x" + text + "b").c_str()), 1);

    // Many more stars on a longer text.
    std::string many;
    for (int i = 0; i < 40; ++i) many += "a*";
    ASSERT_EQ(_re_comp((many + "c").c_str()), nullptr);
    const auto long_start = std::chrono::steady_clock::now();
    EXPECT_EQ(_re_exec(std::string(500, 'a').c_str()), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - long_start, std::chrono::seconds(1));

    // With back-references the work is bounded by steps: an answer comes.
    ASSERT_EQ(_re_comp("\\(a*\\)\\1*\\1*\\1*\\1*\\1*b"), nullptr);
    const auto ref_start = std::chrono::steady_clock::now();
    EXPECT_EQ(_re_exec(std::string(40, 'a').c_str()), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - ref_start, std::chrono::seconds(2));
    // Groups still give their text back.
    ASSERT_EQ(_re_comp("\\(ab*\\)x\\1"), nullptr);
    EXPECT_EQ(_re_exec("zabbxabb"), 1);
    EXPECT_EQ(_re_exec("zabbxab"), 0);
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lib_text.h"
#include "test_support.h"

namespace {

TEST(Text, Trim) {
    struct Case {
        const char *in;
        const char *out;
        int len;
    } cases[] = {{"  \t  ", "", 0}, {" a b \r\n", "a b", 3}, {"a\tb", "a\tb", 3}, {"\tx\t", "x", 1}, {"", "", 0}};
    for (const Case &c : cases) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s", c.in);
        EXPECT_EQ(LibTrim(buffer), c.len) << c.in;
        EXPECT_STREQ(buffer, c.out);
    }
    EXPECT_EQ(LibTrim(nullptr), 0);
    std::string long_text = "  " + std::string(3000, 'x') + " \n";
    EXPECT_EQ(LibTrim(long_text.data()), 3000);  // a long text is trimmed whole, not cut
}

TEST(Text, CaseAndWords) {
    char text[] = "MiXed 1";
    EXPECT_EQ(LibUCase(text), 1);
    EXPECT_STREQ(text, "MIXED 1");
    EXPECT_EQ(LibLCase(text), 1);
    EXPECT_STREQ(text, "mixed 1");
    EXPECT_EQ(LibUCase(nullptr), 0);
    char latin[] = "\xe9t\xc9";  // bytes beyond ASCII stay as they are
    LibUCase(latin);
    EXPECT_STREQ(latin, "\xe9T\xc9");
    LibLCase(latin);
    EXPECT_STREQ(latin, "\xe9t\xc9");

    char word[LIB_LINE_SIZE];
    LibGetAsciiWord("  cpu_count 12", " \t", word);
    EXPECT_STREQ(word, "cpu_count");
    LibGetAsciiWord("    ", " \t", word);
    EXPECT_STREQ(word, "");
}

TEST(Text, TokensWalkACatalogueLine) {
    char line[] = "  \"hello world\" x";
    char *cursor = line;
    char token[LIB_LINE_SIZE];
    LibGetToken(&cursor, token, '"');
    EXPECT_STREQ(token, "hello world");
    EXPECT_EQ(*cursor, '"');

    char entry[] = "KEY  ERROR  \"Text %s\"\n";
    cursor = entry;
    LibGetToken(&cursor, token, ' ');
    EXPECT_STREQ(token, "KEY");
    LibGetToken(&cursor, token, ' ');
    EXPECT_STREQ(token, "ERROR");
    LibGetToken(&cursor, token, '"');
    EXPECT_STREQ(token, "Text %s");
}

TEST(Text, KeyWordLine) {
    vtest::TempDir dir;
    const std::string path = dir.file("keys.txt");
    vtest::WriteFile(path, "CPU_COUNTS 3\r\ncpu_count 12\r\nCPU_COUNT\n" + std::string(1500, 'x') + " CPU_COUNT\nlast 1\n");
    FILE *f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buffer[LIB_LINE_SIZE];
    ASSERT_EQ(LibfGetKeyWordLine(f, "CPU_COUNT", buffer), 1);
    EXPECT_STREQ(buffer, "cpu_count 12\n");  // CR gone, line feed kept
    // A key alone on its line keeps its line feed in the word and is not found;
    // the tail of an overlong line is not read as a line of its own.
    EXPECT_EQ(LibfGetKeyWordLine(f, "CPU_COUNT", buffer), 0);
    std::fclose(f);
}

}  // namespace

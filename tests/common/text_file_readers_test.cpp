/*
 * Feeds small files and texts to the line and word readers and compares both their answers and the
 * buffers they fill. The file tests write their content into a temporary directory and then read
 * it back through a stream, where each call goes on from the position the last one left; the order
 * of the calls is therefore part of the test. The remaining tests pick words out of a text in
 * memory by their number and check the offsets returned.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "lib_memory.h"
#include "lib_textfile.h"
#include "test_support.h"

namespace {

// Lets a unique_ptr close the stream. The pointer calls its deleter only when it is not null, so a
// failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// A file with the given content, opened for reading.
class TextFile {
  public:
    explicit TextFile(const std::string &content) {
        vtest::WriteFile(path(), content);
        file_.reset(std::fopen(path().c_str(), "r"));
    }
    FILE *get() const { return file_.get(); }
    std::string path() const { return dir_.file("input.txt"); }

  private:
    // The order of these members matters: the directory must exist before the constructor writes
    // into it, and since members are destroyed in reverse, the stream is closed before the
    // directory object goes.
    vtest::TempDir dir_;
    FilePtr file_;
};

struct Word {
    int answer;
    std::string word;
    bool operator==(const Word &) const = default;
};

// GoogleTest finds this operator when it prints a mismatch between two lists of words.
std::ostream &operator<<(std::ostream &os, const Word &w) { return os << w.answer << " '" << w.word << "'"; }

TEST(TextFile, AsciiWords) {
    struct Case {
        const char *content;
        const char *delimiters;
        std::vector<Word> words;
    } cases[] = {
        {"ab\\\ncd,ef", ",", {{1, "abcd"}, {0, "ef"}, {0, ""}}},
        {"x\\\r\ny\r\nz\n", ",", {{1, "xy"}, {1, "z"}, {0, ""}}},
        {"a,,b\\,c\n", ",", {{1, "a"}, {1, ""}, {1, "bc"}, {0, ""}}},
        {"", ",", {{0, ""}}},
        {"tail\\", ",", {{0, "tail"}}},
    };
    // The answer tells what ended the word: 1 for a delimiter or line end, 0 for the end of the
    // file, even if characters were read. So "ef" at the very end comes with 0. A backslash joins
    // lines, and in "b\,c" it vanishes together with the comma, giving "bc".
    for (const Case &c : cases) {
        TextFile file(c.content);
        std::vector<Word> got;
        for (std::size_t i = 0; i < c.words.size(); ++i) {
            char word[LIB_LINE_SIZE];
            const int answer = LibfGetAsciiWord(file.get(), c.delimiters, word);
            got.push_back({answer, word});
        }
        EXPECT_EQ(got, c.words) << c.content;
    }
}

// A 16-byte buffer holds 15 characters and the terminator. The other 1985 are read and dropped up
// to the comma, so the second call starts at "next".
TEST(TextFile, LongWordIsCutAndTheRestDropped) {
    TextFile file(std::string(2000, 'w') + ",next\n");
    char word[16];
    EXPECT_EQ(LibfGetAsciiWord(file.get(), ",", word, sizeof word), 1);
    EXPECT_EQ(std::string(word), std::string(15, 'w'));
    EXPECT_EQ(LibfGetAsciiWord(file.get(), ",", word, sizeof word), 1);
    EXPECT_STREQ(word, "next");
}

TEST(TextFile, ConvertedWords) {
    TextFile file("12,abc,,3.5,-7x\n");
    char word[LIB_LINE_SIZE];
    EXPECT_EQ(LibfGetAsciiLong(file.get(), ",", word), 12);
    EXPECT_STREQ(LibfGetAsciiString(file.get(), ",", word), "abc");
    EXPECT_EQ(LibfGetAsciiString(file.get(), ",", word), nullptr);  // empty word
    EXPECT_DOUBLE_EQ(LibfGetAsciiDouble(file.get(), ",", word), 3.5);
    // Conversion stops at the first character that is no digit, so "-7x" gives -7. The 0 at the
    // end of the file looks the same as a word "0".
    EXPECT_EQ(LibfGetAsciiLong(file.get(), ",", word), -7);
    EXPECT_EQ(LibfGetAsciiLong(file.get(), ",", word), 0);  // end of the file
    EXPECT_DOUBLE_EQ(LibfGetAsciiDouble(file.get(), ",", word), 0.0);
}

TEST(TextFile, KeyLineByNumber) {
    struct Case {
        int number;
        int answer;
        const char *line;
    } cases[] = {{7, 1, "7 seven\n"}, {0, 1, "0 zero\n"}, {12, 1, "12\n"}, {3, 0, ""}};
    for (const Case &c : cases) {
        // Words that are no number never match, not even the number 0.
        TextFile file("! comment\nabc 1\n\t7x tab\n7 seven\r\n0 zero\n12\n");
        char buffer[LIB_LINE_SIZE] = "";
        EXPECT_EQ(LibfGetKeyLine(file.get(), c.number, buffer), c.answer) << c.number;
        if (c.answer) {
            // For 7 the first match is the tabbed line: its leading tab is skipped, "7x" converts
            // to 7, and it stands before "7 seven". The comparison takes that line instead of the
            // table's text.
            EXPECT_STREQ(buffer, c.number == 7 ? "\t7x tab\n" : c.line) << c.number;
        }
    }
}

// The comment and the indented line carry the same quoted text as MAIN and must be passed over.
// "File" occurs twice, so that a search for two texts shows where its second half begins.
const char *const kCatalogue =
    "! MAIN \"Main Window\" in a comment\n"
    " INDENTED \"Main Window\"\n"
    "\n"
    "MAIN \"Main Window\"\n"
    "FILE_MENU \"File\" file.html\n"
    "TABBED\t\"Tabbed\"\n"
    "SPACED    \"Spaced\"\n"
    "OTHER \"Other\"\r\n"
    "FILE2 \"File\"\n"
    "BROKEN\n"
    "LATE \"Late\"\n";

TEST(TextFile, StrLineFindsQuotedTexts) {
    struct Case {
        const char *first;
        const char *second;
        int answer;
        const char *line;
    } cases[] = {
        {"Main Window", "", 1, "MAIN \"Main Window\"\n"},
        {"Main Window", nullptr, 1, "MAIN \"Main Window\"\n"},
        {"Main Window", "File", 1, "FILE_MENU \"File\" file.html\n"},
        {"Main Window", "Tabbed", 1, "TABBED\t\"Tabbed\"\n"},
        {"Main Window", "Spaced", 1, "SPACED    \"Spaced\"\n"},
        {"Other", "File", 1, "FILE2 \"File\"\n"},
        {"Other", "", 1, "OTHER \"Other\"\n"},
        {"Other", "Tabbed", 0, nullptr},
        {"Late", "", 0, nullptr},  // the line without a text ends the search
        {"Nowhere", "", 0, nullptr},
    };
    // The second text is looked for only after the line of the first: "File" gives FILE_MENU after
    // "Main Window" but FILE2 after "Other", and "Tabbed" is not found after "Other" because it
    // stands earlier. A null or empty second text asks for the first line alone.
    for (const Case &c : cases) {
        TextFile file(kCatalogue);
        char buffer[LIB_LINE_SIZE];
        EXPECT_EQ(LibfGetStrLine(file.get(), c.first, c.second, buffer), c.answer) << c.first << "/" << c.second;
        if (c.line) {
            EXPECT_STREQ(buffer, c.line) << c.first << "/" << c.second;
        }
    }
}

TEST(TextFile, ContinuationLines) {
    for (const char *content : {"A \\\nB\nC\n", "A \\\r\nB\r\nC"}) {
        {
            TextFile file(content);
            char buffer[64] = "";
            // The line end is removed but the backslash stays in the buffer. The same buffer is
            // handed to the following call untouched.
            ASSERT_EQ(LibfGetNewData(file.get(), buffer, sizeof buffer), 1);
            EXPECT_STREQ(buffer, "A \\");
            ASSERT_EQ(LibfGetMoreData(file.get(), buffer, sizeof buffer), 1);
            EXPECT_STREQ(buffer, "B");
            EXPECT_EQ(LibfGetMoreData(file.get(), buffer, sizeof buffer), 0);  // B does not continue
            ASSERT_EQ(LibfGetNewData(file.get(), buffer, sizeof buffer), 1);
            EXPECT_STREQ(buffer, "C");
            EXPECT_EQ(LibfGetNewData(file.get(), buffer, sizeof buffer), 0);
        }
        {
            // Without reading the continuation, the next record skips it.
            TextFile file(content);
            char buffer[64] = "";
            ASSERT_EQ(LibfGetNewData(file.get(), buffer, sizeof buffer), 1);
            ASSERT_EQ(LibfGetNewData(file.get(), buffer, sizeof buffer), 1);
            EXPECT_STREQ(buffer, "C");
        }
    }
    TextFile pending("A \\\nB \\\n");
    char buffer[64] = "";
    LibfGetNewData(pending.get(), buffer, sizeof buffer);
    EXPECT_EQ(LibfGetNewData(pending.get(), buffer, sizeof buffer), 0);  // the file ends inside the record
    EXPECT_EQ(LibfGetNewData(pending.get(), nullptr, 64), 0);
}

TEST(TextFile, LongLinesStayInTheirBuffer) {
    const std::string long_line = std::string(100, 'x') + " \\\n";
    TextFile file(long_line + "next\n");
    char buffer[16] = "";
    // Only 15 characters fit, so the backslash at the end of the long line never reaches the
    // buffer. The line after it then counts as a new record and not as a continuation.
    ASSERT_EQ(LibfGetNewData(file.get(), buffer, sizeof buffer), 1);
    EXPECT_EQ(std::string(buffer), std::string(15, 'x'));
    ASSERT_EQ(LibfGetNewData(file.get(), buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "next");  // the tail of the long line is no line of its own
}

TEST(TextFile, WholeFileToBuffer) {
    const std::string long_text = std::string(200, 'a') + "\r\n" + "b\rc\r\n";
    struct Case {
        std::string content;
        const char *expected;  // null: no buffer
    } cases[] = {{"a\r\nb\n", "a\nb\n"}, {long_text, nullptr}, {"", nullptr}, {"x\r", "x"}};
    for (const Case &c : cases) {
        vtest::TempDir dir;
        vtest::WriteFile(dir.file("f"), c.content);
        char *text = LibStrFileToBuffer(dir.file("f").c_str());
        // The long text is recognised by its address in the table, so this row must stay at index
        // 1 and the loop must go by reference. Its null means only that the expected text is built
        // here. A carriage return is dropped before a line feed or at the end of the file, but the
        // one inside "b\rc" stays.
        if (&c == &cases[1]) {
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(std::string(text), std::string(200, 'a') + "\nb\rc\n");
        } else if (c.expected) {
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, c.expected);
        } else {
            EXPECT_EQ(text, nullptr);
        }
        LibVfree(&text);
    }
    EXPECT_EQ(LibStrFileToBuffer(nullptr), nullptr);
    EXPECT_EQ(LibStrFileToBuffer("/nonexistent/vantrel/file"), nullptr);
}

TEST(TextWords, NthWord) {
    struct Case {
        const char *text;
        const char *delimiters;
        int n;
        int offset;
        const char *word;
    } cases[] = {
        {"a::b", ":", 2, 3, "b"}, {"a::b", ":", 3, -1, ""}, {"a::b", ":", 0, 0, "a"},
        {"  x y", " ", 1, 2, "x"}, {"::", ":", 1, -1, ""}, {"k\tv w", " \t", 3, 4, "w"},
    };
    // Words count from 1, and 0 gives the first word as well. A run of delimiters separates only
    // once, so word 2 of "a::b" starts at offset 3. The "junk" shows that a missing word also
    // empties the buffer.
    for (const Case &c : cases) {
        char word[LIB_LINE_SIZE] = "junk";
        EXPECT_EQ(LibGetNthAsciiWord(c.text, c.delimiters, c.n, word), c.offset) << c.text << " n " << c.n;
        EXPECT_STREQ(word, c.word);
    }
    char small[4];
    EXPECT_EQ(LibGetNthAsciiWord("one longword", " ", 2, small, sizeof small), 4);
    EXPECT_STREQ(small, "lon");
}

TEST(TextWords, QuotedTextAfterTwoWords) {
    struct Case {
        const char *text;
        int offset;
        const char *quoted;
    } cases[] = {
        {"KEY WORD \"quoted text\" x", 10, "quoted text"},
        {"KEY  WORD   \"q\"", 13, "q"},
        {"KEY WORD tail", 9, "tail"},
        {"KEY WORD", -1, ""},
        {"KEY WORD   ", -1, ""},
        {"KEY", -1, ""},
    };
    // The offset is that of the text returned, behind an opening quote if there is one: in the
    // first case the quote stands at 9 and the text at 10, while the unquoted "tail" starts at 9
    // itself.
    for (const Case &c : cases) {
        char quoted[LIB_LINE_SIZE] = "junk";
        EXPECT_EQ(LibGetNthAsciiWordLast(c.text, quoted), c.offset) << c.text;
        EXPECT_STREQ(quoted, c.quoted) << c.text;
    }
}

TEST(TextWords, NthInt) {
    struct Case {
        const char *text;
        int n;
        int value;
    } cases[] = {{"cpu 12\t7", 2, 12}, {"cpu 12\t7", 3, 7}, {"cpu 12\t7", 4, 0},
                 {"x abc", 2, 0},      {"x -5", 2, -5},     {"x 99999999999", 2, 2147483647}};
    // A missing word and a word that is no number both give 0; a number too large for an int is
    // held at the largest one.
    for (const Case &c : cases) EXPECT_EQ(LibGetNthAsciiInt(c.text, c.n), c.value) << c.text << " n " << c.n;
    EXPECT_EQ(LibGetNthAsciiInt(nullptr, 1), 0);
}

}  // namespace

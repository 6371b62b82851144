// The graph window's appearance record: schemes, the settings file, reading
// it back and its damaged or odd lines.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "di_graph_window.h"
#include "test_support.h"

namespace {

using vtest::Lines;

// Exercises the DiGraphSettings record from filling to saving and reading back.
// diDefaultGraphSettings fills a record from a scheme number, diWriteGraphSettings saves it as
// KEY~value lines, and diReadGraphSettings lays the lines it recognises over a record the caller
// already holds. The tests therefore start from a known record and check both what changed and
// what stayed, often by comparing diGraphSettingsText of two records. Files go into a temporary
// directory made within the test, so no test depends on another's files.
TEST(GraphSettings, WritesTwentyFiveLinesInOrder) {
    vtest::TempDir dir;
    DiGraphSettings s;
    // No scheme sets heading_border_width, so the 0 expected for it below is the value a new
    // record starts with.
    diDefaultGraphSettings(&s, 1);
    const std::string path = dir.file("grey.dat");
    ASSERT_EQ(diWriteGraphSettings(path.c_str(), &s), 1);
    const std::vector<std::string> expected{
        "FONT_AXIS~-b&h-lucida-bold-r-*-*-*-120-*-*-*-*-*-*",
        "FONT_HEADING~-b&h-lucida-bold-r-*-*-*-120-*-*-*-*-*-*",
        "FONT_FOOTER~-b&h-lucida-bold-r-*-*-*-120-*-*-*-*-*-*",
        "FONT_LEGEND~-b&h-lucida-bold-r-*-*-*-100-*-*-*-*-*-*",
        "COLOR_GRAPH_FG~Black",
        "COLOR_GRAPH_BG~Grey",
        "COLOR_BG~Grey",
        "COLOR_FG~Black",
        "COLOR_LEGEND_BG~Grey",
        "COLOR_LEGEND_FG~Black",
        "COLOR_HEADING_BG~Grey",
        "COLOR_HEADING_FG~Black",
        "COLOR_FOOTER_BG~Grey",
        "COLOR_FOOTER_FG~Black",
        "COLOR_DATAAREA_BG~DarkGrey",
        "COLOR_DATAAREA_FG~Black",
        "COLOR_TITLE~Black",
        "BORDER_LEGEND_WIDTH~2",
        "BORDER_LEGEND_STYLE~0",
        "BORDER_GRAPH_WIDTH~2",
        "BORDER_GRAPH_STYLE~0",
        "BORDER_HEADING_WIDTH~0",
        "BORDER_HEADING_STYLE~0",
        "BORDER_FOOTER_WIDTH~0",
        "BORDER_FOOTER_STYLE~0",
    };
    // Comparing whole vectors checks the number and order of the lines too, so an added, dropped
    // or moved key fails.
    EXPECT_EQ(Lines(vtest::ReadFile(path)), expected);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits. The match is exact, so a file left with the 0600 that
    // mkstemp gives would fail.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(GraphSettings, RoundTripGivesEverySavedFieldBack) {
    vtest::TempDir dir;
    DiGraphSettings written;
    diDefaultGraphSettings(&written, 3);
    // Every saved field distinct, so a swapped key would show.
    written.heading_bg = "#010203";
    written.heading_fg = "#040506";
    written.title_color = "Gold";
    written.heading_font = "-misc-fixed-medium-r-*-*-*-140-*-*-*-*-*-*";
    written.heading_border_width = 7;
    written.heading_border_style = 3;
    written.footer_border_width = 11;
    // A negative style must come back with its sign; neither side may clamp it to 0.
    written.footer_border_style = -4;
    const std::string path = dir.file("green.dat");
    ASSERT_EQ(diWriteGraphSettings(path.c_str(), &written), 1);

    DiGraphSettings read;
    // These three differ from scheme 3's Yellow, 3 and 0, so a reader that reset the record or
    // filled it from the scheme would be caught.
    read.overlay_color = "Pink";
    read.overlay_line_mode = 9;
    read.stack_mode = 1;
    ASSERT_EQ(diReadGraphSettings(path.c_str(), &read), 1);
    // Equal texts prove only what diGraphSettingsText prints, so some fields are also checked by
    // name.
    EXPECT_EQ(diGraphSettingsText(read), diGraphSettingsText(written));
    EXPECT_EQ(read.heading_bg, "#010203");
    EXPECT_EQ(read.heading_fg, "#040506");
    EXPECT_EQ(read.bg, "#7DBC91");
    EXPECT_EQ(read.fg, "#D2FADC");
    EXPECT_EQ(read.footer_border_style, -4);
    // What the file does not hold stays as it was.
    EXPECT_EQ(read.overlay_color, "Pink");
    EXPECT_EQ(read.overlay_line_mode, 9);
    EXPECT_EQ(read.stack_mode, 1);
}

TEST(GraphSettings, ReadsOddLines) {
    // check is a plain function pointer, so the lambdas in the table can capture nothing and get
    // both records as arguments. answer is 1 when at least one line sets a field and 0 when none
    // does.
    struct Case {
        const char *name;
        std::string content;
        int answer;
        void (*check)(const DiGraphSettings &s, const DiGraphSettings &before);
    };
    // In the last case the 520 z's outrun the first piece of 511, so the second piece begins with
    // the other 9 and then the key, which is found because text before a key is skipped.
    const std::vector<Case> cases{
        {"one border line", "BORDER_GRAPH_WIDTH~5\n", 1,
         [](const DiGraphSettings &s, const DiGraphSettings &before) {
             // Changing one field in a copy of the starting record shows that the line touched
             // nothing else.
             DiGraphSettings expected = before;
             expected.graph_border_width = 5;
             EXPECT_EQ(diGraphSettingsText(s), diGraphSettingsText(expected));
         }},
        {"no key", "hello\nCOLOR_BG Red\n\n", 0,
         [](const DiGraphSettings &s, const DiGraphSettings &before) {
             // "COLOR_BG Red" names a key but lacks the ~, so it does not count as one.
             EXPECT_EQ(diGraphSettingsText(s), diGraphSettingsText(before));
         }},
        {"empty file", "", 0,
         [](const DiGraphSettings &s, const DiGraphSettings &before) {
             EXPECT_EQ(diGraphSettingsText(s), diGraphSettingsText(before));
         }},
        {"text before the key", "x COLOR_BG~Red\n", 1,
         [](const DiGraphSettings &s, const DiGraphSettings &) { EXPECT_EQ(s.bg, "Red"); }},
        {"not a number", "BORDER_LEGEND_WIDTH~abc\n", 1,
         [](const DiGraphSettings &s, const DiGraphSettings &) { EXPECT_EQ(s.legend_border_width, 0); }},
        {"leading digits and a huge number", "BORDER_LEGEND_STYLE~12px\nBORDER_GRAPH_STYLE~99999999999\n", 1,
         [](const DiGraphSettings &s, const DiGraphSettings &) {
             // Digits count up to the first other character, and a number too large for an int
             // stops at the largest int instead of wrapping.
             EXPECT_EQ(s.legend_border_style, 12);
             EXPECT_EQ(s.graph_border_style, 2147483647);
         }},
        {"last of two wins, no newline at the end", "COLOR_FG~Red\nCOLOR_FG~Blue", 1,
         [](const DiGraphSettings &s, const DiGraphSettings &) { EXPECT_EQ(s.fg, "Blue"); }},
        {"foreground looked for before background", "COLOR_BG~x COLOR_FG~y\n", 1,
         [](const DiGraphSettings &s, const DiGraphSettings &before) {
             // A line sets one field at most: the key looked for first wins, not the one standing
             // first in the text, so bg is not touched.
             EXPECT_EQ(s.fg, "y");
             EXPECT_EQ(s.bg, before.bg);
         }},
        {"empty value", "COLOR_TITLE~\n", 1,
         [](const DiGraphSettings &s, const DiGraphSettings &) { EXPECT_EQ(s.title_color, ""); }},
        {"long name cut to 127", "FONT_AXIS~" + std::string(300, 'f') + "\n", 1,
         [](const DiGraphSettings &s, const DiGraphSettings &) {
             // The line is read in pieces of 511 characters; the first holds the key.
             EXPECT_EQ(s.axis_font, std::string(127, 'f'));
         }},
        {"key in the second piece of a long line", std::string(520, 'z') + "COLOR_LEGEND_FG~Cyan\n", 1,
         [](const DiGraphSettings &s, const DiGraphSettings &) { EXPECT_EQ(s.legend_fg, "Cyan"); }},
    };
    vtest::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("case.dat");
        vtest::WriteFile(path, c.content);
        DiGraphSettings before;
        // Scheme 2 gives a legend border width of 2 and a White title, so the 0 read from "abc"
        // and the empty title are real changes, not leftovers.
        diDefaultGraphSettings(&before, 2);
        DiGraphSettings s = before;
        // EXPECT rather than ASSERT, so a wrong answer still lets the field check and the
        // remaining cases run.
        EXPECT_EQ(diReadGraphSettings(path.c_str(), &s), c.answer);
        c.check(s, before);
    }
}

TEST(GraphSettings, FailuresAnswerZeroAndLeaveThingsAlone) {
    vtest::TempDir dir;
    DiGraphSettings s;
    diDefaultGraphSettings(&s, 0);
    const std::string before = diGraphSettingsText(s);
    EXPECT_EQ(diReadGraphSettings(dir.file("missing.dat").c_str(), &s), 0);
    // Linux lets a directory be opened for reading and fails only at the read, so this takes a
    // different path from the missing file.
    EXPECT_EQ(diReadGraphSettings(dir.path().c_str(), &s), 0);   // a directory
    EXPECT_EQ(diGraphSettingsText(s), before);

    EXPECT_EQ(diWriteGraphSettings(dir.file("no/such/dir.dat").c_str(), &s), 0);
    EXPECT_EQ(diWriteGraphSettings("", &s), 0);
    // A failed write keeps the old file whole and leaves no temporary file.
    const std::string kept = dir.file("kept.dat");
    vtest::WriteFile(kept, "COLOR_BG~Red\n");
    // Without write permission on the directory no file can be created or renamed in it, yet
    // kept.dat itself stays writable. A writer that opened it in place would succeed and lose the
    // old content.
    ASSERT_EQ(chmod(dir.path().c_str(), 0500), 0);
    const int answer = diWriteGraphSettings(kept.c_str(), &s);
    // Restored before the checks, since removing the directory's entries needs write permission on
    // it.
    chmod(dir.path().c_str(), 0700);
    // Root is not bound by the permission bits, so the write can succeed there and the result
    // proves nothing.
    if (geteuid() != 0) {
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(vtest::ReadFile(kept), "COLOR_BG~Red\n");
    }
}

TEST(GraphSettings, SchemesSetTheirFieldsAndKeepTheRest) {
    DiGraphSettings s;
    // Scheme 2 goes first so that scheme 0 has something to leave behind: the footer colours below
    // are scheme 2's.
    diDefaultGraphSettings(&s, 2);
    diDefaultGraphSettings(&s, 0);
    // White leaves the footer colours alone.
    EXPECT_EQ(s.footer_bg, "LightSteelBlue");
    EXPECT_EQ(s.footer_fg, "DarkSteelBlue");
    EXPECT_EQ(s.bg, "White");
    EXPECT_EQ(s.overlay_color, "DarkBlue");
    // Scheme 2 had set this to 6, so White does reset the legend border style.
    EXPECT_EQ(s.legend_border_style, 0);

    struct Row {
        int scheme;
        const char *bg, *graph_bg, *dataarea_bg, *title, *overlay;
        int legend_style, graph_style, line_mode;
    };
    const Row rows[] = {
        {1, "Grey", "Grey", "DarkGrey", "Black", "Black", 0, 0, 1},
        {2, "#1E6496", "SteelBlue", "LightSteelBlue", "White", "Yellow", 6, 6, 0},
        {3, "#7DBC91", "#7DBC91", "#D2FADC", "White", "Yellow", 6, 0, 3},
        {4, "#5A250D", "#642607", "Brown", "White", "Yellow", 6, 6, 4},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.scheme);
        // A fresh record for each row keeps one scheme's values from passing as the next one's.
        DiGraphSettings t;
        // Both start away from 0 for opposite reasons: stack_mode must be reset by the scheme, the
        // heading width must survive it.
        t.stack_mode = 1;
        t.heading_border_width = 5;
        diDefaultGraphSettings(&t, r.scheme);
        EXPECT_EQ(t.bg, r.bg);
        EXPECT_EQ(t.graph_bg, r.graph_bg);
        EXPECT_EQ(t.dataarea_bg, r.dataarea_bg);
        EXPECT_EQ(t.title_color, r.title);
        EXPECT_EQ(t.overlay_color, r.overlay);
        EXPECT_EQ(t.legend_border_width, 2);
        EXPECT_EQ(t.legend_border_style, r.legend_style);
        EXPECT_EQ(t.graph_border_style, r.graph_style);
        EXPECT_EQ(t.overlay_line_mode, r.line_mode);
        EXPECT_EQ(t.stack_mode, 0);
        EXPECT_EQ(t.heading_border_width, 5);   // no scheme sets it
    }

    // An unknown scheme sets the four fonts only.
    DiGraphSettings u;
    // "Plum" must survive and "old" must be replaced, which separates the colours from the fonts.
    u.bg = "Plum";
    u.axis_font = "old";
    diDefaultGraphSettings(&u, 7);
    EXPECT_EQ(u.bg, "Plum");
    EXPECT_EQ(u.axis_font, "-b&h-lucida-bold-r-*-*-*-120-*-*-*-*-*-*");
    EXPECT_EQ(u.legend_font, "-b&h-lucida-bold-r-*-*-*-100-*-*-*-*-*-*");
    EXPECT_EQ(u.heading_font, u.axis_font);
    EXPECT_EQ(u.footer_font, u.axis_font);
}

}  // namespace

// The report pages and the entry points' refusals.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "lib_memory.h"
#include "lib_root.h"
#include "lib_settings.h"
#include "session_fixture.h"
#include "test_support.h"

namespace {

// The tests reach the pager through its globals: view_report picks file or viewer form, and
// page_no and line_no carry the position from one heading to the next. Each test therefore sets
// the ones it depends on before it asks for a title.
class PlanReportPages : public stest::SessionTest {
  protected:
    // LibPageTitle's output into a string.
    std::string Title(const char *title, int lines) {
        // open_memstream settles buffer and size only on a flush or close, so the stream is closed
        // before the text is built. The buffer then belongs to the caller and is freed once
        // copied.
        char *buffer = nullptr;
        std::size_t size = 0;
        FILE *file = open_memstream(&buffer, &size);
        LibPageTitle(file, title, lines, nullptr);
        std::fclose(file);
        std::string text(buffer, size);
        std::free(buffer);
        return text;
    }
    void Study(const std::string &name) { LibPutResource("Main", "StudyName", name.c_str()); }
};

// The page limit is pinned from both sides. With 55 lines used, a section asking 4 comes to 59 and
// stays on the page; one asking 5 comes to 60 and starts a new one.
TEST_F(PlanReportPages, SectionFitsOrStartsAPage) {
    view_report = 0;
    page_no = 3;
    line_no = 55;
    EXPECT_EQ(Title("Four", 4), "\n\nFour\n\n");
    EXPECT_EQ(line_no, 59);
    EXPECT_EQ(page_no, 3);

    // The first title moved line_no on to 59, so it goes back to 55 to leave the requested room as
    // the only difference. page_no stays at 3, which makes the new page number 4.
    line_no = 55;
    pr_report_name = "Model Summary";
    rpt_save_fname = "m.pred";
    Study("A study");
    const std::string page = Title("Five", 5);
    EXPECT_EQ(page_no, 4);
    EXPECT_EQ(line_no, 7);
    ASSERT_EQ(page.rfind("\fModel Summary", 0), 0u) << page;
    EXPECT_NE(page.find("Page   4 \n"), std::string::npos) << page;
    EXPECT_NE(page.find("\nFILE: m.pred\n"), std::string::npos) << page;
    // The study line is centred on 80 columns: "A study" has 7 characters, and (80 - 7) / 2 gives
    // 36 blanks.
    EXPECT_NE(page.find("\n" + std::string(36, ' ') + "A study\n\n\nFive\n\n"), std::string::npos) << page;
    // Header line 1 is 25 + 1 + 44 + " Page " + 3 + " " wide; line 2 ends in the 24-character date.
    const std::string first = page.substr(1, page.find('\n') - 1);
    EXPECT_EQ(first.size(), 25u + 1 + 44 + 6 + 3 + 1);
    const std::size_t second_end = page.find('\n', page.find('\n') + 1);
    const std::string second = page.substr(page.find('\n') + 1, second_end - page.find('\n') - 1);
    ASSERT_GT(second.size(), 25u);
    EXPECT_EQ(second[second.size() - 25], ' ') << second;
    const std::string date = second.substr(second.size() - 24);
    // ctime's layout is "Www Mmm dd hh:mm:ss yyyy", which puts the two colons at offsets 13 and
    // 16.
    EXPECT_EQ(date[13], ':') << date;
    EXPECT_EQ(date[16], ':') << date;
    // The product's name and version stand apart, and the line keeps its width.
    EXPECT_EQ(second.rfind(std::string(sw_short_name) + " " + sw_version + " ", 0), 0u) << second;
    // A lead padded to 54, one blank and the 24-character date make 79.
    EXPECT_EQ(second.size(), 79u) << second;

    view_report = 1;
    line_no = 10;
    const std::string viewer = Title("Any", 100);
    // The viewer heading counts 8 lines where the file heading counts 7, although it prints no
    // FILE line. Row counts per page follow from this number, so changing it moves the page breaks
    // of long tables.
    EXPECT_EQ(line_no, 8);
    EXPECT_EQ(viewer.find("FILE: "), std::string::npos);
    // view_report is a global, so file mode is put back for whatever runs next.
    view_report = 0;
}

TEST_F(PlanReportPages, StudyNameIsCentredAndNeverOverflows) {
    struct Case {
        std::string name;
        std::size_t blanks;
        std::size_t shown;
    };
    // Blanks are (80 - length) / 2 but at least one, since the blank itself is printed even at
    // width 0: 20 characters get 30, while 79 and 80 both get 1. A name of 200 is cut to 80, so
    // the longest line is 81.
    const Case cases[] = {
        {"", 40, 0}, {std::string(20, 's'), 30, 20}, {std::string(79, 's'), 1, 79}, {std::string(80, 's'), 1, 80},
        {std::string(200, 's'), 1, 80},
    };
    for (const Case &c : cases) {
        Study(c.name);
        line_no = 0;
        page_no = 0;
        const std::string page = Title("T", 100);
        const std::size_t start = page.find("FILE: ");
        const std::size_t line_start = page.find('\n', start) + 1;
        const std::string line = page.substr(line_start, page.find('\n', line_start) - line_start);
        EXPECT_EQ(line, std::string(c.blanks, ' ') + c.name.substr(0, c.shown)) << c.name.size();
        EXPECT_LE(line.size(), 81u);
    }
}

// ctime's text of a second without the newline, in the zone of the moment.
std::string PagesCtime(std::time_t t) {
    std::string text = std::ctime(&t);
    text.pop_back();
    return text;
}

// The date of a heading is ctime's of some second from `from` to `to`.
bool PagesDateBetween(const std::string &date, std::time_t from, std::time_t to) {
    for (std::time_t t = from; t <= to; ++t)
        if (date == PagesCtime(t)) return true;
    return false;
}

TEST_F(PlanReportPages, PageHeadingsAreWhatTheirPrintfFormatsWrite) {
    struct Case {
        std::string report, saved, study;
        const char *title;
        int page;   // the page number before the heading
        int viewer;
    };
    // The rows strain the formats: per cent signs in names and titles must come out literally, a
    // 40-character report name widens its 25-column field instead of being cut, and page 999
    // becomes 1000, one digit wider than %3d.
    const Case cases[] = {
        {"Model Summary", "m.pred", "A study", "Five", 3, 0},
        {"", "", "", "", 0, 0},
        {std::string(25, 'r'), "a%sb.rpt", std::string(79, 's'), "100% of %d", 98, 0},
        {std::string(40, 'R'), std::string(90, 'f'), std::string(81, 'x'), "Title", 999, 0},
        {"Node Report", "n.rpt", "s", "T", -5, 1},
        {"x", "y", "z", "Viewer", 12345, 1},
    };
    for (const Case &c : cases) {
        pr_report_name = c.report;
        rpt_save_fname = c.saved;
        Study(c.study);
        view_report = c.viewer;
        page_no = c.page;
        line_no = 0;
        const std::time_t before = std::time(nullptr);
        const std::string page = Title(c.title, 100);
        const std::time_t after = std::time(nullptr);
        // Line 2 ends in the date, which the formats take as they find it.
        const std::size_t first_end = page.find('\n');
        const std::size_t second_end = page.find('\n', first_end + 1);
        ASSERT_NE(second_end, std::string::npos) << c.report;
        // The date is taken from the page and checked on its own, then reused in the expected
        // text, so the exact comparison below does not depend on the second.
        const std::string date = page.substr(second_end - 24, 24);
        EXPECT_TRUE(PagesDateBetween(date, before, after)) << date;

        char line[512];
        std::string expected;
        std::snprintf(line, sizeof line, "\f%-25s %44s Page %3d \n", c.report.c_str(), " ", c.page + 1);
        expected += line;
        std::string lead = std::string(sw_short_name) + " " + sw_version;
        // Padding only fills up to column 54; a longer name and version would push the date to the
        // right.
        if (lead.size() < 54) lead.append(54 - lead.size(), ' ');
        std::snprintf(line, sizeof line, "%s %24s\n", lead.c_str(), date.c_str());
        expected += line;
        if (c.viewer == 0) {
            std::snprintf(line, sizeof line, "%s\n", ("FILE: " + c.saved).c_str());
            expected += line;
        }
        // The cut must come before the width is worked out: size() is unsigned, so 80 - 81 would
        // wrap round to a huge number.
        const std::string study = c.study.substr(0, 80);
        std::snprintf(line, sizeof line, "%*s%s\n", static_cast<int>((80 - study.size()) / 2), " ", study.c_str());
        expected += line;
        std::snprintf(line, sizeof line, "\n\n%s\n\n", c.title);
        expected += line;
        EXPECT_EQ(page, expected) << c.report << " / " << c.title;
        EXPECT_EQ(page_no, c.page + 1);
    }
    view_report = 0;
}

TEST_F(PlanReportPages, EveryHeadingsDateIsOfTheZoneInForce) {
    // Two headings within the same second in zones five hours apart: the
    // second's date is its own zone's, not the text the first one made.
    for (const char *zone : {"UTC0", "XYZ-5", "UTC0"}) {
        vtest::ScopedEnv tz("TZ", zone);
        // tzset makes the C library take up the new TZ. The date check has to stay inside this
        // scope too, because PagesCtime uses the same zone.
        tzset();
        line_no = 0;
        const std::time_t before = std::time(nullptr);
        const std::string page = Title("T", 100);
        const std::time_t after = std::time(nullptr);
        const std::size_t second_end = page.find('\n', page.find('\n') + 1);
        ASSERT_NE(second_end, std::string::npos);
        EXPECT_TRUE(PagesDateBetween(page.substr(second_end - 24, 24), before, after)) << zone << "\n" << page;
    }
    // The library remembers the zone it last read, so TZ is read again once the loop's setting has
    // gone out of scope.
    tzset();
}

TEST(PlanParseDevname, SplitsAtTheFirstSeparator) {
    struct Case {
        const char *name, *head, *tail;
    };
    // Underscore, dollar and colon all separate, and only the first one found cuts: "a:b_c" gives
    // "a" and "b_c". A name without a separator goes whole into the head.
    const Case cases[] = {
        {"node_disk", "node", "disk"}, {"$1$DKA0", "", "1$DKA0"}, {"plain", "plain", ""},
        {"a:b_c", "a", "b_c"},         {"x_", "x", ""},           {"", "", ""},
    };
    for (const Case &c : cases) {
        // The arrays start uninitialised, so the comparisons also require the function to
        // terminate both strings.
        char head[64], tail[64];
        EXPECT_EQ(LibParseDevname(c.name, head, tail), 1);
        EXPECT_STREQ(head, c.head) << c.name;
        EXPECT_STREQ(tail, c.tail) << c.name;
    }
}

TEST_F(PlanReportPages, ReportKindsAndMasks) {
    ASSERT_EQ(RptAlloc(), 1);
    int kinds = 0;
    // The numbers must run from 0 without gaps in list order; the same counter gives the total, so
    // eight kinds means 0 to 7.
    for (LibStorageRecord *r = reports; r; r = r->next) EXPECT_EQ(r->number, kinds++);
    EXPECT_EQ(kinds, 8);
    ReportSpec *model = CsReportSpecOf(3);
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->name, "Model Report...");
    EXPECT_STREQ(model->sections[1], "Global System Statistics");
    EXPECT_STREQ(model->sections[29], "True & Fault Disk Visits");
    EXPECT_STREQ(model->sections[30], "");
    // Addresses are compared, not values: the spec refers to the live mask variable, so a later
    // change of the mask is seen through it.
    EXPECT_EQ(model->mask, &CpVmodelSummary);
    EXPECT_EQ(CsReportSpecOf(2)->mask, &CpVclassSummary);
    EXPECT_STREQ(CsReportSpecOf(7)->sections[0], "");
}

// The state is built up step by step, and each step removes the cause of the previous refusal so
// that the next check is reached. The order of the blocks therefore matters.
TEST_F(PlanReportPages, EntryPointsRefuseWithoutTheirData) {
    // No measured data.
    EXPECT_EQ(CsPrintUserSummary(nullptr, "u.usr", nullptr), 0);
    EXPECT_TRUE(stest::Reported("NO_MERG_READ"));
    EXPECT_EQ(CsAutoValidate(nullptr, "v.vald", nullptr), 0);
    // No "MODELED" list.
    stest::Messages().clear();
    EXPECT_EQ(CsPrintModelSummary(nullptr, "m.pred", nullptr), 0);
    EXPECT_TRUE(stest::Reported("NO_BASE"));

    // A measured node: the class detail of another node answers 1 unwritten.
    auto *node = static_cast<CsNode *>(
        LibAdd(&global_list, nullptr, nullptr, nullptr, CPU_RECORD, "saturn", 0, 11, nullptr));
    ASSERT_NE(node, nullptr);
    nhosts = 1;
    // Messages are cleared so that one from an earlier refusal cannot satisfy the checks that
    // follow.
    stest::Messages().clear();
    EXPECT_EQ(CsPrintClassDetail(nullptr, "x.pred", "pluto"), 1);
    EXPECT_TRUE(stest::Reported("NODE_NOT_FOUND", "pluto"));
    EXPECT_EQ(CsPrintUserSummary(nullptr, "u.usr", nullptr), 0);
    EXPECT_TRUE(stest::Reported("NO_USER_PROFILE"));

    // The list becomes "MODELED": unsolved model reports refuse.
    LibVfree(&global_list->name);
    global_list->name = static_cast<char *>(LibValloc(16));
    std::strcpy(global_list->name, "MODELED");
    node->node_state = CS_NODE_MODELED;
    report_model_ok = 0;
    stest::Messages().clear();
    EXPECT_EQ(CsPrintModelSummary(nullptr, "m.pred", nullptr), 0);
    EXPECT_TRUE(stest::Reported("RUN_MODEL"));
    // The node asked for exists, so this 0 comes from report_model_ok and not from the name
    // lookup.
    EXPECT_EQ(CsPrintModelDetail(nullptr, "m.pred", "saturn"), 0);

    report_model_ok = 1;
    cur_node = 1;
    stest::Messages().clear();
    EXPECT_EQ(CsPrintModelDetail(nullptr, "m.pred", "pluto"), 1);
    EXPECT_TRUE(stest::Reported("NODE_NOT_FOUND", "pluto"));
    // The requested name is left in entry 1 of rep_nodename even though no such node was found.
    EXPECT_EQ(CsNodeEntry(rep_nodename, 1), "pluto");
    // report_model_ok is still 1 and the name is valid, so the refusal below comes from the node's
    // state alone.
    node->node_state = 5;
    EXPECT_EQ(CsPrintModelInput(nullptr, "m.modl", "saturn"), 0);
    EXPECT_TRUE(stest::Reported("CONFIG_EDITED"));
}

}  // namespace

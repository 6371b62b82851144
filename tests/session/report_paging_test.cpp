// Paging of the model reports in file, viewer and terminal mode: a long
// disk statistics table breaks into pages (or terminal screens) with its
// heading on each, its rows numbered on, and no page past 60 lines.
#include <algorithm>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "lib_message.h"
#include "report_fixture.h"

namespace {

std::string paging_viewer_text;

int PagingViewerHook(FILE * /*file*/, int /*value*/, const char *text) {
    paging_viewer_text += text ? text : "";
    return 1;
}

class PlanReportPaging : public rtest::ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        saturn_ = Node("saturn", 11);
        ClassDef("ONLINE");
        cls_ = ClassOn(saturn_, "ONLINE");
    }
    void TearDown() override {
        LibSetWriteOutHook(nullptr);
        view_report = 0;
        TERMINAL = 0;
        ReportTest::TearDown();
    }
    // `count` disks, each with a throughput, so each has a row.
    void Disks(int count) {
        for (int i = 1; i <= count; ++i) {
            const std::string name = "disk" + std::to_string(i);
            DiskOn(saturn_, name.c_str());
            DiskFigures(saturn_, cls_, name.c_str(), 1.0 + i % 50, 2.0);
        }
    }
    // The running numbers of the disk rows of each block; a block starts at
    // each heading of the table.
    static std::vector<std::vector<int>> Blocks(const std::string &text) {
        std::vector<std::vector<int>> blocks;
        std::istringstream in(text);
        const std::regex row("^ +([0-9]+)  disk[0-9]+ ");
        std::smatch match;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("  No   Disk Name", 0) == 0)
                blocks.emplace_back();
            else if (std::regex_search(line, match, row) && !blocks.empty())
                blocks.back().push_back(std::stoi(match[1]));
        }
        return blocks;
    }
    static std::vector<int> Sizes(const std::vector<std::vector<int>> &blocks) {
        std::vector<int> sizes;
        for (const auto &b : blocks) sizes.push_back(static_cast<int>(b.size()));
        return sizes;
    }
    static std::vector<int> Numbers(const std::vector<std::vector<int>> &blocks) {
        std::vector<int> all;
        for (const auto &b : blocks) all.insert(all.end(), b.begin(), b.end());
        return all;
    }
    static std::vector<int> OneTo(int n) {
        std::vector<int> all(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) all[static_cast<std::size_t>(i)] = i + 1;
        return all;
    }
    // The pages of a text: each starts with a form feed at a line start and
    // holds 60 lines at most.
    static std::vector<std::string> Pages(const std::string &text) {
        std::vector<std::string> pages;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t next = std::min(text.find('\f', at + 1), text.size());
            pages.push_back(text.substr(at, next - at));
            EXPECT_LE(std::count(text.begin() + at, text.begin() + next, '\n'), 60) << pages.back();
            EXPECT_TRUE(at == 0 || text[at - 1] == '\n') << pages.back();
            at = next;
        }
        return pages;
    }

    CsNode *saturn_ = nullptr;
    CsClass *cls_ = nullptr;
};

TEST_F(PlanReportPaging, ALongDiskTableBreaksIntoPages) {
    Disks(120);
    // Only the disk statistics (section 6) are left in.
    const std::string text = Write(nullptr, ~(1 << 6));
    const auto pages = Pages(text);
    ASSERT_EQ(pages.size(), 3u) << text;
    // The title and header count 7 lines: 44 rows fill a page to line 50.
    const auto blocks = Blocks(text);
    EXPECT_EQ(Sizes(blocks), (std::vector<int>{44, 44, 32}));
    EXPECT_EQ(Numbers(blocks), OneTo(120));
    const std::string rule = " ---- --------------- --------- -------- -------- -------- --------- --------- \n";
    for (std::size_t p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(pages[p].rfind("\fModel Summary", 0), 0u);
        EXPECT_NE(pages[p].find("\nDisk Statistics\n"), std::string::npos) << p;
        if (p + 1 < pages.size()) {
            EXPECT_EQ(pages[p].substr(pages[p].size() - rule.size()), rule) << p;
        }
    }
    EXPECT_NE(pages.back().find(rule + "    O v e r a l l  "), std::string::npos) << pages.back();
}

TEST_F(PlanReportPaging, ViewerPagesHaveNoFileLine) {
    Disks(120);
    paging_viewer_text.clear();
    LibSetWriteOutHook(PagingViewerHook);
    view_report = 1;
    int widget = 0;
    stest::Messages().clear();
    EXPECT_EQ(CsWriteModel(nullptr, cur_list, nullptr, &widget, ~(1 << 6)), 1);
    const std::string text = paging_viewer_text;
    EXPECT_EQ(text.find("FILE: "), std::string::npos);
    EXPECT_FALSE(stest::Reported("WRITING"));
    EXPECT_FALSE(stest::Reported("PRED_WRITTEN"));
    // The viewer's title counts one line more: 43 rows a page.
    const auto pages = Pages(text);
    ASSERT_EQ(pages.size(), 3u) << text;
    const auto blocks = Blocks(text);
    EXPECT_EQ(Sizes(blocks), (std::vector<int>{43, 43, 34}));
    EXPECT_EQ(Numbers(blocks), OneTo(120));
    EXPECT_EQ(pages[1].rfind("\fModel Summary", 0), 0u);
}

TEST_F(PlanReportPaging, TerminalScreensFollowTheTerminalHeight) {
    Disks(120);
    TERMINAL = 1;
    stest::Messages().clear();
    const std::string path = dir_.file("t.pred");
    EXPECT_EQ(CsWriteModel(path.c_str(), cur_list, nullptr, nullptr, ~(1 << 6)), 1);
    EXPECT_EQ(TERMINAL, 0);
    EXPECT_FALSE(stest::Reported("WRITING"));
    EXPECT_FALSE(stest::Reported("PRED_WRITTEN"));
    const std::string text = vtest::ReadFile(path);
    // No page headers; a screen of 24 lines less 9 holds 14 rows after the
    // title's 2.
    EXPECT_EQ(text.find('\f'), std::string::npos);
    EXPECT_EQ(text.find("Disk Statistics"), std::string::npos);
    const auto blocks = Blocks(text);
    EXPECT_EQ(Sizes(blocks), (std::vector<int>{14, 14, 14, 14, 14, 14, 14, 14, 8}));
    EXPECT_EQ(Numbers(blocks), OneTo(120));
    EXPECT_NE(text.find("    O v e r a l l  "), std::string::npos);
}

TEST_F(PlanReportPaging, SectionsShareAPageOnlyWhereTheyFit) {
    // The system statistics ask for no room: they follow the configuration
    // on its page; every section asking 100 lines starts a page.
    const std::string text = Write(nullptr, 0);
    const auto pages = Pages(text);
    ASSERT_GE(pages.size(), 2u);
    EXPECT_NE(pages[0].find("System Configuration"), std::string::npos);
    EXPECT_NE(pages[0].find("System Statistics"), std::string::npos);
    for (const std::string &page : pages) EXPECT_EQ(page.rfind("\fModel Summary", 0), 0u) << page;
}

TEST_F(PlanReportPaging, EveryReportOpensWithItsPageHeader) {
    // Whatever section comes first (here the first is left out, so one that
    // would share a page comes first) and wherever the last report ended.
    cls_->w.mpl = 2;
    struct Case {
        const char *name;
        std::function<void(const char *, void *)> write;
    };
    const Case cases[] = {
        {"\fModel Summary", [](const char *path, void *widget) { CsWriteModel(path, cur_list, nullptr, widget, 1); }},
        {"\fModel Details",
         [this](const char *path, void *widget) { CsWriteModel(path, cur_list, saturn_, widget, 1 << 25); }},
        {"\fCLASS SUMMARY", [](const char *path, void *widget) { CsWriteWan(path, cur_list, nullptr, widget, 1); }},
        {"\fsaturn  Class Details",
         [this](const char *path, void *widget) { CsWriteWan(path, cur_list, saturn_, widget, 1 << 11); }},
        {"\fMODEL INPUT",
         [this](const char *path, void *widget) { CsWriteInput(path, cur_list, saturn_, 1, widget, 1); }},
    };
    for (const Case &c : cases) {
        line_no = 0;
        const std::string path = dir_.file("first.txt");
        c.write(path.c_str(), nullptr);
        EXPECT_EQ(vtest::ReadFile(path).rfind(c.name, 0), 0u) << c.name << "\n" << vtest::ReadFile(path);
    }
    // In the viewer the system statistics have a title line of their own and
    // no page header; the model input's class table, which may share a page,
    // still opens its report with one.
    int widget = 0;
    line_no = 0;
    LibSetWriteOutHook(PagingViewerHook);
    view_report = 1;
    paging_viewer_text.clear();
    CsWriteInput(nullptr, cur_list, saturn_, 1, &widget, 1);
    EXPECT_EQ(paging_viewer_text.rfind("\fMODEL INPUT", 0), 0u) << paging_viewer_text;
    paging_viewer_text.clear();
    CsWriteModel(nullptr, cur_list, nullptr, &widget, 1);
    EXPECT_EQ(paging_viewer_text.rfind("\n\nSystem Statistics\n\n", 0), 0u) << paging_viewer_text;
}

}  // namespace

// The user profile report on hand-filled per-user records: both tables in
// the Unix and the OpenVMS layout, the choice of users, paging, section
// masks and failures; and the batch run's report on the shipped sample.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cs_measured.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "report_print.h"
#include "sample_files.h"
#include "session_fixture.h"
#include "session_parts.h"
#include "test_support.h"

namespace {

// The report text with the header date put as "<date>".
std::string users_read(const std::string &path) {
    static const std::regex date("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} [0-9]{4}");
    return std::regex_replace(vtest::ReadFile(path), date, "<date>");
}

template <typename... Args>
std::string users_format(const char *format, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// The pages of a report (the text after each form feed).
std::vector<std::string> users_pages(const std::string &text) {
    std::vector<std::string> pages;
    for (std::size_t at = text.find('\f'); at != std::string::npos;) {
        const std::size_t next = text.find('\f', at + 1);
        pages.push_back(text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
        at = next;
    }
    return pages;
}

// Rows of a table page: the lines that begin with a user number.
int users_rows(const std::string &page) {
    static const std::regex row("^ +[0-9]+  .*");
    int rows = 0;
    for (const std::string &line : vtest::Lines(page)) rows += std::regex_match(line, row) ? 1 : 0;
    return rows;
}

class PlanUserReport : public stest::SessionTest {
  protected:
    void SetUp() override {
        stest::SessionTest::SetUp();
        LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
        cur_list = global_list;
        view_report = 0;
        TERMINAL = 0;
    }
    // The measured node "saturn" with room for `users` per-user records.
    CsNode *Node(int os, int users) {
        auto *node =
            static_cast<CsNode *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, CPU_RECORD, "saturn", 0, os, nullptr));
        nhosts = 1;
        cur_node = 1;
        node->process_count = users;
        node_ptr = node;
        EXPECT_EQ(CsAlloc(node), 1);
        image_list.assign(static_cast<std::size_t>(users) + 2, std::string());
        return node;
    }
    CsClass *Class(CsNode *node, const char *name, double users) {
        LibAdd(&cur_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD, name, 0, 0, nullptr);
        nclass = LibCount(cur_list->class_defs);
        CsNode *owner = node;
        LibAdd(&cur_list, &owner, nullptr, nullptr, CLASS_RECORD, name, 0, node->os_type, nullptr);
        CsClass *cls = CsFind(node->classes, name);
        cls->w.user_count = users;
        return cls;
    }
    // User k of the class, with its transactions and response time (ms).
    CdmProc &User(int k, const CsClass *cls, const char *name, double transactions, double response = 0) {
        CdmProc &p = cdm_procs.at(static_cast<std::size_t>(k));
        p.class_number = cls->number;
        p.transactions = transactions;
        p.response_time = response;
        p.images.assign(2, CdmImage{k, 0, 0});
        username.at(static_cast<std::size_t>(k)) = name;
        return p;
    }
    std::string Write(int mask, int expect = 1) {
        const std::string path = dir_.file("saturn.usr");
        EXPECT_EQ(CsWriteUsr(path.c_str(), nullptr, mask), expect);
        return users_read(path);
    }
    vtest::TempDir dir_;
};

// A Unix node: table 1 has elapsed, system and user times, I/O and start
// time (no CPU column), table 2 group and command; classes without users
// and users left out have no page.
TEST_F(PlanUserReport, UnixTablesGolden) {
    CsNode *node = Node(11, 6);
    CsClass *online = Class(node, "ONLINE", 3);
    CsClass *idle = Class(node, "IDLE", 0);
    CsClass *quiet = Class(node, "QUIET", 1);
    CdmProc &oracle = User(1, online, "oracle", 10, 20000);
    oracle.system_time = 1500;
    oracle.user_time = 3000;
    oracle.total_io = 50;
    oracle.start_time = 28800;
    oracle.gid = "dba";
    image_list[1] = "ora_pmon";
    CdmProc &longer = User(2, online, "averyverylongname", 4, 2000);
    longer.system_time = 10.5;
    longer.user_time = 20.25;
    longer.total_io = 8;
    longer.start_time = 30000;
    longer.gid = "staff";
    image_list[2] = "longcommand";
    User(3, online, "sleeper", 0);              // no transactions, no activity: table 1 only
    User(4, idle, "ghost", 1, 100);             // its class has no users: no page
    User(5, quiet, "busy", 0, 0).cpu_time = 500;   // activity without transactions: neither table

    const std::string rule1 = " ----------------- --- -------- -------- -------- -------- -------- -------- ";
    const std::string rule2 = " ----------------- --- ---------- ---------- ";
    const std::string text = Write(0);
    const auto pages = users_pages(text);
    ASSERT_EQ(pages.size(), 2u) << text;
    EXPECT_EQ(text.find('\f'), 0u);
    const std::string table1 = pages[0].substr(pages[0].find("\n\n\nUSER PROFILE TABLE 1:  ONLINE\n"));
    EXPECT_EQ(table1,
              "\n\n\nUSER PROFILE TABLE 1:  ONLINE\n\n\n"
              "                   Usr  Total   Elapsed   System   User     Average  Start   \n"
              "                   Cls  No of    Time      Time    Time     # I/O    Time    \n"
              "  No   User  Name   No  Trans    (sec)    (msec)   (msec)    (sec)   sec     \n" +
                  rule1 + "\n"
                  "    1  oracle        1       10     2.00  1500.00  3000.00     5.00    28800 \n"
                  "    2  averyverylo   1        4     0.50    10.50    20.25     2.00    30000 \n"
                  "    3  sleeper       1        0     0.00     0.00     0.00     0.00        0 \n" +
                  rule1 + "\n")
        << text;
    const std::string table2 = pages[1].substr(pages[1].find("\n\n\nUser Profile Table 2:  ONLINE\n"));
    EXPECT_EQ(table2,
              "\n\n\nUser Profile Table 2:  ONLINE\n\n\n"
              "                   Usr  Group\n"
              "  No   User Name   Cls  Name       Command\n" +
                  rule2 + "\n"
                  "    1  oracle        1  dba        ora_pmon     \n"
                  "    2  averyverylo   1  staff      longcommand  \n" +
                  rule2 + "\n")
        << text;
    EXPECT_TRUE(std::regex_search(pages[0], std::regex("^saturn USER PROFILE {52}Page   1 \n")))
        << pages[0].substr(0, 200);
    EXPECT_TRUE(std::regex_search(pages[1], std::regex("^saturn USER PROFILE {52}Page   2 \n")));
    EXPECT_NE(pages[0].find("\nFILE: " + dir_.file("saturn.usr") + "\n"), std::string::npos);
    EXPECT_TRUE(stest::Reported("WRITING", "saturn.usr"));
    EXPECT_TRUE(stest::Reported("USR_WRITTEN", "saturn.usr"));
    EXPECT_EQ(TERMINAL, 0);
}

// 45 selected users of one class: 41 rows, the rule, a new page with the
// heading and 4 rows, the rule; in both tables.
TEST_F(PlanUserReport, FullPageBreaksAfter41Rows) {
    CsNode *node = Node(11, 50);
    CsClass *cls = Class(node, "ONLINE", 45);
    for (int k = 1; k <= 45; ++k) User(k, cls, ("user" + std::to_string(k)).c_str(), 1, 1000);
    const std::string text = Write(0);
    const auto pages = users_pages(text);
    ASSERT_EQ(pages.size(), 4u) << text;
    const std::string rule1 = rpt::Rule(HOR_LINE, {0, 18, 22, 31, 40, 49, 58, 67, 76}, 77);
    const std::string rule2 = rpt::Rule(HOR_LINE, {0, 18, 22, 33, 44}, 45);
    const struct {
        std::size_t page;
        const char *title;
        int rows;
        int first, last;
        const std::string &rule;
    } cases[] = {
        {0, "USER PROFILE TABLE 1:  ONLINE", 41, 1, 41, rule1},
        {1, "USER PROFILE TABLE 1:  ONLINE", 4, 42, 45, rule1},
        {2, "User Profile Table 2:  ONLINE", 41, 1, 41, rule2},
        {3, "User Profile Table 2:  ONLINE", 4, 42, 45, rule2},
    };
    for (const auto &c : cases) {
        const std::string &page = pages[c.page];
        EXPECT_NE(page.find(std::string("\n") + c.title + "\n"), std::string::npos) << c.page;
        EXPECT_EQ(users_rows(page), c.rows) << page;
        const auto lines = vtest::Lines(page);
        // The heading's rule, the rows, the closing rule.
        ASSERT_GE(lines.size(), static_cast<std::size_t>(c.rows) + 1);
        EXPECT_EQ(lines.back(), c.rule) << c.page;
        const std::size_t first_row = lines.size() - 1 - static_cast<std::size_t>(c.rows);
        EXPECT_EQ(lines[first_row - 1], c.rule) << c.page;
        EXPECT_EQ(lines[first_row].substr(0, 16), " " + users_format("%4d  user%-5d", c.first, c.first)) << c.page;
        EXPECT_EQ(lines[lines.size() - 2].substr(0, 6), users_format(" %4d ", c.last)) << c.page;
    }
}

// The section mask: bit 0 leaves out table 1, bit 1 table 2; with both the
// file holds no table.
TEST_F(PlanUserReport, SectionMasks) {
    CsNode *node = Node(11, 2);
    User(1, Class(node, "ONLINE", 1), "oracle", 2, 1000);
    const struct {
        int mask;
        bool table1, table2;
    } cases[] = {{0, true, true}, {1, false, true}, {2, true, false}, {3, false, false}};
    for (const auto &c : cases) {
        const std::string text = Write(c.mask);
        EXPECT_EQ(text.find("USER PROFILE TABLE 1:") != std::string::npos, c.table1) << c.mask;
        EXPECT_EQ(text.find("User Profile Table 2:") != std::string::npos, c.table2) << c.mask;
        // Whatever comes first opens the file with its page header.
        if (c.table1 || c.table2)
            EXPECT_EQ(text.rfind("\fsaturn USER PROFILE", 0), 0u) << c.mask;
        else
            EXPECT_EQ(text, "") << c.mask;
    }
}

// An OpenVMS node: table 1 shows the CPU time in the node's own processor's
// terms and the working set, table 2 faults, process type, account and UIC.
TEST_F(PlanUserReport, OpenVmsLayout) {
    CsNode *node = Node(1, 2);
    CsClass *cls = Class(node, "ONLINE", 1);
    CdmProc &p = User(1, cls, "SYSTEM_MANAGER", 4, 8000);
    p.cpu_time = 2000;
    p.total_io = 40;
    p.think_time = 12000;
    p.private_pages = 300;
    p.global_pages = 45;
    p.page_faults = 100;
    p.total_pf_io = 20;
    p.process_type = 1;
    account[1] = "OPER";
    uic[1] = "[1,4]";
    const std::string text = Write(0);
    const CsCpuNode cpu{node->os_type, node->cpu_model};
    const double per_trans = LibUnnormalizeCpu(&cpu, nullptr, 2000) / 4;
    EXPECT_NE(text.find("  No   User  Name   No  Trans    (sec)      (msec)   /trans    (sec)    SET   \n" +
                        rpt::Rule(HOR_LINE, {0, 18, 22, 31, 40, 51, 60, 69, 77}, 78) + "\n" +
                        users_format("    1  SYSTEM_MANA   1        4     2.00 %10.2f    10.00     3.00     345 \n",
                                      per_trans)),
              std::string::npos)
        << text;
    char type[64] = {};
    LibDecodeType(1, type);
    EXPECT_NE(text.find("  No   User Name   Cls Hard Flt Soft Flt    Type       Account     UIC      \n" +
                        rpt::Rule(HOR_LINE, {0, 18, 22, 31, 40, 53, 63, 75}, 76) + "\n" +
                        users_format("    1  SYSTEM_MANA   1     5.00    20.00  %11s      OPER       [1,4] \n", type)),
              std::string::npos)
        << text;
}

TEST_F(PlanUserReport, FailuresWriteNothing) {
    const std::string path = dir_.file("saturn.usr");
    // No measured node.
    EXPECT_EQ(CsWriteUsr(path.c_str(), nullptr, 0), 0);
    EXPECT_TRUE(stest::Reported("NO_DATA"));
    CsNode *node = Node(11, 2);
    User(1, Class(node, "ONLINE", 1), "oracle", 2, 1000);
    // A current node number outside the nodes.
    for (std::int16_t wrong : {std::int16_t{-1}, std::int16_t{2}}) {
        stest::Messages().clear();
        cur_node = wrong;
        EXPECT_EQ(CsWriteUsr(path.c_str(), nullptr, 0), 0);
        EXPECT_TRUE(stest::Reported("NODE_NOT_FOUND", std::to_string(wrong))) << wrong;
    }
    cur_node = 1;
    EXPECT_FALSE(vtest::FileExists(path));
    // A folder that does not exist.
    EXPECT_EQ(CsWriteUsr(dir_.file("none/saturn.usr").c_str(), nullptr, 0), 0);
    EXPECT_TRUE(stest::Reported("NOOPEN", "none/saturn.usr"));
    // A full disk: NOWRITE, and no file left behind.
    {
        vtest::FileSizeLimit limit(64);
        EXPECT_EQ(CsWriteUsr(path.c_str(), nullptr, 0), 0);
    }
    EXPECT_TRUE(stest::Reported("NOWRITE", "saturn.usr"));
    EXPECT_FALSE(stest::Reported("USR_WRITTEN"));
    EXPECT_EQ(vtest::DirNames(dir_.path()), std::vector<std::string>{});
    // Records that claim more users than the tables hold are read no further
    // than the tables.
    node->process_count = 1000;
    EXPECT_EQ(users_rows(Write(0)), 2);
    // Without a current node the file holds no table.
    node_ptr = nullptr;
    EXPECT_EQ(Write(0), "");
}

// The entry point writes the node whose per-user records are held, and
// refuses another node's name rather than list the wrong users.
TEST_F(PlanUserReport, EntryPointOnlyForTheNodeHeld) {
    CsNode *node = Node(11, 2);
    User(1, Class(node, "ONLINE", 1), "oracle", 2, 1000);
    const std::string path = dir_.file("pluto.usr");
    EXPECT_EQ(CsPrintUserSummary(nullptr, path.c_str(), "pluto"), 0);
    EXPECT_TRUE(stest::Reported("USR_OTHER_NODE", "pluto"));
    EXPECT_FALSE(vtest::FileExists(path));
    for (const char *name : {"saturn", static_cast<const char *>(nullptr)}) {
        const std::string usr = dir_.file(name ? "named.usr" : "unnamed.usr");
        EXPECT_EQ(CsPrintUserSummary(nullptr, usr.c_str(), name), 1);
        EXPECT_EQ(users_rows(users_read(usr)), 2) << usr;
    }
}

// The batch run on the shipped sample: saturn's twelve users under their
// classes.
TEST(PlanUserReportRun, SampleUsersUnderTheirClasses) {
    vtest::TempDir dir, home;
    std::filesystem::copy_file(vtest::SampleMerg(), dir.file("saturn.merg"));
    const auto run = vtest::Run({vtest::BuiltProgram("tezo_planner"), "saturn.merg", "-LOG", "r.log"}, {},
                                {"HOME=" + home.path()}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err << vtest::ReadFile(dir.file("r.log"));
    const std::string text = users_read(dir.file("saturn.usr"));
    ASSERT_EQ(text.rfind("\fsaturn USER PROFILE", 0), 0u) << text;
    int rows = 0;
    std::vector<std::string> names;
    for (const std::string &page : users_pages(text)) {
        if (page.find("USER PROFILE TABLE 1:") == std::string::npos) continue;
        rows += users_rows(page);
        for (const std::string &line : vtest::Lines(page)) {
            std::istringstream in(line);
            int number = 0;
            std::string name;
            if (in >> number >> name) names.push_back(name);
        }
    }
    EXPECT_EQ(rows, 12) << text;
    for (const char *user : {"oracle", "webservd", "root", "batch", "alice"})
        EXPECT_NE(std::find(names.begin(), names.end(), user), names.end()) << user << "\n" << text;
}

// Two nodes on the command line: each node's report lists its own users,
// although only the node loaded last keeps its records to the end.
TEST(PlanUserReportRun, EachNodeListsItsOwnUsers) {
    vtest::TempDir dir, home;
    std::filesystem::copy_file(vtest::SampleMerg(), dir.file("saturn.merg"));
    std::string venus = vtest::ReadFile(vtest::SampleMerg());
    for (const auto &[from, to] : {std::pair<std::string, std::string>{"saturn", "venus"}, {"oracle", "sybase"}})
        for (std::size_t at = venus.find(from); at != std::string::npos; at = venus.find(from, at + to.size()))
            venus.replace(at, from.size(), to);
    vtest::WriteFile(dir.file("venus.merg"), venus);
    const auto run = vtest::Run(
        {vtest::BuiltProgram("tezo_planner"), "saturn.merg", "venus.merg", "-c", "-LOG", "r.log"}, {},
        {"HOME=" + home.path()}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err << vtest::ReadFile(dir.file("r.log"));
    const struct {
        const char *file, *title, *own, *other;
    } cases[] = {{"saturn.usr", "\fsaturn USER PROFILE", "oracle", "sybase"},
                 {"venus.usr", "\fvenus USER PROFILE", "sybase", "oracle"}};
    for (const auto &c : cases) {
        const std::string text = users_read(dir.file(c.file));
        EXPECT_EQ(text.rfind(c.title, 0), 0u) << c.file << "\n" << text.substr(0, 200);
        EXPECT_NE(text.find(std::string("  ") + c.own + " "), std::string::npos) << c.file << "\n" << text;
        EXPECT_EQ(text.find(c.other), std::string::npos) << c.file << "\n" << text;
    }
}

}  // namespace

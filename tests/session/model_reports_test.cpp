// The model and class reports on a small hand-filled model: section order
// and masks, page headers, device tables, device statistics.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cs_model_input.h"
#include "cs_model_run.h"
#include "cs_solver.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_settings.h"
#include "report_print.h"
#include "report_fixture.h"
#include "session_fixture.h"
#include "session_parts.h"
#include "test_support.h"

namespace {

// Adds nothing of its own: it gives the tests below their suite name over rtest::ReportTest, whose
// helpers they use to fill the model at cur_list and to catch what a print routine writes. Tests
// that take other globals or device tables set them and put them back themselves.
class PlanModelReports : public rtest::ReportTest {};

TEST_F(PlanModelReports, SummaryHeaderAndMask) {
    LibPutResource("Main", "StudyName", "Study");
    CsNode *saturn = Node("saturn", 11);
    ClassDef("ONLINE");
    CsClass *cls = ClassOn(saturn, "ONLINE");
    cls->cpu_util = 42.5;
    cls->arrival_rate = 2.0;
    cls->response_time = 1500;
    saturn->cpu_util = 42.5;
    // A null node asks for the whole-system summary, where a node would give its detail report.
    // The second argument is a mask of sections to leave out, so 0 leaves out none.
    const std::string all = Write(nullptr, 0);
    // After the form feed the header is 80 columns wide: 13 for the title, 58 blanks, and 9 for
    // "Page", the number in its field and a closing blank. A longer title would have to take its
    // room from the blanks.
    EXPECT_TRUE(std::regex_search(all.substr(0, all.find('\n')), std::regex("^\fModel Summary {58}Page   1 $")))
        << all.substr(0, 100);
    EXPECT_NE(all.find("System Configuration"), std::string::npos);
    EXPECT_NE(all.find("System Statistics"), std::string::npos);
    EXPECT_NE(all.find("CPU Utilization (%)"), std::string::npos);
    EXPECT_NE(all.find("CPU Utilization (%)\n\n  No   Class/subcls  saturn   \n"), std::string::npos) << all;
    EXPECT_NE(all.find("\n   1  ONLINE          42.500  \n"), std::string::npos) << all;
    EXPECT_TRUE(stest::Reported("PRED_WRITTEN", "_cluster.pred"));

    // Bit 0 set leaves out the system configuration alone. The page header must still come first,
    // at offset 0, because it belongs to the page and not to the section that was dropped.
    const std::string masked = Write(nullptr, 1);
    EXPECT_EQ(masked.find("System Configuration"), std::string::npos);
    EXPECT_EQ(masked.find("\fModel Summary"), 0u);
    EXPECT_NE(masked.find("System Statistics"), std::string::npos);
    EXPECT_NE(masked.find("CPU Utilization (%)"), std::string::npos);
    // Every page holds at most 60 lines.
    std::size_t start = 0;
    // Goes from form feed to form feed. The search starts at start + 1 to step over the form feed
    // that opens the page; from start itself it would find that one again and the loop would stand
    // still. The last page has no successor and ends with the text.
    while (start < all.size()) {
        std::size_t end = all.find('\f', start + 1);
        if (end == std::string::npos) end = all.size();
        EXPECT_LE(std::count(all.begin() + start, all.begin() + end, '\n'), 60);
        start = end;
    }
    // With every bit set no section is left, and then not even a page header is written: the text
    // is empty.
    EXPECT_EQ(Write(nullptr, -1), "");
}

TEST_F(PlanModelReports, ClassByNodeFigures) {
    CsNode *saturn = Node("saturn", 11);
    CsNode *venus = Node("venus", 11);
    ClassDef("ONLINE");
    ClassDef("BATCH", 2);
    ClassOn(saturn, "ONLINE")->cpu_util = 30;
    ClassOn(saturn, "BATCH")->cpu_util = 10;
    ClassOn(venus, "ONLINE")->cpu_util = 5;
    // BATCH exists on venus without a figure. Its cell is expected as 0.000, not blank, since the
    // row is printed for saturn's sake.
    ClassOn(venus, "BATCH");
    CsFind(saturn->classes, "BATCH")->arrival_rate = 1.5;
    // The totals are set by hand to agree with the class figures: 30 + 10 on saturn and 5 + 0 on
    // venus.
    saturn->total_class->cpu_util = 40;
    venus->total_class->cpu_util = 5;
    // The fourth argument picks the figure: 1 is the CPU utilisation here, 2 the throughput below,
    // and 3 the response time in a later test. The title is only text to print, so the two have to
    // be kept in step by the caller.
    const std::string text = Capture([&](FILE *f) { CsPrintClusterStats(f, saturn, 0, 1, "CPU Utilization (%)", nullptr); });
    EXPECT_NE(text.find("  No   Class/subcls  saturn    venus    \n----- ------------- --------- --------- \n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("   1  ONLINE          30.000     5.000  \n"), std::string::npos) << text;
    EXPECT_NE(text.find("   2  BATCH           10.000     0.000  \n"), std::string::npos) << text;
    EXPECT_NE(text.find("     T o t a l        40.000     5.000 \n\n"), std::string::npos) << text;
    // ONLINE has no arrival rate on either node and loses its row, while BATCH keeps number 2 and
    // does not move up to 1. One node with a rate is enough for the row, so venus shows 0.000. The
    // star follows the figures of BATCH, defined with type 2, in this table but not in the
    // utilisation table above.
    const std::string rates =
        Capture([&](FILE *f) { CsPrintClusterStats(f, saturn, 0, 2, "System Throughputs (trans/sec)", nullptr); });
    EXPECT_NE(rates.find("   2  BATCH            1.500*    0.000* \n"), std::string::npos) << rates;
    EXPECT_EQ(rates.find("ONLINE"), std::string::npos) << rates;
}

TEST_F(PlanModelReports, DeviceNameHeadings) {
    CsNode *saturn = Node("saturn", 11);
    DiskOn(saturn, "DKA100");
    DiskOn(saturn, "DSA1$DKA100");
    DiskOn(saturn, "node:disk");
    const int numbers[] = {1, 2, 3};
    // The two routines write halves of one heading into the same stream, so their order matters:
    // the upper one leaves its line open and the lower one begins with the newline that closes it.
    // DKA100 has no second part and leaves its lower cell blank, and the colon of "node:disk"
    // comes out as an underscore.
    const std::string text = Capture([&](FILE *f) {
        CsPrintTopDeviceName(f, cur_list->disks, 3, numbers, nullptr);
        CsPrintBottomDeviceName(f, cur_list->disks, 3, numbers, nullptr);
    });
    EXPECT_EQ(text, "\n  No   Class         DKA100    DSA1$     node_    \n"
                    "        Subclass               DKA100    disk     \n");
}

// Each heading part as LibParseDevname splits the name: before the first of
// "$:_" above (with "$" when the name holds one, else "_", where more
// follows), the rest below; both cut to nine characters.
TEST_F(PlanModelReports, DeviceNameHeadingsOfEveryShape) {
    // A null bottom means that the name is not split, and the lower line then holds ten blanks:
    // the separator and an empty column of nine.
    struct Case {
        const char *name, *top, *bottom;
    };
    // "a_b$c" is split at the underscore, its first mark, yet shows "a$" above because the name
    // holds a dollar sign somewhere. "abc:" and "x$" end at their mark, so the mark is dropped and
    // nothing goes below. In "longheadname_longtailname" the cut at nine characters takes the mark
    // away along with the end of the head.
    const Case cases[] = {
        {"DKA100", "DKA100   ", nullptr},
        {"node01_sd3", "node01_  ", "sd3      "},
        {"abc:", "abc      ", nullptr},
        {"averyverylongname", "averyvery", nullptr},
        {"a_b$c", "a$       ", "b$c      "},
        {"longheadname_longtailname", "longheadn", "longtailn"},
        {"x$", "x        ", nullptr},
    };
    CsNode *saturn = Node("saturn", 11);
    std::string top = "\n  No   Class        ", bottom = "\n        Subclass    ";
    std::vector<int> numbers;
    for (const Case &c : cases) {
        DiskOn(saturn, c.name);
        // The headings are asked for by disk number, so the number is read back from the record
        // rather than taken to be the position in the table of cases.
        numbers.push_back(CsFind(cur_list->disks, c.name)->number);
        top += std::string(" ") + c.top;
        bottom += c.bottom ? std::string(" ") + c.bottom : std::string(10, ' ');
    }
    const int m = static_cast<int>(numbers.size());
    // The upper line is compared without a newline at its end, the lower one with it; a newline
    // added to the first routine would put an empty line into every disk table.
    EXPECT_EQ(Capture([&](FILE *f) { CsPrintTopDeviceName(f, cur_list->disks, m, numbers.data(), nullptr); }), top);
    EXPECT_EQ(Capture([&](FILE *f) { CsPrintBottomDeviceName(f, cur_list->disks, m, numbers.data(), nullptr); }),
              bottom + "\n");
}

// The disk tables printed together from one walk of the class entries are
// the tables each prints alone: groups, class and subclass rows (names past
// their columns' width), totals and page headings.
TEST_F(PlanModelReports, DiskTablesTogetherAreTheTablesAlone) {
    CsNode *a = Node("a", 11);
    CsNode *b = Node("b", 11);
    ClassDef("ONLINE");
    ClassDef("A_CLASS_NAME_OF_MANY_LETTERS");
    CsClass *online = ClassOn(a, "ONLINE");
    CsClass *other = ClassOn(a, "A_CLASS_NAME_OF_MANY_LETTERS");
    // No ClassOn call was made for b, yet the class is expected there. The check stops the test
    // before the loop below writes through the pointer.
    CsClass *online_b = CsFind(b->classes, "ONLINE");
    ASSERT_NE(online_b, nullptr);
    // Odd disks go to a and even ones to b. Disk 3 alone falls to the long-named class, with
    // utilisation 22.5, throughput 3.75 and wait 10.5; disks 1, 5 and 7 go to ONLINE. Eight disks
    // make the summary need a second group of columns, while each node's detail has four and needs
    // one.
    for (int i = 1; i <= 8; ++i) {
        CsNode *node = i % 2 ? a : b;
        CsClass *cls = i % 2 ? (i % 3 ? online : other) : online_b;
        const std::string name = std::string(node->name) + "_d" + std::to_string(i);
        DiskOn(node, name.c_str());
        DiskFigures(node, cls, name.c_str(), 7.5 * i, 1.25 * i);
        // DiskFigures is given only a utilisation and a throughput. The wait table needs slot 4 as
        // well, or its columns would all be zero and the comparison would say little about it.
        CsFind(cls->disks, name.c_str())->stats[4] = 3.5 * i;
    }
    CsSubclass *sub = vtest::AddSubclassOn(online, "a_subclass_of_long_name");
    ASSERT_NE(sub, nullptr);
    // LibAdd takes the address of a node pointer, so it is handed a local copy and the variable a
    // stays out of its reach.
    CsNode *owner = a;
    auto *entry = static_cast<CsDeviceRecord *>(
        LibAdd(&cur_list, &owner, CsHead(&sub->disks), nullptr, NODE_DISK_RECORD, "a_d1", 0, a->os_type, nullptr));
    ASSERT_NE(entry, nullptr);
    // One figure for each of the three tables: utilisation in slot 0, throughput in slot 2 and
    // wait in slot 4. The values differ, so a table that read another's slot would show it.
    entry->stats[0] = 2.5;
    entry->stats[2] = 0.5;
    entry->stats[4] = 1.5;
    // Page headings carry the date and the time of day. The two captures can fall on either side
    // of a second, so both texts have such stamps replaced by the same word before they are
    // compared.
    const std::regex date("[A-Z][a-z][a-z] [A-Z][a-z][a-z] [ 0-9][0-9] [0-9:]{8} [0-9]{4}");
    const char *titles[] = {"Disk Utilization (%)", "Disk Throughput (I/O/sec)", "Disk Wait Time Per Trans (msec)"};
    // The null entry prints the summary over both nodes, and the other two print a detail each.
    // The cast gives the braced list one element type.
    for (CsNode *node : {static_cast<CsNode *>(nullptr), a, b}) {
        SCOPED_TRACE(node ? node->name : "summary");
        // The page number is a global that the printing moves on. It goes back to 0 before each of
        // the two captures; otherwise the second would continue the first one's numbers and the
        // headings would differ.
        page_no = 0;
        std::string alone;
        for (int code : {7, 8, 9})
            alone += Capture([&](FILE *f) { CsPrintClsDisk(f, titles[code - 7], cur_list, node, code, nullptr); });
        page_no = 0;
        // Each table carries its title and its code together, in the order in which the single
        // prints ran. The joined print must keep that order for the texts to be equal.
        const std::vector<CsClsTable> tables{{titles[0], 7}, {titles[1], 8}, {titles[2], 9}};
        const std::string together =
            Capture([&](FILE *f) { EXPECT_EQ(CsPrintClsTables(f, cur_list, node, nullptr, true, tables), 1); });
        // The long class and the long subclass have figures on a only, so b's detail is not asked
        // for them. The class name is cut after twelve characters, "A_CLASS_NAME", while the
        // subclass name is printed whole.
        if (node != b) {
            EXPECT_NE(alone.find("A_CLASS_NAME "), std::string::npos) << alone;
            EXPECT_NE(alone.find("a_subclass_of_long_name "), std::string::npos) << alone;
        }
        EXPECT_EQ(std::regex_replace(together, date, "DATE"), std::regex_replace(alone, date, "DATE"));
    }
}

TEST_F(PlanModelReports, DiskTablesComeInGroupsOfSix) {
    CsNode *saturn = Node("saturn", 11);
    ClassDef("ONLINE");
    CsClass *cls = ClassOn(saturn, "ONLINE");
    for (int i = 1; i <= 7; ++i) {
        const std::string name = "d" + std::to_string(i);
        DiskOn(saturn, name.c_str());
        DiskFigures(saturn, cls, name.c_str(), 10.0 * i, i);
    }
    // Makes sure of the premise: with fewer than seven entries the table would not break into two
    // groups and the checks below would test something else.
    ASSERT_EQ(LibCount(cls->disks), 7);
    // Seven disks with utilisations 10 to 70 give six columns, then a new heading with d7 alone.
    // Each group has totals of its own: the second one's is 70.000, not a sum over all seven.
    const std::string text =
        Capture([&](FILE *f) { CsPrintClsDisk(f, "Disk Utilization (%)", cur_list, nullptr, 7, nullptr); });
    EXPECT_NE(text.find("  No   Class         d1        d2        d3        d4        d5        d6       \n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  No   Class         d7       \n"), std::string::npos) << text;
    std::string first_rule = " ---- -------------";
    for (int i = 0; i < 6; ++i) first_rule += " ---------";
    EXPECT_NE(text.find("\n" + first_rule + " \n"), std::string::npos) << text;
    // This rule has a single figure column, so it belongs to the group of d7. Its 19 unbroken
    // dashes are as wide as " ---- -------------" in the rule above, which keeps the columns in
    // line.
    EXPECT_NE(text.find("\n" + std::string(19, '-') + " --------- \n"), std::string::npos) << text;
    EXPECT_NE(text.find("   1  ONLINE          10.000    20.000    30.000    40.000    50.000    60.000  \n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("     T O T A L        70.000  \n"), std::string::npos) << text;
}

TEST_F(PlanModelReports, LateClassesAndDisksStayInsideTheTables) {
    // A class only the second node has and a disk numbered past the count,
    // as records added after the measurement may be: the tables hold them.
    CsNode *a = Node("a", 11);
    CsNode *b = Node("b", 11);
    ClassDef("ONLINE");
    CsClass *online = ClassOn(a, "ONLINE");
    ClassDef("LATE");
    CsClass *late = ClassOn(b, "LATE");
    // These two counts are the point of the set-up. Room reckoned from the first node's classes
    // would be one row short for LATE.
    ASSERT_EQ(LibCount(a->classes), 1);
    ASSERT_EQ(LibCount(b->classes), 2);
    DiskOn(a, "d1");
    DiskOn(b, "d2");
    DiskFigures(a, online, "d1", 10, 1);
    DiskFigures(b, late, "d2", 20, 2);
    // Two disks exist, so a number of 9 lies outside a table indexed by number and sized by count.
    // The disk is still expected in the second column.
    CsFind(cur_list->disks, "d2")->number = 9;
    // The 20.000 in the total comes from LATE, which only b has, so the total row has to gather
    // classes that the first node lacks. ONLINE has nothing on d2 and shows 0.000 there.
    const std::string text =
        Capture([&](FILE *f) { EXPECT_EQ(CsPrintClsDisk(f, "Disk Utilization (%)", cur_list, nullptr, 7, nullptr), 1); });
    EXPECT_NE(text.find("  No   Class         d1        d2       \n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n   1  ONLINE          10.000     0.000  \n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n     T O T A L        10.000    20.000  \n"), std::string::npos) << text;
    // The detail of b has a column for d2 only, again in spite of its number, and the total of
    // that single column is 20.000.
    const std::string detail =
        Capture([&](FILE *f) { EXPECT_EQ(CsPrintClsDisk(f, "Disk Utilization (%)", cur_list, b, 7, nullptr), 1); });
    EXPECT_NE(detail.find("\n     T O T A L        20.000  \n"), std::string::npos) << detail;
}

TEST_F(PlanModelReports, SubclassRowsSitUnderTheirClassAndStayOutOfTheTotals) {
    CsNode *a = Node("a", 11);
    CsNode *b = Node("b", 11);
    ClassDef("ONLINE");
    CsClass *on_a = ClassOn(a, "ONLINE");
    CsClass *on_b = CsFind(b->classes, "ONLINE");
    ASSERT_NE(on_b, nullptr);
    DiskOn(a, "d1");
    DiskOn(b, "d2");
    DiskFigures(a, on_a, "d1", 10, 1);
    DiskFigures(b, on_b, "d2", 20, 2);
    // Each node's subclass "query" with an entry of its node's disk.
    for (auto [node, cls, disk, u] : {std::tuple{a, on_a, "d1", 4.0}, std::tuple{b, on_b, "d2", 6.0}}) {
        // Both nodes get a subclass of the same name. The summary has to bring the two together in
        // one row, each with its figure under its own node's disk.
        CsSubclass *sub = vtest::AddSubclassOn(cls, "query");
        ASSERT_NE(sub, nullptr);
        CsNode *owner = node;
        auto *entry = static_cast<CsDeviceRecord *>(LibAdd(&cur_list, &owner, CsHead(&sub->disks), nullptr,
                                                           NODE_DISK_RECORD, disk, 0, node->os_type, nullptr));
        ASSERT_NE(entry, nullptr);
        entry->stats[0] = u;
    }
    // The label fills 20 columns: seven blanks of indent, the five letters and eight blanks. With
    // it the decimal points fall under those of the class row.
    const std::string query = std::string(7, ' ') + "query" + std::string(8, ' ');
    const std::string text =
        Capture([&](FILE *f) { EXPECT_EQ(CsPrintClsDisk(f, "Disk Utilization (%)", cur_list, nullptr, 7, nullptr), 1); });
    EXPECT_NE(text.find("\n   1  ONLINE          10.000    20.000  \n" + query + "   4.000     6.000  \n"),
              std::string::npos)
        << text;
    // Only the class rows are added up. With the subclass rows counted as well the totals would
    // read 14.000 and 26.000.
    EXPECT_NE(text.find("\n     T O T A L        10.000    20.000  \n"), std::string::npos) << text;
    const std::string detail =
        Capture([&](FILE *f) { EXPECT_EQ(CsPrintClsDisk(f, "Disk Utilization (%)", cur_list, b, 7, nullptr), 1); });
    EXPECT_NE(detail.find("\n   1  ONLINE          20.000  \n" + query + "   6.000  \n"), std::string::npos)
        << detail;
    EXPECT_NE(detail.find("\n     T O T A L        20.000  \n"), std::string::npos) << detail;
}

TEST_F(PlanModelReports, TopUtilisationsShowTheFourBusiestDisks) {
    CsNode *saturn = Node("saturn", 11);
    CsNode *venus = Node("venus", 11);
    saturn->cpu_util = 50;
    ClassDef("ONLINE");
    CsClass *cls = ClassOn(saturn, "ONLINE");
    // In falling order these are disk4 at 90, disk2 at 60, disk6 at 45 and disk5 at 30. The
    // remaining two, disk1 at 15 and disk3 at 5, fall outside the four that are shown.
    const double utils[] = {15, 60, 5, 90, 30, 45};
    for (int i = 0; i < 6; ++i) {
        const std::string name = "disk" + std::to_string(i + 1);
        DiskOn(saturn, name.c_str());
        DiskFigures(saturn, cls, name.c_str(), utils[i], 1);
    }
    (void)venus;
    // The same list shows nodes and disks. Saturn appears with its CPU at 50, while venus, whose
    // CPU utilisation was never set, gets no row.
    const std::string text = Capture([&](FILE *f) { CsPrintTopUtilDevice(f, nullptr, cur_list); });
    const auto at = [&](const char *name) { return text.find(std::string("\n") + name + " "); };
    EXPECT_NE(at("saturn"), std::string::npos) << text;
    EXPECT_EQ(at("venus"), std::string::npos) << text;
    EXPECT_LT(at("disk4"), at("disk2"));
    EXPECT_LT(at("disk2"), at("disk6"));
    EXPECT_LT(at("disk6"), at("disk5"));
    EXPECT_EQ(at("disk1"), std::string::npos) << text;
    EXPECT_EQ(at("disk3"), std::string::npos) << text;
    EXPECT_NE(text.find("  90.00     80.00      Disk      \n"), std::string::npos) << text;
}

// Equal utilisations come in the order the exchange scheme leaves them,
// which is not the list's: of two disks at 20 % after one at 10 % and
// before one at 30 %, the later comes first.
TEST_F(PlanModelReports, TopUtilisationsOfEqualDisksInTheExchangeOrder) {
    CsNode *saturn = Node("saturn", 11);
    saturn->cpu_util = 50;
    ClassDef("ONLINE");
    CsClass *cls = ClassOn(saturn, "ONLINE");
    // An exchange sort that swaps whenever a later figure is larger gives the expected order. Its
    // first pass turns a, b, c, d into d, a, c, b; the second brings c forward, giving d, c, a, b;
    // the third swaps a and b. A stable sort would leave b before c.
    const double utils[] = {10, 20, 20, 30, 5, 1, 2};
    for (int i = 0; i < 7; ++i) {
        const std::string name = std::string("disk_") + static_cast<char>('a' + i);
        DiskOn(saturn, name.c_str());
        DiskFigures(saturn, cls, name.c_str(), utils[i], 1);
    }
    const std::string text = Capture([&](FILE *f) { CsPrintTopUtilDevice(f, nullptr, cur_list); });
    const auto at = [&](const char *name) { return text.find(std::string("\n") + name + " "); };
    // A name that is not found gives npos, the largest position. Because disk_a is known to be
    // there, the chain of comparisons below also proves that d, c and b were found, each lying
    // before something that exists.
    ASSERT_NE(at("disk_a"), std::string::npos) << text;
    EXPECT_LT(at("disk_d"), at("disk_c"));
    EXPECT_LT(at("disk_c"), at("disk_b"));
    EXPECT_LT(at("disk_b"), at("disk_a"));
    for (const char *left_out : {"disk_e", "disk_f", "disk_g"}) EXPECT_EQ(at(left_out), std::string::npos) << text;
}

TEST_F(PlanModelReports, DetailServerWaitOnlyForOpenVms) {
    // Code 11 stands for a system that is not OpenVMS and 4 for one that is. Each turn starts from
    // a fresh model, so the node is taken anew from the head of cur_list.
    for (int os : {11, 4}) {
        CsClass *cls = FreshNodeWithClass(os);
        CsNode *node = cur_list->nodes;
        DiskOn(node, "d1");
        CsNode *owner = node;
        LibAdd(&cur_list, &owner, CsHead(&cls->servers), nullptr, NODE_SERVER_RECORD, "node", 0, os, nullptr);
        // Every server entry gets a figure in slots 0, 2 and 4. The wait table therefore has
        // something to print on both systems, and only the operating system can be the reason for
        // leaving it out.
        for (CsDeviceRecord *e = cls->servers; e; e = e->Next()) e->stats[0] = e->stats[2] = e->stats[4] = 3;
        ASSERT_NE(cls->servers, nullptr);
        const std::string text = Write(node, 0);
        EXPECT_EQ(text.rfind("\fModel Details", 0), 0u);
        EXPECT_NE(text.find("Server Utilization (%)"), std::string::npos) << os;
        // Compares two truth values, so it demands the table on OpenVMS and forbids it elsewhere
        // in one check. The utilisation table above is expected on both.
        EXPECT_EQ(text.find("Server Wait Time Per Trans (msec)") != std::string::npos, os == 4) << os;
    }
}

TEST_F(PlanModelReports, ClassDetailNameAndFailedWrite) {
    CsNode *saturn = Node("saturn", 11);
    ClassDef("ONLINE");
    ClassOn(saturn, "ONLINE");
    // The false asks for the class report instead of the model report. Its page title begins with
    // the node's name, and the message sent is a different one.
    const std::string text = Write(saturn, 0, false);
    EXPECT_EQ(text.rfind("\fsaturn  Class Details", 0), 0u) << text.substr(0, 80);
    EXPECT_TRUE(stest::Reported("CLAS_WRITTEN"));

    const std::string path = dir_.file("full.pred");
    {
        // The limit of 64 bytes makes the write fail partway. It sits in a block of its own so
        // that it is lifted before anything else is written.
        vtest::FileSizeLimit limit(64);
        // The return value is 1 even though the file could not be written. A caller learns of the
        // failure from the NOWRITE message, and the unfinished file must not remain on the disk.
        EXPECT_EQ(CsWriteModel(path.c_str(), cur_list, nullptr, nullptr, 0), 1);
    }
    EXPECT_TRUE(stest::Reported("NOWRITE", "full.pred"));
    EXPECT_FALSE(std::ifstream(path).good());
}

TEST_F(PlanModelReports, ConfigurationRowsAndPopulationGroups) {
    CsNode *pc = Node("pcs", 6);
    ClassDef("ONLINE");
    ClassOn(pc, "ONLINE")->w.user_count = 7;
    CsNode *odd = Node("oddball", 10);
    odd->ncpu = 2;
    // The memory is counted in units of which 2048 make a megabyte, so this value is printed as
    // 512.0.
    odd->total_memory = 2048.0 * 512;
    std::snprintf(odd->os_version, sizeof odd->os_version, "%s", "V1");
    for (int i = 0; i < 5; ++i) Node(("n" + std::to_string(i)).c_str(), 11);
    // A node state of -1 takes the node out of the report. Seven nodes remain: pcs, oddball and n0
    // to n4.
    Node("gone", 11)->node_state = -1;
    // The print starts at pcs and, with 1 as its third argument, goes on to the nodes after it:
    // the row of oddball is expected in the same text. The PC group shows its 7 users and "n/a"
    // where other nodes have their memory.
    const std::string config = Capture([&](FILE *f) { CsPrintConfig(f, pc, 1, nullptr); });
    EXPECT_NE(config.find("\npcs        PcGroup                         7     PcGroup        " + std::string(8, ' ') + "n/a\n"),
              std::string::npos)
        << config;
    // Code 10 is what the collector of a Solaris machine writes.
    EXPECT_NE(config.find("2     SunOS          V1       512.0\n"),
              std::string::npos)
        << config;

    // Six nodes fit side by side, so n4, the seventh, gets a second heading to itself.
    const std::string users =
        Capture([&](FILE *f) { CsPrintClusterCount(f, cur_list, "GLOBAL POPULATION DISTRIBUTION", nullptr); });
    EXPECT_NE(users.find("  No   Class Name   pcs       oddball   n0        n1        n2        n3       \n"),
              std::string::npos)
        << users;
    EXPECT_NE(users.find("  No   Class Name   n4       \n"), std::string::npos) << users;
    EXPECT_EQ(users.find("gone"), std::string::npos) << users;
    EXPECT_NE(users.find("   1  ONLINE          7     "), std::string::npos) << users;
    // The totals line ends, so the next page header starts a line of its own.
    EXPECT_EQ(users.substr(users.size() - 2), " \n") << users;
}

TEST_F(PlanModelReports, DiskConfigurationAndSets) {
    CsNode *saturn = Node("saturn", 11);
    DiskOn(saturn, "plain");
    // Added without a node, unlike the disks that come from DiskOn. The configuration is printed
    // from the disk list, so it has to cope with a record that no node refers to.
    CsDisk *orphan = static_cast<CsDisk *>(
        LibAdd(&cur_list, nullptr, nullptr, nullptr, DISK_RECORD, "orphan", 0, 0, nullptr));
    std::snprintf(CsFind(cur_list->disks, "plain")->Disk()->vendor, CS_TEXT_ROOM, "%s", "ACME");
    const std::string config = Capture([&](FILE *f) { CsPrintDiskConfig(f, nullptr, cur_list->disks, nullptr); });
    EXPECT_NE(config.find("   1   plain            "), std::string::npos) << config;
    EXPECT_NE(config.find("ACME"), std::string::npos) << config;
    // Fields that nobody filled in are expected as the words Unknown, NONE and N/A and not as
    // blanks.
    EXPECT_NE(config.find("Unknown         NONE            N/A             Unknown        \n"),
              std::string::npos)
        << config;
    // Without a disk set there is no disk-set section at all.
    EXPECT_EQ(Capture([&](FILE *f) { CsPrintDiskSetConfig(f, nullptr, cur_list->disks, nullptr); }), "");
    (void)orphan;
}

TEST_F(PlanModelReports, DiskStatisticsRowsAndOverall) {
    CsNode *saturn = Node("saturn", 11);
    ClassDef("ONLINE");
    CsClass *cls = ClassOn(saturn, "ONLINE");
    DiskOn(saturn, "busy");
    DiskOn(saturn, "idle");
    DiskOn(saturn, "quiet");
    DiskFigures(saturn, cls, "busy", 40, 20);
    DiskFigures(saturn, cls, "idle", 10, 0);
    // Idle has a utilisation but no throughput, so it gets no row, and quiet becomes number 2
    // although it is the third disk. In the overall line idle still counts as a disk but its 10 %
    // is not added: (40 + 20) / 3 is 20.00 and (0.40 + 0.20) / 3 is 0.20.
    DiskFigures(saturn, cls, "quiet", 20, 10);
    const std::string text = Capture([&](FILE *f) { CsPrintDiskStats(f, cur_list, nullptr, 0, nullptr); });
    EXPECT_NE(text.find("\n   1  busy              40.00%    20.00     0.40  "), std::string::npos) << text;
    EXPECT_NE(text.find("\n   2  quiet             20.00%    10.00     0.20  "), std::string::npos) << text;
    EXPECT_EQ(text.find("idle"), std::string::npos) << text;
    // Overall: utilisation and queue over the three logical disks, throughput summed.
    EXPECT_NE(text.find("    O v e r a l l       20.00%    30.00     0.20  "), std::string::npos) << text;
    // Printing may mark disks through member_mark. The marks have to be back at 0 afterwards,
    // since they live in the shared records and the next report would otherwise start with them
    // set.
    for (CsDisk *d = cur_list->disks; d; d = d->Next()) EXPECT_EQ(d->Disk()->io.member_mark, 0);
}

TEST_F(PlanModelReports, ClassStatisticsFillEveryColumn) {
    CsNode *saturn = Node("saturn", 11);
    ClassDef("ONLINE");
    CsClass *cls = ClassOn(saturn, "ONLINE");
    cls->w.transactions = 10;
    cls->w.user_count = 4;
    cls->response_time = 2500;
    cls->arrival_rate = 1.25;
    cls->cpu_util = 12.5;
    // The subclass is put under its class by hand, with its owning class filled in as a complete
    // record would have it.
    auto *sub = static_cast<CsSubclass *>(LibAllocStorage(CsHead(&cls->subclasses), SUBCLASS_RECORD, 0, 0));
    // The name points at a literal, which is not storage that may be freed or written. It is set
    // back to null right after the print, before the model is taken down.
    sub->name = const_cast<char *>("batch");
    sub->owning_class = cls;
    sub->w.transactions = 5;
    sub->response_time = 1000;
    sub->arrival_rate = 0.5;
    sub->cpu_util = 3;
    const std::string text = Capture([&](FILE *f) { CsPrintStats(f, saturn, 1, nullptr); });
    sub->name = nullptr;
    // Times are kept in milliseconds and printed in seconds, so 2500 becomes 2.50. The subclass
    // row has a blank where its class shows the user count.
    EXPECT_NE(text.find("\n ONLINE           4     2.50    1.25   12.5  "), std::string::npos) << text;
    EXPECT_NE(text.find("\n  batch                 1.00    0.50    3.0  "), std::string::npos) << text;
    EXPECT_NE(text.find("  T o t a l    "), std::string::npos) << text;
}

TEST(PlanReportNumbers, AFigureItsFieldCannotHoldGivesUpDecimals) {
    struct Case {
        const char *format;
        double value;
        const char *text;
    };
    // At three decimals 55765.651 takes nine columns, one too many for "%8.3f", so it is written
    // with two. 123456789.4 does not fit even without decimals and runs over whole, never cut.
    // "%.3f" names no width, so there is nothing to fit and all three decimals stay.
    const Case cases[] = {
        {"%8.3f", 12.5, "  12.500"},          {"%8.3f", 55765.651, "55765.65"},  {"%8.3f", 14100.0, "14100.00"},
        {"%8.3f", 123456789.4, "123456789"}, {"%6.1f", 16384.0, " 16384"},      {"%-6.1f", 16384.0, "16384 "},
        {"%8.3f", -2361.25, "-2361.25"},      {"%.3f", 123456.0, "123456.000"}, {"|%-9.0f|", 14100.0, "|14100    |"},
    };
    for (const Case &c : cases) EXPECT_EQ(rpt::Text(c.format, c.value), c.text) << c.format << " " << c.value;
    EXPECT_EQ(rpt::Text("%-*s|%3d|%-8.8s|%%", 6, "ab", 7, "abcdefghij"), "ab    |  7|abcdefgh|%");
    // Long doubles follow the same rule: 12345.25 in five columns loses its only decimal, while
    // "%Lf" without a width keeps its six.
    EXPECT_EQ(rpt::Text("%ld|%zu|%c|%Lf|%5.1Lf", -5L, std::size_t{3}, 'x', 1.5L, 12345.25L), "-5|3|x|1.500000|12345");
}

// printf's own text: the report formatter writes common conversions itself
// and must round and pad exactly as printf does (halfway cases, negative
// zero, tiny and huge values, every precision), and hand the rest (other
// flags, h and hh sizes, non-finite values) on.
std::string PrintfText(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string PrintfText(const char *format, ...) {
    va_list args;
    va_start(args, format);
    // The first vsnprintf call only measures, and it uses up its argument list in doing so. The
    // copy has to be taken before that call; reading args a second time would be undefined.
    va_list again;
    va_copy(again, args);
    std::string text(static_cast<std::size_t>(std::vsnprintf(nullptr, 0, format, args)), '\0');
    // The size passed is one more than the string's length, because vsnprintf also writes a
    // closing zero. It lands on the string's own terminator.
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    va_end(args);
    return text;
}

// A fixed-point figure in its field as printf writes it with the most
// decimals up to `precision` that a field of `width` holds.
std::string FittedText(const std::string &flags, int width, int precision, double v) {
    const std::string format = "%" + flags + "*.*f";
    std::string text;
    // Tries the most decimals first and stops at the first text that fits. For 0.5 in a field of 8
    // with nine decimals the lengths are 11, 10, 9 and then 8, so "0.500000" is the answer. If
    // nothing fits, the last text, without decimals, is returned wider than the field.
    for (int p = precision; p >= 0; --p) {
        text = PrintfText(format.c_str(), width, p, v);
        if (static_cast<int>(text.size()) <= width) break;
    }
    return text;
}

TEST(PlanReportNumbers, FiguresAreWrittenAsPrintfWritesThem) {
    // The fixed seed draws the same numbers on every run, so a figure that fails can be met again.
    std::mt19937_64 draw(7);
    // Chosen for their edges: both zeros, the smallest positive double 5e-324, figures such as
    // 999.9995 where rounding may carry into a new digit, and 4503599627370497, which is 2^52 + 1
    // and lies where doubles have no room left for a fraction.
    std::vector<double> values = {0.0,     -0.0,    0.0005,   0.0015,  0.125,    2.5,     -2.5,    1e-300,
                                  5e-324,  1e300,   -1e15,    999.9995, 0.9995,  1.0 / 3, 4503599627370497.0,
                                  12345.6785};
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 4000; ++i) {
        // The exponent runs from -6 to 7, so these figures reach from far below the last printed
        // decimal to well past what eight columns hold with three decimals.
        values.push_back(unit(draw) * std::pow(10.0, static_cast<int>(draw() % 14) - 6));
        // Halfway at three decimals in decimal, not quite in binary.
        values.push_back(static_cast<double>(static_cast<int>(draw() % 2000001) - 1000000) / 1000.0 + 0.0005);
        // Exactly halfway in binary.
        values.push_back(static_cast<double>(static_cast<int>(draw() % 200001) - 100000) / 64.0);
    }
    for (double v : values) {
        // Three forms for each precision: no field, where the text must be plain printf's; a field
        // of 8, which is too narrow for the higher precisions; and a left-justified field of 12.
        for (int p = 0; p <= 9; ++p) {
            ASSERT_EQ(rpt::Text("%.*f", p, v), PrintfText("%.*f", p, v)) << v << " " << p;
            ASSERT_EQ(rpt::Text("%*.*f", 8, p, v), FittedText("", 8, p, v)) << v << " " << p;
            ASSERT_EQ(rpt::Text("%-*.*f", 12, p, v), FittedText("-", 12, p, v)) << v << " " << p;
        }
        // A sign or a blank takes a column and zeros replace the padding, so flags can change how
        // many decimals still fit. The expected text therefore goes through the same fitting.
        for (const char *flags : {"+", " ", "0", "-+"})
            ASSERT_EQ(rpt::Text((std::string("%") + flags + "*.*f").c_str(), 9, 3, v), FittedText(flags, 9, 3, v))
                << flags << " " << v;
        // The expected side is printf alone, without fitting. So "%12.4g" and "%-14F" keep their
        // full text although they name a width: 1e300 under "%-14F" runs far past 14 columns with
        // its six decimals. Giving up decimals belongs to the lower-case f.
        ASSERT_EQ(rpt::Text("%f|%.0f|%+.3f|% .2f|%#.0f|%e|%12.4g|%-14F", v, v, v, v, v, v, v, v),
                  PrintfText("%f|%.0f|%+.3f|% .2f|%#.0f|%e|%12.4g|%-14F", v, v, v, v, v, v, v, v))
            << v;
    }
    // Infinities and NaN have no decimals to give up, so they are expected exactly as printf pads
    // them.
    for (double v : {HUGE_VAL, -HUGE_VAL, std::nan("")})
        EXPECT_EQ(rpt::Text("%8.3f|%-6.1f|%f", v, v, v), PrintfText("%8.3f|%-6.1f|%f", v, v, v)) << v;
    // "%hd" and "%hhd" receive an int and have to narrow it: 70000 becomes 4464 as a short and 112
    // as a signed char. The smallest int is written as a subtraction because 2147483648 on its own
    // does not fit an int.
    for (int v : {0, 7, -7, 12345, -2147483647 - 1, 2147483647, 70000})
        EXPECT_EQ(rpt::Text("%d|%5d|%-5d|%05d|%+d|%.3d|%hd|%hhd|%i", v, v, v, v, v, v, v, v, v),
                  PrintfText("%d|%5d|%-5d|%05d|%+d|%.3d|%hd|%hhd|%i", v, v, v, v, v, v, static_cast<short>(v),
                             static_cast<signed char>(v), v))
            << v;
    // Nine thousand million does not fit 32 bits, so a formatter that read these arguments as int
    // would print other digits.
    EXPECT_EQ(rpt::Text("%ld|%lld|%zd|%12ld", -9000000000L, 9000000000LL, std::size_t{5}, 42L),
              "-9000000000|9000000000|5|          42");
    // Read from a volatile, so that the optimiser does not see the null
    // the test means to pass (-Wformat-overflow).
    const char *volatile null_text = nullptr;
    EXPECT_EQ(rpt::Text("%s|%-7s|%7s|%.2s|%-9.3s|", "abc", "abc", "abc", "abc", "abcdef"),
              "abc|abc    |    abc|ab|abc      |");
    // A null text is expected as the word "(null)". The expected side passes that word itself,
    // since giving printf a null for "%s" is undefined.
    EXPECT_EQ(rpt::Text("[%s]", null_text), PrintfText("[%s]", "(null)"));
    EXPECT_EQ(rpt::Text("plain text, no conversion"), "plain text, no conversion");
}

// Figures at or near a whole number of units of their last decimal (those
// rounded before they are printed, their sums, and ones a quarter of a unit
// off either way, where the digits are taken from that number or left to
// the general conversion) are written as printf writes them, in a field
// and alone, and by AppendFixed as by Text.
TEST(PlanReportNumbers, FiguresNearTheirLastDecimalAreWrittenAsPrintfWritesThem) {
    std::mt19937_64 draw(11);
    // 1099511627775 is 2^40 - 1 and 0x1p40 the next whole number, so both sides of that power of
    // two are tried, as are figures just under or at a quarter and a half of a thousandth.
    std::vector<double> values = {0.0005 - 1e-18, 0.00025, -0.00025, 0.00075, 99999.9995, 1099511627775.0, 1e12,
                                  -1e12, 0x1p40, -0x1p40, 0.001, -0.001, -0.0004};
    for (int i = 0; i < 3000; ++i) {
        const auto n = static_cast<long long>(draw() % 20000001) - 10000000;
        const int p = static_cast<int>(draw() % 10);
        const double unit = std::pow(10.0, -p);
        // A whole number of units of the last decimal: n = 1234567 with p = 3 gives 1234.567, up
        // to the rounding of the multiplication. That small error is wanted, as real figures carry
        // it too.
        const double figure = static_cast<double>(n) * unit;
        values.push_back(figure);
        values.push_back(std::floor(figure * 1000.0 + 0.5) / 1000.0);
        // The distances are parts of one unit, taken to both sides: just under, at and just over a
        // quarter, and close to a half, where rounding is about to turn.
        for (double off : {0.2499, 0.25, 0.2501, 0.49})
            for (double sign : {-1.0, 1.0}) values.push_back(figure + sign * off * unit);
        // Each term is rounded to three decimals before it is added. The twenty small binary
        // errors pile up, so the sum lies near a whole number of thousandths and seldom exactly on
        // one.
        double sum = 0.0;
        for (int k = 0; k < 20; ++k) sum += std::floor(figure * (k + 1) * 1000.0 + 0.5) / 1000.0;
        values.push_back(sum);
    }
    for (double v : values) {
        for (int p = 0; p <= 9; ++p) {
            ASSERT_EQ(rpt::Text("%.*f", p, v), PrintfText("%.*f", p, v)) << v << " " << p;
            ASSERT_EQ(rpt::Text("%*.*f", 8, p, v), FittedText("", 8, p, v)) << v << " " << p;
            ASSERT_EQ(rpt::Text("%-*.*f", 12, p, v), FittedText("-", 12, p, v)) << v << " " << p;
            // The string starts with a letter so that the check sees whether AppendFixed adds to
            // what is there; the letter is taken off again before the comparison.
            std::string appended = "x";
            rpt::AppendFixed(appended, 8, p, v);
            ASSERT_EQ(appended.substr(1), FittedText("", 8, p, v)) << v << " " << p;
        }
    }
}

// A row of figures added one after another, where the same value comes
// again with another width or precision, the same bits again after another
// value, zero after its negative, and values that are not finite: each is
// what it would be alone.
TEST(PlanReportNumbers, FiguresAppendedInTurnAreEachWhatItIsAlone) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        int width, precision;
        double value;
    };
    // The order of the rows is the test. 0.0 and -0.0 are equal under == yet print as 0.000 and
    // -0.000, and a NaN is not even equal to itself, so recognising a repeated figure by == would
    // go wrong. 99999.9995 rounds up to 100000.00 at two decimals, nine columns, and ends as
    // 100000.0.
    const Case cases[] = {
        {8, 3, 0.075},  {8, 3, 0.075},    {8, 2, 0.075},  {9, 2, 0.075},   {8, 3, 0.075},  {8, 3, 0.0751},
        {8, 3, 0.075},  {8, 3, 0.0},      {8, 3, -0.0},   {8, 3, -0.0},    {8, 3, 0.0},    {9, 3, 0.0},
        {8, 3, nan},    {8, 3, nan},      {8, 3, -nan},   {8, 3, inf},     {8, 3, -inf},   {8, 3, -inf},
        {8, 3, 1e300},  {8, 3, 1e300},    {80, 3, 1e300}, {8, 3, 12345.678}, {8, 0, 12345.678}, {8, 3, 12345.678},
        {8, 61, 0.5},   {8, 61, 0.5},     {8, 9, 0.5},    {3, 9, 0.5},     {8, 3, 99999.9995}, {8, 3, 99999.9995},
    };
    // Both strings grow side by side and are compared whole after every step, so harm done to
    // earlier text shows as well as a wrong new figure.
    std::string row = "x";
    std::string expected = "x";
    for (const Case &c : cases) {
        rpt::AppendFixed(row, c.width, c.precision, c.value);
        expected += FittedText("", c.width, c.precision, c.value);
        ASSERT_EQ(row, expected) << c.width << " " << c.precision << " " << c.value;
    }
}

// A response appended to a row is what Response of the same conversion
// gives, saturated or not: figures that fit, that give up decimals, that
// are wider than the field and wider than "SAT", and not finite.
TEST(PlanReportNumbers, ResponsesAppendedAreWhatResponseGives) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0, -0.0, 0.0625, 12.3456, -3.2, 99999.9995, 123456789.5, 1e300, nan, inf, -inf};
    // Widths 2 and 1 are narrower than the three letters of "SAT", and 0 means no field at all.
    // Together with 12 and 9 they cover padding, an exact fit and running over.
    const int fields[][2] = {{12, 3}, {9, 3}, {2, 1}, {1, 0}, {0, 2}};
    std::string row = "ab";
    std::string expected = "ab";
    for (const double value : values)
        for (const auto &field : fields)
            for (const bool saturated : {false, true}) {
                // Builds the conversion that Response takes from the same two numbers that
                // AppendResponse gets directly, for instance "%12.3f" from 12 and 3.
                const std::string format = "%" + std::to_string(field[0]) + "." + std::to_string(field[1]) + "f";
                rpt::AppendResponse(row, field[0], field[1], value, saturated);
                expected += rpt::Response(format.c_str(), value, saturated);
                ASSERT_EQ(row, expected) << format << " " << value << (saturated ? " saturated" : "");
            }
}

// Texts and counts appended to a row are what "%-<width>s" and "%<width>d"
// write: shorter, as long as and longer than the field, empty, no field,
// negative counts and the ends of the range.
TEST(PlanReportNumbers, TextsAndCountsAppendedAreWhatTheirFormatsWrite) {
    // "exactly15chars." fills the widest field to the last column. The text with "%d" inside must
    // come out unchanged: it is an argument and never a format.
    const char *texts[] = {"", "a", "sd17", "exactly15chars.", "a name longer than its field", "with %d in it"};
    // 1000 needs four columns and must run over a field of 3 instead of being cut. INT_MIN has no
    // positive counterpart in an int, so code that first turns the sign round would overflow on
    // it.
    const int counts[] = {0, 7, -7, 999, 1000, -99, 123456, INT_MAX, INT_MIN};
    const int widths[] = {0, 1, 3, 7, 15};
    std::string row = "|";
    std::string expected = "|";
    for (const int width : widths) {
        for (const char *text : texts) {
            rpt::AppendLeft(row, text, width);
            expected += rpt::Text("%-*s", width, text);
            ASSERT_EQ(row, expected) << "\"" << text << "\" in " << width;
        }
        for (const int count : counts) {
            rpt::AppendInt(row, width, count);
            expected += rpt::Text("%*d", width, count);
            ASSERT_EQ(row, expected) << count << " in " << width;
        }
    }
}

TEST_F(PlanModelReports, WideFiguresAndTextsKeepTheColumns) {
    CsNode *saturn = Node("saturn", 11);
    std::snprintf(saturn->os_version, sizeof saturn->os_version, "%s", "5.10 Gene");
    saturn->total_memory = 16384.0 * 2048;
    ClassDef("ONLINE", 7);
    // The class is defined with type 7, whose text "Single-Threaded Server" has 22 characters. The
    // class information table further down relies on it.
    CsClass *cls = ClassOn(saturn, "ONLINE");
    cls->w.transactions = 1;
    cls->w.user_count = 12;
    cls->w.total_io = 77799.749;
    // 14100000 ms are 14100 seconds, too wide for the usual decimals in both tables: the
    // statistics write 14100.0 and the response time table 14100.00. The star must stay directly
    // behind the figure.
    cls->response_time = 14100000.0;
    cls->arrival_rate = 0.0001;
    cls->cpu_util = 50.24;
    const std::string stats = Capture([&](FILE *f) { CsPrintStats(f, saturn, 1, nullptr); });
    EXPECT_NE(stats.find("\n ONLINE          12  14100.0*   0.00*  50.2  "), std::string::npos) << stats;
    // The I/O figure 77799.749 gives up all its decimals and is rounded to 77800, not cut to
    // 77799.
    EXPECT_NE(stats.find("  77800  \n"), std::string::npos) << stats;
    const std::string times =
        Capture([&](FILE *f) { CsPrintClusterStats(f, saturn, 1, 3, "Response Time (sec)", nullptr); });
    EXPECT_NE(times.find("\n   1  ONLINE        14100.00* \n"), std::string::npos) << times;

    // A type text longer than its 12 columns widens the column and its rule.
    const std::string info = Capture([&](FILE *f) { CsPrintClassInfo(f, cur_list->class_defs, nullptr); });
    EXPECT_NE(info.find("  No    Class Name     Class Type               Growth Value  \n"
                        " ----- -------------- ------------------------ -------------- \n"
                        "    1   ONLINE         Single-Threaded Server          0.000  \n"),
              std::string::npos)
        << info;
    // A version text longer than 7 widens its column; the memory stays under "Mb".
    const std::string config = Capture([&](FILE *f) { CsPrintConfig(f, saturn, 0, nullptr); });
    // The version "5.10 Gene" has nine characters, two more than its column. The heading and the
    // rule move "Mb" to the right with it, so 16384 still ends below its own heading.
    EXPECT_NE(config.find("Version    Mb\n"), std::string::npos) << config;
    EXPECT_NE(config.find("-------    -----\n"), std::string::npos) << config;
    EXPECT_NE(config.find(" 5.10 Gene  16384\n"), std::string::npos) << config;
}

TEST_F(PlanModelReports, ModelInputPathsAndMask) {
    CsNode *saturn = Node("saturn", 11);
    saturn->ncpu = 4;
    saturn->total_memory = 2048;
    ClassDef("ONLINE");
    ClassOn(saturn, "ONLINE")->w.mpl = 3;
    const std::string cwd = std::filesystem::current_path();
    // The reports are named without a directory, so the test steps into its temporary one first.
    // It steps back before reading, and the files are then opened by their full paths.
    std::filesystem::current_path(dir_.path());
    // The name decides the file: "x" has no extension and becomes "x.modl", while "TT" and "y.txt"
    // are used as they stand. The last argument is again a mask of parts to leave out: bit 0 drops
    // the system configuration and bit 27 the input table.
    EXPECT_EQ(CsWriteInput("x", cur_list, saturn, saturn->number, nullptr, 0), 1);
    EXPECT_EQ(CsWriteInput("TT", cur_list, saturn, saturn->number, nullptr, 1), 1);
    EXPECT_EQ(CsWriteInput("y.txt", cur_list, saturn, saturn->number, nullptr, 1 << 27), 1);
    std::filesystem::current_path(cwd);
    const std::string full = vtest::ReadFile(dir_.file("x.modl"));
    EXPECT_EQ(full.rfind("\fMODEL INPUT", 0), 0u) << full.substr(0, 80);
    EXPECT_NE(full.find("MODEL INPUT:  SYSTEM CONFIGURATION."), std::string::npos);
    EXPECT_NE(full.find("| NODE NAME | saturn    | | CPU TYPE  |"), std::string::npos) << full;
    // A total memory of 2048 units is one megabyte, and the multiprogramming level of 3 set above
    // is printed with two decimals.
    EXPECT_NE(full.find("| TOTAL MEM | 1.0    Mb |"), std::string::npos) << full;
    EXPECT_NE(full.find("   1  ONLINE         3.00        0.00       0.000  \n"), std::string::npos) << full;
    EXPECT_TRUE(stest::Reported("MDL_WRITTEN", "x.modl"));

    const std::string terminal = vtest::ReadFile(dir_.file("TT"));
    EXPECT_EQ(terminal.find("SYSTEM CONFIGURATION"), std::string::npos);
    EXPECT_NE(terminal.find("Model Input Information"), std::string::npos);
    const std::string no_table = vtest::ReadFile(dir_.file("y.txt"));
    EXPECT_NE(no_table.find("SYSTEM CONFIGURATION"), std::string::npos);
    EXPECT_EQ(no_table.find("Model Input Information"), std::string::npos);
}

TEST_F(PlanModelReports, DiskSetRowsWithMembers) {
    CsNode *saturn = Node("saturn", 11);
    DiskOn(saturn, "plain");
    DiskOn(saturn, "set1");
    DiskOn(saturn, "m1");
    DiskOn(saturn, "m2");
    CsDisk *set = CsFind(cur_list->disks, "set1");
    CsDisk *m1 = CsFind(cur_list->disks, "m1");
    CsDisk *m2 = CsFind(cur_list->disks, "m2");
    // Type 1 prints as "HBVS" and type 3 as "Stripe". The set has no size of its own, and the 2 in
    // its row is the number of members added below. The size of -1 on m2 is printed as 0, and
    // plain, which has no type and no members, has no row.
    set->Disk()->diskset_type = 1;
    LibDisksetAdd(set, m1);
    LibDisksetAdd(set, m2);
    m1->Disk()->diskset_type = 3;
    m1->Disk()->diskset_size = 4;
    m2->Disk()->diskset_size = -1;
    const std::string text = Capture([&](FILE *f) { CsPrintDiskSetConfig(f, nullptr, cur_list->disks, nullptr); });
    const std::string rule = " --------------------- ---------------- --------- ----------- -------- \n";
    // A typed disk with a size of its own is a master too, even without members.
    EXPECT_EQ(After(text, "Diskset Configuration Information"),
              "\n\n"
              "                        Diskset          Disk      Set         Set     \n"
              "  Diskset               Members          Type      Type        Size    \n" +
                  rule +
                  "  set1                                             HBVS        2       \n"
                  "                        m1                         Stripe      4       \n"
                  "                        m2                                     0       \n" +
                  rule +
                  "  m1                                               Stripe      4       \n" + rule)
        << text;
    // A node report goes through the node's entries and prints the same rows;
    // a node without disk entries prints nothing.
    const std::string node_text = Capture([&](FILE *f) { EXPECT_EQ(CsPrintDiskSetConfig(f, saturn, cur_list->disks, nullptr), 1); });
    EXPECT_EQ(After(node_text, "Diskset Configuration Information"), After(text, "Diskset Configuration Information"));
    CsNode *bare = Node("bare", 11);
    // A node without disk entries returns 0, where the node with entries above returned 1.
    EXPECT_EQ(Capture([&](FILE *f) { EXPECT_EQ(CsPrintDiskSetConfig(f, bare, cur_list->disks, nullptr), 0); }), "");
}

TEST_F(PlanModelReports, NetAndBridgeRouterRows) {
    Node("saturn", 11);
    auto *net = static_cast<CsNet *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, NET_RECORD, "lan0", 0, 0, nullptr));
    // The slots are utilisation, queue length and throughput, but the columns show throughput
    // before queue length: 12.50, 140.00, 0.25.
    net->stats[0] = 12.5;
    net->stats[1] = 0.25;
    net->stats[2] = 140;
    auto *known = static_cast<CsBrouter *>(
        LibAdd(&cur_list, nullptr, nullptr, nullptr, BROUTER_RECORD, "br1", 0, 0, nullptr));
    auto *odd = static_cast<CsBrouter *>(
        LibAdd(&cur_list, nullptr, nullptr, nullptr, BROUTER_RECORD, "br2", 0, 0, nullptr));
    known->stats[0] = 30;
    known->stats[1] = 1.5;
    known->stats[2] = 250;
    // Only one model is loaded below, so number 2 finds no type. The row then says "unknown" for
    // type, utilisation and queue length, while the throughput of 7.25 is still printed.
    odd->Brouter()->brouter_model = 2;   // past the table
    odd->stats[2] = 7.25;
    DevModelEntry brs{};
    std::snprintf(brs.model, sizeof brs.model, "%s", "ROUTERMODEL500");
    brs.number = 1;
    // Loads a table that belongs to the whole program, with its count beside it. It is freed at
    // the end of the test so that later ones do not find this model. The 14 letters of the name
    // are cut to ten in the report.
    LibDevTableLoad(&dec_brs_device, &no_dec_brs, &brs, 1);
    known->Brouter()->brouter_model = 1;
    auto *token = static_cast<CsNet *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, NET_RECORD, "ring", 0, 0, nullptr));
    token->Net()->net_type = LIB_NET_TOKENRING;
    auto *tr = static_cast<CsAdapter *>(
        LibAdd(&cur_list, nullptr, nullptr, nullptr, ADAPTER_RECORD, "tra", 0, 0, nullptr));
    auto *lost = static_cast<CsAdapter *>(
        LibAdd(&cur_list, nullptr, nullptr, nullptr, ADAPTER_RECORD, "lost", 0, 0, nullptr));
    ASSERT_NE(tr, nullptr);
    ASSERT_NE(lost, nullptr);
    // No adapter type is set for this one. Its "DEQRA" goes with the token ring net it is attached
    // to.
    tr->attach = token;
    tr->stats[0] = 5;
    tr->stats[1] = 0.05;
    tr->stats[2] = 60;
    // With neither a net nor a usable type the adapter is printed like the unknown router:
    // throughput only.
    lost->attach = nullptr;
    lost->Adapter()->adapter_type = 9;
    lost->stats[2] = 1.5;
    struct Case {
        int code;
        const char *title;
        const char *body;
    };
    const Case cases[] = {
        {1, "Interconnect Statistics",
         "\n\n                                             Avg      Queue    \n"
         "                        %Util    Thrput    Length   \n"
         "  No  Interconnect               pkt/sec   (pkts)   \n"
         " ---- --------------- --------- --------- --------- \n"
         "   1  lan0               12.50    140.00      0.25  \n"
         "   2  ring                0.00      0.00      0.00  \n\n"},
        {3, "Bridge/router Statistics",
         "\n\n                                             Avg      Queue    \n"
         "                                   %Util     Thrput    Length   \n"
         "  No  Bridge/router     Type                 pkt/sec   (pkts)   \n"
         " ---- --------------- ----------- --------- --------- --------- \n"
         "   1  br1             ROUTERMODE     30.00    250.00      1.50  \n"
         "   2  br2              unknown     unknown      7.25   unknown  \n\n"},
        {4, "Adapter Statistics",
         "\n\n                                             Avg      Queue    \n"
         "                                   %Util     Thrput    Length   \n"
         "  No  Adapter           Type                 pkt/sec   (pkts)   \n"
         " ---- --------------- ----------- --------- --------- --------- \n"
         "   1  tra             DEQRA           5.00     60.00      0.05  \n"
         "   2  lost             unknown     unknown      1.50   unknown  \n\n"},
    };
    for (const Case &c : cases) {
        const std::string text = Capture([&](FILE *f) { CsPrintNetStats(f, cur_list, c.code, nullptr); });
        EXPECT_EQ(After(text, c.title), c.body) << c.code << "\n" << text;
    }
    LibDevTableFree(&dec_brs_device, &no_dec_brs);
}

TEST_F(PlanModelReports, SoftwareServerRows) {
    CsNode *saturn = Node("saturn", 11);
    ClassDef("ONLINE");
    CsClass *cls = ClassOn(saturn, "ONLINE");
    // The population is a whole number rounded up: 2.2 is printed as 3 in every row.
    cls->w.mpl = 2.2;
    struct Row {
        const char *name;
        int type;
        double util, queue, tput, response, service;
    };
    // Only the types 2 and 3 show a utilisation; the others have "n/a", even multi with its 50. At
    // 100 % the text is "Sat.". "single" has a response of 50 ms, below its service time of 100
    // ms, which cannot be, so the service time is printed in its place: 0.100.
    const Row rows[] = {
        {"multi", 1, 50, 1.5, 4, 300, 100},
        {"single_busy", 2, 100, 9.5, 10, 2000, 100},
        {"single", 2, 45.5, 0.8, 4.55, 50, 100},
        {"vcpu", 3, 99.9, 2, 3, 700, 250},
        {"a_long_server_name_cut", 7, 0, 0, 0, 0, 0},
    };
    for (const Row &r : rows) {
        CsSserver *s = Sserver(saturn, cls, r.name);
        ASSERT_NE(s, nullptr) << r.name;
        s->Call()->sserver_type = r.type;
        s->Call()->service_time = r.service;
        s->stats[0] = r.util;
        s->stats[1] = r.queue;
        s->stats[2] = r.tput;
        s->stats[3] = r.response;
    }
    // The count is a global beside the list and has to be set by hand. Further down it is put to 0
    // with the servers still in the list, and that alone makes the section vanish.
    nsservers = LibCount(cur_list->sservers);
    const std::string text = Capture([&](FILE *f) { CsPrintServerStats(f, cur_list, nullptr); });
    EXPECT_EQ(After(text, "Software Server Statistics"),
              "\n\n                                                    Avg       Serv     Resp   \n"
              "       Software                    Util    Thrupt   Queue     Time     Time   \n"
              "  No   Server Name      Type Pop.   (%)    /sec     Length    (sec)    (sec)  \n"
              " ---- ----------------- ---- ---- ------- -------- -------- -------- -------- \n"
              "   1  multi             Mult   3    n/a     4.000      1.5    0.100    0.300  \n"
              "   2  single_busy       Sing   3    Sat.   10.000      9.5    0.100    2.000  \n"
              "   3  single            Sing   3   45.5%    4.550      0.8    0.100    0.100  \n"
              "   4  vcpu              Virt   3   99.9%    3.000      2.0    0.250    0.700  \n"
              "   5  a_long_server_nam Unkn   3    n/a     0.000      0.0    0.000    0.000  \n\n")
        << text;
    // The raised response time is printed, not stored.
    EXPECT_EQ(CsFind(cur_list->sservers, "single")->stats[3], 50);
    nsservers = 0;
    EXPECT_EQ(Capture([&](FILE *f) { CsPrintServerStats(f, cur_list, nullptr); }), "");
}

TEST_F(PlanModelReports, ChannelUtilisationOfUsedPorts) {
    CsNode *saturn = Node("saturn", 11);
    DiskOn(saturn, "d1");
    CsServer *server = CsFind(cur_list->servers, "saturn");
    ASSERT_NE(server, nullptr);
    std::snprintf(server->Server()->server_model, sizeof server->Server()->server_model, "%s", "HSX50");
    server->Server()->channel_util[0] = 0.255;
    server->Server()->channel_util[1] = 0.5;
    server->Server()->channel_util[2] = 0.75;   // past the ports of an unknown model
    // A second server of a known model with two channels: ports 0 to 3.
    CsNode *venus = Node("venus", 11);
    DiskOn(venus, "d2");
    CsServer *known = CsFind(cur_list->servers, "venus");
    ASSERT_NE(known, nullptr);
    std::snprintf(known->Server()->server_model, sizeof known->Server()->server_model, "%s", "HSJ40");
    for (int c = 0; c < 10; ++c) known->Server()->channel_util[c] = 0.01 * (c + 1);
    // The wanted model is the second entry, so the lookup has to go by name. OTHER has the same
    // number but no channels; taking the first entry would lose the rows of ports 2 and 3.
    DevModelEntry hsc[2] = {};
    std::snprintf(hsc[0].model, sizeof hsc[0].model, "%s", "OTHER");
    std::snprintf(hsc[1].model, sizeof hsc[1].model, "%s", "HSJ40");
    hsc[0].number = hsc[1].number = 1;
    // Two channels give four rows: each channel has two ports.
    hsc[1].channels = 2;
    LibDevTableLoad(&dec_hsc_info, &no_dec_hsc, hsc, 2);
    // The print routine takes no server list as an argument. The head of the list and the count
    // reach it through these two globals.
    mapserver = cur_list->servers;
    max_clu_server = LibCount(cur_list->servers);
    const std::string text = Capture([&](FILE *f) { CsPrintChanUtil(f, nullptr, nullptr); });
    EXPECT_EQ(After(text, "TOTAL CHANNEL UTILIZATION (%)"),
              "\n\n  Server Name      Type      Channel   Channel  \n"
              "                                        Util %  \n"
              " ---------------- --------- --------- --------- \n"
              "  saturn           HSX50           0     25.50  \n"
              "  saturn           HSX50           1     50.00  \n"
              "  venus            HSJ40           0      1.00  \n"
              "  venus            HSJ40           1      2.00  \n"
              "  venus            HSJ40           2      3.00  \n"
              "  venus            HSJ40           3      4.00  \n\n")
        << text;
    LibDevTableFree(&dec_hsc_info, &no_dec_hsc);
    for (double &u : known->Server()->channel_util) u = 0;
    // Saturn's ports still have their figures here, so the empty text is due to the node that was
    // asked for.
    CsNode *tru64 = Node("tru64", 3);
    EXPECT_EQ(Capture([&](FILE *f) { CsPrintChanUtil(f, tru64, nullptr); }), "");
    // Port 2 keeps its 0.75. It lies past the ports that are printed for this model, so it must
    // not bring the section back by itself.
    server->Server()->channel_util[0] = server->Server()->channel_util[1] = 0;
    EXPECT_EQ(Capture([&](FILE *f) { CsPrintChanUtil(f, nullptr, nullptr); }), "");
}

TEST_F(PlanModelReports, WorkingSetRows) {
    CsNode *vms = Node("vms", 4);
    vms->gwso = 0.5;
    ClassDef("ONLINE");
    // This class never gets a transaction, which is what makes it idle for the report.
    ClassDef("IDLE");
    ClassDef("BATCH");
    CsClass *online = ClassOn(vms, "ONLINE");
    ClassOn(vms, "IDLE");
    CsClass *batch = ClassOn(vms, "BATCH");
    online->w.transactions = 10;
    online->w.private_pages = 3000;
    online->w.global_pages = 1000;
    online->w.priority = 4;
    online->w.mpl = 2;
    batch->w.transactions = 1;
    // 8192 pages at 2048 to the megabyte are the 4 in the memory column, with one job in memory.
    // The total working set is the sum of the private and the global pages: 3000 + 1000 = 4000 for
    // ONLINE.
    batch->w.private_pages = 8192;
    batch->w.global_pages = 0;
    batch->w.priority = 3;
    batch->w.mpl = 1;
    const std::string text = Capture([&](FILE *f) { CsPrintWorkingSet(f, vms, nullptr); });
    // The idle class has no row but keeps its number.
    const std::string rule = " ---- ------------ --------- --------- --------- --------- --------- \n";
    EXPECT_EQ(After(text, "User Class Information"),
              "\n\n                     Total    Private    Global   Average            \n"
              "                    Working   Working   Working  Priority   Memory   \n"
              "  No   Class Name     Set       Set       Set      Level    MB       \n" +
                  rule +
                  "   1  ONLINE           4000      3000      1000         4         3  \n"
                  "   3  BATCH            8192      8192         0         3         4  \n" + rule)
        << text;
    CsNode *sun = Node("sun", 11);
    // A node that is not OpenVMS has no such table, but that is no failure: the result is 1 with
    // nothing written. Only the call without a node below returns 0.
    EXPECT_EQ(Capture([&](FILE *f) { EXPECT_EQ(CsPrintWorkingSet(f, sun, nullptr), 1); }), "");
    EXPECT_EQ(CsPrintWorkingSet(nullptr, nullptr, nullptr), 0);
}

TEST_F(PlanModelReports, BreakdownGroupsClasses) {
    CsNode *saturn = Node("saturn", 11);
    // Every figure is a multiple of i, so a value that lands in the wrong column is seen at once.
    // Five classes are one more than the four that fit across.
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "c" + std::to_string(i);
        ClassDef(name.c_str());
        CsClass *cls = ClassOn(saturn, name.c_str());
        cls->response_time = 1000.0 * i;
        cls->stat5 = 500.0 * i;
        cls->breakdown[CS_RT_CPU] = 100.0 * i;
        cls->breakdown[CS_RT_CPU_WAIT] = 10.0 * i;
        cls->breakdown[CS_RT_ADAPTER] = 20.0 * i;
        cls->breakdown[CS_RT_NET_WAIT] = 30.0 * i;
    }
    DiskOn(saturn, "d1");
    DiskOn(saturn, "d2");
    CsClass *c1 = CsFind(saturn->classes, "c1");
    // The next lines follow the list to its second entry, so the two must be there. The disks were
    // added after the classes and still gave c1 its entries.
    ASSERT_EQ(LibCount(c1->disks), 2);
    // The disk rows add up the class's own entries: 250 + 100 ms is the 0.350 of the response row
    // and 50 + 0 the 0.050 of the wait row. The other classes stay at 0.
    c1->disks->stats[3] = 250;
    c1->disks->stats[4] = 50;
    c1->disks->Next()->stats[3] = 100;
    const std::string text = Capture([&](FILE *f) { EXPECT_EQ(CsPrintRtBreakdown(f, nullptr, cur_list), 1); });
    const std::string rule4 = " ----------------- -------------- -------------- -------------- -------------- ";
    const auto row4 = [](const char *label, const char *values) { return "\n  " + std::string(label) + values; };
    // The node line is padded to 79 columns, the width of the rule: 19 for the label part and 15
    // for each of the four classes.
    std::string first = "\n\n  Node              saturn" + std::string(53, ' ') + "\n" + rule4 +
                        "\n  Class             c1             c2             c3             c4            \n" + rule4;
    first += row4("Total RT       ", "          1.000          2.000          3.000          4.000  ");
    first += row4("Total WT       ", "          0.500          1.000          1.500          2.000  ") + "\n" + rule4;
    first += row4("CPU RT         ", "          0.100          0.200          0.300          0.400  ");
    first += row4("CPU WT         ", "          0.010          0.020          0.030          0.040  ") + "\n" + rule4;
    first += row4("Disk RT        ", "          0.350          0.000          0.000          0.000  ");
    first += row4("Disk WT        ", "          0.050          0.000          0.000          0.000  ") + "\n" + rule4;
    // The search starts at 1 because position 0 holds the form feed of the first page.
    const std::size_t page2 = text.find('\f', 1);
    ASSERT_NE(page2, std::string::npos) << text;
    const std::string one = After(text, "Response/Wait Time Breakdown ");
    EXPECT_EQ(one.substr(0, first.size()), first) << one;
    EXPECT_NE(one.find(row4("Adapter RT     ", "          0.020          0.040          0.060          0.080  ") +
                       row4("Adapter WT     ", "          0.000          0.000          0.000          0.000  ")),
              std::string::npos)
        << one;
    EXPECT_NE(one.find(row4("Network WT     ", "          0.030          0.060          0.090          0.120  ")),
              std::string::npos)
        << one;
    // The last group holds one class: a node line of 34 characters.
    const std::string second = After(text.substr(page2), "Response/Wait Time Breakdown ");
    const std::string head = "\n\n  Node              saturn        \n"
                             " ----------------- -------------- \n"
                             "  Class             c5            \n";
    EXPECT_EQ(second.substr(0, head.size()), head) << second;
    EXPECT_NE(second.find("\n  Total RT                 5.000  \n  Total WT                 2.500  \n"),
              std::string::npos)
        << second;
    EXPECT_EQ(second.substr(second.rfind("Software Delay")),
              "Software Delay           0.000  \n ----------------- -------------- \n")
        << second;
    // Without hosts there is nothing to break down. The call must find that out before it writes,
    // as the stream passed here is null, and it answers with 0 and the NO_DATA message.
    nhosts = 0;
    EXPECT_EQ(CsPrintRtBreakdown(nullptr, nullptr, cur_list), 0);
    EXPECT_TRUE(stest::Reported("NO_DATA"));
}

TEST_F(PlanModelReports, SoftwareDelayIsTheSolvedDelay) {
    // The figure has to come from a real solution and not from the test, so the solver is
    // registered here and reset at the end.
    CsRegisterSolverCalls();
    LibPutResource("Model", "DelayCenter", 1);
    CsNode *node = Node("saturn", 11);
    node->ncpu = 1;
    node->elapsed_time = 100000.0;
    ClassDef("ONLINE")->model_type = 0;
    CsClass *cls = ClassOn(node, "ONLINE");
    // 400 transactions in 100000 ms are 4 a second, which is the arrival rate set below; the input
    // has to agree with itself for the model to be solved.
    cls->w.transactions = 400;
    cls->w.user_count = cls->w.mpl = 4;
    cls->w.think_time = 1000;
    cls->w.cpu_time = 50;
    cls->w.locks = 2;
    cls->w.system_load = 5;
    cls->arrival_rate = 4;
    nworkload = 0;
    dirty_model = 0;
    ASSERT_EQ(CsModel(cur_list, nullptr), 1);
    // The delay is kept as the solver left it, in milliseconds. It must be above zero, or the row
    // would match even if the report never read it.
    const double delay = cls->breakdown[CS_RT_SOFTWARE_DELAY];
    EXPECT_GT(delay, 0.0);
    const std::string text = Capture([&](FILE *f) { EXPECT_EQ(CsPrintRtBreakdown(f, nullptr, cur_list), 1); });
    EXPECT_NE(text.find("\n  Software Delay   " + rpt::Text(" %12.3f  ", delay / 1000.0) + "\n"), std::string::npos)
        << delay << "\n" << text;
    CsSolverReset();
}

TEST_F(PlanModelReports, DiskStatisticsRowsOfDiskSets) {
    CsNode *saturn = Node("saturn", 11);
    ClassDef("ONLINE");
    CsClass *cls = ClassOn(saturn, "ONLINE");
    for (const char *name : {"plain", "set1", "m1", "m2"}) {
        DiskOn(saturn, name);
        DiskFigures(saturn, cls, name, 10, 2);
    }
    CsDisk *set = CsFind(cur_list->disks, "set1");
    set->Disk()->diskset_type = 1;
    LibDisksetAdd(set, CsFind(cur_list->disks, "m1"));
    LibDisksetAdd(set, CsFind(cur_list->disks, "m2"));
    struct Case {
        int setting;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {0, {"plain", "set1"}},               // members left out
        {1, {"plain", "m1", "m2"}},           // the sets left out
        {2, {"plain", "set1", "m1", "m2"}},   // nothing left out
    };
    for (const Case &c : cases) {
        // The setting is read when the report is printed, so the same model serves all three
        // cases.
        LibPutResource("Main", "ReportDiskMember", c.setting);
        const std::string text = Capture([&](FILE *f) { CsPrintDiskStats(f, cur_list, nullptr, 0, nullptr); });
        std::string want;
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            char row[128];
            // The expected rows are numbered by their place in the report, starting again at 1 for
            // every setting, and not by disk number.
            std::snprintf(row, sizeof row, " %3zu  %-15s   10.00%%     2.00     0.10  ", i + 1, c.rows[i].c_str());
            want += row;
        }
        std::string got;
        // Collects the rows from number 1 up to the closing rule, or to the overall line if no
        // rule comes first. Each row is exactly 50 columns: 21 for number and name, three figures
        // of 9 and two blanks.
        for (std::size_t at = text.find("\n   1  "); at != std::string::npos && at < text.find("O v e r a l l");
             at = text.find('\n', at + 1)) {
            const std::string line = text.substr(at + 1, 50);
            if (line.rfind(" ---", 0) == 0) break;
            got += line;
        }
        EXPECT_EQ(got, want) << c.setting << "\n" << text;
        for (CsDisk *d = cur_list->disks; d; d = d->Next()) EXPECT_EQ(d->Disk()->io.member_mark, 0) << d->name;
    }
}

TEST_F(PlanModelReports, WideBreakdownGroupsOfSeven) {
    // At 132 columns seven classes fit: 19 + 7 x 15 is 124, and an eighth would make it 139.
    LibPutResource("Report", "ReportWidth", 132);
    CsNode *saturn = Node("saturn", 11);
    std::string names;
    for (int i = 1; i <= 8; ++i) {
        const std::string name = "class" + std::to_string(i);
        ClassDef(name.c_str());
        ClassOn(saturn, name.c_str())->response_time = 1000.0 * i;
        // Class 8 is left out of the expected heading, since it has to open the second page alone.
        if (i <= 7) names += " " + name + std::string(14 - name.size(), ' ');
    }
    const std::string text = Capture([&](FILE *f) { CsPrintRtBreakdown(f, nullptr, cur_list); });
    std::string rule = " " + std::string(17, '-');
    for (int i = 0; i < 7; ++i) rule += " " + std::string(14, '-');
    rule += " ";
    const std::string one = After(text, "Response/Wait Time Breakdown ");
    // The node line is padded to the rule's 124 columns; the 26 taken off are what the label and
    // "saturn" already fill.
    const std::string head = "\n\n  Node              saturn" + std::string(19 + 15 * 7 - 26, ' ') + "\n" + rule +
                             "\n  Class            " + names + "\n" + rule +
                             "\n  Total RT                 1.000          2.000          3.000          4.000  "
                             "        5.000          6.000          7.000  \n";
    EXPECT_EQ(one.substr(0, head.size()), head) << one;
    const std::size_t page2 = text.find('\f', 1);
    ASSERT_NE(page2, std::string::npos);
    EXPECT_NE(text.find("\n  Class             class8        \n", page2), std::string::npos) << text.substr(page2);
    EXPECT_EQ(text.find('\f', page2 + 1), std::string::npos);
}

TEST_F(PlanModelReports, SummaryDeviceSectionsInOrder) {
    CsNode *saturn = Node("saturn", 11);
    ClassDef("ONLINE");
    CsClass *cls = ClassOn(saturn, "ONLINE");
    cls->w.transactions = 1;
    DiskOn(saturn, "d1");
    CsServer *server = CsFind(cur_list->servers, "saturn");
    server->Server()->channel_util[0] = 0.5;
    mapserver = cur_list->servers;
    max_clu_server = 1;
    LibAdd(&cur_list, nullptr, nullptr, nullptr, NET_RECORD, "lan0", 0, 0, nullptr);
    ASSERT_NE(Sserver(saturn, cls, "srv"), nullptr);
    nsservers = 1;
    // The sections to keep. The calls pass the complement, because a set bit leaves its section
    // out.
    const int kept = (1 << 7) | (1 << 8) | (1 << 9) | (1 << 10) | (1 << 19) | (1 << 20);
    const char *titles[] = {"TOTAL CHANNEL UTILIZATION (%)", "Adapter Statistics", "Interconnect Statistics",
                            "Bridge/router Statistics", "Response/Wait Time Breakdown ", "Software Server Statistics"};
    // Lists the titles in the order they are looked for, each search starting where the last title
    // was found. A section that comes too early is therefore missing from the result, and the
    // comparison fails on order as well as on absence.
    const auto order = [&](const std::string &text) {
        std::string found;
        std::size_t from = 0;
        for (const char *title : titles) {
            const std::size_t at = text.find(std::string("\n") + title + "\n", from);
            if (at == std::string::npos) continue;
            found += std::string(title) + "|";
            from = at;
        }
        return found;
    };
    // Without bridges/routers there is no bridge/router section.
    const std::string without = Write(nullptr, ~kept);
    EXPECT_EQ(order(without),
              "TOTAL CHANNEL UTILIZATION (%)|Adapter Statistics|Interconnect Statistics|"
              "Response/Wait Time Breakdown |Software Server Statistics|")
        << without;
    EXPECT_EQ(without.find("Bridge/router"), std::string::npos);
    LibAdd(&cur_list, nullptr, nullptr, nullptr, BROUTER_RECORD, "br1", 0, 0, nullptr);
    const std::string with = Write(nullptr, ~kept);
    EXPECT_EQ(order(with),
              "TOTAL CHANNEL UTILIZATION (%)|Adapter Statistics|Interconnect Statistics|Bridge/router Statistics|"
              "Response/Wait Time Breakdown |Software Server Statistics|")
        << with;
    // Six sections and six form feeds: each starts a page of its own.
    EXPECT_EQ(std::count(with.begin(), with.end(), '\f'), 6) << with;
    server->Server()->channel_util[0] = 0;
}

TEST_F(PlanModelReports, ClassDetailWorkingSetOnlyForOpenVms) {
    for (int os : {11, 4}) {
        CsClass *cls = FreshNodeWithClass(os);
        CsNode *node = cur_list->nodes;
        cls->w.transactions = 5;
        cls->w.private_pages = 2048;
        // Only the working-set section (14) is left in.
        const std::string text = Write(node, ~(1 << 14), false);
        // Again two truth values are compared: the heading has to be there for code 4 and must be
        // absent for code 11, with the same figures in both models.
        EXPECT_EQ(text.find("  No   Class Name     Set       Set       Set      Level    MB       \n") !=
                      std::string::npos,
                  os == 4)
            << os << "\n" << text;
        if (os == 4) {
            EXPECT_NE(text.find("\n   1  ONLINE           2048      2048         0  "), std::string::npos) << text;
        }
    }
}

TEST_F(PlanModelReports, SoftwareServersAndNetsPageAtLineFifty) {
    CsNode *saturn = Node("saturn", 11);
    ClassDef("ONLINE");
    CsClass *cls = ClassOn(saturn, "ONLINE");
    // 53 of each, so that nine rows are left over for the second page after the 44 of the first.
    for (int i = 1; i <= 53; ++i) {
        const std::string name = "s" + std::to_string(i);
        ASSERT_NE(Sserver(saturn, cls, name.c_str()), nullptr);
        LibAdd(&cur_list, nullptr, nullptr, nullptr, NET_RECORD, ("n" + std::to_string(i)).c_str(), 0, 0, nullptr);
    }
    nsservers = 53;
    struct Case {
        const char *title, *rule, *row45;
        std::function<void(FILE *)> print;
    };
    const Case cases[] = {
        {"Software Server Statistics",
         " ---- ----------------- ---- ---- ------- -------- -------- -------- -------- \n",
         "  45  s45               Sing   0    0.0%    0.000      0.0    0.000    0.000  \n",
         [](FILE *f) { CsPrintServerStats(f, cur_list, nullptr); }},
        {"Interconnect Statistics", " ---- --------------- --------- --------- --------- \n",
         "  45  n45                 0.00      0.00      0.00  \n",
         [](FILE *f) { CsPrintNetStats(f, cur_list, 1, nullptr); }},
    };
    for (const Case &c : cases) {
        const std::string text = Capture(c.print);
        // Starts past the form feed at position 0, so it finds the second page's.
        const std::size_t page2 = text.find('\f', 1);
        ASSERT_NE(page2, std::string::npos) << c.title;
        const std::string first = text.substr(0, page2);
        // The page title counts 7 lines: 44 rows take the count past 50,
        // then the closing rule.
        EXPECT_EQ(std::count(first.begin(), first.end(), '\n'),
                  std::count(first.begin(), first.begin() + first.find(c.rule) + 1, '\n') + 1 + 44 + 1)
            << c.title << "\n" << first;
        EXPECT_EQ(first.substr(first.size() - std::string(c.rule).size()), c.rule) << c.title << "\n" << first;
        const std::string second = After(text.substr(page2), c.title);
        // Row 45 must follow the second page's heading directly. A repeated or a lost row at the
        // page break would show here, and the numbers run on from the first page.
        const std::size_t rows = second.find(c.rule) + std::string(c.rule).size();
        EXPECT_EQ(second.substr(rows, std::string(c.row45).size()), c.row45) << c.title << "\n" << second;
        EXPECT_EQ(text.find('\f', page2 + 1), std::string::npos) << c.title;
    }
}

TEST_F(PlanModelReports, ClassSummaryDiskRateTable) {
    CsNode *saturn = Node("saturn", 11);
    CsNode *venus = Node("venus", 11);
    ClassDef("ONLINE");
    CsClass *cls = ClassOn(saturn, "ONLINE");
    ClassOn(venus, "ONLINE");
    saturn->total_class->w.transactions = 60;
    venus->total_class->w.transactions = 40;
    // Ten seconds in milliseconds, the time that the visits are spread over.
    clu_ave_elapse = 10000;
    struct Visits {
        const char *name;
        double io, pf;
        int set_size;
    };
    // The transactions of both nodes count, 60 + 40. Disk a has 2 x 100 / 10 = 20 true and 0.5 x
    // 100 / 10 = 5 fault I/Os a second, and b has 10 true ones. The fault visits of idle are left
    // out of the total as well, which stays at 5.000.
    const Visits disks[] = {{"a", 2, 0.5, 0}, {"idle", 0, 1, 0}, {"member", 3, 0, -1}, {"b", 1, 0, 0}};
    for (const Visits &v : disks) {
        DiskOn(saturn, v.name);
        DiskFigures(saturn, cls, v.name, 10, 1);
        CsDiskBlock *block = CsFind(cur_list->disks, v.name)->Disk();
        block->io.io_visits = v.io;
        block->io.pf_visits = v.pf;
        block->diskset_size = v.set_size;
    }
    const std::string text = Capture([&](FILE *f) { EXPECT_EQ(CsPrintDiskStats(f, cur_list, nullptr, 1, nullptr), 1); });
    // Rates are visits x transactions / elapsed time, per second; the member
    // (set size -1) and the disk without true I/O have no row.
    const std::string rule = " ---- --------------- --------- --------- ";
    EXPECT_EQ(After(text, "DISK STATISTICS"), "\n\n"
                                              "                         True     Fault   \n"
                                              "                       I/O Rate  I/O Rate \n"
                                              "  No   Disk Name        (/sec)    (/sec)  \n" +
                                                  rule +
                                                  "\n"
                                                  "   1  a                 20.000     5.000  \n"
                                                  "   2  b                 10.000     0.000  \n" +
                                                  rule +
                                                  "\n     T o t a l          30.000     5.000  \n"
                                                  " -------------------- --------- --------- \n")
        << text;
    // The elapsed time is a global, so it goes back to 0 for the tests that follow.
    clu_ave_elapse = 0;
}

TEST_F(PlanModelReports, ChannelUtilisationPagesAndPortLimit) {
    DevModelEntry hsc{};
    std::snprintf(hsc.model, sizeof hsc.model, "%s", "HSJ90");
    hsc.number = 1;
    hsc.channels = 12;   // more than the record holds: ports 0 to 9
    LibDevTableLoad(&dec_hsc_info, &no_dec_hsc, &hsc, 1);
    // Five servers with ten ports each make 50 rows. Forty fit on the first page, so the break
    // falls exactly between h4 and h5.
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "h" + std::to_string(i);
        DiskOn(Node(name.c_str(), 11), ("d" + name).c_str());
        CsServer *server = CsFind(cur_list->servers, name.c_str());
        ASSERT_NE(server, nullptr);
        std::snprintf(server->Server()->server_model, sizeof server->Server()->server_model, "%s", "HSJ90");
        for (double &u : server->Server()->channel_util) u = 0.1;
    }
    mapserver = cur_list->servers;
    max_clu_server = 5;
    const std::string text = Capture([&](FILE *f) { EXPECT_EQ(CsPrintChanUtil(f, nullptr, nullptr), 1); });
    LibDevTableFree(&dec_hsc_info, &no_dec_hsc);
    const std::string rule = " ---------------- --------- --------- --------- ";
    const std::size_t page2 = text.find('\f', 1);
    ASSERT_NE(page2, std::string::npos) << text;
    EXPECT_EQ(text.find('\f', page2 + 1), std::string::npos) << text;
    // The page title and heading count 11 lines: 40 rows, then the rule and
    // two empty lines.
    const std::string first = After(text.substr(0, page2), "TOTAL CHANNEL UTILIZATION (%)");
    const std::size_t rows = first.find(rule + "\n") + rule.size() + 1;
    EXPECT_EQ(std::count(first.begin() + rows, first.end(), '\n'), 40 + 3) << first;
    EXPECT_EQ(first.substr(first.size() - rule.size() - 3), rule + "\n\n\n") << first;
    EXPECT_NE(first.find("  h4               HSJ90           9     10.00  \n" + rule), std::string::npos) << first;
    const std::string second = After(text.substr(page2), "TOTAL CHANNEL UTILIZATION (%)");
    EXPECT_NE(second.find(rule + "\n  h5               HSJ90           0     10.00  \n"), std::string::npos) << second;
    // The last page ends with its last row and an empty line, without the closing rule that the
    // first page has.
    EXPECT_EQ(second.substr(second.size() - 50), "  h5               HSJ90           9     10.00  \n\n") << second;
    for (CsServer *s = cur_list->servers; s; s = s->Next())
        for (double &u : s->Server()->channel_util) u = 0;
}

TEST_F(PlanModelReports, ConfigurationPagesCountTheFirstRowUnderTheHeading) {
    CsNode *saturn = Node("saturn", 11);
    DiskOn(saturn, "set1");
    CsDisk *set = CsFind(cur_list->disks, "set1");
    set->Disk()->diskset_type = 1;
    // With the set itself these are 96 rows in either report, enough to fill two pages and begin a
    // third.
    for (int i = 1; i <= 95; ++i) {
        const std::string name = "m" + std::to_string(i);
        DiskOn(saturn, name.c_str());
        LibDisksetAdd(set, CsFind(cur_list->disks, name.c_str()));
    }
    // The heading sets the count (7 and 5 lines); the row that starts a page
    // is not counted again, so a later page holds one row more than the first.
    struct Case {
        const char *title;
        int first_rows, second_rows;
        std::function<void(FILE *)> print;
    };
    const Case cases[] = {
        {"Disk Configuration Information", 41, 42,
         [](FILE *f) { CsPrintDiskConfig(f, nullptr, cur_list->disks, nullptr); }},
        {"Diskset Configuration Information", 43, 44,
         [](FILE *f) { CsPrintDiskSetConfig(f, nullptr, cur_list->disks, nullptr); }},
    };
    for (const Case &c : cases) {
        const std::string text = Capture(c.print);
        std::vector<std::string> pages;
        for (std::size_t at = 0; at < text.size();) {
            // On the last page find gives npos, and min turns that into the end of the text, which
            // also ends the loop.
            const std::size_t next = std::min(text.find('\f', at + 1), text.size());
            pages.push_back(After(text.substr(at, next - at), c.title));
            at = next;
        }
        // Stops the test here if the count is wrong, because the checks below index the first two
        // pages.
        ASSERT_EQ(pages.size(), 3u) << c.title;
        // Rows: the lines after the heading's rule, less the closing rule.
        const auto rows = [](const std::string &page) {
            // The heading's rule is the first line that begins with a blank and a dash. Counting
            // starts on the line after it.
            const std::size_t rule = page.find("\n -");
            return std::count(page.begin() + page.find('\n', rule + 1) + 1, page.end(), '\n') - 1;
        };
        EXPECT_EQ(rows(pages[0]), c.first_rows) << c.title << "\n" << pages[0];
        EXPECT_EQ(rows(pages[1]), c.second_rows) << c.title << "\n" << pages[1];
    }
}

}  // namespace

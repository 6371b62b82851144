// The validation report on small hand-made models: the measured figures are
// kept by CsCopyModel as when a base model is built, then the records are
// given modelled figures and the report is written.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "lib_settings.h"
#include "model_builders.h"
#include "report_validate.h"
#include "cs_model_run.h"
#include "sample_files.h"
#include "session_fixture.h"
#include "session_parts.h"
#include "test_support.h"

namespace {

// The report with what changes from run to run replaced: the header line of
// the program and date and the file's folder.
std::string Stable(const std::string &report, const std::string &dir) {
    std::istringstream in(report);
    std::string out;
    bool after_form_feed = false;
    for (std::string line; std::getline(in, line);) {
        if (after_form_feed) line = "<program and date>";
        after_form_feed = !line.empty() && line[0] == '\f';
        if (line.rfind("FILE: " + dir, 0) == 0) line = "FILE: <dir>" + line.substr(6 + dir.size());
        out += line + "\n";
    }
    return out;
}

// The lines of a table: from its title to the next title block or page.
std::vector<std::string> Table(const std::string &text, const std::string &title) {
    std::vector<std::string> lines;
    const std::size_t at = text.find("\n" + title + "\n");
    if (at == std::string::npos) return lines;
    std::istringstream in(text.substr(at + title.size() + 2));
    for (std::string line; std::getline(in, line);) {
        if (line.find('\f') != std::string::npos) break;
        if (line.find("STATISTICS") != std::string::npos || line.find("INFORMATION") != std::string::npos ||
            line == "Disk Statistics" || line == "Global System Statistics")
            break;
        lines.push_back(line);
    }
    return lines;
}

// The row of a table that begins with `start`, "" when there is none.
std::string Row(const std::vector<std::string> &lines, const std::string &start) {
    for (const std::string &line : lines)
        if (line.rfind(start, 0) == 0) return line;
    return "";
}

int Count(const std::string &text, const std::string &part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

const char *const kTitles[] = {
    "Global System Statistics",
    "GLOBAL SYSTEM STATISTICS  %ERROR",
    "CLUSTER INFORMATION : RESPONSE TIME (sec)",
    "CLUSTER INFORMATION : RESPONSE TIME  %ERROR",
    "CLUSTER INFORMATION : CPU UTILIZATION (%)",
    "CLUSTER INFORMATION : CPU UTILIZATION  %ERROR",
    "CLUSTER INFORMATION : SYSTEM THROUGHPUT (trans/sec)",
    "CLUSTER INFORMATION : SYSTEM THROUGHPUT  %ERROR",
    "Disk Statistics",
    "DISK STATISTICS %ERROR",
};

class PlanValidation : public stest::SessionTest {
  protected:
    void SetUp() override {
        stest::SessionTest::SetUp();
        LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
        cur_list = global_list;
        LibPutResource("Main", "ReportDiskMember", 0);
        LibPutResource("Main", "StudyName", "Validation");
        view_report = 0;
        TERMINAL = 0;
    }
    static CsNode *Node(const char *name, int os) { return vtest::AddNode(name, os); }
    static CsClassDef *ClassDef(const char *name, int type, int attribute = 0) {
        CsClassDef *def = vtest::AddClassDef(name);
        def->class_type = type;
        def->model_type = attribute;
        return def;
    }
    static CsClass *ClassOn(CsNode *node, const char *name) { return vtest::AddClassOn(node, name); }
    static CsSubclass *SubOn(CsClass *cls, const char *name) {
        LibAdd(&cur_list, nullptr, nullptr, CsHead(&cls->subclasses), SUBCLASS_RECORD, name, 0, 0, nullptr);
        return CsFind(cls->subclasses, name);
    }
    // A disk on the node: the list-level record.
    static CsDisk *Disk(CsNode *node, const char *name) {
        vtest::AddDiskOn(node, name);
        max_clu_drives = LibCount(cur_list->disks);
        return CsFind(cur_list->disks, name);
    }
    static void Figures(CsClass *cls, double cpu, double rate, double response) {
        cls->cpu_util = cpu;
        cls->arrival_rate = rate;
        cls->response_time = response;
    }
    static void Figures(CsSubclass *sub, double cpu, double rate, double response) {
        sub->cpu_util = cpu;
        sub->arrival_rate = rate;
        sub->response_time = response;
    }
    static void NodeFigures(CsNode *node, double cpu, double rate, double io, double hard, double soft) {
        node->cpu_util = cpu;
        node->arrival_rate = rate;
        node->node_io_rate = io;
        node->paging_io_rate = hard;
        node->soft_fault_rate = soft;
    }
    static void DiskFigures(CsDisk *disk, double util, double rate) {
        disk->stats[0] = util;
        disk->stats[2] = rate;
    }
    // Keeps the measured figures aside as the base-model build does.
    static void BuildBase() { ASSERT_EQ(CsCopyModel(global_list, 0), 1); }
    std::string Write(int mask, const char *name = "_cluster.vald") {
        const std::string path = dir_.file(name);
        EXPECT_EQ(CsWriteValidate(nullptr, path.c_str(), mask), 1);
        return vtest::ReadFile(path);
    }
    // Nodes "n1" ... with one Interactive class "ONLINE", measured and
    // modelled alike.
    void SameNodes(int count) {
        ClassDef("ONLINE", 1);
        for (int i = 1; i <= count; ++i) {
            CsNode *node = Node(("n" + std::to_string(i)).c_str(), 11);
            NodeFigures(node, 10.0 * i, i, 2.0 * i, 0, 0);
            Figures(ClassOn(node, "ONLINE"), 10.0 * i, i, 100.0 * i);
            Figures(node->total_class, 10.0 * i, i, 100.0 * i);
        }
        BuildBase();
    }
    vtest::TempDir dir_;
};

// A Solaris node and an OpenVMS node; Interactive, Batch, Network and
// Virtual CPU classes with one subclass; three disks.
TEST_F(PlanValidation, SmallModelGolden) {
    CsNode *saturn = Node("saturn", 11);
    CsNode *vax = Node("vax1", 1);
    ClassDef("ONLINE", 1);
    ClassDef("NIGHT", 4);
    ClassDef("NETW", 5);
    ClassDef("VCPU_GUEST", 1, 19);
    // Measured, then modelled figures (CPU %, throughput, response ms).
    struct ClassFigures {
        const char *name;
        double saturn[3], vax[3], saturn_query[3], vax_query[3];
        double saturn_model[3], vax_model[3], saturn_query_model[3], vax_query_model[3];
    };
    const ClassFigures classes[] = {
        {"ONLINE", {30, 6, 1500}, {20, 4, 800}, {10, 2, 1000}, {0, 0, 0},
         {29, 6, 1450}, {21, 4, 820}, {9.5, 2, 1100}, {2, 0.5, 700}},
        {"NIGHT", {15, 0.5, 20000}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
         {16, 0.5, 21000}, {1, 0.1, 5000}, {0, 0, 0}, {0, 0, 0}},
        {"NETW", {5, 3.5, 200}, {20, 1, 100}, {1, 1, 50}, {0, 0, 0},
         {5.5, 3.4, 210}, {19, 1, 100}, {1, 1, 50}, {0, 0, 0}},
        {"VCPU_GUEST", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1},
         {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
    };
    auto set = [&](bool model) {
        for (const ClassFigures &c : classes) {
            CsClass *s = ClassOn(saturn, c.name);
            CsClass *v = ClassOn(vax, c.name);
            const double *f[4] = {model ? c.saturn_model : c.saturn, model ? c.vax_model : c.vax,
                                  model ? c.saturn_query_model : c.saturn_query,
                                  model ? c.vax_query_model : c.vax_query};
            Figures(s, f[0][0], f[0][1], f[0][2]);
            Figures(v, f[1][0], f[1][1], f[1][2]);
            Figures(SubOn(s, "query"), f[2][0], f[2][1], f[2][2]);
            Figures(SubOn(v, "query"), f[3][0], f[3][1], f[3][2]);
        }
    };
    set(false);
    NodeFigures(saturn, 50, 10, 30, 2, 100);
    NodeFigures(vax, 40, 5, 12, 1.5, 50);
    DiskFigures(Disk(saturn, "sd0"), 40, 20);
    DiskFigures(Disk(saturn, "sd1"), 0, 0);
    DiskFigures(Disk(vax, "dua2"), 10, 5);
    BuildBase();

    // The solved model.
    set(true);
    NodeFigures(saturn, 49.6, 10.2, 29, 3, 90);
    NodeFigures(vax, 41, 5, 12.5, 1.2, 55);
    Figures(saturn->total_class, 50.5, 10, 1300);
    Figures(vax->total_class, 41, 5.1, 830);
    DiskFigures(CsFind(cur_list->disks, "sd0"), 39.5, 19.8);
    DiskFigures(CsFind(cur_list->disks, "sd1"), 5, 2);
    DiskFigures(CsFind(cur_list->disks, "dua2"), 0, 4);

    const std::string text = Write(0);
    vtest::ExpectGolden("tests/session/golden/validation_small.txt", Stable(text, dir_.path()));
    EXPECT_TRUE(stest::Reported("VALD_WRITTEN", "_cluster.vald"));
    EXPECT_EQ(text.rfind("\fVALIDATION ", 0), 0u);

    // The node errors: CPU (50 - 49.6) / 50; the hard fault error only for
    // OpenVMS, the soft fault error for both, though saturn prints 0.00.
    const auto sys = Table(text, "Global System Statistics");
    EXPECT_EQ(Row(sys, "  Hard Fault Rate "), "  Hard Fault Rate      0.00     1.50    |      0.00     1.20  ");
    const auto sys_err = Table(text, "GLOBAL SYSTEM STATISTICS  %ERROR");
    EXPECT_EQ(Row(sys_err, "  CPU util % "), "  CPU util %           0.8%     2.5%  ");
    EXPECT_EQ(Row(sys_err, "  Hard Fault Rate "), "  Hard Fault Rate      0.0%    20.0%  ");
    EXPECT_EQ(Row(sys_err, "  Soft Fault Rate "), "  Soft Fault Rate     10.0%    10.0%  ");

    // Response times: the Batch class carries "*", the Network and the
    // Virtual CPU classes are not listed; a measured 0 gives "N/A".
    const auto resp = Table(text, "CLUSTER INFORMATION : RESPONSE TIME (sec)");
    EXPECT_EQ(Row(resp, " NIGHT "), " NIGHT           20.000*    0.000* |   21.000*    5.000* ");
    EXPECT_EQ(Row(resp, " NETW "), "");
    const auto resp_err = Table(text, "CLUSTER INFORMATION : RESPONSE TIME  %ERROR");
    EXPECT_EQ(Row(resp_err, " NIGHT "), " NIGHT            5.00%      N/A   ");
    EXPECT_EQ(Row(resp_err, " ONLINE "), " ONLINE           3.33%     2.50%  ");
    EXPECT_EQ(Row(resp_err, "  query "), "  query          10.00%      N/A   ") << "the first: ONLINE's";
    // The CPU table lists the Network class with "*".
    const auto cpu = Table(text, "CLUSTER INFORMATION : CPU UTILIZATION (%)");
    EXPECT_EQ(Row(cpu, " NETW "), " NETW             5.000*   20.000* |    5.500*   19.000* ");
    EXPECT_EQ(text.find("VCPU_GUEST"), std::string::npos);

    // Disks: a measured 0 gives an error of 0; a disk the model leaves idle
    // is in neither disk table.
    const auto disks = Table(text, "DISK STATISTICS %ERROR");
    EXPECT_EQ(Row(disks, "  sd0 "), "  sd0                1.25%     1.00%  ");
    EXPECT_EQ(Row(disks, "  sd1 "), "  sd1                0.00%     0.00%  ");
    for (const char *title : {"Disk Statistics", "DISK STATISTICS %ERROR"})
        EXPECT_EQ(Row(Table(text, title), "  dua2 "), "") << title;
    // The devices that do not reproduce their measurement are named, with
    // both figures: sd1 (modelled busy, measured idle) and dua2 (the
    // reverse); sd0 and the processors are within 2 points.
    const std::string page = text.substr(text.find("DEVICE UTILIZATION"));
    EXPECT_NE(page.find("  sd1              Disk        0.00%      5.00%     +5.00\n"), std::string::npos) << page;
    EXPECT_NE(page.find("  dua2             Disk       10.00%      0.00%    -10.00\n"), std::string::npos) << page;
    EXPECT_EQ(page.find("sd0"), std::string::npos);
    EXPECT_EQ(page.find("CPU"), std::string::npos);
}

TEST_F(PlanValidation, SevenNodesGoInBlocks) {
    SameNodes(7);
    const std::string text = Write(0);
    // The "Node Name" (system) and "Subclass" (class) heading lines, one per
    // block: how many nodes each names.
    auto blocks = [&](const std::string &title, const std::string &heading) {
        std::vector<int> sizes;
        for (const std::string &line : Table(text, title)) {
            if (line.rfind(heading, 0) != 0) continue;
            std::istringstream words(line.substr(heading.size()));
            int n = 0;
            for (std::string word; words >> word;)
                if (word[0] == 'n') ++n;
            sizes.push_back(n);
        }
        return sizes;
    };
    using V = std::vector<int>;
    // The statistics tables name each node twice (measured and modelled).
    EXPECT_EQ(blocks("Global System Statistics", "  Node Name"), (V{6, 6, 2}));
    EXPECT_EQ(blocks("GLOBAL SYSTEM STATISTICS  %ERROR", "  Node Name"), (V{6, 1}));
    EXPECT_EQ(blocks("CLUSTER INFORMATION : CPU UTILIZATION  %ERROR", "   Subclass"), (V{6, 1}));
    // Each block of a class table starts a page of its own.
    std::vector<int> cpu_blocks;
    for (std::size_t at = text.find("\nCLUSTER INFORMATION : CPU UTILIZATION (%)\n"); at != std::string::npos;
         at = text.find("\nCLUSTER INFORMATION : CPU UTILIZATION (%)\n", at + 1)) {
        const std::string page = text.substr(at, text.find('\f', at) - at);
        const std::string heading = Row(Table(page, "CLUSTER INFORMATION : CPU UTILIZATION (%)"), "   Subclass");
        cpu_blocks.push_back(Count(heading, " n") / 2);
    }
    EXPECT_EQ(cpu_blocks, (V{3, 3, 1}));
    // Every node matches its measurement.
    EXPECT_EQ(Row(Table(text, "CLUSTER INFORMATION : CPU UTILIZATION  %ERROR"), "  Overall"),
              "  Overall         0.00%     0.00%     0.00%     0.00%     0.00%     0.00%  ");
}

TEST_F(PlanValidation, MasksAndPages) {
    SameNodes(2);
    Disk(CsFind(cur_list->nodes, "n1"), "sd0");
    DiskFigures(cur_list->disks, 10, 1);
    BuildBase();

    struct Case {
        int mask;
        std::vector<std::string> titles;   // in order
    };
    const std::vector<std::string> all(std::begin(kTitles), std::end(kTitles));
    const Case cases[] = {
        {0, all},
        {1 << 5,
         {kTitles[0], kTitles[2], kTitles[4], kTitles[6], kTitles[8]}},   // no error table
        {(1 << 0) | (1 << 2) | (1 << 4), {kTitles[2], kTitles[3], kTitles[6], kTitles[7]}},
        {0x1f, {}},                                                          // no table at all
    };
    for (const Case &c : cases) {
        const std::string text = Write(c.mask);
        std::vector<std::string> titles;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            for (const char *title : kTitles)
                if (line == title) titles.push_back(line);
        EXPECT_EQ(titles, c.titles) << "mask " << c.mask;
    }

    // Every statistics table and the disk error table start a page: the
    // title follows the page header, not another table.
    const std::string text = Write(0);
    for (const char *title : {kTitles[0], kTitles[2], kTitles[4], kTitles[6], kTitles[8], kTitles[9]}) {
        const std::size_t at = text.find(std::string("\n") + title + "\n");
        ASSERT_NE(at, std::string::npos) << title;
        const std::size_t page = text.rfind('\f', at);
        ASSERT_NE(page, std::string::npos) << title;
        for (const char *other : kTitles)
            EXPECT_EQ(text.substr(page, at - page).find(std::string("\n") + other + "\n"), std::string::npos)
                << title << " shares its page with " << other;
    }
    EXPECT_EQ(Count(text, "\f"), 6);   // the system and class error tables share their tables' pages
}

// What the measurement does not hold: a node, a class and a disk added after
// the base model was built, and a class record a node lacks.
TEST_F(PlanValidation, FiguresWithoutMeasurement) {
    CsNode *n1 = Node("n1", 11);
    ClassDef("ONLINE", 1);
    ClassDef("LATE", 1);
    Figures(ClassOn(n1, "ONLINE"), 20, 2, 500);
    NodeFigures(n1, 20, 2, 4, 0, 0);
    DiskFigures(Disk(n1, "sd0"), 10, 1);
    BuildBase();
    // The "LATE" definition existed, but n1 had no record of it: now another
    // definition and a node come along, and a disk.
    CsNode *n2 = Node("n2", 11);
    ClassDef("ADDED", 1);
    for (const char *name : {"ONLINE", "LATE", "ADDED"}) Figures(ClassOn(n2, name), 5, 1, 100);
    ClassOn(n1, "ADDED");
    Figures(CsFind(n1->classes, "ONLINE"), 19, 2, 520);
    NodeFigures(n1, 19, 2, 4, 0, 0);
    NodeFigures(n2, 30, 3, 5, 0, 0);
    DiskFigures(cur_list->disks, 9, 1);
    DiskFigures(Disk(n2, "sd9"), 5, 1);

    const std::string text = Write(0);
    const auto cpu = Table(text, "CLUSTER INFORMATION : CPU UTILIZATION (%)");
    EXPECT_EQ(Row(cpu, " ONLINE "), " ONLINE          20.000       N/A  |   19.000     5.000  ");
    EXPECT_EQ(Row(cpu, " LATE "), " LATE               N/A       N/A  |      N/A     5.000  ");
    EXPECT_EQ(Row(cpu, " ADDED "), " ADDED              N/A       N/A  |    0.000     5.000  ");
    const auto errors = Table(text, "CLUSTER INFORMATION : CPU UTILIZATION  %ERROR");
    EXPECT_EQ(Row(errors, " ONLINE "), " ONLINE           5.00%      N/A   ");
    EXPECT_EQ(Row(errors, " ADDED "), " ADDED             N/A       N/A   ");
    // The new node and disk measure 0, an error of 0.
    EXPECT_EQ(Row(Table(text, "Global System Statistics"), "  CPU Util % "),
              "  CPU Util %          20.0%     0.0%    |     19.0%    30.0%  ");
    EXPECT_EQ(Row(Table(text, "GLOBAL SYSTEM STATISTICS  %ERROR"), "  CPU util % "),
              "  CPU util %           5.0%     0.0%  ");
    const auto disks = Table(text, "Disk Statistics");
    EXPECT_EQ(Row(disks, "  sd9 "), "  sd9                0.00%      0.00           5.00%      1.00  ");
    EXPECT_EQ(Row(Table(text, "DISK STATISTICS %ERROR"), "  sd9 "), "  sd9                0.00%     0.00%  ");
}

TEST_F(PlanValidation, DiskMemberSetting) {
    CsNode *n1 = Node("n1", 11);
    for (const char *name : {"plain", "set1", "m1", "m2"}) DiskFigures(Disk(n1, name), 10, 2);
    CsDisk *set = CsFind(cur_list->disks, "set1");
    set->Disk()->diskset_type = 1;
    LibDisksetAdd(set, CsFind(cur_list->disks, "m1"));
    LibDisksetAdd(set, CsFind(cur_list->disks, "m2"));
    BuildBase();
    struct Case {
        int setting;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {0, {"plain", "set1"}},
        {1, {"plain", "m1", "m2"}},
        {2, {"plain", "set1", "m1", "m2"}},
    };
    for (const Case &c : cases) {
        LibPutResource("Main", "ReportDiskMember", c.setting);
        const std::string text = Write(0);
        for (const char *title : {"Disk Statistics", "DISK STATISTICS %ERROR"}) {
            std::vector<std::string> rows;
            for (const std::string &line : Table(text, title))
                if (std::regex_search(line, std::regex("^  [a-z]"))) rows.push_back(line.substr(2, line.find(' ', 2) - 2));
            EXPECT_EQ(rows, c.rows) << title << " with ReportDiskMember " << c.setting;
        }
        for (CsDisk *d = cur_list->disks; d; d = d->Next()) EXPECT_EQ(d->Disk()->io.member_mark, 0) << d->name;
    }
}

// Many classes fill the page: the table goes on under a new page header.
TEST_F(PlanValidation, LongClassTablesGoOnOnNewPages) {
    CsNode *n1 = Node("n1", 11);
    for (int i = 1; i <= 70; ++i) {
        const std::string name = "class" + std::to_string(i);
        ClassDef(name.c_str(), 1);
        Figures(ClassOn(n1, name.c_str()), i, 1, 100);
    }
    BuildBase();
    const std::string text = Write(1 << 0 | 1 << 1 | 1 << 3 | 1 << 4);
    EXPECT_EQ(Count(text, "\nCLUSTER INFORMATION : CPU UTILIZATION (%)\n"), 2);
    EXPECT_EQ(Count(text, "\nCLUSTER INFORMATION : CPU UTILIZATION  %ERROR\n"), 2);
    EXPECT_EQ(Count(text, "  Class name   "), 1) << "the error table's continuation heading";
    for (int i = 1; i <= 70; ++i) EXPECT_EQ(Count(text, " class" + std::to_string(i) + " "), 2) << i;
    // No page holds more than 60 lines.
    std::istringstream pages(text);
    for (std::string page; std::getline(pages, page, '\f');) EXPECT_LE(Count(page, "\n"), 61);
}

TEST_F(PlanValidation, RefusalsAndFailedWrite) {
    const std::string path = dir_.file("v.vald");
    EXPECT_EQ(CsWriteValidate(nullptr, path.c_str(), 0), 0);
    EXPECT_TRUE(stest::Reported("NO_BASE"));

    SameNodes(1);
    cur_node = 5;
    stest::Messages().clear();
    EXPECT_EQ(CsWriteValidate(nullptr, path.c_str(), 0), 0);
    EXPECT_TRUE(stest::Reported("NODE_NOT_FOUND", "v.vald"));
    EXPECT_EQ(cur_node, 1);
    EXPECT_FALSE(vtest::FileExists(path));

    cur_node = 0;
    {
        vtest::FileSizeLimit limit(64);
        EXPECT_EQ(CsWriteValidate(nullptr, path.c_str(), 0), 0);
    }
    EXPECT_TRUE(stest::Reported("NOWRITE", "v.vald"));
    EXPECT_FALSE(vtest::FileExists(path));

    stest::Messages().clear();
    EXPECT_EQ(CsWriteValidate(nullptr, dir_.file("missing/v.vald").c_str(), 0), 0);
    EXPECT_TRUE(stest::Reported("NOOPEN", "missing/v.vald"));
}

std::string &ViewerText() {
    static std::string text;
    return text;
}

// Into the report viewer: no file, no "FILE:" line, and the system tables of
// many nodes go on under a new page header once the page is full.
TEST_F(PlanValidation, ViewerModeWritesNoFile) {
    SameNodes(15);
    ViewerText().clear();
    const LibWriteOutHook old = LibSetWriteOutHook([](FILE *, int, const char *text) {
        ViewerText() += text;
        return 1;
    });
    view_report = 1;
    const std::string path = dir_.file("viewer.vald");
    EXPECT_EQ(CsWriteValidate(nullptr, path.c_str(), 1 << 1 | 1 << 2 | 1 << 3 | 1 << 4), 1);
    view_report = 0;
    LibSetWriteOutHook(old);
    EXPECT_FALSE(vtest::FileExists(path));
    EXPECT_FALSE(stest::Reported("VALD_WRITTEN"));
    const std::string &text = ViewerText();
    EXPECT_EQ(text.find("FILE:"), std::string::npos);
    EXPECT_EQ(Count(text, "\nGlobal System Statistics\n"), 2) << text;
    EXPECT_EQ(Count(text, "  Node Name "), 5 + 3);   // blocks of 3 and of 6 nodes
}

TEST_F(PlanValidation, ClassErrorRoundsFirst) {
    ClassDef("A", 1);
    CsClass *cls = ClassOn(Node("n", 11), "A");
    cls->cpu_util = 0.0004;   // rounds to 0 at 3 decimals: no error to give
    cls->arrival_rate = 2.0;
    cls->response_time = 1234.4;
    BuildBase();
    const CsValidateRecord same = CsValidateRecord::Of(*cls);
    const CsValidateRecord close{0.0, 1.0, 1234.0};
    struct Case {
        int kind;
        const CsValidateRecord *record;
        int class_number;
        double error;
    };
    const Case cases[] = {
        {CS_VALID_CPU, &same, 1, CS_VALID_NO_ERROR},        // measured 0.000
        {CS_VALID_THROUGHPUT, &close, 1, 50.0},
        {CS_VALID_RESPONSE, &close, 1, 0.0},                // 1.234 s both
        {CS_VALID_RESPONSE, nullptr, 1, CS_VALID_NO_ERROR}, // no record
        {CS_VALID_RESPONSE, &same, 2, CS_VALID_NO_ERROR},   // no such class measured
        {4, &same, 1, CS_VALID_NO_ERROR},                   // no such kind
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(CsCalcClassError(c.kind, c.record, 1, c.class_number, -1), c.error) << c.kind;
    EXPECT_DOUBLE_EQ(CsCalcClassError(CS_VALID_CPU, &same, 2, 1, -1), CS_VALID_NO_ERROR) << "node 2 unmeasured";
    EXPECT_DOUBLE_EQ(CsCalcClassError(CS_VALID_CPU, &same, 1, 1, 1), CS_VALID_NO_ERROR) << "no subclasses measured";
}

// The batch run on the shipped sample writes the validation report of the
// base model it built: the model reproduces saturn's measured CPU, and every
// class row of every error table has its cell.
TEST(PlanValidationRun, SampleModelMatchesItsMeasurement) {
    vtest::TempDir dir, home;
    std::filesystem::copy_file(vtest::SampleMerg(), dir.file("saturn.merg"));
    const auto run = vtest::Run({vtest::BuiltProgram("tezo_planner"), "saturn.merg", "-LOG", "r.log"}, {},
                                {"HOME=" + home.path()}, dir.path());
    const std::string log = vtest::ReadFile(dir.file("r.log"));
    ASSERT_EQ(run.status, 0) << run.err << log;
    EXPECT_NE(log.find("_cluster.vald"), std::string::npos) << log;
    const std::string text = vtest::ReadFile(dir.file("_cluster.vald"));
    ASSERT_EQ(text.rfind("\fVALIDATION ", 0), 0u) << text.substr(0, 200);

    std::istringstream cpu(Row(Table(text, "Global System Statistics"), "  CPU Util % ").substr(20));
    double measured = 0, modelled = 0;
    std::string percent, bar;
    cpu >> measured >> percent >> bar >> modelled;
    EXPECT_EQ(bar, "|");
    EXPECT_NEAR(measured, 50, 10);
    EXPECT_LT(std::fabs(measured - modelled), 0.01 * measured);
    std::istringstream error(Row(Table(text, "GLOBAL SYSTEM STATISTICS  %ERROR"), "  CPU util % ").substr(20));
    double cpu_error = 100;
    error >> cpu_error;
    EXPECT_LT(cpu_error, 1.0);

    for (const char *kind : {"RESPONSE TIME", "CPU UTILIZATION", "SYSTEM THROUGHPUT"}) {
        const auto errors = Table(text, std::string("CLUSTER INFORMATION : ") + kind + "  %ERROR");
        int rows = 0;
        for (const std::string &line : errors) {
            if (line.size() < 15 || line.find("---") != std::string::npos || line.rfind("  Class", 0) == 0 ||
                line.rfind("   Subclass", 0) == 0)
                continue;
            ++rows;
            EXPECT_TRUE(std::regex_match(line.substr(15), std::regex(" *([0-9]+\\.[0-9]{2}%|N/A) *"))) << line;
        }
        EXPECT_GE(rows, 1) << kind;
    }
    EXPECT_GE(Table(text, "CLUSTER INFORMATION : CPU UTILIZATION  %ERROR").size(), 5u);
    EXPECT_EQ(Count(text, "saturn_sd"), 6) << "three disks in each disk table\n" << text;
}

}  // namespace

namespace {

// The classes that the last calibrating run left more than 10 % off get a
// page of their own after the tables; without any the report is as before,
// and a mask that leaves the response tables out leaves it out too.
TEST_F(PlanValidation, ClassesCalibrationMissedAreNamed) {
    SameNodes(1);
    const std::string plain = Write(0);
    cs_model_run_stats.calibration_misses = {{"n1", "ONLINE", 14000.0, 98400.0}};
    const std::string named = Write(0);
    const std::string masked = Write(1 << 1);
    cs_model_run_stats = CsModelRunStats{};
    EXPECT_EQ(plain.find("CALIBRATION"), std::string::npos);
    ASSERT_NE(named.find("CALIBRATION"), std::string::npos) << named;
    EXPECT_EQ(named.substr(0, plain.size()), plain);
    const std::string page = named.substr(named.find("CALIBRATION"));
    EXPECT_NE(page.find("more than 10 % from the measured"), std::string::npos) << page;
    EXPECT_NE(page.find("n1               ONLINE                 14.000       98.400    -602.9"), std::string::npos)
        << page;
    EXPECT_EQ(masked.find("CALIBRATION"), std::string::npos);
}

}  // namespace

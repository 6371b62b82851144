// The model and class reports of one small fixed model against the golden
// files in tests/data/planner_reports: two nodes (a Solaris and an OpenVMS
// one), a disk set, an adapter on a LAN, a bridge/router, a software server
// and a class with subclasses, every figure set by hand.
//
// After a deliberate change of a report, write the files anew and read the
// difference before committing it:
//   VANTREL_UPDATE_GOLDEN=1 ctest --test-dir build/dev -R PlanReportGolden
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cs_model_input.h"
#include "cs_solved_cells.h"
#include "cs_solver.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "report_fixture.h"

namespace {

class PlanReportGolden : public rtest::ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        LibPutResource("Main", "StudyName", "Golden study");
        CsRegisterSolverCalls();
        Build();
    }
    void TearDown() override {
        LibDevTableFree(&dec_ni_adapter, &no_dec_ni);
        LibDevTableFree(&dec_brs_device, &no_dec_brs);
        LibDevTableFree(&dec_hsc_info, &no_dec_hsc);
        CsSolverReset();
        ReportTest::TearDown();
    }

    // Sets a device record's five results.
    static void Stats(CsDeviceRecord *r, double u, double q, double x, double rt, double wt) {
        r->stats[0] = u;
        r->stats[1] = q;
        r->stats[2] = x;
        r->stats[3] = rt;
        r->stats[4] = wt;
    }

    void Build() {
        saturn_ = Node("saturn", 11);
        vms_ = Node("vms1", 4);
        ClassDef("ONLINE", 1)->growth = 0.1;
        ClassDef("BATCH", 4)->growth = 0.05;
        for (const char *name : {"query", "update"})
            LibAdd(&cur_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, name, 0, 0, nullptr);
        nworkload = 2;
        for (CsNode *node : {saturn_, vms_}) {
            for (const char *name : {"ONLINE", "BATCH"}) ClassOn(node, name);
            CsClass *online = CsFind(node->classes, "ONLINE");
            for (const char *name : {"query", "update"}) {
                auto *head = reinterpret_cast<LibStorageRecord *>(online->subclasses);
                LibAdd(&cur_list, nullptr, nullptr, &head, SUBCLASS_RECORD, name, 0, 0, nullptr);
                online->subclasses = static_cast<CsSubclass *>(head);
            }
        }

        for (const char *disk : {"sd0", "dset1", "m1", "m2"}) DiskOn(saturn_, disk);
        for (const char *disk : {"DKA100", "DSA1$DKA200"}) DiskOn(vms_, disk);
        // The subclasses' disk entries, and every class's and subclass's
        // entry of its node's controller.
        for (CsNode *node : {saturn_, vms_}) {
            CsNode *owner = node;
            for (CsClass *c = node->classes; c; c = c->Next()) {
                LibAdd(&cur_list, &owner, CsHead(&c->servers), nullptr, NODE_SERVER_RECORD, node->name, 0, node->os_type,
                       nullptr);
                for (CsSubclass *sub = c->subclasses; sub; sub = sub->Next()) {
                    LibAdd(&cur_list, &owner, CsHead(&sub->servers), nullptr, NODE_SERVER_RECORD, node->name, 0,
                           node->os_type, nullptr);
                    for (CsDeviceRecord *e = c->disks; e; e = e->Next())
                        LibAdd(&cur_list, &owner, CsHead(&sub->disks), nullptr, NODE_DISK_RECORD, e->name, 0,
                               node->os_type, nullptr);
                }
            }
        }
        CsDisk *set = CsFind(cur_list->disks, "dset1");
        set->Disk()->diskset_type = 1;
        for (const char *member : {"m1", "m2"}) {
            CsDisk *disk = CsFind(cur_list->disks, member);
            LibDisksetAdd(set, disk);
            disk->Disk()->diskset_size = -1;
        }
        set->Disk()->diskset_size = 2;
        // The OpenVMS node's shadow set, its members not modelled.
        CsDisk *shadow = CsFind(cur_list->disks, "DSA1$DKA200");
        shadow->Disk()->diskset_type = 1;
        shadow->Disk()->diskset_size = 1;
        max_clu_drives = LibCount(cur_list->disks);

        // One Ethernet adapter model, one bridge model and one controller
        // model; the second adapter's model is not in the table.
        for (auto [table, count, model] : {std::tuple{&dec_ni_adapter, &no_dec_ni, "DE500"},
                                           std::tuple{&dec_brs_device, &no_dec_brs, "DECB90"},
                                           std::tuple{&dec_hsc_info, &no_dec_hsc, "HSZ70"}}) {
            DevModelEntry entry{};
            std::snprintf(entry.model, sizeof entry.model, "%s", model);
            entry.number = 1;
            entry.channels = 1;
            LibDevTableLoad(table, count, &entry, 1);
        }
        LibAddAdapter(saturn_, "saturn$ewa0", nullptr, "lan0", LIB_NET_ETHERNET);
        LibAddAdapter(vms_, "vms1$ewa0", nullptr, "lan0", LIB_NET_ETHERNET);
        CsFind(cur_list->adapters, "saturn$ewa0")->Adapter()->adapter_type = 1;
        CsFind(cur_list->adapters, "vms1$ewa0")->Adapter()->adapter_type = 7;
        LibAdd(&cur_list, nullptr, nullptr, nullptr, BROUTER_RECORD, "br1", 0, 0, nullptr);
        CsFind(cur_list->brouters, "br1")->Brouter()->brouter_model = 1;
        max_clu_adapter = LibCount(cur_list->adapters);
        max_clu_net = LibCount(cur_list->nets);
        mapserver = cur_list->servers;
        max_clu_server = LibCount(cur_list->servers);
        for (CsServer *s = cur_list->servers; s; s = s->Next())
            std::snprintf(s->Server()->server_model, sizeof s->Server()->server_model, "%s", "HSZ70");

        int node_index = 0;
        for (CsNode *node : {saturn_, vms_}) NodeFigures(node, ++node_index);
        CsSserver *server = Sserver(saturn_, CsFind(saturn_->classes, "ONLINE"), "dbsrv");
        server->Call()->sserver_type = 2;
        server->Call()->service_time = 12.5;
        Stats(server, 41.25, 0.7, 3.3, 18.75, 6.25);
        nsservers = 1;
        CsFind(cur_list->servers, "saturn")->Server()->channel_util[0] = 0.355;
        CsFind(cur_list->servers, "saturn")->Server()->channel_util[1] = 0.125;
        Stats(CsFind(cur_list->adapters, "saturn$ewa0"), 12.5, 0.14, 210.4, 0, 0);
        Stats(CsFind(cur_list->adapters, "vms1$ewa0"), 6.25, 0.07, 105.2, 0, 0);
        Stats(CsFind(cur_list->nets, "lan0"), 8.75, 0.09, 420.8, 0, 0);
        Stats(CsFind(cur_list->brouters, "br1"), 4.5, 0.05, 96.2, 0, 0);
        clu_ave_elapse = 3600000.0;
        SolverTables();
    }

    // Figures of one node, its classes, subclasses and device entries; `i`
    // tells the nodes' figures apart.
    void NodeFigures(CsNode *node, int i) {
        node->ncpu = 6 - 2 * i;
        node->total_memory = 8192.0 * 2048 / i;
        node->paged_memory = node->total_memory / 4;
        std::snprintf(node->os_version, sizeof node->os_version, "%s", i == 1 ? "5.10" : "V8.4");
        node->process_count = 100 + i;
        node->gwso = 0.5;
        node->node_io_rate = 85.5 / i;
        node->paging_io_rate = 1.25 * i;
        node->soft_fault_rate = 40.5 / i;
        node->memory_util = 55.75 - 10 * i;
        int k = 0;
        for (CsClass *c = node->classes; c; c = c->Next()) {
            ++k;
            const double f = i + 0.5 * k;
            c->w.transactions = 1200 * f;
            c->w.user_count = c->w.mpl = 4 * f;
            c->w.think_time = 2000 * f;
            c->w.cpu_time = 35 * f;
            c->w.total_io = 6.5 * f;
            c->w.total_pf_io = 0.25 * f;
            c->w.private_pages = 2048 * f;
            c->w.global_pages = 512 * f;
            c->w.priority = 4 + k;
            c->w.locks = 2;
            c->w.system_load = 1.5 * f;
            c->w.io_size = 16;
            c->cpu_util = 12.5 * f;
            c->rate2 = 0.35 * f;
            c->arrival_rate = 0.333 * f;
            c->response_time = 850.0 * f;
            c->stat5 = 210.0 * f;
            c->breakdown[CS_RT_CPU] = 310.0 * f;
            c->breakdown[CS_RT_CPU_WAIT] = 90.0 * f;
            c->breakdown[CS_RT_ADAPTER] = 4.5 * f;
            c->breakdown[CS_RT_ADAPTER_WAIT] = 0.5 * f;
            c->breakdown[CS_RT_NET] = 12.0 * f;
            c->breakdown[CS_RT_NET_WAIT] = 1.5 * f;
            c->breakdown[CS_RT_SOFTWARE_DELAY] = 3.0 * f;
            int d = 0;
            for (CsDeviceRecord *e = c->disks; e; e = e->Next()) {
                ++d;
                Stats(e, 7.5 * d + k, 0.1 * d, 2.25 * d * f, 45.0 * d, 15.0 * d * f);
                if (e->Io()) {
                    e->Io()->io_visits = 1.5 * d;
                    e->Io()->pf_visits = 0.125 * d;
                }
            }
            for (CsDeviceRecord *e = c->servers; e; e = e->Next()) Stats(e, 9.5 * k, 0.2, 4.75 * f, 30.0, 11.0 * f);
            if (c->sservers) Stats(c->sservers, 20.0, 0.3, 1.5, 18.75, 6.25);
            int n = 0;
            for (CsSubclass *s = c->subclasses; s; s = s->Next()) {
                ++n;
                s->w.transactions = c->w.transactions / (n + 1);
                s->w.think_time = 1500.0 * n;
                s->w.cpu_time = 20.0 * n;
                s->w.total_io = 3.0 * n;
                s->w.total_pf_io = 0.1 * n;
                s->cpu_util = c->cpu_util / (n + 1);
                s->rate2 = 0.1 * n;
                s->arrival_rate = c->arrival_rate / (n + 1);
                s->response_time = 600.0 * n;
                int sd = 0;
                for (CsDeviceRecord *e = s->disks; e; e = e->Next()) {
                    ++sd;
                    Stats(e, 3.0 * sd + n, 0.05 * sd, 1.25 * sd * n, 40.0 * sd, 8.0 * sd * n);
                    if (e->Io()) e->Io()->io_visits = 0.75 * sd * n;
                }
                for (CsDeviceRecord *e = s->servers; e; e = e->Next()) Stats(e, 4.0 * n, 0.1, 2.0 * n, 25.0, 5.0 * n);
            }
        }
        // The node's totals and its disks, from its classes.
        CsClass *total = node->total_class;
        for (CsClass *c = node->classes; c; c = c->Next()) {
            total->w.transactions += c->w.transactions;
            total->w.user_count += c->w.user_count;
            total->w.mpl += c->w.mpl;
            total->w.total_io += c->w.total_io;
            total->cpu_util += c->cpu_util;
            total->rate2 += c->rate2;
            if (c->class_def->class_type == 1) {
                total->arrival_rate += c->arrival_rate;
                total->response_time = c->response_time;
            }
        }
        node->cpu_util = total->cpu_util;
        node->arrival_rate = total->arrival_rate;
        int d = 0;
        for (CsDeviceRecord *e = node->disks; e; e = e->Next()) {
            ++d;
            auto *disk = static_cast<CsDeviceRecord *>(e->link);
            for (CsDeviceRecord *r : {e, disk}) {
                if (!r) continue;
                Stats(r, 11.5 * d / i, 0.15 * d, 6.75 * d, 45.0 * d, 15.0 * d);
                if (CsIoBlock *io = r->Io()) {
                    io->io_visits = 3.0 * d;
                    io->pf_visits = 0.25 * d;
                    io->io_size = io->pf_io_size = 8.0 * (d + 1);
                    io->read_fraction = 0.8 - 0.1 * d;
                }
            }
        }
        for (CsDeviceRecord *e = node->servers; e; e = e->Next()) {
            Stats(e, 14.0 / i, 0.2, 9.5, 30.0, 11.0);
            if (auto *server = static_cast<CsDeviceRecord *>(e->link)) Stats(server, 14.0 / i, 0.2, 9.5, 30.0, 11.0);
        }
    }

    // What the model input report reads of the solver: the centres and model
    // classes numbered from the list, processor and disk demands set by hand.
    void SolverTables() {
        nhosts = 2;
        nclass = 2;
        CsModelDecompose(cur_list);
        int h = 0;
        for (CsNode *node : {saturn_, vms_}) {
            ++h;
            for (int k = 1; k <= nclass; ++k)
                for (int j = 0; j <= nworkload; ++j) {
                    const int m = CsModelClass(h, k, j);
                    if (m <= 0) continue;
                    cl_services[1][m] = 2000.0 * k;
                    cl_visits[CsCentreProcessor(h)][m] = 1.0;
                    cl_services[CsCentreProcessor(h)][m] = 35.0 * (h + 0.5 * k) + j;
                    int d = 0;
                    for (CsDeviceRecord *e = node->disks; e; e = e->Next()) {
                        ++d;
                        const auto *disk = static_cast<const CsDeviceRecord *>(e->link);
                        if (disk && disk->Disk() && disk->Disk()->diskset_size == -1) continue;
                        cl_visits[CsCentreDisk(disk ? disk->number : e->number)][m] = 1.25 * d * k + 0.5 * j;
                    }
                }
        }
    }

    // The report with what changes from run to run (the header date and
    // version, the folder of the file) put in fixed words.
    std::string Fixed(const std::string &text) const {
        std::istringstream in(text);
        std::string out, line, previous;
        while (std::getline(in, line)) {
            if (!previous.empty() && previous[0] == '\f') line = "<version and date>";
            for (std::size_t at; (at = line.find(dir_.path() + "/")) != std::string::npos;)
                line.erase(at, dir_.path().size() + 1);
            out += line + "\n";
            previous = line;
        }
        if (!text.empty() && text.back() != '\n') out.pop_back();
        return out;
    }

    // Compares a report with its golden file (or writes that file).
    void ExpectGolden(const std::string &name, const std::string &text) {
        vtest::ExpectGolden("tests/data/planner_reports/" + name, Fixed(text));
        // Every page holds 60 lines at most and starts with its header; no
        // figure is starred out.
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = std::min(text.find('\f', start + 1), text.size());
            EXPECT_LE(std::count(text.begin() + start, text.begin() + end, '\n'), 60) << name << " at " << start;
            EXPECT_TRUE(start == 0 || text[start - 1] == '\n') << name << " at " << start;
            start = end;
        }
        EXPECT_EQ(text.find("**"), std::string::npos) << name;
    }

    std::string Class(CsNode *node, const std::string &file) {
        const std::string path = dir_.file(file);
        EXPECT_EQ(CsWriteWan(path.c_str(), cur_list, node, nullptr, 0), 1);
        return vtest::ReadFile(path);
    }
    // A model report; a detail runs with the node current, as its entry
    // point has it.
    std::string Model(CsNode *node, const std::string &file) {
        const std::string path = dir_.file(file);
        cur_node = static_cast<std::int16_t>(node ? node->number : 0);
        EXPECT_EQ(CsWriteModel(path.c_str(), cur_list, node, nullptr, 0), 1);
        cur_node = 0;
        return vtest::ReadFile(path);
    }

    CsNode *saturn_ = nullptr, *vms_ = nullptr;
};

TEST_F(PlanReportGolden, ModelReports) {
    const std::string summary = Model(nullptr, "_cluster.pred");
    ASSERT_TRUE(std::regex_search(summary.substr(0, summary.find('\n')), std::regex("^\fModel Summary {58}Page   1 $")));
    ExpectGolden("model_summary.pred", summary);
    ExpectGolden("model_detail_saturn.pred", Model(saturn_, "_saturn.pred"));
    ExpectGolden("model_detail_vms1.pred", Model(vms_, "_vms1.pred"));
    const std::string input = dir_.file("saturn");
    ASSERT_EQ(CsWriteInput(input.c_str(), cur_list, saturn_, saturn_->number, nullptr, 0), 1);
    ExpectGolden("model_input_saturn.modl", vtest::ReadFile(input + ".modl"));
}

TEST_F(PlanReportGolden, ClassReports) {
    ExpectGolden("class_summary.wand", Class(nullptr, "_cluster.wand"));
    ExpectGolden("class_detail_saturn.wand", Class(saturn_, "saturn.wand"));
    ExpectGolden("class_detail_vms1.wand", Class(vms_, "vms1.wand"));
}

}  // namespace

namespace {

// The section titles of a report in the order they come, out of those known.
std::vector<std::string> golden_titles(const std::string &text) {
    static const char *const known[] = {
        "System Configuration", "System Statistics", "Class Information", "User Class Information",
        "Disk Configuration Information", "Diskset Configuration Information", "Disk Statistics", "DISK STATISTICS",
        "True Disk I/O Rate (I/O/sec)", "Page Fault Disk I/O Rate (I/O/sec)"};
    std::vector<std::string> titles;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        for (const char *title : known)
            if (line == title) titles.emplace_back(title);
    return titles;
}

TEST_F(PlanReportGolden, ClassDetailSectionsInOrderAndTheirMasks) {
    // Section index, its title; the order of the class detail of an
    // OpenVMS node.
    const std::vector<std::pair<int, std::string>> sections = {
        {11, "System Configuration"},
        {12, "System Statistics"},
        {13, "Class Information"},
        {14, "User Class Information"},
        {6, "Disk Configuration Information"},
        {7, "Diskset Configuration Information"},
        {8, "Disk Statistics"},
        {8, "DISK STATISTICS"},
        {9, "True Disk I/O Rate (I/O/sec)"},
        {10, "Page Fault Disk I/O Rate (I/O/sec)"},
    };
    std::vector<std::string> all;
    for (const auto &s : sections) all.push_back(s.second);
    EXPECT_EQ(golden_titles(Class(vms_, "vms1.wand")), all);
    for (int index : {11, 12, 13, 14, 6, 7, 8, 9, 10}) {
        std::vector<std::string> expected;
        for (const auto &s : sections)
            if (s.first != index) expected.push_back(s.second);
        const std::string path = dir_.file("masked.wand");
        ASSERT_EQ(CsWriteWan(path.c_str(), cur_list, vms_, nullptr, 1 << index), 1);
        EXPECT_EQ(golden_titles(vtest::ReadFile(path)), expected) << index;
    }
    // A Solaris node has no working sets and no I/O rate table; the summary's
    // sections are not in a detail.
    EXPECT_EQ(golden_titles(Class(saturn_, "saturn.wand")),
              (std::vector<std::string>{"System Configuration", "System Statistics", "Class Information",
                                        "Disk Configuration Information", "Diskset Configuration Information",
                                        "Disk Statistics", "True Disk I/O Rate (I/O/sec)",
                                        "Page Fault Disk I/O Rate (I/O/sec)"}));
}

TEST_F(PlanReportGolden, ClassDetailEndsAtASectionThatCannotBePrinted) {
    // A node without disks of its own: the disk configuration prints its
    // heading and answers 0, and the report ends there.
    CsNode *pluto = Node("pluto", 11);
    for (const char *name : {"ONLINE", "BATCH"}) ClassOn(pluto, name)->w.transactions = 10;
    const std::string text = Class(pluto, "pluto.wand");
    EXPECT_EQ(golden_titles(text), (std::vector<std::string>{"System Configuration", "System Statistics",
                                                             "Class Information", "Disk Configuration Information"}));
    EXPECT_TRUE(stest::Reported("CLAS_WRITTEN"));
    // A node without a class list ends after its system statistics.
    CsNode *bare = Node("bare", 11);
    EXPECT_EQ(golden_titles(Class(bare, "bare.wand")),
              (std::vector<std::string>{"System Configuration", "System Statistics"}));
}

}  // namespace

namespace {

TEST_F(PlanReportGolden, ANodeWithoutDiskSetsHasNoDiskSetTable) {
    CsNode *mars = Node("mars", 11);
    DiskOn(mars, "plain0");
    int result = -1;
    EXPECT_EQ(Capture([&](FILE *f) { result = CsPrintDiskSetConfig(f, mars, cur_list->disks, nullptr); }), "");
    EXPECT_EQ(result, 1);
    EXPECT_NE(Capture([&](FILE *f) { CsPrintDiskSetConfig(f, vms_, cur_list->disks, nullptr); })
                  .find("\n  DSA1$DKA200                            "),
              std::string::npos);
}

}  // namespace

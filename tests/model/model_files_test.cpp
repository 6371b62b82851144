// The model files. The base model file: its head and keys, a model
// classified from the sample written, read into a fresh store and written
// again, a small file whose totals are known, and damaged files that change
// nothing. The configuration file: read back it changes nothing; it adds
// nodes, disks and disk-set members.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cs_classify.h"
#include "cs_measured.h"
#include "cs_model_files.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_settings.h"
#include "model_fixture.h"
#include "test_support.h"
#include "vw_geometry.h"

namespace {

// Checks the text files a model is kept in: the base model file, the configuration file and the
// DTR results file. Most base file tests follow one path: a text is written to a temporary folder,
// read into the global store, inspected there, and often written out again for comparison. The
// refusal tests also check that a failed read leaves the store as it was. The model, the measured
// data and the reader's state are process-wide, so the fixtures reset them around a test, and a
// test that reads a second file drops the first model before it. The configuration tests start
// from the small base model, while the DTR tests build a one-node model by hand.
class BaseFileTest : public mtest::ModelTest {
  protected:
    // The base fixture sets up the store first; then the measured data and the reader's state left
    // by an earlier test are dropped.
    void SetUp() override {
        ModelTest::SetUp();
        CsMeasuredReset();
        CsResetBaseReader();
    }
    void TearDown() override {
        CsMeasuredReset();
        CsResetBaseReader();
        ModelTest::TearDown();
    }

    // A fresh store, as in a new planner process.
    static void FreshStore() {
        // The reader's own state is not touched here, so a test that wants that fresh as well
        // calls CsResetBaseReader itself.
        CsModelReset();
        CsMeasuredReset();
    }

    static CsScenarioList *Read(const std::string &path) {
        // CsReadBase takes a list of file names that ends with a null pointer. The pointer into
        // path has to stay valid just for the call.
        const char *files[] = {path.c_str(), nullptr};
        return CsReadBase(files);
    }

    std::string Write(const std::string &name) {
        const std::string path = dir_.file(name);
        // Writes whatever cur_list points to, so a test must have the wanted scenario current. A
        // failure is an EXPECT because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(CsWriteBase(path.c_str(), cur_list), 1);
        return vtest::ReadFile(path);
    }

    std::string File(const std::string &name, const std::string &text) {
        const std::string path = dir_.file(name);
        vtest::WriteFile(path, text);
        return path;
    }

    vtest::TempDir dir_;
};

// A text that ends in a newline gives no empty last entry, so the size of the result is the number
// of lines. The DTR tests rely on that for their counts.
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The text without the informative lines the reader skips.
std::string WithoutInformative(const std::string &text) {
    // A prefix counts at the start of a line only, so the same key in the middle of a record would
    // still be compared.
    std::string out;
    for (const std::string &line : Lines(text))
        if (line.rfind("READSYS=", 0) != 0 && line.rfind("NFS_OPS=", 0) != 0) out += line + "\n";
    return out;
}

TEST_F(BaseFileTest, AnEmptyScenarioWritesTheHeadAndEveryHeading) {
    // The closing record names the current benchmark, which is process-wide, so the expected text
    // takes the name from the same setting instead of fixing one.
    char benchmark[64] = {};
    LibDecodeBenchmarkName(current_benchmark, benchmark);
    const std::string expected = std::string("!\n! Model File Version 1.2\n!\nMODEL:VERSION=V1.2\n") +
                                 "!   Net Records\n!   BRouter Records\n!   Cpu Records\n!   Adapter Records\n"
                                 "!   LAN/BRouter Connectivity Records\n!   Server Records\n!   Disk Records\n"
                                 "!   DiskSet Records\n!   Class Records\n!   Subclass Records\n!   Served Disk Records\n"
                                 "!   Software Server Records\n!   Workload Data\n! NODE CLASS DISK Data\n"
                                 "! NODE CLASS NETWORK TRAFFIC Data\n! NODE CLASS SSERVER Data\n"
                                 "!   Subclass Workload Data\n! NODE SUBCLASS DISK Data\n! NODE SUBCLASS SSERVER Data\n"
                                 "BENCHMARK:" + benchmark + "\n";
    // Set by hand to show that a successful write clears the mark.
    cur_list->modified = 1;
    EXPECT_EQ(Write("empty.base"), expected);
    EXPECT_EQ(cur_list->modified, 0);
}

TEST(ModelFileKeys, AbbreviationsAndCase) {
    struct Case {
        const char *text;
        int record;
    };
    // A key may be cut short as long as it stays clear of others: DISK is the disk record, while
    // DISKS can only be the start of DISKSET. SERVE still means SERVER, but SERVED is neither
    // SERVER nor enough for SERVED_DISK. Lower case is not accepted here.
    for (const Case &c : {Case{"DISKS", 11}, Case{"DISK", 5}, Case{"DISKSET", 11}, Case{"SERVE", 4}, Case{"SERVED", 0},
                          Case{"SERVED_DISK", 13}, Case{"disk", 0}, Case{"WORKL", 7}, Case{"WORK", 0},
                          Case{"BENCHMARK", 14}, Case{"NE", 0}})
        EXPECT_EQ(LibEncodeBasefileKey(c.text), c.record) << c.text;
    // CHUNK_SIZE needs at least its first five letters, so CHUN is no key. VEND and MEMBER share
    // the number 8, so a caller cannot tell them apart by the number alone.
    for (const Case &c : {Case{"CHUNK", 7}, Case{"CHUNK_SIZE", 7}, Case{"CHUNK_", 7}, Case{"CHUN", 0}, Case{"WIN", 101},
                          Case{"WIDTH", 104}, Case{"VEND", 8}, Case{"MEMBER", 8}, Case{"SEEK", 3}})
        EXPECT_EQ(LibEncodeDiskRecordKey(c.text), c.record) << c.text;
    EXPECT_EQ(LibEncodeAdapterRecordKey("WIN"), 0);   // adapters carry no geometry
    // One letter decides: SSERV is too short to count and SSERVE is the shortest form shown to
    // work.
    EXPECT_EQ(LibEncodeWorkloadRecordKey("SSERV"), 0);
    EXPECT_EQ(LibEncodeWorkloadRecordKey("SSERVE"), 34);
    EXPECT_EQ(LibEncodeCpuRecordKey("BUFFER_CACHE"), 27);
    EXPECT_EQ(LibEncodeNetRecordKey("LENG"), 7);
    // Longer than the key, or than any key may be: no key.
    EXPECT_EQ(LibEncodeDiskRecordKey("SEEKS"), 0);
    EXPECT_EQ(LibEncodeBasefileKey("DISKSETS"), 0);
    EXPECT_EQ(LibEncodeDiskRecordKey(std::string(65, 'S').c_str()), 0);
    EXPECT_EQ(LibEncodeDiskRecordKey(""), 0);
}

TEST_F(BaseFileTest, HeaderVersions) {
    // The header line is accepted in lower case, although the record keys proper are not.
    EXPECT_NE(Read(File("lower.base", "!\nmodel:version=v1.2\nBENCHMARK:SPECint95\n")), nullptr);
    EXPECT_EQ(current_benchmark, LibEncodeBenchmarkName("SPECint95"));
    FreshStore();
    // An older version is still read; a newer one, as in the next file, is refused.
    EXPECT_NE(Read(File("old.base", "MODEL:VERSION=V1.1\nBENCHMARK:SPECint95\n")), nullptr);
    FreshStore();
    EXPECT_EQ(Read(File("new.base", "MODEL:VERSION=V1.3\n")), nullptr);
    EXPECT_TRUE(mtest::Reported("UNKN_BASE_VERS"));
    // The store was dropped just before, so a null list shows that the refused header left nothing
    // half built.
    EXPECT_EQ(global_list, nullptr);
}

// A classified measured model written, read into a fresh store and written
// again is the same text but for the informative lines; a further read and
// write changes nothing.
TEST_F(BaseFileTest, TheSampleModelRoundTrips) {
    CsModelReset();
    for (const char *name : {"Oracle", "Web", "Batch", "Rest"}) {
        // The reset above left no list, so the first pass creates the measured one and later
        // passes add their class to it.
        if (!global_list) LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
        cur_list = global_list;
        auto *def = static_cast<CsClassDef *>(
            LibAdd(&global_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD, name, 0, 0, nullptr));
        def->class_type = 1;
        def->model_type = 16;
        const std::string users = std::string(name) == "Oracle" ? "oracle"
                                  : std::string(name) == "Web"  ? "webservd"
                                  : std::string(name) == "Batch" ? "batch"
                                                                 : "";
        std::snprintf(def->users, CS_SELECTION_ROOM, "%s", users.c_str());
    }
    // The classes were added straight through LibAdd, so the count is set by hand and must match
    // the names in the loop.
    nclass = 4;
    // The steps build on each other: the measured file gives the node, the node gets its class
    // entries, the file is gone through again to sort its processes into them, the totals are
    // formed, and the result is copied into the model.
    ASSERT_EQ(CsReadCdm(vtest::SampleMerg().c_str(), 0), 1);
    CsNode *node = CsFind(global_list->nodes, "saturn");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(CsAssignClass(node), 1);
    CsInitClass(node);
    ASSERT_EQ(CsClassify(node, vtest::SampleMerg().c_str()), 1);
    CsAggregate(global_list);
    ASSERT_EQ(CsCopyModel(global_list, 0), 1);
    cur_list = global_list;
    const int classes = LibCount(global_list->class_defs);
    // The benchmark is process-wide, so the earlier one is kept here and put back at the end of
    // the test.
    const int benchmark = current_benchmark;
    current_benchmark = LibEncodeBenchmarkName("SPECint2000");
    // Gives the node a window in view 2, so that the geometry is part of what has to come back
    // from the file.
    VwGuiGeometry *g = VwGetOstrelGuiGeometry(2, node);
    ASSERT_NE(g, nullptr);
    g->x = 40;
    g->y = 50;
    g->width = 640;
    g->height = 480;
    const double elapsed = node->measured_elapsed_time;
    const std::string first = Write("first.base");
    // std::to_string gives six decimals, and the cut keeps the point and those six digits: for
    // 1.500000 the point is at position 1, so 8 characters are kept, the whole text.
    EXPECT_NE(first.find("ELAPSED_TIME=" + std::to_string(elapsed).substr(0, std::to_string(elapsed).find('.') + 7)),
              std::string::npos);
    EXPECT_NE(first.find("WIN=2:X=40:Y=50:WIDTH=640:HEIGHT=480\n"), std::string::npos);

    FreshStore();
    CsScenarioList *list = Read(dir_.file("first.base"));
    ASSERT_NE(list, nullptr) << (mtest::Messages().empty() ? "" : mtest::Messages().back().text);
    EXPECT_EQ(cur_list, list);
    EXPECT_STREQ(list->name, "MODELED");
    EXPECT_EQ(nhosts, 1);
    EXPECT_EQ(nclass, classes);
    EXPECT_TRUE(mtest::Reported("BASE_READ"));
    CsNode *read = CsFind(list->nodes, "saturn");
    ASSERT_NE(read, nullptr);
    // The file's ELAPSED_TIME comes back as the measured time. The model's own elapsed time is
    // 1000 after a read, whatever the file says.
    EXPECT_EQ(read->elapsed_time, 1000.0);
    EXPECT_EQ(read->measured_elapsed_time, elapsed);
    EXPECT_EQ(read->ncpu, 4);
    const std::string second = Write("second.base");
    // The informative lines are left out because the reader skips them, so their figures need not
    // survive the first read.
    EXPECT_EQ(WithoutInformative(second), WithoutInformative(first));

    FreshStore();
    ASSERT_NE(Read(dir_.file("second.base")), nullptr);
    // From the second file on nothing more is lost, so here the full text must match, informative
    // lines included.
    EXPECT_EQ(Write("third.base"), second);
    current_benchmark = benchmark;
}

// The figures every CPU record carries between its processor count and its
// last line, and those of every workload record after its names, as the
// writer writes them (the test files hold what they check in the others).
const std::string kNodeMemory = "FREE_PAGES=0.000000:MOD_PAGES=0.000000:SYS_WS=0.000000:\\\n"
                                "GWSO=0.000000:MEM_E=0.000000:\\\n"
                                "BUFFER_CACHE_SIZE=0.000000:WRITE_AGGREGATION=0.000000:\\\n";

// Puts a complete workload record together. The figures must come without a closing colon, as the
// fixed part begins with one. The last line has no backslash, so the record ends there and a
// READSYS line placed after it stands on its own.
std::string Workload(const std::string &names, const std::string &figures) {
    return "WORKLOAD:" + names + ":\\\n" + figures +
           ":\\\nTOTIO=0.000000:PAGEFAULT=0.000000:TOTPFIO=0.000000:LOCKS=0.000000:PRIORITY=0.000000:\\\n"
           "BASE_PRIORITY=0.000000:SYSTEM_LOAD=0.000000:STATIC_LOAD=0.000000:\\\n"
           "WORKING_SET=0.000000:PRIVATE=0.000000:GLOBAL=0.000000:MEMA=0.000000:MEMB=0.000000:MEMC=0.000000:"
           "MEMD=0.000000:MEMV=0.000000e+00:GBLOVLP=0.000000\n";
}

// Two classes of rates 1 and 3 and CPU times 2 and 4, a disk demand of 2
// I/Os per transaction with a read share of 0.5, a net whose speed is 0, a
// subclass calling a software server, and window geometry.
const std::string kSmallBase =
    "!\n! Model File Version 1.2\n!\nMODEL:VERSION=V1.2\n"
    "!   Net Records\n"
    "NET:NAME=wan:TYPE=ETHERNET:SPEED=0.000000:LENGTH=0.000000:NODES=1:LOAD=200.000000:THRESHOLD=0.000000\n"
    "!   Cpu Records\n"
    "CPU:NAME=n1:GROUP=0:OS=SUNSOLARIS:VERSION=5.9:\\\n"
    "NCPU=2:TOTAL_MEMORY=1024.000000:PAGED_MEMORY=512.000000:ELAPSED_TIME=3600000.000000:\\\n" +
    kNodeMemory +
    "INTERRUPT_CPU=0.000000:MPSYNCH=0.000000:OVERHEAD=0.000000:\\\n"
    "WIN=1:X=10:Y=20:WIDTH=0:HEIGHT=-3:WIN=3:X=7\n"
    "SERVER:NAME=s1:TYPE=VAX:CPU=n1:NO_CHANNEL=1\n"
    "DISK:NAME=d1:SEEK=0.000000:HDA_CACHE=0.250000:SERVER=s1:CHANNEL=0\n"
    "DISK:NAME=d2:SEEK=0.000000:HDA_CACHE=0.000000:SERVER=s1:CHANNEL=0\n"
    "CLASS:NAME=A:TYPE=Interactive:ATTRIBUTE=Closed:LOAD_LIMIT=0.000000:GROWTH=0.000000:\\\n"
    "GROWTH_TYPE=Linear:USERDEF_CPU=0.000000:USERDEF_IO=0.000000:\\\n"
    "USER:smith,jones\n"
    "CLASS:NAME=B:TYPE=Batch:ATTRIBUTE=Closed:LOAD_LIMIT=0:GROWTH=0:USERDEF_CPU=0:USERDEF_IO=0\n"
    "SUBCLASS:NAME=sub1\n"
    "SSERVER:NAME=n1$A:TYPE=Multithread:NODE=n1:CLASS=A\n" +
    Workload("CPU=n1:CLASS=A", "USERS=2.000000:MPL=1.000000:THINK=0.000000:ARRIVAL_RATE=1.000000:GROWTH=0.000000:\\\n"
                               "CPU_TIME=2.000000") +
    "READSYS=1.000000:WRITESYS=0.000000:OTHERSYS=0.000000:\\\n"
    "NFS_OPS=0.000000:TERMINAL_READS=0.000000:CACHE_HIT_RATIO=0.000000\n" +
    Workload("CPU=n1:CLASS=B", "USERS=3.000000:MPL=1.000000:THINK=0:ARRIVAL_RATE=3.000000:CPU_TIME=4.000000") +
    "WORKLOAD:CPU=n1:CLASS=B:DISK=d1:\\\n"
    "IOVZT=2.000000:IOSIZE=8.000000:READ=0.500000:PFIOVZT=0.000000:PFIOSIZE=0.000000\n"
    "WORKLOAD:CPU=n1:CLASS=B:DISK=d2:IOVZT=1.000000:IOSIZE=0:READ=0:PFIOVZT=0:PFIOSIZE=0\n" +
    Workload("CPU=n1:CLASS=B:SUBCLASS=sub1", "USERS=1.000000:MPL=1.000000:THINK=0:ARRIVAL_RATE=1.000000:CPU_TIME=0") +
    "WORKLOAD:CPU=n1:CLASS=B:SUBCLASS=sub1:SSERVER=n1$A:\\\n"
    "SYVZT=3.000000:ASYVZT=0.000000:TX_PACKETS=1.000000:TX_SIZE=2.000000:RX_PACKETS=0.000000:RX_SIZE=0.000000:PROTOCOL=TCP/IP\n"
    "BENCHMARK:NoSuchBenchmark\n";

TEST_F(BaseFileTest, TotalsDemandsAndGeometryOfASmallFile) {
    // Drops the list the fixture set up, so that the read starts from an empty store.
    CsModelReset();
    CsScenarioList *list = Read(File("small.base", kSmallBase));
    ASSERT_NE(list, nullptr) << (mtest::Messages().empty() ? "" : mtest::Messages().back().text);
    CsNode *node = CsFind(list->nodes, "n1");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->os_type, 11);
    // The users of the classes are added, 2 + 3 = 5. The one user of sub1 is part of class B and
    // is not counted again.
    EXPECT_EQ(node->node_users, 5.0);
    ASSERT_NE(node->total_class, nullptr);
    EXPECT_DOUBLE_EQ(node->total_class->arrival_rate, 4.0);
    // The CPU time is weighted by the arrival rates: (1 x 2 + 3 x 4) / 4 = 3.5. A plain mean would
    // give 3.
    EXPECT_DOUBLE_EQ(node->total_class->w.cpu_time, 3.5);
    CsDisk *disk = CsFind(list->disks, "d1");
    ASSERT_NE(disk, nullptr);
    // The disk's total is a rate: class B runs 3 transactions of 2 I/Os each, which makes 6. No
    // other class uses d1, so the read share and the I/O size are those of B.
    EXPECT_DOUBLE_EQ(disk->Disk()->io.io_visits, 6.0);
    EXPECT_DOUBLE_EQ(disk->Disk()->io.read_fraction, 0.5);
    EXPECT_DOUBLE_EQ(disk->Disk()->io.io_size, 8.0);
    // The net's load survives a speed of 0.
    EXPECT_DOUBLE_EQ(CsFind(list->nets, "wan")->Net()->traffic, 2.0);
    // The subclass's software-server demand lands on the subclass's entry.
    CsSubclass *sub = CsFind(CsFind(node->classes, "B")->subclasses, "sub1");
    ASSERT_NE(sub, nullptr);
    CsNodeSserver *calls = CsFind(sub->sservers, "n1$A");
    ASSERT_NE(calls, nullptr);
    EXPECT_DOUBLE_EQ(calls->Call()->sync_visits, 3.0);
    // The subclass's call must not show up on the class as well, or the demand would be counted in
    // two places.
    EXPECT_EQ(CsFind(CsFind(node->classes, "B")->sservers, "n1$A"), nullptr);
    // Geometry: values above 0 only, X before any WIN of its line ignored.
    ASSERT_NE(node->geometry, nullptr);
    // A WIN key opens an entry and the keys after it belong to that entry, so one record can hold
    // several views. HEIGHT=-3 is not above 0 and leaves the height at 0.
    EXPECT_EQ(node->geometry->view_id, 1);
    EXPECT_EQ(node->geometry->x, 10);
    EXPECT_EQ(node->geometry->y, 20);
    EXPECT_EQ(node->geometry->width, 0);
    EXPECT_EQ(node->geometry->height, 0);
    ASSERT_NE(node->geometry->next, nullptr);
    // The second entry gives X alone; its other values stay at 0 and are written out as 0 further
    // down.
    EXPECT_EQ(node->geometry->next->x, 7);
    EXPECT_STREQ(CsFind(list->class_defs, "A")->users, "smith,jones");
    // The benchmark name in the file is unknown. That does not fail the read; the setting ends up
    // as 4.
    EXPECT_EQ(current_benchmark, 4);

    // Written again: the net's load as a share of speed 1, the subclass
    // demand from the subclass.
    const std::string text = Write("again.base");
    // The traffic of 2.0 is taken against a speed of 1, which gives back the 200 percent that the
    // file had.
    EXPECT_NE(text.find("LOAD=200.000000"), std::string::npos);
    EXPECT_NE(text.find("WORKLOAD:CPU=n1:CLASS=B:SUBCLASS=sub1:SSERVER=n1$A:\\\nSYVZT=3.000000"), std::string::npos);
    EXPECT_NE(text.find("WIN=1:X=10:Y=20:WIDTH=0:HEIGHT=0:WIN=3:X=7:Y=0:WIDTH=0:HEIGHT=0\n"), std::string::npos);
}

// A class whose population is 0 but whose demands are kept (a class a
// what-if emptied) comes back from its file with its disks and its
// subclass's server calls, not with its CPU alone.
TEST_F(BaseFileTest, AnEmptiedClassKeepsItsDemandsThroughAWriteAndARead) {
    CsModelReset();
    std::string text = kSmallBase;
    const std::string full = "USERS=3.000000:MPL=1.000000:THINK=0:ARRIVAL_RATE=3.000000:CPU_TIME=4.000000";
    // Only class B's own record holds this exact text, so the class loses its users and its MPL
    // while its rate, its CPU time and its disk and server rows stay.
    text.replace(text.find(full), full.size(),
                 "USERS=0.000000:MPL=0.000000:THINK=0:ARRIVAL_RATE=3.000000:CPU_TIME=4.000000");
    ASSERT_NE(Read(File("emptied.base", text)), nullptr);
    const std::string written = Write("emptied-again.base");
    // These are the rows a writer would lose if it took a population of 0 for a class without
    // demands.
    for (const char *row : {"WORKLOAD:CPU=n1:CLASS=B:DISK=d1:", "WORKLOAD:CPU=n1:CLASS=B:DISK=d2:",
                            "WORKLOAD:CPU=n1:CLASS=B:SUBCLASS=sub1:SSERVER=n1$A:"})
        EXPECT_NE(written.find(row), std::string::npos) << row << " lost in\n" << written;
    FreshStore();
    // Together with the fresh store this makes the second read start as it would in a new process.
    CsResetBaseReader();
    CsScenarioList *back = Read(dir_.file("emptied-again.base"));
    ASSERT_NE(back, nullptr);
    CsClass *b = CsFind(CsFind(back->nodes, "n1")->classes, "B");
    ASSERT_NE(b, nullptr);
    CsNodeDisk *d1 = CsFind(b->disks, "d1");
    ASSERT_NE(d1, nullptr);
    // The demand is per transaction, so it is still the 2 of the first file although the class has
    // no users.
    EXPECT_DOUBLE_EQ(d1->Io()->io_visits, 2.0);
}

// Arrival rates read back as they were written: a typed rate keeps its
// "%f" form, and a measured rate of a rare class (one transaction in a day,
// one in a month) keeps its figures instead of six decimals of them.
TEST_F(BaseFileTest, ArrivalRatesReadBackAsTheyWere) {
    // Six decimals would turn 1/86400 into 0.000012, almost 4 percent too much, and 1/2592000 into
    // 0.000000, a class that does nothing. The last rate is of ordinary size but has more than six
    // decimals.
    for (const double rate : {1.0 / 86400.0, 1.0 / 2592000.0, 12.0 / 14100.0, 5.7012345678}) {
        CsModelReset();
        ASSERT_NE(Read(File("rates.base", kSmallBase)), nullptr);
        CsClass *b = CsFind(CsFind(cur_list->nodes, "n1")->classes, "B");
        ASSERT_NE(b, nullptr);
        b->arrival_rate = rate;
        const std::string written = Write("rates-again.base");
        // Class A's rate of 1 was not changed, so it must still be written in the plain form.
        EXPECT_NE(written.find("ARRIVAL_RATE=1.000000:"), std::string::npos) << written;
        FreshStore();
        CsResetBaseReader();
        CsScenarioList *back = Read(dir_.file("rates-again.base"));
        ASSERT_NE(back, nullptr) << written;
        CsClass *again = CsFind(CsFind(back->nodes, "n1")->classes, "B");
        ASSERT_NE(again, nullptr);
        // The tolerance is relative to the rate: a fixed one would let the smallest rates pass
        // even if they came back as 0.
        EXPECT_NEAR(again->arrival_rate, rate, 1e-9 * rate) << written;
    }
}

// A disk server named like its node (the node's own controller) keeps its
// own window geometry, apart from the node's, through a write and a read.
TEST_F(BaseFileTest, ADiskServerNamedLikeItsNodeKeepsItsOwnGeometry) {
    CsModelReset();
    const std::string text = std::string("!\n! Model File Version 1.2\n!\nMODEL:VERSION=V1.2\n") +
                             "CPU:NAME=n1:GROUP=0:OS=SUNSOLARIS:VERSION=5.9:\\\n"
                             "NCPU=2:TOTAL_MEMORY=0:PAGED_MEMORY=0:ELAPSED_TIME=0:\\\n" +
                             kNodeMemory +
                             "INTERRUPT_CPU=0:MPSYNCH=0:OVERHEAD=0:\\\n"
                             "WIN=2:X=10:Y=20:WIDTH=40:HEIGHT=40\n"
                             "SERVER:NAME=n1:TYPE=VAX:CPU=n1:NO_CHANNEL=1:\\\n"
                             "WIN=2:X=300:Y=160:WIDTH=40:HEIGHT=40\n"
                             "DISK:NAME=d1:SEEK=0:HDA_CACHE=0:SERVER=n1:CHANNEL=0\n"
                             "BENCHMARK:SPECint95\n";
    // The first pass reads the hand-made text and writes it out; the second reads that written
    // file. The same checks then hold for both, and the store is dropped in between.
    for (int pass = 0; pass < 2; ++pass) {
        CsScenarioList *list = Read(pass == 0 ? File("named.base", text) : dir_.file("again.base"));
        ASSERT_NE(list, nullptr) << (mtest::Messages().empty() ? "" : mtest::Messages().back().text);
        CsNode *node = CsFind(list->nodes, "n1");
        CsServer *server = CsFind(list->servers, "n1");
        ASSERT_NE(node, nullptr);
        ASSERT_NE(server, nullptr);
        // The two records share their name and their view number, so different positions are what
        // tells a mixed-up entry apart.
        for (auto [g, x, y] : {std::tuple{node->geometry, 10, 20}, std::tuple{server->geometry, 300, 160}}) {
            ASSERT_NE(g, nullptr) << pass;
            EXPECT_EQ(g->view_id, 2);
            EXPECT_EQ(g->x, x) << pass;
            EXPECT_EQ(g->y, y) << pass;
            EXPECT_EQ(g->width, 40);
            // One entry each: a geometry looked up by name alone could hang both windows on the
            // same record.
            EXPECT_EQ(g->next, nullptr) << pass;
        }
        // Asked by record, each answers its own entry.
        EXPECT_EQ(VwGetOstrelGuiGeometry(2, server), server->geometry);
        EXPECT_EQ(VwGetOstrelGuiGeometry(2, node), node->geometry);
        if (pass == 0) Write("again.base");
        FreshStore();
    }
}

TEST_F(BaseFileTest, NamesThatCannotBeReadBackAreRefused) {
    // A colon separates the fields of a record and an equals sign divides a key from its value, so
    // a name holding either would be split when the file is read.
    EXPECT_EQ(LibAdd(&cur_list, nullptr, nullptr, nullptr, CPU_RECORD, "a:b", 0, 11, nullptr), nullptr);
    EXPECT_TRUE(mtest::Reported("NAME_REFUSED"));
    EXPECT_EQ(LibAdd(&cur_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD, "x=y", 0, 0, nullptr), nullptr);
    // A disk keeps its ":" in the model and is written with "-".
    CsNode *node = Node("n1", 11);
    DiskOn(node, "DKA0:");
    const std::string text = Write("colon.base");
    // The name DKA0: becomes DKA0- in the file, and the colon after it is the separator before the
    // next field. The record in the store keeps its own spelling, as the next check shows.
    EXPECT_NE(text.find("DISK:NAME=DKA0-:"), std::string::npos);
    EXPECT_NE(CsFind(cur_list->disks, "DKA0:"), nullptr);
}

// Damaged files are refused with a message and leave the store as it was.
// Where the damage is in what makes a file whole (its end, its records and
// their keys, its figures), the message names the line and what is wrong.
TEST_F(BaseFileTest, DamagedFilesChangeNothing) {
    // Marks the store, so that an unchanged one can be told from an empty one. A class alone does
    // not count as measured data that would block the read, so the files do reach the parser.
    ClassDef("Kept");
    const std::string good = kSmallBase;
    struct Case {
        const char *what;
        std::string text;
        std::string said = {};   // the message's text holds this
    };
    // The good file with `from` replaced by `to`.
    auto edited = [&](const std::string &from, const std::string &to) {
        std::string t = good;
        const std::size_t at = t.find(from);
        // If the good text ever changes so that a piece is no longer found, the case fails here
        // instead of testing an undamaged file.
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    // The good file with records added before its closing BENCHMARK record.
    auto added = [&](const std::string &records) { return edited("BENCHMARK:", records + "BENCHMARK:"); };
    // A complete set of the figures a workload must have, so that the cases using it fail on the
    // unknown name and not on a missing key.
    const std::string figures = "USERS=1:MPL=1:THINK=0:ARRIVAL_RATE=1:CPU_TIME=1";
    std::string nul = good;
    nul[good.find("NET:") + 1] = '\0';
    const Case cases[] = {
        {"a line longer than the buffer", added("CLASS:NAME=" + std::string(3000, 'x') + "\n"), "line 47: the line is longer than 2047 characters"},
        {"a NUL byte", nul, "line 6: the line holds a NUL byte"},
        {"a value that is no number", edited("NCPU=2", "NCPU=two"), "line 9: NCPU has no number (two)"},
        {"a number that runs on", edited("CPU_TIME=4.000000", "CPU_TIME=4.0x"), "CPU_TIME has no number"},
        {"a workload record without its CPU time", edited(":CPU_TIME=4.000000", ""),
         "line 32: the WORKLOAD record has no CPU_TIME"},
        {"a disk demand without its I/O size", edited("IOVZT=2.000000:IOSIZE=8.000000", "IOVZT=2.000000"),
         "line 37: the WORKLOAD record has no IOSIZE"},
        {"a line of a record lost", edited("INTERRUPT_CPU=0.000000:MPSYNCH=0.000000:OVERHEAD=0.000000:\\\n", ""),
         "line 8: the CPU record has no INTERRUPT_CPU"},
        {"a negative I/O count", edited("IOVZT=2.000000", "IOVZT=-2"), "line 38: IOVZT=-2 is refused"},
        {"a read share above 1", edited("READ=0.500000", "READ=1.5"), "READ=1.5 is refused"},
        {"a record keyword damaged", edited("DISK:NAME=d2", "DISX:NAME=d2"),
         "line 17: \"DISX\" is no record of a base model file"},
        {"a second header", added("MODEL:VERSION=V1.2\n"), "a header stands only at the beginning"},
        {"a record taken in by the line before", edited("CACHE_HIT_RATIO=0.000000\n", "CACHE_HIT_RATIO=0.000000\\\n"),
         "line 32: this line begins a record, yet the line before it goes on with \"\\\""},
        {"a record after the BENCHMARK record", good + "SUBCLASS:NAME=late\n",
         "line 48: a record follows the BENCHMARK record"},
        {"no BENCHMARK record", edited("BENCHMARK:NoSuchBenchmark\n", ""),
         "line 46: the file ends before its BENCHMARK record"},
        {"a file that ends inside a record", good.substr(0, good.find("IOVZT=2.000000")),
         "line 37: the file ends inside a record"},
        {"a last line without its line end", good.substr(0, good.size() - 1), "line 47: the file ends inside this line"},
        {"a workload of a node the file does not define", added(Workload("CPU=ghost:CLASS=A", figures)), "ghost"},
        {"a class the file does not define", added(Workload("CPU=n1:CLASS=Ghost", figures)), "Ghost"},
        {"a disk the file does not define",
         added("WORKLOAD:CPU=n1:CLASS=A:DISK=nodisk:IOVZT=1:IOSIZE=0:READ=0:PFIOVZT=0:PFIOSIZE=0\n"), "nodisk"},
        {"a disk set of a missing disk", added("DISKSET:NAME=none:TYPE=Stripe:SIZE=0\n"), "none"},
        {"an adapter on a missing net", added("ADAPTER:NAME=a1:TYPE=X:CPU=n1:BUS=nonet\n"), "nonet"},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so that the last message can come only from the file just read.
        mtest::Messages().clear();
        const int classes = nclass;
        const std::string path = File("bad.base", c.text);
        EXPECT_EQ(Read(path), nullptr) << c.what;
        ASSERT_FALSE(mtest::Messages().empty()) << c.what;
        EXPECT_NE(mtest::Messages().back().text.find(path), std::string::npos) << c.what;
        EXPECT_NE(mtest::Messages().back().text.find(c.said), std::string::npos)
            << c.what << ": " << mtest::Messages().back().text;
        ASSERT_NE(global_list, nullptr);
        // The fixture's list must still be the global and the current one: a refused read may not
        // leave its half-built list in their place.
        EXPECT_STREQ(global_list->name, "MEASURED") << c.what;
        EXPECT_EQ(cur_list, global_list) << c.what;
        EXPECT_NE(CsFind(global_list->class_defs, "Kept"), nullptr) << c.what;
        EXPECT_EQ(nclass, classes) << c.what;
        EXPECT_EQ(nhosts, 0) << c.what;
    }
    // A file that cannot be opened is reported as such and not as damaged.
    const char *missing[] = {"/nonexistent/x.base", nullptr};
    EXPECT_EQ(CsReadBase(missing), nullptr);
    EXPECT_TRUE(mtest::Reported("NOOPEN"));
}

// A comment is one line: a "\" at its end leaves the record after it as it
// is, which the file without the "\" reads as.
TEST_F(BaseFileTest, ACommentIsOneLine) {
    std::string text = kSmallBase;
    // The 16 characters replaced are the heading with its newline; the new text puts a backslash
    // in front of that newline. If the reader joined the lines, the CPU record below would vanish
    // into the comment.
    text.replace(text.find("!   Cpu Records\n"), 16, "!   Cpu Records\\\n");
    ASSERT_NE(Read(File("comment.base", text)), nullptr) << mtest::Messages().back().text;
    const std::string with = Write("with.base");
    FreshStore();
    ASSERT_NE(Read(File("small.base", kSmallBase)), nullptr);
    // Comparing the two written texts covers the whole model, not just the CPU record.
    EXPECT_EQ(Write("without.base"), with);
}

// A base file cut short anywhere is refused naming the line where it ends,
// never solved as the smaller model it would read as.
TEST_F(BaseFileTest, ABaseFileCutShortIsRefusedNamingItsLine) {
    const std::string whole = vtest::ReadFile(std::string(VANTREL_SOURCE_DIR) + "/tests/data/repro/c3-one-batch.base");
    ASSERT_FALSE(whole.empty());
    // The uncut file must be readable, or the refusals below would prove nothing about the cuts.
    ASSERT_NE(Read(File("whole.base", whole)), nullptr) << mtest::Messages().back().text;
    for (int tenth = 1; tenth <= 9; ++tenth) {
        FreshStore();
        mtest::Messages().clear();
        const std::string cut = whole.substr(0, whole.size() * tenth / 10);
        const long lines = static_cast<long>(std::count(cut.begin(), cut.end(), '\n')) + 1;
        const std::string path = File("cut.base", cut);
        EXPECT_EQ(Read(path), nullptr) << tenth;
        EXPECT_TRUE(mtest::Reported("MODEL_FILE_DAMAGED", path + " is damaged at line " + std::to_string(lines) +
                                                              ": the file ends inside this line"))
            << tenth << ": " << (mtest::Messages().empty() ? "" : mtest::Messages().back().text);
        // The store was empty before the read, so any list found here would be a part of the
        // refused model.
        EXPECT_EQ(global_list, nullptr) << tenth;
    }
    // Cut at the end of a line: the file ends inside a record, or before
    // its closing record.
    for (const auto &[at, said] : {std::pair{whole.find("CPU_TIME=1200"), "ends inside a record"},
                                   std::pair{whole.find("BENCHMARK:"), "ends before its BENCHMARK record"}}) {
        FreshStore();
        mtest::Messages().clear();
        EXPECT_EQ(Read(File("cut.base", whole.substr(0, at))), nullptr) << said;
        EXPECT_TRUE(mtest::Reported("MODEL_FILE_DAMAGED", said)) << said;
    }
}

TEST_F(BaseFileTest, NetAndAdapterLinesOfOtherFiles) {
    // The adapter record below names this node, which must exist before the adapter is parsed.
    Node("n1", 11);
    CsNet *net = nullptr;
    // The record parsers are called without a file, so the text starts after the record keyword.
    ASSERT_EQ(parseNetRecord("NAME=lan2:TYPE=FDDI:SPEED=100:LOAD=20", &net), 1);
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->Net()->net_type, LIB_NET_FDDI);
    // The load is a percentage of the speed: 20 percent of 100 is 20.
    EXPECT_DOUBLE_EQ(net->Net()->traffic, 20.0);
    CsAdapter *adapter = nullptr;
    ASSERT_EQ(parseAdapterRecords("NAME=fx0:TYPE=NONE:CPU=n1:BUS=lan2", &adapter), 1);
    // The adapter names its net in BUS and is tied to the record made just above, so a net has to
    // be parsed before its adapters.
    EXPECT_EQ(adapter->attach, net);
    EXPECT_EQ(parseAdapterRecords("NAME=fx1:CPU=n9", &adapter), 0);
}

TEST_F(BaseFileTest, MeasuredDataBlocksTheRead) {
    // One measured node is enough for the read to be refused, and the measured list stays in
    // place.
    Node("n1", 11);
    EXPECT_EQ(Read(File("small.base", kSmallBase)), nullptr);
    EXPECT_TRUE(mtest::Reported("MODEL_MERG"));
    EXPECT_STREQ(global_list->name, "MEASURED");
}

TEST_F(BaseFileTest, AFailedWriteKeepsTheOldFile) {
    const std::string path = dir_.file("kept.base");
    vtest::WriteFile(path, "old\n");
    {
        // Even the headings of an empty scenario take more than 100 bytes, so the write is bound
        // to fail partway. The block ends before the file is read back, which lifts the limit
        // again.
        vtest::FileSizeLimit limit(100);
        EXPECT_EQ(CsWriteBase(path.c_str(), cur_list), 0);
    }
    EXPECT_TRUE(mtest::Reported("NOWRITE"));
    // The old text survives, so the writer may not empty the target before the new content is
    // complete.
    EXPECT_EQ(vtest::ReadFile(path), "old\n");
    EXPECT_EQ(CsWriteBase(dir_.file("nodir/x.base").c_str(), cur_list), 0);
    EXPECT_TRUE(mtest::Reported("NOOPEN"));
}

TEST_F(BaseFileTest, PuttingTheBaseFileNeedsAModel) {
    EXPECT_EQ(LibPutBaseFile(dir_.file("none.base").c_str()), 0);
    EXPECT_TRUE(mtest::Reported("NO_BASE"));
    // The measured list alone is not a base model; the copy makes it one, and the same call then
    // succeeds.
    CsCopyModel(global_list, 0);
    EXPECT_EQ(LibPutBaseFile(dir_.file("model.base").c_str()), 1);
    EXPECT_TRUE(mtest::Reported("BASE_MODEL_WRITTEN"));
}

// --- The configuration file ----------------------------------------------------------------

class ConfigFileTest : public BaseFileTest {
  protected:
    void SetUp() override {
        BaseFileTest::SetUp();
        // The read needs an empty store. The node pointer taken below is good as long as no test
        // resets the model.
        CsModelReset();
        ASSERT_NE(Read(File("small.base", kSmallBase)), nullptr);
        node_ = CsFind(cur_list->nodes, "n1");
        ASSERT_NE(node_, nullptr);
    }

    // The numbers of records a configuration read could add or lose. The compared struct covers
    // them all at once, so one stray record makes two counts differ.
    struct Counts {
        int nodes, nets, servers, disks, adapters, sservers, node_disks, class_disks;
        bool operator==(const Counts &) const = default;
    };
    Counts Count() const {
        int class_disks = 0;
        // Adds up the disk entries of the node's classes, since a disk can be attached to a class
        // without a change in the node's own list.
        for (CsClass *cls = node_->classes; cls; cls = cls->Next()) class_disks += LibCount(cls->disks);
        return {LibCount(cur_list->nodes),    LibCount(cur_list->nets),    LibCount(cur_list->servers),
                LibCount(cur_list->disks),    LibCount(cur_list->adapters), LibCount(cur_list->sservers),
                LibCount(node_->disks),       class_disks};
    }
    double Visits(const char *cls, const char *disk) const {
        CsNodeDisk *entry = CsFind(CsFind(node_->classes, cls)->disks, disk);
        // A missing entry gives -1, which keeps it apart from an entry whose demand is 0. The
        // class itself must exist.
        return entry ? entry->Io()->io_visits : -1.0;
    }

    CsNode *node_ = nullptr;
};

TEST_F(ConfigFileTest, ReadBackItChangesNothing) {
    const Counts before = Count();
    const double visits = Visits("B", "d1");
    // The pointer is kept to show that the disk still hangs on the same server record, not on a
    // new one of the same name.
    const LibStorageRecord *server = CsFind(cur_list->disks, "d1")->owner;
    const std::string path = dir_.file("model.cfg");
    ASSERT_EQ(CsWriteCfg(path.c_str()), 1);
    const std::string text = vtest::ReadFile(path);
    EXPECT_EQ(text.rfind("!\n! Configuration Version 1.2\n!\n!   Net Records\n", 0), 0u) << text;
    // The window follows the OS version directly: the processor count, the memory sizes and the
    // other figures of a base file are left out.
    EXPECT_NE(text.find("OS=SUNSOLARIS:VERSION=5.9:\\\nWIN=1:X=10:Y=20"), std::string::npos) << text;
    EXPECT_EQ(text.find("WORKLOAD:CPU=n1:CLASS=A:\\"), std::string::npos);
    ASSERT_EQ(CsReadCfg(path.c_str()), 1);
    EXPECT_TRUE(Count() == before);
    EXPECT_DOUBLE_EQ(Visits("B", "d1"), visits);
    EXPECT_EQ(CsFind(cur_list->disks, "d1")->owner, server);
    EXPECT_EQ(nhosts, 1);
}

// The file turns d1, an existing disk, into a stripe set with d2 as its member. Class B's 1 visit
// to d2 moves to the set, which gets 2 + 1 = 3, so the total demand stays the same.
TEST_F(ConfigFileTest, ADiskSetMemberTakesItsDemandsToTheSet) {
    ASSERT_DOUBLE_EQ(Visits("B", "d2"), 1.0);
    ASSERT_DOUBLE_EQ(Visits("B", "d1"), 2.0);
    ASSERT_EQ(CsReadCfg(File("set.cfg", "DISKSET:NAME=d1:TYPE=Stripe:SIZE=1:MEMBER=d2\n").c_str()), 1);
    // A result of 0 and not -1 means that the class keeps its entry for d2, emptied.
    EXPECT_DOUBLE_EQ(Visits("B", "d2"), 0.0);
    EXPECT_DOUBLE_EQ(Visits("B", "d1"), 3.0);
    CsDisk *set = CsFind(cur_list->disks, "d1");
    EXPECT_EQ(set->Disk()->diskset_type, 3);
    ASSERT_NE(set->attach, nullptr);
    EXPECT_STREQ(set->attach->name, "d2");
    EXPECT_EQ(CsFind(cur_list->disks, "d2")->Disk()->io.io_rate, 0.0);
}

TEST_F(ConfigFileTest, NewNodesAndDisksJoinTheModel) {
    const std::string text = "CPU:NAME=n2:GROUP=0:OS=SUNSOLARIS:VERSION=5.10:NCPU=64\n"
                             "DISK:NAME=d9:SERVER=s1:HDA_CACHE=0.35\nDISK:NAME=d1:HDA_CACHE=0.5\n";
    ASSERT_EQ(CsReadCfg(File("grow.cfg", text).c_str()), 1);
    EXPECT_EQ(nhosts, 2);
    CsNode *n2 = CsFind(cur_list->nodes, "n2");
    ASSERT_NE(n2, nullptr);
    EXPECT_EQ(n2->ncpu, 0);   // the configuration carries a node's identity only
    // The file defines no server for the new node; the read gives it one of its own name, to which
    // its disks can be attached.
    CsServer *own = CsFind(cur_list->servers, "n2");
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own->Server()->host_kind, "CPU");
    EXPECT_EQ(own->owner, n2);
    CsDisk *d9 = CsFind(cur_list->disks, "d9");
    ASSERT_NE(d9, nullptr);
    EXPECT_DOUBLE_EQ(d9->Disk()->io.hda_cache, 0.35);
    // A disk that is already in the model is updated by its record and not added again.
    EXPECT_DOUBLE_EQ(CsFind(cur_list->disks, "d1")->Disk()->io.hda_cache, 0.5);
    // The disk is attached to server s1 of n1, yet the new node gets an entry for it as well.
    EXPECT_NE(CsFind(node_->disks, "d9"), nullptr);
    EXPECT_NE(CsFind(n2->disks, "d9"), nullptr);
}

TEST_F(ConfigFileTest, ADamagedFileChangesNothing) {
    const Counts before = Count();
    // In the second text the first record is good and the next one names a node that does not
    // exist. The node n3 must then be gone too, so a file is taken as a whole or not at all.
    for (const char *text : {"ADAPTER:NAME=a1:TYPE=X:CPU=n1:BUS=nonet\n", "CPU:NAME=n3\nSERVER:NAME=s9:CPU=n4\n",
                             "NET:NAME=lan2:SPEED=fast\n", "DISKSET:NAME=d1:MEMBER=ghost\n"}) {
        mtest::Messages().clear();
        EXPECT_EQ(CsReadCfg(File("bad.cfg", text).c_str()), 0) << text;
        EXPECT_TRUE(mtest::Reported("MODEL_FILE_DAMAGED")) << text;
        EXPECT_TRUE(Count() == before) << text;
        EXPECT_EQ(nhosts, 1) << text;
    }
    EXPECT_EQ(CsReadCfg(dir_.file("missing.cfg").c_str()), 0);
    EXPECT_TRUE(mtest::Reported("NOOPEN"));
}

// --- The DTR results file ------------------------------------------------------------------

class DtrFileTest : public mtest::ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        // The file setting and the run name are process-wide and decide where the results go, so
        // both are emptied before a test sets its own.
        LibPutResource("Model", "DTRFile", "");
        satur_fname.clear();
        // One node: an Interactive class, an Interactive class with three
        // subclasses and a Batch class; made the modelled list.
        node_ = Node("n1", 11);
        for (auto [name, type] : {std::pair{"A", 1}, std::pair{"B", 1}, std::pair{"C", 4}}) {
            // The class is defined for the list before it is put on the node, and its type decides
            // whether it counts in the node's totals.
            ClassDef(name)->class_type = type;
            ClassOn(node_, name);
        }
        CsClass *b = CsFind(node_->classes, "B");
        for (const char *name : {"s1", "s2", "s3"}) {
            // LibAdd takes the head of the chain by address, as the general record type, and may
            // change it. The head therefore goes through a local pointer and is stored back after
            // the call.
            auto *second = reinterpret_cast<LibStorageRecord *>(b->subclasses);
            LibAdd(&cur_list, nullptr, nullptr, &second, SUBCLASS_RECORD, name, 0, 0, nullptr);
            b->subclasses = static_cast<CsSubclass *>(second);
        }
        CsCopyModel(global_list, 0);
        CsClass *a = CsFind(node_->classes, "A");
        a->arrival_rate = 2.0;
        a->response_time = 1500.0;
        a->cpu_util = 25.0;
        // A breakdown figure includes its wait, in milliseconds. The 300 with a wait of 100 are
        // written as 0.2 s of service and 0.1 s of waiting.
        a->breakdown[CS_RT_CPU] = 300.0;
        a->breakdown[CS_RT_CPU_WAIT] = 100.0;
        a->breakdown[CS_RT_DISK] = 50.0;
        a->breakdown[CS_RT_SERVING_DELAY] = 20.0;
        a->breakdown[CS_RT_SOFTWARE_DELAY] = 10.0;
        b->arrival_rate = 99.0;   // a class with subclasses counts by them
        for (CsSubclass *sub = b->subclasses; sub; sub = sub->Next()) sub->arrival_rate = 1.0;
        CsFind(node_->classes, "C")->arrival_rate = 7.0;
        node_->cpu_util = 40.0;
    }
    void TearDown() override {
        // The results file stays open between calls and is held in this setting. It is closed and
        // the setting cleared, or the next test would write through the old handle.
        FILE *held = nullptr;
        LibGetResource("Model", "DTRFilePtr", &held);
        if (held) std::fclose(held);
        LibPutResource("Model", "DTRFilePtr", static_cast<FILE *>(nullptr));
        LibPutResource("Model", "DTRFile", "");
        satur_fname.clear();
        ModelTest::TearDown();
    }

    CsNode *node_ = nullptr;
    vtest::TempDir dir_;
};

TEST_F(DtrFileTest, TheFirstCallWritesTheHeadAndEachCallOneBlock) {
    // CmdWriteDTR sets this variable itself, as the last check shows, so the scope keeps it from
    // leaking into other tests.
    vtest::ScopedEnv env("WQH_DTR_FILE", nullptr);
    const std::string path = dir_.file("results.dtr");
    LibPutResource("Model", "DTRFile", path.c_str());
    ASSERT_EQ(CmdWriteDTR(cur_list, "base", 0.0, "Growth study", "Percent Growth"), 1);
    // The head is written once, so the title and the step label of a later call have no effect.
    ASSERT_EQ(CmdWriteDTR(cur_list, "step1", 10.0, "ignored", "ignored"), 1);
    const std::vector<std::string> lines = Lines(vtest::ReadFile(path));
    // Two head lines, then six rows for each of the two calls: the node's total, A, the three
    // subclasses of B, and C.
    ASSERT_EQ(lines.size(), 2u + 2u * 6u);
    EXPECT_EQ(lines[0], "!Growth study");
    EXPECT_EQ(lines[1], "Scenario,Node,Class/Subclass,Percent Growth,Resp,Util,Throughput,cpuServ,cpuWait,diskServ,"
                        "diskWait,serverServ,serverWait,channelServ,channelWait,adpServ,adpWait,netServ,netWait,"
                        "sserverServ,sserverWait,swDelay,mscpDelay");
    // The total throughput is 5: 2 from A and 1 from each of B's three subclasses. The 7 of the
    // batch class and the 99 set on B itself are left out.
    EXPECT_EQ(lines[2].rfind("base,n1,Total,0.000000,0.000000,40.000000,5.000000,", 0), 0u) << lines[2];
    // The response time stays in milliseconds, 1500, while the breakdown columns are in seconds.
    // Software delay comes before serving delay, so the row ends in 0.01 and 0.02.
    EXPECT_EQ(lines[3], "base,n1,A,0.000000,1500.000000,25.000000,2.000000,0.200000,0.100000,0.050000,0.000000,"
                        "0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,"
                        "0.010000,0.020000");
    EXPECT_EQ(lines[4].rfind("base,n1,B:s1,0.000000,", 0), 0u) << lines[4];
    EXPECT_EQ(lines[6].rfind("base,n1,B:s3,", 0), 0u) << lines[6];
    EXPECT_EQ(lines[7].rfind("base,n1,C,0.000000,0.000000,0.000000,7.000000,", 0), 0u) << lines[7];
    EXPECT_EQ(lines[8].rfind("step1,n1,Total,10.000000,", 0), 0u) << lines[8];
    EXPECT_STREQ(std::getenv("WQH_DTR_FILE"), path.c_str());
}

TEST_F(DtrFileTest, FiguresOfEveryKindAreWrittenAsPrintfWritesThem) {
    vtest::ScopedEnv env("WQH_DTR_FILE", nullptr);
    const std::string path = dir_.file("figures.dtr");
    LibPutResource("Model", "DTRFile", path.c_str());
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // The values sit on the edges of six decimals, such as 5e-7 and 0.0000015, or are too large
    // for a float, too small to show, signed zeros or no numbers at all.
    const double values[] = {0.0,     -0.0,    1e-7,        5e-7,  -5e-7, 0.0000015, 2.5, -2.5,     123456.789,
                             1e300,   -1e300,  3.0000005,   1e-320, nan,   -nan,     inf, -inf,     4096.0 / 3.0};
    CsClass *a = CsFind(node_->classes, "A");
    auto f = [](double v) {
        // The longest double has 309 digits before the point, so with sign, point, six decimals
        // and the end mark it fits the room of 400.
        char text[400];
        std::snprintf(text, sizeof text, "%f", v);
        return std::string(text);
    };
    // The breakdown columns pass through single precision, which shows in the digits: 123456.789
    // ms is written as 123.456787 and not as 123.456789.
    auto sec = [](double ms) { return static_cast<double>(static_cast<float>(ms / 1000.0)); };
    std::vector<std::string> expected;
    int i = 0;
    for (const double v : values) {
        for (const bool saturated : {false, true}) {
            a->response_time = v;
            a->cpu_util = -v;
            a->arrival_rate = v * 7.0;
            // Each part gets its own multiple of the value, so two swapped columns give a
            // different row for ordinary values.
            for (int k = 0; k < CS_RT_COUNT; ++k) a->breakdown[k] = v * (k + 1);
            a->saturated = saturated ? 1 : 0;
            const std::string run = "r" + std::to_string(i++);
            ASSERT_EQ(CmdWriteDTR(cur_list, run.c_str(), v, "t", "Step"), 1);
            const double *b = a->breakdown;
            // A saturated class has no finite wait, so the wait columns read SAT while the service
            // columns keep their figures.
            auto wait = [&](double ms) { return saturated ? std::string("SAT") : f(sec(ms)); };
            // The response time is also cut to single precision, but utilization and throughput
            // are written as full doubles.
            std::string row = run + ",n1,A," + f(v) + "," + (saturated ? "SAT" : f(static_cast<float>(v))) + "," +
                              f(-v) + "," + f(v * 7.0);
            for (const auto &[r, w] : {std::pair{CS_RT_CPU, CS_RT_CPU_WAIT}, {CS_RT_DISK, CS_RT_DISK_WAIT},
                                       {CS_RT_SERVER, CS_RT_SERVER_WAIT}, {CS_RT_CHANNEL, CS_RT_CHANNEL_WAIT},
                                       {CS_RT_ADAPTER, CS_RT_ADAPTER_WAIT}, {CS_RT_NET, CS_RT_NET_WAIT},
                                       {CS_RT_SSERVER, CS_RT_SSERVER_WAIT}})
                row += "," + f(sec(b[r] - b[w])) + "," + wait(b[w]);
            // Of the last two columns only the serving delay counts as a wait and turns into SAT;
            // the software delay stays a figure.
            row += "," + f(sec(b[CS_RT_SOFTWARE_DELAY])) + "," + wait(b[CS_RT_SERVING_DELAY]);
            expected.push_back(row);
        }
    }
    const std::vector<std::string> lines = Lines(vtest::ReadFile(path));
    ASSERT_EQ(lines.size(), 2u + 6u * expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(lines[2 + 6 * k + 1], expected[k]) << k;
}

TEST_F(DtrFileTest, TheFileIsNamedAfterTheRun) {
    vtest::ScopedEnv env("WQH_DTR_FILE", nullptr);
    // The destructor puts the working folder back even when an ASSERT leaves the test early; later
    // tests would otherwise run inside a temporary folder.
    struct Cwd {
        std::filesystem::path old = std::filesystem::current_path();
        ~Cwd() { std::filesystem::current_path(old); }
    } cwd;
    std::filesystem::current_path(dir_.path());
    ASSERT_EQ(CmdWriteDTR(cur_list, "base", 0.0, "t", "Step"), 1);
    EXPECT_TRUE(vtest::FileExists(dir_.file("CP.DTR")));
    // Run by hand to close the first file and clear its setting, as the second call would go on
    // writing to it otherwise. The run name is set after SetUp, which empties it.
    TearDown();
    SetUp();
    satur_fname = "run1";
    ASSERT_EQ(CmdWriteDTR(cur_list, "base", 0.0, "t", "Step"), 1);
    EXPECT_TRUE(vtest::FileExists(dir_.file("run1.csv")));
    char *setting = nullptr;
    LibGetResource("Model", "DTRFile", &setting);
    // The name that was worked out is stored as the setting, so other code can ask where the
    // results went.
    EXPECT_STREQ(setting, "run1.csv");
}

TEST_F(DtrFileTest, NothingWithoutABaseModelOrAFile) {
    node_->node_state = CS_NODE_CHANGED;
    EXPECT_EQ(CmdWriteDTR(cur_list, "base", 0.0, "t", "Step"), 0);
    EXPECT_TRUE(mtest::Reported("NO_BASE"));
    // The node is a modelled one again, so that the folder that does not exist is the one reason
    // left for the second failure.
    node_->node_state = CS_NODE_MODELED;
    LibPutResource("Model", "DTRFile", dir_.file("nodir/x.dtr").c_str());
    EXPECT_EQ(CmdWriteDTR(cur_list, "base", 0.0, "t", "Step"), 0);
    EXPECT_TRUE(mtest::Reported("NOOPEN"));
}

}  // namespace

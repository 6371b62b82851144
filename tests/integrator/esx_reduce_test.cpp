// The ESX parts of the Unix reduction: guests as process records, the host's
// memory figures and the disks' latencies, on an ESX fixture series with
// figures computed by hand, its MERG file, and the guest and host handlers
// on hand-made records.
#include <cstring>
#include <string>
#include <vector>

#include "di_driver.h"
#include "di_readers.h"
#include "di_reduce.h"
#include "integrator_fixture.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "zkd_context.h"
#include "zkd_fixture.h"
#include "zkd_fixture_esx.h"
#include "zkd_reader.h"

namespace {

using vtest::EsxLayout;

constexpr std::int64_t kNotMeasured = -1;   // eight bytes 0xff
constexpr std::int32_t kWebPid = 0x1a2b3c4d;
constexpr std::int32_t kDbPid = 0xabc;

class EsxReduceTest : public IntegratorTest {
  protected:
    void SetUp() override {
        IntegratorTest::SetUp();
        zkdesxResetReader();
        DiRegisterReaders();
    }
    void TearDown() override {
        DiFreeCmdLine(&request_);
        zkdesxResetReader();
        IntegratorTest::TearDown();
    }

    int Reduce(const std::string &path) {
        DiFreeCmdLine(&request_);
        request_.platform = 2;
        request_.flags = DI_FLAG_ZKDUNIX;
        request_.zkdunix_path = Copy(path);
        request_.start_time_str = Copy("01-Dec-2026:10:00");
        request_.end_time_str = Copy("01-Dec-2026:11:00");
        EXPECT_EQ(define_tm_time(&request_, LIB_TIME_DAY_MINUTES), 1);
        std::string out;
        return Captured([&] { return zkdunixProcessZKDUNIXData(&request_); }, out, err_);
    }

    DiCmdLine request_{};
    std::string err_;
};

// Six dumps a minute apart, every one alike so that averages do not depend
// on how the reader groups them: four logical processors, one disk, two
// guests and the host record.
void EsxDump(vtest::ZkdFileBuilder &f, std::time_t when) {
    f.Data(EsxLayout(2), {{1, static_cast<std::int64_t>(when)}});
    // Each logical processor used 30 of its 60 seconds.
    for (int id = 0; id < 4; ++id) f.Data(EsxLayout(4), {{1, id}, {2, 1800}, {3, 1800}});
    // 1000 reads and 500 writes a second; read latency 2 + 1 ms, write 4 + 2.
    f.Data(EsxLayout(6), {{1, "vmhba1:0:0"},
                          {2, 60000},
                          {3, std::int64_t{60000} * 8192},
                          {4, 30000},
                          {5, std::int64_t{30000} * 8192},
                          {6, 2},
                          {7, 4},
                          {10, 1},
                          {11, 2}});
    // web01: CPU 50.00 split 3 : 1, 20 reads and 10 writes a second, 4096 KB
    // of which 1024 are taken out, 2048 KB paged in and 1024 KB out, two
    // virtual processors.
    f.Data(EsxLayout(7), {{1, "web01"},
                          {2, 5000},
                          {3, 300},
                          {4, 100},
                          {11, 1200},
                          {12, 600},
                          {19, 4096},
                          {23, 1024},
                          {32, "1a2b3c4d-5e6f-7081"},
                          {33, "x"},
                          {34, 2048 * 1024},
                          {35, 1024 * 1024},
                          {36, 7 * 1024},
                          {48, 2}});
    // db~01: CPU 25.00 with weights that sum to 0, 5 writes a second, more
    // taken out of its memory than it has, a paging figure not measured,
    // four virtual processors.
    f.Data(EsxLayout(7), {{1, "db~01"},
                          {2, 2500},
                          {3, 0},
                          {4, 0},
                          {11, 0},
                          {12, 300},
                          {19, 2048},
                          {23, 4096},
                          {32, "00000abcdef"},
                          {34, kNotMeasured},
                          {48, 4}});
    // Host: 1 GB free, 200 + 100 MB in the two active parts of 500 MB in
    // use, so 200 MB wired; 4000 + 6000 KB swapped.
    f.Data(EsxLayout(31), {{1, 5000},
                           {19, 512000},
                           {23, 204800},
                           {25, 1048576},
                           {29, 102400},
                           {33, 4000},
                           {34, 6000},
                           {35, 4194304},
                           {37, 8000000}});
}

std::string WriteEsxSeries(const vtest::TempDir &dir, int cpu_count = 2) {
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::EsxHead(f, {.node = "esx1.example.com", .cpuCount = cpu_count, .interval = 60});
    const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1, 0);
    for (int i = 0; i < 6; ++i) EsxDump(f, first + i * 60);
    const std::string path = dir.file("wqhv_esx1_2026Dec01.zkd-1");
    f.Save(path);
    return path;
}

// Four P820 dumps: two processors, guests "mail" and "print", and when asked
// the metric record of the node's memory.
std::string WriteOlderSeries(const vtest::TempDir &dir, bool with_metric) {
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::EsxHead(f, {.version = "P820", .node = "esx2", .cpuCount = 2, .interval = 60});
    const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1, 0);
    for (int i = 0; i < 4; ++i) {
        f.Data(EsxLayout(2, "P820"), {{1, static_cast<std::int64_t>(first + i * 60)}});
        for (int id = 0; id < 2; ++id) f.Data(EsxLayout(4, "P820"), {{1, id}, {2, 1800}, {3, 1800}});
        if (with_metric)
            f.Data(EsxLayout(5, "P820"), {{1, 4194304}, {2, 100000}, {4, 1048576}, {5, 50000}, {6, 200000}, {7, 0}});
        f.Data(EsxLayout(7, "P820"), {{1, 77}, {2, 30}, {3, 10}, {15, "/vmfs/x.vmx"}, {16, "mail"}});
        f.Data(EsxLayout(7, "P820"), {{1, 78}, {2, 10}, {3, 0}, {15, "/vmfs/y.vmx"}, {16, "print"}});
    }
    const std::string path = dir.file("wqhv_esx2_2026Dec01.zkd-1");
    f.Save(path);
    return path;
}

}  // namespace

TEST_F(EsxReduceTest, GuestsHostAndDisksOfAnEsxSeries) {
    vtest::TempDir dir;
    ASSERT_EQ(Reduce(WriteEsxSeries(dir)), 1) << err_;
    EXPECT_EQ(is_esx, 1);
    EXPECT_EQ(merg_host_rec.page_size, 4096);
    // The collector's system name ("VMkernel") names no known system: the
    // node is an ESX node by its file.
    EXPECT_EQ(merg_host_rec.os_code, DI_OS_ESX);

    MergProcRec *web = Process(kWebPid);
    MergProcRec *db = Process(kDbPid);
    ASSERT_NE(web, nullptr);
    ASSERT_NE(db, nullptr);
    const double n = web->intervals;   // guest records met
    ASSERT_GE(n, 4);
    EXPECT_EQ(db->intervals, n);
    EXPECT_STREQ(web->command, "web01");
    EXPECT_STREQ(web->command_full, "web01");
    EXPECT_STREQ(db->command, "db~01");
    EXPECT_EQ(web->ppid, 2);   // virtual processors
    EXPECT_EQ(db->ppid, 4);
    EXPECT_STREQ(web->user_name, "");
    EXPECT_STREQ(web->terminal, "");
    EXPECT_FLOAT_EQ(web->weight, 1.0f);
    EXPECT_EQ(web->first_seen, 0);
    EXPECT_NEAR(web->elapsed_ms, 60000 * n, 1e-6);

    // Pages of 4096 bytes: 2048 KB in is 512 pages, 1024 KB out 256; the
    // unmeasured figure counts as nothing.
    EXPECT_NEAR(web->page_ins, 512 * n, 1e-6);
    EXPECT_NEAR(web->page_outs, 256 * n, 1e-6);
    EXPECT_NEAR(web->faults, 512 * n, 1e-6);
    EXPECT_NEAR(web->pf_total, 512 * n, 1e-3);
    EXPECT_NEAR(db->page_ins, 0, 1e-9);
    EXPECT_NEAR(db->pf_total, 0, 1e-9);

    // Sizes in KB, averaged over the guest's records: resident 4096 - 1024,
    // virtual 4096; the other's resident is held at 0.
    EXPECT_NEAR(web->rss, 3072, 1e-6);
    EXPECT_NEAR(web->vss, 4096, 1e-6);
    EXPECT_NEAR(db->rss, 0, 1e-9);
    EXPECT_NEAR(db->vss, 2048, 1e-6);

    // Processor time: only web01 has weights, so it takes every measured
    // second: four logical processors at half of 60 seconds, 120 a dump.
    // ESX processors report no system time.
    EXPECT_NEAR(web->cpu_time, 120 * n, 1e-3);
    EXPECT_NEAR(web->user_cpu, 120 * n, 1e-3);
    EXPECT_NEAR(web->sys_cpu, 0, 1e-9);
    EXPECT_NEAR(db->cpu_time, 0, 1e-9);

    // Transfers: the disk's 60000 reads and 30000 writes a dump are shared by
    // what the guests reported (web01 20 reads and 10 writes a second, db~01
    // 5 writes); web01's 512 page-ins come out of the disk's reads first.
    EXPECT_NEAR(web->reads, (60000 - 512) * n, 0.05 * n);
    EXPECT_NEAR(web->io_total, (60000 - 512 + 20000) * n, 0.05 * n);
    EXPECT_NEAR(db->reads, 0, 1e-6);
    EXPECT_NEAR(db->io_total, 10000 * n, 0.05 * n);
    EXPECT_EQ(web->io_count, web->io_total);

    // Host memory as 4096-byte pages of thousands of bytes.
    const MergHostRec &h = merg_host_rec;
    EXPECT_NEAR(h.mem_free, 1048576 * 1000.0 / 4096, 1e-6);
    EXPECT_NEAR(h.mem_active, (204800 + 102400) * 1000.0 / 4096, 1e-6);
    EXPECT_NEAR(h.mem_wired, 204800 * 1000.0 / 4096, 1e-6);
    EXPECT_NEAR(h.io_swap_rate, 10000 * 1000.0 / 4096, 1e-6);

    // The disk: latencies from the two parts of each direction; busy as a
    // percentage, held at 100.
    MergDiskRec *disk = nullptr;
    ASSERT_EQ(FindDisk("vmhba1:0:0", &disk, 0), LIB_TREE_OK);
    const double samples = disk->samples;
    // Response time ((2 + 1) x 1000 + (4 + 2) x 500) / 1500 = 4 ms.
    EXPECT_NEAR(disk->response_sum, 4 * samples, 1e-3);
    EXPECT_NEAR(disk->queue_sum, 4 * samples, 1e-3);
    EXPECT_NEAR(disk->service_sum, 4 * 0.001 * 1500, 1e-3);   // averaged over the samples
    EXPECT_NEAR(disk->busy_sum, 100, 1e-9);
    EXPECT_NEAR(disk->io_total, 90000 * samples, 1);

    // Two configured processors: logical 0 and 1 fold into slot 0, 2 and 3
    // into slot 1.
    EXPECT_EQ(merg_fid_rec.n_cpu, 2);
    EXPECT_EQ(merg_cpu_rec[0].cpu_id, 0);
    EXPECT_EQ(merg_cpu_rec[1].cpu_id, 1);
    EXPECT_NEAR(merg_cpu_rec[0].user, merg_cpu_rec[1].user, 1e-9);
    EXPECT_GT(merg_cpu_rec[0].user, 0);
    // A slot is the mean of its logical processors: each is half busy, so
    // the slot is too (user equals idle), not twice busy with a negative idle.
    EXPECT_NEAR(merg_cpu_rec[0].user, merg_cpu_rec[0].idle, 1e-6);
    EXPECT_NEAR(merg_cpu_rec[1].user, merg_cpu_rec[1].idle, 1e-6);
}

// More configured processors than logical ones: the group is taken as one
// logical processor, so each keeps its own slot.
TEST_F(EsxReduceTest, GroupOfZeroLogicalProcessorsIsTakenAsOne) {
    vtest::TempDir dir;
    ASSERT_EQ(Reduce(WriteEsxSeries(dir, 8)), 1) << err_;
    EXPECT_EQ(merg_fid_rec.n_cpu, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(merg_cpu_rec[i].cpu_id, i);
        EXPECT_GT(merg_cpu_rec[i].user, 0);
        EXPECT_NEAR(merg_cpu_rec[i].user, merg_cpu_rec[0].user, 1e-9);
        EXPECT_NEAR(merg_cpu_rec[i].user, merg_cpu_rec[i].idle, 1e-6);
    }
    EXPECT_EQ(merg_cpu_rec[4].cpu_id, DI_CPU_FREE);
}

// Collectors before P910: guests carry a name and two processor fields but
// no identifier, and there is no host record.
TEST_F(EsxReduceTest, OlderGuestsAreToldApartByName) {
    vtest::TempDir dir;
    ASSERT_EQ(Reduce(WriteOlderSeries(dir, false)), 1) << err_;

    char mail_name[] = "mail", print_name[] = "print";
    ZkdCtxGuest mail_guest{}, print_guest{};
    mail_guest.guestName = mail_name;
    print_guest.guestName = print_name;
    std::int32_t mail_pid = 0, print_pid = 0;
    ASSERT_EQ(DiEsxGuestPid(&mail_guest, &mail_pid), 1);
    ASSERT_EQ(DiEsxGuestPid(&print_guest, &print_pid), 1);
    MergProcRec *mail = Process(mail_pid);
    MergProcRec *print = Process(print_pid);
    ASSERT_NE(mail, nullptr);
    ASSERT_NE(print, nullptr);
    EXPECT_STREQ(mail->command, "mail");
    EXPECT_EQ(mail->ppid, 1);   // one virtual processor
    // The machine's 60 user seconds a dump (two logical processors at half)
    // are shared by the guests' user parts, 30 and 10: 3 : 1.
    const double total = mail->cpu_time + print->cpu_time;
    ASSERT_GT(total, 0);
    EXPECT_NEAR(total, 60 * mail->intervals, 1e-3);
    EXPECT_NEAR(mail->cpu_time / total, 0.75, 1e-6);
    EXPECT_NEAR(print->cpu_time / total, 0.25, 1e-6);
    EXPECT_NEAR(mail->rss + mail->vss + mail->page_ins + mail->io_total, 0, 1e-9);
    // No host record: no memory figures.
    EXPECT_NEAR(merg_host_rec.mem_free, 0, 1e-9);
    EXPECT_NEAR(merg_host_rec.mem_active, 0, 1e-9);
}

// Files before P910 carry no host record: the node's memory comes from the
// metric record (free m4, active m6 + m2, wired m5, no swapping).
TEST_F(EsxReduceTest, OlderSeriesTakeTheirMemoryFromTheMetricRecord) {
    vtest::TempDir dir;
    ASSERT_EQ(Reduce(WriteOlderSeries(dir, true)), 1) << err_;
    const MergHostRec &h = merg_host_rec;
    const double k = 1000.0 / h.page_size;
    EXPECT_NEAR(h.mem_free, 1048576 * k, 1e-6);
    EXPECT_NEAR(h.mem_active, (200000 + 100000) * k, 1e-6);
    EXPECT_NEAR(h.mem_wired, 50000 * k, 1e-6);
    EXPECT_NEAR(h.io_swap_rate, 0, 1e-9);
}

// Disk busy is the time the disk was busy: 15 transfers a second of 2.6 ms
// mean latency keep it busy 3.9 % of the time.
TEST_F(EsxReduceTest, DiskBusyIsRateTimesLatency) {
    vtest::TempDir dir;
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::EsxHead(f, {.node = "esx3", .cpuCount = 2, .interval = 60});
    const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1, 0);
    for (int i = 0; i < 4; ++i) {
        f.Data(EsxLayout(2), {{1, static_cast<std::int64_t>(first + i * 60)}});
        for (int id = 0; id < 2; ++id) f.Data(EsxLayout(4), {{1, id}, {2, 1800}, {3, 1800}});
        // 9 reads a second of 2 + 1 ms, 6 writes of 1 + 1 ms.
        f.Data(EsxLayout(6), {{1, "vmhba1:0:0"}, {2, 540}, {3, 540 * 8192}, {4, 360}, {5, 360 * 8192},
                              {6, 2}, {7, 1}, {10, 1}, {11, 1}});
    }
    const std::string path = dir.file("wqhv_esx3_2026Dec01.zkd-1");
    f.Save(path);
    ASSERT_EQ(Reduce(path), 1) << err_;
    MergDiskRec *disk = nullptr;
    ASSERT_EQ(FindDisk("vmhba1:0:0", &disk, 0), LIB_TREE_OK);
    EXPECT_NEAR(disk->busy_sum, 3.9, 1e-6);
}

TEST(EsxAnalyzerProgram, GuestsBecomeProcessRecordsOfTheMergFile) {
    vtest::TempDir dir;
    const std::string path = WriteEsxSeries(dir);
    const std::string merg = dir.file("esx1.merg");
    const std::string report = dir.file("esx1.txt");
    auto run = vtest::Run({vtest::BuiltProgram("tezo_rivovav"), "-zkdunix", path, "-begin", "01-Dec-2026:10:00",
                           "-end", "01-Dec-2026:11:00", "-merg", merg, "-report", report});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = vtest::ReadFile(merg);
    EXPECT_EQ(text.rfind("10~5~4~esx1\n", 0), 0u) << text.substr(0, 200);
    // An ESX node (174 and 117), its free memory (177) and active memory
    // (222) in pages.
    EXPECT_NE(text.find("\n3~0~0~0~18~"), std::string::npos);
    // The elapsed time (119) is what the six dumps cover, not the hour.
    EXPECT_NE(text.find("~300~ESX~"), std::string::npos) << text.substr(0, 700);
    EXPECT_NE(text.find("~0.000000~0.000000~256000.000000~0.000000~"), std::string::npos);
    EXPECT_NE(text.find("~75000.000000~0.000000~4096.000000~"), std::string::npos);
    // One process record per guest, by pid; its virtual processors in the
    // parent's place, no user, the guest's name as the command ("~" shown as
    // "^").
    EXPECT_NE(text.find("\n8~439041101~"), std::string::npos);
    EXPECT_NE(text.find("\n8~2748~"), std::string::npos);
    EXPECT_NE(text.find("~2~~web01~"), std::string::npos);
    EXPECT_NE(text.find("~4~~db^01~"), std::string::npos);
    EXPECT_EQ(text.find("db~01"), std::string::npos);
    // Each guest met the disk: one per-disk record each, disk number 1.
    const auto web = text.find("\n23~439041101~");
    ASSERT_NE(web, std::string::npos);
    EXPECT_EQ(text.substr(text.find('\n', web + 1) - 2, 2), "~1");
}

// The memory of an ESX configuration becomes pages (MERG 211); a memory no
// machine can have is damage, not a page count wrapped round.
TEST(EsxAnalyzerProgram, AMemoryNoMachineHasIsDamage) {
    struct Case {
        std::int64_t megabytes;
        const char *pages;   // null: refused
    };
    const Case cases[] = {{25165824, "6442450944"},   // 24 TB
                          {INT64_MAX, nullptr},
                          {-1, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.megabytes);
        vtest::TempDir dir;
        vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
        vtest::EsxHead(f, {.node = "esx1", .memory = c.megabytes});
        const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1, 0);
        for (int i = 0; i < 3; ++i) EsxDump(f, first + i * 60);
        const std::string path = dir.file("wqhv_esx1_2026Dec01.zkd-1");
        f.Save(path);
        const auto run = vtest::Run({vtest::BuiltProgram("tezo_rivovav"), "-zkdunix", path, "-begin",
                                     "01-Dec-2026:10:00", "-end", "01-Dec-2026:11:00", "-merg", dir.file("e.merg"),
                                     "-report", dir.file("e.txt")});
        if (c.pages) {
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_NE(vtest::ReadFile(dir.file("e.merg")).find("~0~" + std::string(c.pages) + "~"), std::string::npos);
            continue;
        }
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("VANTREL-ERROR  Collector file " + path +
                               " is damaged: its configuration gives a memory of "),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(vtest::DirNames(dir.path()), std::vector<std::string>{"wqhv_esx1_2026Dec01.zkd-1"});
    }
}

// --- The handlers on hand-made records ------------------------------------------

namespace {

// A guest record of the newer layout; strings belong to the caller.
ZkdCtxGuest NewGuest(char *name, char *id) {
    ZkdCtxGuest g{};
    g.guestName = name;
    g.guestIdText = id;
    g.layoutVersion = 910;
    g.intervalSeconds = 60;
    return g;
}

}  // namespace

TEST_F(EsxReduceTest, GuestIdentifiersBecomeProcessIds) {
    char web[] = "web01", other[] = "other", empty[] = "";
    struct Case {
        const char *id;
        char *name;
        int found;
        std::int32_t pid;
    };
    char id1[] = "1a2b3c4d-5e6f", id2[] = "00000abcdef", id3[] = "ffffffff", id4[] = "0x12", id5[] = "zz";
    std::int32_t by_name = 0, other_by_name = 0;
    ZkdCtxGuest named = NewGuest(web, nullptr), named2 = NewGuest(other, empty);
    ASSERT_EQ(DiEsxGuestPid(&named, &by_name), 1);
    ASSERT_EQ(DiEsxGuestPid(&named2, &other_by_name), 1);
    EXPECT_GE(by_name, 0);
    EXPECT_NE(by_name, other_by_name);
    const Case cases[] = {
        {id1, web, 1, 0x1a2b3c4d}, {id2, web, 1, 0xabc},   {id3, web, 1, -1},
        {id4, web, 1, 0x12},       {id5, web, 1, by_name}, {nullptr, web, 1, by_name},
        {nullptr, nullptr, 0, 0},  {empty, empty, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id ? c.id : "(none)");
        ZkdCtxGuest g = NewGuest(c.name, const_cast<char *>(c.id));
        std::int32_t pid = 0;
        EXPECT_EQ(DiEsxGuestPid(&g, &pid), c.found);
        if (c.found) {
            EXPECT_EQ(pid, c.pid);
        }
    }
}

TEST_F(EsxReduceTest, GuestHandlerSplitsCpuAndPagesByThePageSize) {
    char a_name[] = "a", a_id[] = "a0", b_name[] = "b", b_id[] = "b0", c_name[] = "c", c_id[] = "c0";
    // a: CPU 40 split 1 : 3; b: weights summing to 0; c: old layout, CPU
    // from its two processor fields.
    ZkdCtxGuest a = NewGuest(a_name, a_id), b = NewGuest(b_name, b_id), c = NewGuest(c_name, c_id);
    a.value2 = 40;
    a.sharedValueA = 1;
    a.sharedValueB = 3;
    a.value11 = 6;
    a.value12 = 4;
    a.value34 = 8;
    a.value35 = 16;
    a.value19 = 500;
    a.value19Net = 300;
    a.value48 = 3.5f;   // virtual processors, truncated
    b.value2 = 40;
    b.value34 = -1;   // not measured
    b.value12 = -1;
    c.layoutVersion = 730;
    c.sharedValueA = 12;
    c.sharedValueB = 4;
    c.value2 = 99;    // not a field of the old layout
    c.value11 = 99;
    c.value48 = 1;      // as the reader gives every record
    a.next = &b;
    b.next = &c;

    merg_host_rec.page_size = 2048;
    DiIntervalTotals t{};
    t.interval_seconds = 60;
    zkdunixProcessGuestRec(&a, &t);
    EXPECT_EQ(t.proc_intervals, 1);
    MergProcRec *pa = Process(0xa0), *pb = Process(0xb0), *pc = Process(0xc0);
    ASSERT_NE(pa, nullptr);
    ASSERT_NE(pb, nullptr);
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pa->ppid, 3);
    EXPECT_EQ(pc->ppid, 1);
    EXPECT_FLOAT_EQ(pa->int_user_cpu, 10);
    EXPECT_FLOAT_EQ(pa->int_sys_cpu, 30);
    EXPECT_FLOAT_EQ(pb->int_user_cpu, 0);
    EXPECT_FLOAT_EQ(pb->int_sys_cpu, 0);
    EXPECT_FLOAT_EQ(pc->int_user_cpu, 12);
    EXPECT_FLOAT_EQ(pc->int_sys_cpu, 4);
    EXPECT_FLOAT_EQ(pa->int_io, 10);
    EXPECT_FLOAT_EQ(pa->int_reads, 6);
    EXPECT_FLOAT_EQ(pb->int_io, 0);
    EXPECT_FLOAT_EQ(pc->int_io, 0);
    // 8 KB of 2048-byte pages in, 16 KB out.
    EXPECT_FLOAT_EQ(pa->int_pf, 4);
    EXPECT_DOUBLE_EQ(pa->page_ins, 4);
    EXPECT_DOUBLE_EQ(pa->page_outs, 8);
    EXPECT_DOUBLE_EQ(pa->faults, 4);
    EXPECT_DOUBLE_EQ(pb->page_ins, 0);
    EXPECT_DOUBLE_EQ(pa->rss, 300);
    EXPECT_DOUBLE_EQ(pa->vss, 500);
    EXPECT_DOUBLE_EQ(pc->rss, 0);
    EXPECT_DOUBLE_EQ(pa->elapsed_ms, 60000);

    // Without a page size nothing is paged; the guest is counted again and
    // an empty list still counts its interval.
    merg_host_rec.page_size = 0;
    a.next = nullptr;
    zkdunixProcessGuestRec(&a, &t);
    EXPECT_EQ(pa->intervals, 2);
    EXPECT_DOUBLE_EQ(pa->page_ins, 4);
    EXPECT_DOUBLE_EQ(pa->page_outs, 8);
    EXPECT_FLOAT_EQ(pa->int_pf, 4);
    EXPECT_FLOAT_EQ(pa->int_user_cpu, 20);   // the interval's figures add up
    zkdunixProcessGuestRec(nullptr, &t);
    EXPECT_EQ(t.proc_intervals, 3);
}

TEST_F(EsxReduceTest, HostHandlerNeedsARecordAndAPageSize) {
    ZkdCtxVMwareHost host{};
    host.hostValue25 = 4096;
    host.hostValue23 = 1024;
    host.hostValue29 = 2048;
    host.hostRemainder = 512;
    host.hostValue33 = 100;
    host.hostValue34 = 300;
    host.hostValue35 = 65536;   // the host's memory: no figure of the model
    DiIntervalTotals t{};
    merg_host_rec.page_size = 8192;
    zkdunixProcessHostRec(&host, &t);
    EXPECT_EQ(t.metric_intervals, 1);
    EXPECT_DOUBLE_EQ(merg_host_rec.mem_free, 4096 * 1000.0 / 8192);
    EXPECT_DOUBLE_EQ(merg_host_rec.mem_active, 3072 * 1000.0 / 8192);
    EXPECT_DOUBLE_EQ(merg_host_rec.mem_wired, 512 * 1000.0 / 8192);
    EXPECT_DOUBLE_EQ(merg_host_rec.io_swap_rate, 400 * 1000.0 / 8192);
    zkdunixProcessHostRec(nullptr, &t);
    EXPECT_EQ(t.metric_intervals, 1);
    // A page size of 0 adds nothing but still counts the interval.
    merg_host_rec.page_size = 0;
    zkdunixProcessHostRec(&host, &t);
    EXPECT_EQ(t.metric_intervals, 2);
    EXPECT_DOUBLE_EQ(merg_host_rec.mem_free, 4096 * 1000.0 / 8192);
}

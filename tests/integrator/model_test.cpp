#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "di_reduce.h"
#include "integrator_fixture.h"

// The per-interval distribution of the reductions (distribute.cpp).
void DiDistributeInterval(DiIntervalTotals *t, bool share_cpu);

using ModelTest = IntegratorTest;


TEST_F(ModelTest, ResetLeavesAnEmptyModel) {
    merg_fid_rec.n_disk = 7;
    merg_cpu_rec[3].user = 1.0;
    initDI();
    EXPECT_EQ(merg_fid_rec.fid_format, 512);
    EXPECT_EQ(merg_fid_rec.n_disk, 0);
    EXPECT_EQ(merg_cpu_rec[3].user, 0.0);
}

TEST_F(ModelTest, DisksAndServersAreNumberedInOrderOfFirstAppearance) {
    MergDiskRec *disk = nullptr;
    MergDiskRec *again = nullptr;
    const char *names[] = {"sd0", "sd1", "c0t0d0"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(FindDisk(names[i], &disk, 1), LIB_TREE_CREATED);
        EXPECT_EQ(disk->disk_number, i);
    }
    ASSERT_EQ(FindDisk("sd1", &again, 1), LIB_TREE_OK);
    EXPECT_EQ(again->disk_number, 1);
    EXPECT_EQ(merg_fid_rec.n_disk, 3);
    EXPECT_EQ(FindDisk("sd9", &disk, 0), LIB_TREE_ABSENT);
    EXPECT_EQ(disk, nullptr);

    MergServerRec *server = nullptr;
    ASSERT_EQ(FindServer("node1", &server, 1), LIB_TREE_CREATED);
    EXPECT_EQ(server->server_number, 0);
    ASSERT_EQ(FindServer("node1$scsi0", &server, 1), LIB_TREE_CREATED);
    EXPECT_EQ(server->server_number, 1);
    // A disk server is known by its name in the reports and the MERG file.
    EXPECT_STREQ(server->server_name, "node1$scsi0");
    MergServerRec *by_number = nullptr;
    FindServerByNumber(&server_root, 1, &by_number, 0);
    EXPECT_EQ(by_number, server);
    MergServerRec *untouched = server;
    EXPECT_EQ(FindServerByNumber(&server_root, 9, &untouched, 0), 1);
    EXPECT_EQ(untouched, server);
}

TEST_F(ModelTest, ProcessesShareOneRecordPerPidWithTheirDisks) {
    MergProcRec *first = nullptr;
    MergProcRec *second = nullptr;
    ASSERT_EQ(FindSrcPid(4242, &first, 1), LIB_TREE_CREATED);
    first->pid = 4242;
    ASSERT_EQ(FindSrcPid(77, &second, 1), LIB_TREE_CREATED);
    EXPECT_EQ(first->proc_number, 0);
    EXPECT_EQ(second->proc_number, 1);
    MergProcRec *same = nullptr;
    ASSERT_EQ(FindSrcPid(4242, &same, 1), LIB_TREE_OK);
    EXPECT_EQ(same, first);
    MergPpdRec *ppd = nullptr;
    ASSERT_EQ(FindDestDisk(first, "sd0", &ppd, 1), LIB_TREE_CREATED);
    ppd->present = 1;
    MergPpdRec *ppd_again = nullptr;
    ASSERT_EQ(FindDestDisk(first, "sd0", &ppd_again, 1), LIB_TREE_OK);
    EXPECT_EQ(ppd_again, ppd);
    // Freeing the trees takes the per-disk records along (checked by the
    // leak sanitizer) and clears the counters with the next reset.
    initInfoDI(0);
    EXPECT_EQ(root, nullptr);
    initDI();
    ASSERT_EQ(FindSrcPid(4242, &first, 1), LIB_TREE_CREATED);
    EXPECT_EQ(first->proc_number, 0);
}

// A process record starts on a cache line and comes zero whole (a record
// of more than its own size too), by each way one is made: the record
// handlers' reads of every interval keep to its first four lines.
TEST_F(ModelTest, ProcessRecordsStartOnACacheLineAndComeZero) {
    std::vector<std::pair<MergProcRec *, std::size_t>> made;
    for (std::int64_t pid : {1, 2, 3, 40000, 77}) {
        const std::size_t size = sizeof(MergProcRec) + 24 * static_cast<std::size_t>(pid % 5);
        MergProcRec *p = nullptr;
        ASSERT_EQ(FindSrcPid(pid, &p, 1, size), LIB_TREE_CREATED);
        made.push_back({p, size});
    }
    MergProcRec *later = nullptr;
    ASSERT_EQ(StartSrcPid(77, &later), LIB_TREE_CREATED);
    made.push_back({later, sizeof(MergProcRec)});
    for (const auto &[p, size] : made) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % kMergProcAlign, 0u);
        // Every byte zero but the process number's.
        const std::size_t number_at = offsetof(MergProcRec, proc_number);
        const auto *bytes = reinterpret_cast<const unsigned char *>(p);
        std::size_t set = 0;
        for (std::size_t i = 0; i < size; ++i)
            if (bytes[i] != 0 && (i < number_at || i >= number_at + sizeof p->proc_number)) ++set;
        EXPECT_EQ(set, 0u) << p->proc_number;
    }
}

TEST_F(ModelTest, ImagesAreNumberedFromOne) {
    std::int16_t *number = nullptr;
    ASSERT_EQ(FindImageID("sshd", &number, 1), LIB_TREE_CREATED);
    EXPECT_EQ(*number, 1);
    ASSERT_EQ(FindImageID("cron", &number, 1), LIB_TREE_CREATED);
    EXPECT_EQ(*number, 2);
    ASSERT_EQ(FindImageID("sshd", &number, 1), LIB_TREE_OK);
    EXPECT_EQ(*number, 1);
    const char *name = nullptr;
    FindImageByNumber(&image_root, 2, &name, 0);
    EXPECT_STREQ(name, "cron");
    const char *untouched = "x";
    FindImageByNumber(&image_root, 9, &untouched, 0);
    EXPECT_STREQ(untouched, "x");
}

TEST_F(ModelTest, FixedTablesRefuseWhatDoesNotFit) {
    MergAdapterRec *adapter = nullptr;
    for (int i = 0; i < DI_MAX_ADAPTERS; ++i) {
        const std::string name = "node$scsi" + std::to_string(i);
        ASSERT_EQ(FindAdapter(name.c_str(), &adapter, 1), LIB_TREE_CREATED);
    }
    EXPECT_EQ(merg_fid_rec.n_adapter, DI_MAX_ADAPTERS);
    ASSERT_EQ(FindAdapter("node$scsi7", &adapter, 1), LIB_TREE_OK);
    EXPECT_EQ(adapter, &merg_adapter[7]);
    testing::internal::CaptureStderr();
    EXPECT_EQ(FindAdapter("node$scsi999", &adapter, 1), LIB_TREE_ABSENT);
    EXPECT_EQ(adapter, nullptr);
    EXPECT_EQ(merg_fid_rec.n_adapter, DI_MAX_ADAPTERS);
    MergCpuRec *cpu = nullptr;
    for (int i = 0; i < DI_MAX_CPUS; ++i) ASSERT_EQ(FindCpu(i * 3, &cpu, 1), LIB_TREE_OK);
    EXPECT_EQ(FindCpu(9999, &cpu, 1), LIB_TREE_OK);
    EXPECT_EQ(cpu, nullptr);
    EXPECT_EQ(merg_fid_rec.n_cpu, DI_MAX_CPUS);
    // Names longer than their key fields would merge devices: refused.
    const std::string long_name(80, 'd');
    MergDiskRec *disk = nullptr;
    EXPECT_EQ(FindDisk(long_name.c_str(), &disk, 1), LIB_TREE_ABSENT);
    EXPECT_EQ(merg_fid_rec.n_disk, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("at most 256 adapters"), std::string::npos);
    EXPECT_NE(err.find("at most 128 processors"), std::string::npos);
    EXPECT_NE(err.find("too long for the model"), std::string::npos);
    MergAdapterRec *absent = nullptr;
    EXPECT_EQ(FindAdapter("other", &absent, 0), LIB_TREE_OK);
    EXPECT_EQ(absent, nullptr);
}

TEST_F(ModelTest, DeviceNameMapping) {
    const DevModelEntry scsi[] = {
        [] { DevModelEntry e{}; std::strcpy(e.model, "KZPBA"); std::strcpy(e.vendor, "DEC"); e.number = 3; return e; }(),
        [] { DevModelEntry e{}; std::strcpy(e.model, "ISP1040"); std::strcpy(e.vendor, "QLogic "); e.number = 7; return e; }(),
    };
    LibDevTableLoad(&dec_scsi_adapter, &no_dec_scsi, scsi, 2);
    EXPECT_EQ(LibMapSCSI(0, "qlogic ", "card isp1040b rev 2"), 2);
    EXPECT_EQ(LibMapSCSI(0, nullptr, "KZPBA-CB"), 1);
    EXPECT_EQ(LibMapSCSI(0, "Acme", "KZPBA"), 0);    // a vendor that matches nothing does not fall back
    EXPECT_EQ(LibMapSCSI(7, "Acme", "KZPBA"), 2);    // but the record number still serves
    EXPECT_EQ(LibMapSCSI(5, nullptr, nullptr), 0);
    EXPECT_EQ(LibMapNI(14, nullptr, nullptr), 0);    // position 1 beyond an empty table
    const DevModelEntry ni[11] = {};
    LibDevTableLoad(&dec_ni_adapter, &no_dec_ni, ni, 3);
    EXPECT_EQ(LibMapNI(14, nullptr, nullptr), 1);
    EXPECT_EQ(LibMapNI(25, nullptr, nullptr), 3);
    EXPECT_EQ(LibMapNI(32, nullptr, nullptr), 0);
    EXPECT_EQ(LibMapNI(40, nullptr, nullptr), 0);
    DevModelEntry fddi[2] = {};
    std::strcpy(fddi[1].model, "DEFPA");
    fddi[1].number = 12;
    LibDevTableLoad(&dec_fddi_adapter, &no_dec_fddi, fddi, 2);
    EXPECT_EQ(LibMapFDDI(43, nullptr, nullptr), 2);
    EXPECT_EQ(LibMapFDDI(12, nullptr, nullptr), 0);
    EXPECT_EQ(LibMapDisk(7, nullptr, nullptr), 7);
}

// Every interval, each active process meets each disk that has shown
// traffic: its per-disk record is made once and found again by disk number
// (or not looked for while the busy disks stay the same). Records the
// process got otherwise, and disks numbered again (as the MERG writer
// numbers them), are still found by name and walked.
TEST_F(ModelTest, ProcessesMeetTheBusyDisksOnceEach) {
    MergDiskRec *disk[3] = {};
    const char *names[3] = {"sd0", "sd1", "sd2"};
    for (int d = 0; d < 3; ++d) {
        ASSERT_EQ(FindDisk(names[d], &disk[d], 1), LIB_TREE_CREATED);
        std::snprintf(disk[d]->disk_name, sizeof disk[d]->disk_name, "%s", names[d]);
    }
    disk[0]->io_total = 10;
    disk[2]->xfer_size = 8192;   // sd1 shows no traffic before the last interval
    MergProcRec *busy = nullptr, *early = nullptr, *idle = nullptr;
    ASSERT_EQ(FindSrcPid(100, &busy, 1), LIB_TREE_CREATED);
    ASSERT_EQ(FindSrcPid(200, &early, 1), LIB_TREE_CREATED);
    ASSERT_EQ(FindSrcPid(300, &idle, 1), LIB_TREE_CREATED);
    MergPpdRec *premade = nullptr;
    ASSERT_EQ(FindDestDisk(early, "sd2", &premade, 1), LIB_TREE_CREATED);

    DiIntervalTotals totals{};
    for (int interval = 0; interval < 4; ++interval) {
        const bool last = interval == 3;
        if (last) {
            disk[2]->disk_number = 0;   // numbered again: sd0's slot
            disk[1]->io_total = 4;
        }
        BtreeTraverse(&root, zeroProcIntTotals, nullptr);
        busy->int_user_cpu = 1;
        if (interval != 1) early->int_sys_cpu = 1;   // idle for one interval
        premade->int_reads = 5;
        DiDistributeInterval(&totals, true);
        SCOPED_TRACE(interval);
        const std::vector<std::string> want =
            last ? std::vector<std::string>{"sd0", "sd1", "sd2"} : std::vector<std::string>{"sd0", "sd2"};
        EXPECT_EQ(KeysInOrder(&busy->ppd_root), want);
        EXPECT_EQ(KeysInOrder(&early->ppd_root), want);
        EXPECT_TRUE(KeysInOrder(&idle->ppd_root).empty());
        for (MergProcRec *p : {busy, early}) {
            for (int d : {0, 1}) {
                if (d == 1 && !last) continue;
                MergPpdRec *ppd = nullptr;
                ASSERT_EQ(FindDestDisk(p, names[d], &ppd, 0), LIB_TREE_OK);
                EXPECT_EQ(ppd->disk, disk[d]);
                EXPECT_EQ(ppd->present, 1);
            }
        }
        EXPECT_EQ(premade->disk, nullptr);   // not made by the distribution: left as it was
        // Zeroing reaches every per-disk record, indexed or not.
        BtreeTraverse(&root, zeroProcIntTotals, nullptr);
        EXPECT_EQ(premade->int_reads, 0.0f);
    }
    EXPECT_EQ(busy->ppd_count, 3);
    EXPECT_EQ(busy->ppd_indexed, -1);   // the index gave way to the tree when sd2 took sd0's number
}

// A process's per-disk records lie in blocks it owns. Disks that appear
// interval after interval fill a first block and spill into larger ones:
// every record stays where it was made (the tree and the index point at
// it), and every interval's walk meets all of them.
TEST_F(ModelTest, PerDiskRecordsOutgrowingTheirBlockStayPutAndAreAllWalked) {
    constexpr int disks = 14;
    MergDiskRec *disk[disks] = {};
    std::string names[disks];
    MergPpdRec *made[disks] = {};
    MergProcRec *p = nullptr;
    ASSERT_EQ(FindSrcPid(100, &p, 1), LIB_TREE_CREATED);
    DiIntervalTotals totals{};
    for (int interval = 0; 2 * interval < disks; ++interval) {
        SCOPED_TRACE(interval);
        for (int d = 2 * interval; d < 2 * interval + 2; ++d) {
            names[d] = "sd" + std::to_string(d);
            ASSERT_EQ(FindDisk(names[d].c_str(), &disk[d], 1), LIB_TREE_CREATED);
            std::snprintf(disk[d]->disk_name, sizeof disk[d]->disk_name, "%s", names[d].c_str());
            disk[d]->io_total = 1;
        }
        const int known = 2 * interval + 2;
        for (int d = 0; d < known; ++d) {
            disk[d]->int_io = 2 + d;
            disk[d]->int_reads = 1 + d;
        }
        BtreeTraverse(&root, zeroProcIntTotals, nullptr);
        p->int_io = 6;
        p->int_reads = 3;
        p->int_user_cpu = 1;
        DiDistributeInterval(&totals, true);

        double shared = 0;
        for (int d = 0; d < known; ++d) {
            MergPpdRec *ppd = nullptr;
            ASSERT_EQ(FindDestDisk(p, names[d].c_str(), &ppd, 0), LIB_TREE_OK);
            if (!made[d]) made[d] = ppd;
            EXPECT_EQ(ppd, made[d]) << names[d];
            EXPECT_EQ(ppd->disk, disk[d]);
            EXPECT_EQ(ppd->int_reads, p->int_reads * disk[d]->read_fraction) << names[d];
            shared += ppd->int_reads;
        }
        // The interval's reads are shared out whole: no record was missed.
        EXPECT_NEAR(shared, p->int_reads, 1e-9);
    }
    EXPECT_EQ(p->ppd_count, disks);

    // Records larger than the per-disk record (FindDestDisk's size) take a
    // block of their own size; a plain record after one starts a new block.
    MergProcRec *q = nullptr;
    ASSERT_EQ(FindSrcPid(200, &q, 1), LIB_TREE_CREATED);
    constexpr std::size_t wide_size = sizeof(MergPpdRec) + 100;
    MergPpdRec *wide = nullptr;
    ASSERT_EQ(FindDestDisk(q, "wide", &wide, 1, wide_size), LIB_TREE_CREATED);
    const auto *wide_bytes = reinterpret_cast<const unsigned char *>(wide);
    EXPECT_TRUE(std::all_of(wide_bytes, wide_bytes + wide_size, [](unsigned char b) { return b == 0; }));
    std::memset(wide, 0xab, wide_size);
    MergPpdRec *plain = nullptr;
    ASSERT_EQ(FindDestDisk(q, "plain", &plain, 1), LIB_TREE_CREATED);
    const auto *plain_bytes = reinterpret_cast<const unsigned char *>(plain);
    EXPECT_TRUE(plain_bytes >= wide_bytes + wide_size || plain_bytes + sizeof(MergPpdRec) <= wide_bytes);
    EXPECT_EQ(plain->disk, nullptr);
    EXPECT_EQ(plain->reads, 0.0);
    // Freeing the model frees the blocks (checked by the leak sanitizer).
    initInfoDI(0);
    EXPECT_EQ(root, nullptr);
}

// Interval tables: sections by mask, summing and averaging intervals, the
// list lookups, and the CSV header and row writers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "di_cmdline.h"
#include "di_tabinterval.h"
#include "lib_memory.h"
#include "test_support.h"

namespace {

// One interval: two processors, memory, faults, disk I/O, two disks, one
// SCS node and two processes.
DiTabInterval *Interval(double scale) {
    // The mask covers only the single-record sections. The processor, disk, SCS and process lists
    // start empty and are filled below, so their lengths are exactly what the loops add.
    DiTabInterval *t = diTabAlloc(DI_TAB_SYSTEM | DI_TAB_MEMORY | DI_TAB_PAGE_FAULT | DI_TAB_DISK_IO);
    std::strcpy(t->system->data_file, "/data/wqhs_alpha.zkd-1");
    // The counter is an integer while the other values are reals. Scales 1 and 2 store 3 and 6,
    // whose sum of 9 later shows how averaging treats an odd total.
    t->system->counter = static_cast<std::int64_t>(3 * scale);
    t->memory->mem_util = 40 * scale;
    t->memory->vms_alloc = 1 * scale;
    t->page_fault->hard = 2 * scale;
    t->page_fault->demand_zero = 6 * scale;
    t->disk_io->user = 10 * scale;
    t->disk_io->swap = 3 * scale;
    for (int i = 0; i < 2; ++i) {
        auto *c = static_cast<DiTabCpu *>(diTabAllocOne(DI_TAB_CPU));
        c->cpu_id = i;
        c->utilization = (20 + 10 * i) * scale;
        c->user = 15 * scale;
        c->idle = (80 - 10 * i) * scale;
        // Each processor is pushed at the head, so the list runs cpu 1, cpu 0. The per-processor
        // CSV columns and the averaging test depend on this reversed order.
        c->next = t->cpus;
        t->cpus = c;
    }
    for (const char *name : {"dka0", "dka100"}) {
        DiTabDisk key{};
        std::strcpy(key.disk_name, name);
        // Starting at -1 proves that the lookup itself writes the status; 1 means it supplied a
        // new entry.
        int status = -1;
        DiTabDisk *d = FindTabDiskVMS(t, &key, &status);
        EXPECT_EQ(1, status);
        // The caller stores the name in the returned entry. An entry left without a name would be
        // handed out again by the next lookup, and both disks would share one record.
        std::strcpy(d->disk_name, name);
        d->rates[0] = 4 * scale;
    }
    DiTabScs node{};
    std::strcpy(node.node_name, "NODE1");
    int status = 0;
    DiTabScs *s = FindTabScsVMS(t, &node, &status);
    std::strcpy(s->node_name, "NODE1");
    s->counters[11] = 12 * scale;
    for (int pid : {100, 200}) {
        DiTabProcess *p = FindTabProcessVMS(t, pid, 1, &status);
        p->pid = pid;
        std::strcpy(p->user_name, "SYSTEM");
        // The scale is part of the name, so a merged record tells which interval its name came
        // from: P200-1 or P200-2.
        std::snprintf(p->process_name, sizeof p->process_name, "P%d-%g", pid, scale);
        p->counters[0] = pid * scale;
        // With both limits equal to the scale, merging scales 1 and 2 must give minimum 1 and
        // maximum 2, while a plain mean would give 1.5 for both.
        p->minimum = p->maximum = scale;
    }
    return t;
}

TEST(TabInterval, AllocationFollowsTheMask) {
    DiTabInterval *t = diTabAlloc(DI_TAB_ALL);
    EXPECT_EQ(DI_TAB_ALL, t->mask);
    // The sections have different types, so each pointer is cast to const void * to fit in one
    // initializer list.
    for (const void *section : {static_cast<const void *>(t->system), static_cast<const void *>(t->cpus),
                                static_cast<const void *>(t->memory), static_cast<const void *>(t->block_a),
                                static_cast<const void *>(t->block_b), static_cast<const void *>(t->block_c),
                                static_cast<const void *>(t->block_d), static_cast<const void *>(t->page_fault),
                                static_cast<const void *>(t->disk_io), static_cast<const void *>(t->scs),
                                static_cast<const void *>(t->processes), static_cast<const void *>(t->disks)})
        EXPECT_NE(nullptr, section);
    EXPECT_EQ(nullptr, diTabAllocOne(0x80));   // no section
    // Freeing takes a mask as well: the named lists are released and their pointers reset to null,
    // while sections outside the mask stay usable.
    diTabFreeOne(t, DI_TAB_CPU | DI_TAB_DISK);
    EXPECT_EQ(nullptr, t->cpus);
    EXPECT_EQ(nullptr, t->disks);
    EXPECT_NE(nullptr, t->memory);
    diTabFree(t);

    DiTabInterval *none = diTabAlloc(0);
    EXPECT_EQ(nullptr, none->system);
    diTabFree(none);
}

TEST(TabInterval, SumsAndAveragesOverIntervals) {
    // The accumulator starts without sections, so the first sum has to create whatever the
    // interval brings. Memory then holds 40 + 80 = 120.
    DiTabInterval *acc = diTabAlloc(0);
    DiTabInterval *a = Interval(1);
    DiTabInterval *b = Interval(2);
    EXPECT_EQ(1, diTabSum(acc, a));
    EXPECT_EQ(1, diTabSum(acc, b));
    EXPECT_EQ(2, acc->intervals);
    ASSERT_NE(nullptr, acc->memory);
    EXPECT_DOUBLE_EQ(120, acc->memory->mem_util);
    EXPECT_STREQ("/data/wqhs_alpha.zkd-1", acc->system->data_file);
    EXPECT_EQ(9, acc->system->counter);

    // A zero divisor is refused with 0 before any value is touched, so the sums can still be
    // averaged afterwards.
    EXPECT_EQ(0, diTabAve(acc, 0));   // nothing changes
    EXPECT_DOUBLE_EQ(120, acc->memory->mem_util);
    EXPECT_EQ(1, diTabAve(acc, 2));
    EXPECT_EQ(4, acc->system->counter);   // 4.5 truncated
    EXPECT_DOUBLE_EQ(60, acc->memory->mem_util);
    EXPECT_DOUBLE_EQ(4.5, acc->disk_io->swap);
    EXPECT_DOUBLE_EQ(9, acc->page_fault->demand_zero);
    // Processors at the same places: the list holds cpu 1, then cpu 0.
    ASSERT_NE(nullptr, acc->cpus);
    EXPECT_EQ(1, acc->cpus->cpu_id);
    // Cpu 1 adds 30 and 60 to 90, halved to 45. Its idle values, 70 and 140, give 105, which shows
    // that averaging does not clamp percentages at 100.
    EXPECT_DOUBLE_EQ(45, acc->cpus->utilization);
    EXPECT_DOUBLE_EQ(105, acc->cpus->idle);
    ASSERT_NE(nullptr, acc->cpus->next);
    EXPECT_EQ(nullptr, acc->cpus->next->next);
    // Disks and SCS nodes by name, each once.
    ASSERT_NE(nullptr, acc->disks);
    // Disks keep the order in which they were looked up, unlike the processors. The rate is (4 +
    // 8) / 2 = 6.
    EXPECT_STREQ("dka0", acc->disks->disk_name);
    EXPECT_DOUBLE_EQ(6, acc->disks->rates[0]);
    ASSERT_NE(nullptr, acc->disks->next);
    EXPECT_EQ(nullptr, acc->disks->next->next);
    EXPECT_DOUBLE_EQ(18, acc->scs->counters[11]);
    // Processes: averaged over their own samples, the newest name, the
    // smallest minimum and the largest maximum.
    int status = -1;
    // With create set to 0 this is a pure search, and status 0 says that no entry was added. It
    // does not say whether one was found; the returned pointer does.
    DiTabProcess *p = FindTabProcessVMS(acc, 200, 0, &status);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0, status);
    EXPECT_EQ(2, p->samples);
    // Pid 200 contributes 200 and 400, so its two samples average 300.
    EXPECT_DOUBLE_EQ(300, p->counters[0]);
    EXPECT_STREQ("P200-2", p->process_name);
    EXPECT_STREQ("SYSTEM", p->user_name);
    EXPECT_DOUBLE_EQ(1, p->minimum);
    EXPECT_DOUBLE_EQ(2, p->maximum);

    DiTabCpu mean{};
    // The return value is the number of processors averaged, and the mean goes into the caller's
    // record.
    EXPECT_EQ(2, diTabAverageCPUUtilVMS(acc, &mean));
    EXPECT_DOUBLE_EQ(37.5, mean.utilization);   // (45 + 30) / 2

    DiTabInterval *copy = diTabAlloc(0);
    // Here stdout is just a recognizable non-null handle, showing that the copy carries the same
    // report pointer as its source.
    acc->report = stdout;
    EXPECT_EQ(1, diTabCopy(copy, acc));
    EXPECT_EQ(2, copy->intervals);
    EXPECT_EQ(stdout, copy->report);
    acc->report = nullptr;
    for (DiTabInterval *t : {acc, a, b, copy}) diTabFree(t);
}

TEST(TabInterval, LookupsFindAppendOrReuseTheEmptyEntry) {
    DiTabInterval *t = diTabAlloc(DI_TAB_DISK);   // one entry without a name
    DiTabDisk key{};
    std::strcpy(key.disk_name, "dka0");
    int status = -1;
    DiTabDisk *first = t->disks;
    // The allocated entry has no name yet, so the lookup returns it instead of appending another,
    // and still reports it as new.
    EXPECT_EQ(first, FindTabDiskVMS(t, &key, &status));
    EXPECT_EQ(1, status);
    std::strcpy(first->disk_name, "dka0");
    EXPECT_EQ(first, FindTabDiskVMS(t, &key, &status));
    EXPECT_EQ(0, status);
    // The first entry now has a name, so a different one is linked behind it.
    std::strcpy(key.disk_name, "dka1");
    DiTabDisk *second = FindTabDiskVMS(t, &key, &status);
    EXPECT_EQ(1, status);
    EXPECT_EQ(second, first->next);

    // Processes and images: without create nothing is added.
    EXPECT_EQ(nullptr, FindTabProcessVMS(t, 7, 0, &status));
    EXPECT_EQ(0, status);
    EXPECT_EQ(nullptr, t->processes);
    // Image entries are matched by pid and image name together, and the caller fills in both. That
    // is why TPU under the same pid 7 is not found below and gets an entry of its own.
    DiTabProcess *p = FindTabImageVMS(t, 7, "EDT", 1, &status);
    ASSERT_NE(nullptr, p);
    p->pid = 7;
    std::strcpy(p->image_name, "EDT");
    EXPECT_EQ(p, FindTabImageVMS(t, 7, "EDT", 0, &status));
    EXPECT_EQ(nullptr, FindTabImageVMS(t, 7, "TPU", 0, &status));
    DiTabProcess *q = FindTabImageVMS(t, 7, "TPU", 1, &status);
    EXPECT_EQ(1, status);
    EXPECT_EQ(q, p->next);

    DiTabCpu mean{};
    DiTabInterval *one = diTabAlloc(DI_TAB_CPU);
    one->cpus->utilization = 70;
    EXPECT_EQ(1, diTabAverageCPUUtilVMS(one, &mean));
    EXPECT_DOUBLE_EQ(70, mean.utilization);
    diTabFree(one);
    diTabFree(t);
}

TEST(TabInterval, CsvHeadersAndRowsByKind) {
    vtest::TempDir dir;
    DiTabInterval *t = Interval(1);
    // The code selects which header and row are written to the file. The expected text begins
    // after the three title lines that all kinds share.
    struct Kind {
        std::int64_t code;
        const char *file;
        const char *expected;
    } kinds[] = {
        {DI_CSV_UTILIZATION, "util.csv",
         ",,,CPU Utilization by Mode,,,\nTime,Mpsync,Istack,Kernel,Exec,Super,User,Idle\n"
         "00-JAN-0000 00:00.00, 0.000000,0.000000,0.000000,0.000000,0.000000,15.000000,30.000000\n"},
        {DI_CSV_PER_PROCESSOR, "proc.csv",
         ",Per Processor CPU Utilization,\nTime,CPU-1,CPU-0\n00-JAN-0000 00:00.00,30.000000,20.000000\n"},
        {DI_CSV_IO, "io.csv", ",,Disk I/O Rates,\nTime, User, Page, Swap\n00-JAN-0000 00:00.00, 10.000000,0.000000,3.000000\n"},
        {DI_CSV_MEMORY_MODE, "mode.csv",
         ",,,Memory Allocation,,\nTime,VMS Alloc,VIO Cache,User WS, Modified List, Free List\n"
         "00-JAN-0000 00:00.00, 1.000000,0.000000,0.000000,0.000000,0.000000\n"},
        {DI_CSV_MEMORY_UTILIZATION, "util2.csv",
         ",Memory Utilization,\nTime, Memory Utilization, Idle\n00-JAN-0000 00:00.00, 40.000000, 60.000000\n"},
        {DI_CSV_PAGE_FAULT, "pf.csv",
         ",,,Pagefault Rates,,,\nTime,System,Hard,Global,Modified,Free,DZRO\n"
         "00-JAN-0000 00:00.00, 0.000000,2.000000,0.000000,0.000000,0.000000,6.000000\n"},
    };
    flElement *list = nullptr;
    for (const Kind &k : kinds) flAllocateAndInsertElement(&list, dir.file(k.file).c_str(), k.code);
    // The tail points at the link to fill next, so nodes are appended in list order without a
    // special case for the first. The last link is never set here, so the walk below relies on
    // zeroed memory from the allocation.
    DiTabCsvFile **tail = &t->csv_files;
    for (flElement *e = list; e; e = e->next) {
        auto *c = static_cast<DiTabCsvFile *>(LibValloc(sizeof(DiTabCsvFile)));
        c->element = e;
        c->file = std::fopen(e->name, "w");
        *tail = c;
        tail = &c->next;
    }
    EXPECT_EQ(1, csvWriteHeaders(t, "01-DEC-2026 10:00", "01-DEC-2026 11:00"));
    // Time 0 stands for no time and prints as 00-JAN-0000 00:00.00 in each expected row.
    EXPECT_EQ(1, csvWriteInterval(t, 0));
    // Closing flushes the buffered text before the files are read back. The handle is cleared so
    // that nothing later uses a closed stream through the table.
    for (DiTabCsvFile *c = t->csv_files; c; c = c->next) std::fclose(c->file), c->file = nullptr;
    for (const Kind &k : kinds)
        EXPECT_EQ(std::string("Vantrel Rivovav Graph\nStart Time: 01-DEC-2026 10:00 - End Time: 01-DEC-2026 11:00\n"
                              "Data File: /data/wqhs_alpha.zkd-1\n") +
                      k.expected,
                  vtest::ReadFile(dir.file(k.file)))
            << k.file;

    // A row carries the interval's time; a table without the section gives
    // no row and 0.
    vtest::ScopedEnv tz("TZ", "UTC");
    // Changing TZ has no certain effect on local time conversion until tzset reads it again.
    tzset();
    const std::string path = dir.file("row.csv");
    std::FILE *f = std::fopen(path.c_str(), "w");
    // The offset of 3723 seconds is 1 h 2 min 3 s after midnight on 1 February 2012, printed as
    // 01:02.03.
    EXPECT_EQ(1, csvWriteIOZKD(f, t, 1328054400 + 3723));
    DiTabInterval *empty = diTabAlloc(0);
    EXPECT_EQ(0, csvWriteIOZKD(f, empty, 0));
    EXPECT_EQ(0, csvWritePerProcessorHeader(f, empty));
    std::fclose(f);
    // The file holds one row only, so the two calls on the empty table wrote nothing before
    // returning 0.
    EXPECT_EQ("01-FEB-2012 01:02.03, 10.000000,0.000000,3.000000\n", vtest::ReadFile(path));
    diTabFree(empty);
    diTabFree(t);
    flFreeList(&list);
}

}   // namespace

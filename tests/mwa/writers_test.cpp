// The collector records written from MeasureWare records: the heading, the
// machine records with and without processor lines, and the conversions of
// disk, process and configuration values.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lib_memory.h"
#include "mwa_convert.h"
#include "mwa_fixture.h"
#include "test_support.h"
#include "zkd_writer.h"

namespace {

using mwatest::Family;

// Each test fills the context by hand with Config and Add, lets Write run both writers on it, and
// checks the decoded file. No export is parsed, so whatever the writers read must be set in the
// test.
class MwaWriters : public ::testing::Test {
  protected:
    MwaWriters() {
        // Add relies on LibValloc giving zeroed memory: it tests the list heads and reads their
        // record pointers before anything has set them.
        ctx_ = static_cast<MWA_CONTEXT *>(LibValloc(sizeof(MWA_CONTEXT)));
        ctx_->windowStart = 1299456000;
        // The window of 300 seconds is the base of the expected times below: a 10 % share is 30
        // seconds.
        ctx_->windowEnd = ctx_->windowStart + 300;
        // The write byte order is process-wide, so the old value is kept and put back in the
        // destructor. Otherwise later tests would inherit big-endian output.
        saved_ = ZkdSetWriteByteOrder(ZKD_BIG_ENDIAN);
    }
    ~MwaWriters() override {
        MwaCloseContext(ctx_);
        ZkdSetWriteByteOrder(saved_);
    }

    // Creates the list head on first use and puts the new record in front, so records come out
    // newest first. The list keeps the record; the returned pointer is only for filling in fields
    // and must not be used once the lists are freed.
    template <typename R> R *Add(MWA_RECORD_HEAD **heads) {
        if (!*heads) *heads = static_cast<MWA_RECORD_HEAD *>(LibValloc(sizeof(MWA_RECORD_HEAD)));
        auto *r = static_cast<R *>(LibValloc(sizeof(R)));
        r->next = static_cast<R *>((*heads)->records);
        (*heads)->records = r;
        return r;
    }

    MWA_CONFIG_RECORD *Config(Family f, int cpus) {
        auto *c = Add<MWA_CONFIG_RECORD>(&ctx_->configHeads);
        std::snprintf(c->cfg_06, sizeof c->cfg_06, "%s", mwatest::SystemName(f));
        // The tail " x" checks that the node name ends at the first blank.
        std::snprintf(c->cfg_03, sizeof c->cfg_03, "node.example.com x");
        c->cfg_10 = cpus;
        // The platform is set here because no reader runs. It has to agree with the system name in
        // cfg_06.
        ctx_->platform = f == Family::Hp ? MWA_PLATFORM_HPUX : f == Family::Sun ? MWA_PLATFORM_SUN : MWA_PLATFORM_AIX;
        return c;
    }

    // Heading and one interval into a file, decoded.
    mwatest::ConvertedFile Write(Family f, int *heading = nullptr, int *interval = nullptr) {
        // The file name is the same for each call and "wb" empties the file, so a second Write in
        // one test replaces the first.
        const std::string path = dir_.file("out.zkd-1");
        FILE *out = std::fopen(path.c_str(), "wb");
        const int h = writeZKDHeaderAndConfigFromMWA(ctx_, out);
        const int i = writeZKDIntervalDataFromMWA(ctx_, out);
        // Closing flushes the buffered records; ReadConverted opens the path anew and would
        // otherwise miss them.
        std::fclose(out);
        if (heading) *heading = h;
        if (interval) *interval = i;
        return mwatest::ReadConverted(path, f);
    }

    MWA_CONTEXT *ctx_;
    vtest::TempDir dir_;
    ZkdByteOrder saved_;
};

TEST_F(MwaWriters, MachineRecordsWithoutProcessorLines) {
    Config(Family::Sun, 4);
    auto *g = Add<MWA_GLOBAL_RECORD>(&ctx_->globalHeads);
    // Percentages become hundredths of a second of the window: 10 % of 300 s is 30 s, or 3000; 5 %
    // gives 1500 and 85 % gives 25500.
    g->gbl_09 = 10, g->gbl_08 = 5, g->gbl_14 = 85;
    int heading = 0, interval = 0;
    mwatest::ConvertedFile file = Write(Family::Sun, &heading, &interval);
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(heading, 1);
    EXPECT_EQ(interval, 1);
    auto machines = file.All(6);
    ASSERT_EQ(machines.size(), 4u);
    // The one global line serves all four configured processors, which are numbered from 0.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(machines[static_cast<std::size_t>(i)]->fields.at(601).number, i);
        EXPECT_EQ(machines[static_cast<std::size_t>(i)]->fields.at(605).number, 3000);
        EXPECT_EQ(machines[static_cast<std::size_t>(i)]->fields.at(606).number, 1500);
        EXPECT_EQ(machines[static_cast<std::size_t>(i)]->fields.at(607).number, 25500);
        EXPECT_EQ(machines[static_cast<std::size_t>(i)]->fields.at(614).number, 1);
    }
    EXPECT_EQ(file.Count(1), 1);
    EXPECT_EQ(file.Count(3), 1);
    EXPECT_EQ(file.First(7)->fields.at(701).number, ctx_->windowStart);

    // Without a global line: idle processors and no CPU or metric record.
    MwaFreeLists(ctx_);
    file = Write(Family::Sun);
    machines = file.All(6);
    // Still four records, so MwaFreeLists drops the interval's lists but keeps the configuration
    // with its processor count.
    ASSERT_EQ(machines.size(), 4u);
    EXPECT_EQ(machines[0]->fields.at(605).number, 0);
    EXPECT_EQ(machines[0]->fields.at(607).number, 3000);
    EXPECT_EQ(file.Count(1), 0);
    EXPECT_EQ(file.Count(3), 0);
}

TEST_F(MwaWriters, ProcessorLinesGiveTheMachineRecords) {
    // Two processors are configured but only one has a line. The single record expected below
    // shows that processor lines, when present, decide the count.
    Config(Family::Hp, 2);
    auto *cpu = Add<MWA_CPU_RECORD>(&ctx_->cpuHeads);
    cpu->cpu_04 = 1, cpu->cpu_05 = 12.7f, cpu->cpu_06 = 3.6f;
    const mwatest::ConvertedFile file = Write(Family::Hp);
    ASSERT_EQ(file.error, "");
    const auto machines = file.All(8);
    ASSERT_EQ(machines.size(), 1u);
    EXPECT_EQ(machines[0]->fields.at(801).number, 1);
    // Fractions are cut, not rounded: 12.7 gives 12 and 3.6 gives 3.
    EXPECT_EQ(machines[0]->fields.at(803).number, 12);
    EXPECT_EQ(machines[0]->fields.at(805).number, 3);
    // The rest is taken before the cut: 100 - 12.7 - 3.6 = 83.7, stored as 83. Subtracting the cut
    // values would give 85.
    EXPECT_EQ(machines[0]->fields.at(802).number, 83);
    EXPECT_EQ(machines[0]->fields.at(812).number, 1);
    // The interval record of the HP-UX family carries the window start.
    EXPECT_EQ(file.First(6)->fields.at(601).number, ctx_->windowStart);
}

TEST_F(MwaWriters, TheHeadingAndTheConfiguration) {
    MWA_CONFIG_RECORD *c = Config(Family::Aix, 2);
    std::snprintf(c->cfg_04, sizeof c->cfg_04, "C.04.70 build");
    c->cfg_15 = 2048;
    std::snprintf(c->cfg_08, sizeof c->cfg_08, "5.3 TL9");
    const mwatest::ConvertedFile file = Write(Family::Aix);
    ASSERT_EQ(file.error, "");
    EXPECT_TRUE(file.magic);
    // Nine field lists, nine scale lists and at least one data record; this also guards the
    // indexing below.
    ASSERT_GE(file.records.size(), 19u);
    const int headers[] = {500, 600, 800, 100, 300, 200, 400, 700, 900};
    const int scales[] = {50, 60, 80, 10, 30, 20, 40, 70, 90};
    // The scale lists follow all the field lists in the same class order, so list i has its scales
    // at 9 + i.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(file.records[static_cast<std::size_t>(i)].type, headers[i]);
        EXPECT_EQ(file.records[static_cast<std::size_t>(9 + i)].type, scales[i]);
    }
    // The machine's three time fields have scale 100 in the file; the
    // writer's own table is left as it was.
    const std::vector<std::int32_t> &ids = file.records[2].list, &machineScales = file.records[11].list;
    // Records 2 and 11 are the pair 800 and 80; entries match by position, so the lengths must
    // agree.
    ASSERT_EQ(ids.size(), machineScales.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(machineScales[i], ids[i] >= 802 && ids[i] <= 804 ? 100 : 1) << ids[i];
    // A field id of zero ends the table.
    for (const ClassFieldDef *row = MachineClass_AIX; row->fieldId; ++row) EXPECT_EQ(row->scale, 1);

    const mwatest::Record *config = file.First(5);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->fields.at(501).text, "P720_64");
    EXPECT_EQ(config->fields.at(502).text, "C.04.70");
    // The "C.04" version marks the memory size as MB: 2048 x 1024 = 2097152 KB.
    EXPECT_EQ(config->fields.at(503).number, 2097152);
    EXPECT_EQ(config->fields.at(506).number, 2);
    EXPECT_EQ(config->fields.at(507).text, "node.example.com");
    EXPECT_EQ(config->fields.at(509).text, "AIX");
    EXPECT_EQ(config->fields.at(510).text, "5.3");
    EXPECT_EQ(config->fields.at(512).number, 1);
    EXPECT_EQ(config->fields.at(514).number, 300);
}

// Free memory is a share of the configured memory and takes its unit rule:
// a "C.04" export gives MB, so a half-used 2048 MB machine has 1024 MB free.
TEST_F(MwaWriters, FreeMemoryFollowsTheConfiguredMemorysUnit) {
    for (const char *version : {"C.04.70", "C.03.10"}) {
        SCOPED_TRACE(version);
        MWA_CONFIG_RECORD *c = Config(Family::Sun, 1);
        std::snprintf(c->cfg_04, sizeof c->cfg_04, "%s", version);
        const bool mb = std::string(version).rfind("C.04", 0) == 0;
        // Both versions describe the same machine, once in MB and once in KB, so the expected
        // values do not depend on the version.
        c->cfg_15 = mb ? 2048 : 2048 * 1024;
        Add<MWA_GLOBAL_RECORD>(&ctx_->globalHeads)->gbl_48 = 50;
        const mwatest::ConvertedFile file = Write(Family::Sun);
        ASSERT_EQ(file.error, "");
        EXPECT_EQ(file.First(5)->fields.at(503).number, 2097152);   // KB
        // 1024 MB in pages of 8192 bytes.
        EXPECT_EQ(file.First(3)->fields.at(341).number, 131072);
        // A fresh context for the next export.
        MwaCloseContext(ctx_);
        // The destructor closes ctx_ again, so it must point to a live context when the loop ends.
        // The window has to match the constructor's.
        ctx_ = static_cast<MWA_CONTEXT *>(LibValloc(sizeof(MWA_CONTEXT)));
        ctx_->windowStart = 1299456000;
        ctx_->windowEnd = ctx_->windowStart + 300;
    }
}

TEST_F(MwaWriters, DiskProcessAndFileSystemValues) {
    Config(Family::Sun, 1);
    auto *d1 = Add<MWA_DISK_RECORD>(&ctx_->diskHeads);
    std::snprintf(d1->dsk_05, sizeof d1->dsk_05, "sd3*");
    d1->dsk_09 = 40, d1->dsk_19 = 7;
    auto *d2 = Add<MWA_DISK_RECORD>(&ctx_->diskHeads);
    // A name that is only an asterisk stays as it is, while "sd3*" loses its trailing one.
    std::snprintf(d2->dsk_05, sizeof d2->dsk_05, "*");
    auto *p = Add<MWA_PROCESS_RECORD>(&ctx_->processHeads);
    std::snprintf(p->prc_07, sizeof p->prc_07, "db admin");
    std::snprintf(p->prc_11, sizeof p->prc_11, "averyverylongname");
    p->prc_05 = 99, p->prc_18 = 3, p->prc_15 = 2, p->prc_37 = 16384, p->prc_39 = 5, p->prc_40 = 6;
    auto *g = Add<MWA_GLOBAL_RECORD>(&ctx_->globalHeads);
    g->gbl_47 = 12.9f;
    auto *v = Add<MWA_VOLUME_RECORD>(&ctx_->volumeHeads);
    std::snprintf(v->vol_04, sizeof v->vol_04, "/export/home");
    v->vol_08 = 30;

    const mwatest::ConvertedFile file = Write(Family::Sun);
    ASSERT_EQ(file.error, "");
    const auto disks = file.All(2);
    ASSERT_EQ(disks.size(), 2u);
    EXPECT_EQ(disks[0]->fields.at(201).text, "*"); // newest first
    EXPECT_EQ(disks[1]->fields.at(201).text, "sd3");
    EXPECT_EQ(disks[1]->fields.at(204).number, 40);
    EXPECT_EQ(disks[1]->fields.at(212).number, 7);

    const mwatest::Record *proc = file.First(4);
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(proc->fields.at(402).number, 99);
    EXPECT_EQ(proc->fields.at(415).text, "db");
    EXPECT_EQ(proc->fields.at(421).text, "averyverylongna");
    // The value 3 is multiplied by 1000000000, which no longer fits a signed 32-bit integer.
    EXPECT_EQ(proc->fields.at(410).number, 3000000000);
    EXPECT_EQ(proc->fields.at(411).number, 2000000000);
    EXPECT_EQ(proc->fields.at(425).number, 16384); // resident KB as exported

    const mwatest::Record *metric = file.First(3);
    ASSERT_NE(metric, nullptr);
    EXPECT_EQ(metric->fields.at(303).number, 8192);
    // The sum of prc_39 and prc_40: 5 + 6.
    EXPECT_EQ(metric->fields.at(331).number, 11); // page faults of the processes
    EXPECT_EQ(metric->fields.at(332).number, 12);

    const mwatest::Record *fs = file.First(12);
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(fs->fields.at(1201).text, "/export/home");
    EXPECT_EQ(fs->fields.at(1203).number, 8192);
    // The complement of vol_08: 100 - 30.
    EXPECT_EQ(fs->fields.at(1205).number, 70);
}

TEST_F(MwaWriters, FailuresAreAnswered) {
    // No configuration: nothing is written.
    const std::string path = dir_.file("none.zkd-1");
    FILE *out = std::fopen(path.c_str(), "wb");
    EXPECT_EQ(writeZKDHeaderAndConfigFromMWA(ctx_, out), 0);
    EXPECT_EQ(writeZKDIntervalDataFromMWA(ctx_, out), 0);
    std::fclose(out);
    EXPECT_EQ(vtest::ReadFile(path), "");

    // A system without a family.
    MWA_CONFIG_RECORD *c = Config(Family::Sun, 1);
    // ctx_->platform still says Sun, so the refusal comes from the system name.
    std::snprintf(c->cfg_06, sizeof c->cfg_06, "Linux");
    out = std::fopen(path.c_str(), "wb");
    EXPECT_EQ(writeZKDHeaderAndConfigFromMWA(ctx_, out), 0);
    std::fclose(out);
    EXPECT_EQ(vtest::ReadFile(path), "");

    // A device that takes nothing.
    std::snprintf(c->cfg_06, sizeof c->cfg_06, "SunOS");
    // /dev/full opens normally but fails writes with "no space left". Stdio can hide that until a
    // flush, so the heading writer must notice it before it returns.
    FILE *full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(writeZKDHeaderAndConfigFromMWA(ctx_, full), 0);
    // Reading the captured text also ends the capture, so messages of the interval writer below
    // are not checked.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "unable to write ZKD file heading! \n");
    EXPECT_EQ(writeZKDIntervalDataFromMWA(ctx_, full), 0);
    std::fclose(full);
}

TEST(MwaFamilies, SystemsAndPrefixes) {
    EXPECT_EQ(MwaFamilyOfSystem("HP-UX"), MWA_PLATFORM_HPUX);
    // A release after the system name does not prevent the match.
    EXPECT_EQ(MwaFamilyOfSystem("SunOS 5.8"), MWA_PLATFORM_SUN);
    EXPECT_EQ(MwaFamilyOfSystem("AIX"), MWA_PLATFORM_AIX);
    EXPECT_EQ(MwaFamilyOfSystem("Linux"), 0);
    EXPECT_STREQ(MwaFamilyPrefix(MWA_PLATFORM_HPUX), "wqhh");
    EXPECT_STREQ(MwaFamilyPrefix(MWA_PLATFORM_SUN), "wqhs");
    EXPECT_STREQ(MwaFamilyPrefix(MWA_PLATFORM_AIX), "wqha");
    // An unknown code gives a null pointer, not an empty string, so callers must test the result
    // before using it as text.
    EXPECT_EQ(MwaFamilyPrefix(4), nullptr);
}

} // namespace

// The export line layouts and the readers of the export file set: which
// field lands in which member for each source system, the time windows, and
// what a malformed line leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "lib_memory.h"
#include "mwa_convert.h"
#include "mwa_fixture.h"
#include "test_support.h"

namespace {

using mwatest::Family;

// A context that lives for one test, closed with everything it holds.
struct Context {
    // Only the platform is set here. The tests count on the remaining members starting out null: a
    // kind whose stream was never assigned must read as having no file.
    Context() {
        ctx = static_cast<MWA_CONTEXT *>(LibValloc(sizeof(MWA_CONTEXT)));
        ctx->platform = MWA_PLATFORM_HPUX;
    }
    // Streams a test stores in the context are closed here, so a test must not close them itself.
    // Keep one Context per MWA_CONTEXT, as a copy would close the same pointer a second time.
    ~Context() { MwaCloseContext(ctx); }
    MWA_CONTEXT *ctx;
};

// A line of `n` fields: the tag, stamp 1000, then field i holds i.
std::string Numbered(const char *tag, int n) {
    // The value of a field equals its position, so an expectation shows which field a member was
    // filled from. Numbered("GLOB", 5) gives "GLOB,1000,3,4,5".
    std::string line = std::string(tag) + ",1000";
    for (int i = 3; i <= n; ++i) line += "," + std::to_string(i);
    return line;
}

// One tokenizer serves the three systems and picks the layout from the context's platform. Where a
// layout lacks a field, its member stays 0 and later values come from earlier positions, which is
// why the record is cleared before each case.
TEST(MwaTokenizers, GlobalLayoutsOfTheThreeSystems) {
    Context c;
    MWA_GLOBAL_RECORD g{};
    c.ctx->platform = MWA_PLATFORM_SUN;
    EXPECT_EQ(mwa_tokenize_global_hp(c.ctx, Numbered("GLOB", 43).c_str(), &g), 1);
    EXPECT_STREQ(g.tag, "GLOB");
    EXPECT_EQ(g.stamp, 1000);
    EXPECT_EQ(g.gbl_07, 0.0f); // a Solaris line has no field for it
    // The missing field for gbl_07 shifts what follows by one, so gbl_08 comes from field 7. By
    // gbl_14 the shift has grown to four, and gbl_73 is filled from field 43, the last one.
    EXPECT_EQ(g.gbl_08, 7.0f);
    EXPECT_EQ(g.gbl_14, 10.0f);
    EXPECT_EQ(g.gbl_73, 43);

    g = {};
    c.ctx->platform = MWA_PLATFORM_AIX;
    EXPECT_EQ(mwa_tokenize_global_hp(c.ctx, Numbered("GLOB", 38).c_str(), &g), 1);
    EXPECT_EQ(g.gbl_14, 9.0f);
    EXPECT_EQ(g.gbl_10, 0.0f);
    EXPECT_EQ(g.gbl_73, 38);

    // An HP-UX line may end after field 69, not before.
    c.ctx->platform = MWA_PLATFORM_HPUX;
    g = {};
    EXPECT_EQ(mwa_tokenize_global_hp(c.ctx, Numbered("GLOB", 69).c_str(), &g), 1);
    EXPECT_EQ(g.gbl_69, 69);
    EXPECT_EQ(g.gbl_70, 0);
    g = {};
    // One field short turns the result to 0, yet the 68 fields that were there are stored. A
    // caller must go by the result, not by whether the members look filled.
    EXPECT_EQ(mwa_tokenize_global_hp(c.ctx, Numbered("GLOB", 68).c_str(), &g), 0);
    EXPECT_EQ(g.gbl_04, 4.0f);
    EXPECT_EQ(g.gbl_68, 68);

    // Floats keep their fraction, integers drop it; text reads as 0.
    g = {};
    // The text 12.5 stands in fields 4 and 5 to reach a float and an integer member: gbl_04 keeps
    // 12.5, gbl_05 becomes 12. The result is not checked because six fields are too few for the
    // HP-UX layout still in force.
    std::string line = "GLOB,1000,3,12.5,12.5,x";
    mwa_tokenize_global_hp(c.ctx, line.c_str(), &g);
    EXPECT_EQ(g.gbl_04, 12.5f);
    EXPECT_EQ(g.gbl_05, 12);
    EXPECT_EQ(g.gbl_06, 0.0f);
}

TEST(MwaTokenizers, AWrongTagLeavesTheRecordUntouched) {
    Context c;
    MWA_GLOBAL_RECORD g{};
    // A value set beforehand shows that the record is neither filled nor cleared. This differs
    // from a short line with the right tag, which also answers 0 but leaves its leading fields in
    // the record.
    g.gbl_05 = 77;
    EXPECT_EQ(mwa_tokenize_global_hp(c.ctx, Numbered("GLOBX", 73).c_str(), &g), 0);
    EXPECT_STREQ(g.tag, "");
    EXPECT_EQ(g.stamp, 0);
    EXPECT_EQ(g.gbl_05, 77);
    MWA_CPU_RECORD cpu{};
    EXPECT_EQ(mwa_tokenize_cpu_hp(c.ctx, "CPU,1000,0,1,2.5,3.5", &cpu), 0); // the tag's blank is missing
    EXPECT_STREQ(cpu.tag, "");
    // The CPU tag is four characters long, its last one a blank. The same record can be used again
    // without clearing, since the refused line left nothing in it.
    EXPECT_EQ(mwa_tokenize_cpu_hp(c.ctx, "CPU ,1000,0,1,2.5,3.5", &cpu), 1);
    EXPECT_EQ(cpu.cpu_04, 1);
    EXPECT_EQ(cpu.cpu_06, 3.5f);
}

TEST(MwaTokenizers, ProcessLayouts) {
    Context c;
    MWA_PROCESS_RECORD p{};
    // The Solaris line packs members up to prc_40 into 24 fields. Field 16 goes to prc_17 because
    // prc_16 has no field, and field 18 goes to prc_24 because prc_19 to prc_23 have none.
    EXPECT_EQ(mwa_tokenize_process_sun(c.ctx, Numbered("PROC", 24).c_str(), &p), 1);
    EXPECT_EQ(p.prc_17, 16);
    EXPECT_EQ(p.prc_24, 18);
    EXPECT_EQ(p.prc_40, 24);
    EXPECT_EQ(p.prc_16, 0);
    EXPECT_EQ(p.prc_19, 0);
    EXPECT_EQ(p.prc_23, 0);
    EXPECT_STREQ(p.prc_07, "7");

    p = {};
    EXPECT_EQ(mwa_tokenize_process_hp(c.ctx, Numbered("PROC", 62).c_str(), &p), 1);
    EXPECT_EQ(p.prc_19, 19);
    EXPECT_EQ(p.prc_62, 62);
    p = {};
    // 24 fields complete a Solaris line but not an HP-UX one, so the result is 0 while fields up
    // to 24 are kept and prc_25 stays 0.
    EXPECT_EQ(mwa_tokenize_process_hp(c.ctx, Numbered("PROC", 24).c_str(), &p), 0);
    EXPECT_EQ(p.prc_24, 24);
    EXPECT_EQ(p.prc_25, 0);

    // Empty fields vanish: the values behind move forward.
    p = {};
    mwa_tokenize_process_aix(c.ctx, "PROC,1000,,4,5", &p);
    EXPECT_EQ(p.prc_03, 4);
    EXPECT_EQ(p.prc_04, 5);

    // Texts keep to their members.
    p = {};
    // Field 7 is cut to its member's size less the terminator, and field 9 is cut to "lon". Field
    // 8 between them must still read as 8, so a cut text neither spills over nor upsets the field
    // count.
    const std::string longName(100, 'c');
    mwa_tokenize_process_aix(c.ctx, ("PROC,1000,3,4,5,6," + longName + ",8,longer-than-four").c_str(), &p);
    EXPECT_EQ(std::string(p.prc_07), longName.substr(0, sizeof p.prc_07 - 1));
    EXPECT_STREQ(p.prc_09, "lon");
    EXPECT_EQ(p.prc_08, 8);
}

TEST(MwaTokenizers, DiskLayoutsAndTheirDeviceNames) {
    Context c;
    // One line with the platform it is read for and what must come out. The four dsk values are
    // compared only if result is 1; number and name are checked for incomplete lines too.
    struct Case {
        int platform;
        const char *line;
        std::int64_t number;
        const char *name;
        std::int64_t dsk07, dsk09, dsk18, dsk19;
        int result;
    };
    // Each system has lines with and without a disk number in field 4. Without one the number is 0
    // and the name moves forward a place. Solaris names stop at the first blank, so "sd3 extra
    // words" gives "sd3", and the 30-character name becomes "abcdefghijkl*34": its first 12
    // characters, a star and its last 2.
    const Case cases[] = {
        {MWA_PLATFORM_HPUX, "DISK,1,3,2,c0t1d0,lv,7,8,9,10,11,12,13,14,15,16,17,18,19,20", 2, "c0t1d0", 7, 9, 18, 19,
         1},
        {MWA_PLATFORM_HPUX, "DISK,1,3,/dev/dsk.0,lv,7,8,9,10,11,12,13,14,15,16,17,18,19,20", 0, "/dev/dsk.0", 7, 9, 18,
         19, 1},
        {MWA_PLATFORM_SUN, "DISK,1,3,12,sd3 extra words,7,8,9,18,19", 12, "sd3", 7, 9, 18, 19, 1},
        {MWA_PLATFORM_SUN, "DISK,1,3,c0t0d0,7,8,9,18,19", 0, "c0t0d0", 7, 9, 18, 19, 1},
        {MWA_PLATFORM_SUN, "DISK,1,3,abcdefghijklmnopqrstuvwxyz1234,7,8,9,18,19", 0, "abcdefghijkl*34", 7, 9, 18, 19,
         1},
        // Without "dev" field 4 is taken for the number.
        {MWA_PLATFORM_AIX, "DISK,1,3,hdisk0,/dev/hdisk0,7,8,9,18,19", 0, "/dev/hdisk0", 7, 9, 18, 19, 1},
        {MWA_PLATFORM_AIX, "DISK,1,3,/dev/hdisk1,7,8,9,18,19", 0, "/dev/hdisk1", 7, 9, 18, 19, 1},
        {MWA_PLATFORM_AIX, "DISK,1,3,5,hdisk1,7,8,9,18", 5, "hdisk1", 7, 9, 18, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.line);
        MWA_DISK_RECORD d{};
        // The platform argument decides the layout here, not the context, which stays at HP-UX for
        // every case.
        EXPECT_EQ(mwa_tokenize_disk_hp(c.ctx, k.line, &d, k.platform), k.result);
        EXPECT_EQ(d.dsk_04, k.number);
        EXPECT_STREQ(d.dsk_05, k.name);
        if (k.result) {
            EXPECT_EQ(d.dsk_07, k.dsk07);
            EXPECT_EQ(d.dsk_09, k.dsk09);
            EXPECT_EQ(d.dsk_18, k.dsk18);
            EXPECT_EQ(d.dsk_19, k.dsk19);
        }
    }
    // A name longer than the room keeps 38 characters.
    MWA_DISK_RECORD d{};
    // The HP-UX name is simply cut at the end, without the star of the long Solaris name above.
    // The line stops after field 6, so its result is not checked.
    mwa_tokenize_disk_hp(c.ctx, ("DISK,1,3,1," + std::string(60, 'n') + ",lv").c_str(), &d, MWA_PLATFORM_HPUX);
    EXPECT_EQ(std::string(d.dsk_05), std::string(38, 'n'));
}

TEST(MwaTokenizers, ConfigurationNetworkAndVolumeLines) {
    Context c;
    MWA_CONFIG_RECORD cfg{};
    // Ten fields are enough for a complete HP-UX configuration line; members behind them stay 0 or
    // empty.
    EXPECT_EQ(mwa_tokenize_config_hp(c.ctx, "CONF,1000,node,C.04.00,5,HP-UX,x,B.11,U,8", &cfg), 1);
    EXPECT_STREQ(cfg.cfg_03, "node");
    EXPECT_STREQ(cfg.cfg_06, "HP-UX");
    EXPECT_EQ(cfg.cfg_10, 8);
    EXPECT_EQ(cfg.cfg_11, 0);
    EXPECT_STREQ(cfg.cfg_12, "");
    cfg = {};
    const std::string system(40, 'S');
    mwa_tokenize_config_hp(c.ctx, ("CONF,1000,node,prod,5," + system).c_str(), &cfg);
    EXPECT_EQ(std::string(cfg.cfg_06), system.substr(0, sizeof cfg.cfg_06 - 1));

    MWA_NETWORK_RECORD n{};
    EXPECT_EQ(mwa_tokenize_network_hp(c.ctx, "NETS,1000,3,lan0,5,6,7,8", &n), 1);
    EXPECT_STREQ(n.net_04, "lan0");
    EXPECT_EQ(n.net_07, 7);

    MWA_VOLUME_RECORD v{};
    // The Solaris line has no device field, so vol_05 stays empty and field 5 goes to vol_08, the
    // member that HP-UX fills from field 8. Code using vol_08 need not know the system.
    EXPECT_EQ(mwa_tokenize_volume_sun(c.ctx, "VOLS,1000,3,/export,40", &v), 1);
    EXPECT_STREQ(v.vol_04, "/export");
    EXPECT_EQ(v.vol_08, 40);
    EXPECT_STREQ(v.vol_05, "");
    v = {};
    EXPECT_EQ(mwa_tokenize_volume_hp(c.ctx, "VOLS,1000,3,/home,/dev/vg00/lvol4,6,7,8", &v), 1);
    EXPECT_STREQ(v.vol_05, "/dev/vg00/lvol4");
    EXPECT_EQ(v.vol_08, 8);

    MWA_APP_RECORD a{};
    EXPECT_EQ(mwa_tokenize_app_hp(c.ctx, "APPL,1000,3", &a), 1);
    EXPECT_EQ(a.app_03, 3);
}

TEST(MwaTokenizers, AnOverLongLineKeepsOnlyItsWholeFields) {
    Context c;
    c.ctx->platform = MWA_PLATFORM_SUN;
    // 43 fields whose last ones lie past the work buffer.
    std::string line = "GLOB,1000,3";
    // Each pass adds 32 characters, so the line reaches 11 + 40 * 32 = 1291. The assertion below
    // guards this premise: with a work buffer large enough for the whole line, field 43 would be
    // read and the test would need a longer line.
    for (int i = 4; i <= 43; ++i) line += "," + std::string(30, '1') + std::to_string(i % 10);
    ASSERT_GT(line.size(), 1023u);
    MWA_GLOBAL_RECORD g{};
    EXPECT_EQ(mwa_tokenize_global_hp(c.ctx, line.c_str(), &g), 0);
    EXPECT_GT(g.gbl_04, 0.0f);
    EXPECT_EQ(g.gbl_73, 0); // field 43 lay past the buffer
}

// ---- Readers -----------------------------------------------------------------------

class MwaReaders : public ::testing::Test {
  protected:
    // Opens `body` (after two heading lines) as the kind's file of a context.
    FILE *Open(const std::string &name, const std::string &body) {
        // The first line of `body` becomes the third of the file, where the readers expect data to
        // begin. The caller must hand the stream to a context or close it.
        const std::string path = dir_.file(name);
        vtest::WriteFile(path, "heading\nheading\n" + body);
        return std::fopen(path.c_str(), "r");
    }
    // Collects the first head's records in chain order; null heads give an empty vector. R must be
    // the record type of that chain, as the cast checks nothing. The pointers stay the context's
    // and are dead after MwaFreeLists.
    template <typename R> static std::vector<R *> Chain(MWA_RECORD_HEAD *heads) {
        std::vector<R *> records;
        for (R *r = heads ? static_cast<R *>(heads->records) : nullptr; r; r = r->next) records.push_back(r);
        return records;
    }
    // Declared before c_ and so destroyed after it: the context closes its streams while the
    // directory object still exists.
    vtest::TempDir dir_;
    Context c_;
};

TEST_F(MwaReaders, AWindowTakesItsLinesNewestFirst) {
    c_.ctx->platform = MWA_PLATFORM_SUN;
    // Both window ends are inclusive, so stamps 1000 and 1300 are taken. The other three lines
    // fail for one reason each: a tag that merely begins with GLOB, a stamp one second late, and
    // no stamp at all.
    c_.ctx->global.stream = Open("g.gbl", mwatest::GlobLine(Family::Sun, 1000, 1, 1, 98) + "\n" +
                                              mwatest::GlobLine(Family::Sun, 1300, 2, 1, 97) + "\n" +
                                              "GLOBAL,1200,3\n" + // another tag: no record
                                              mwatest::GlobLine(Family::Sun, 1301, 3, 1, 96) + "\n" + "GLOB\n");
    c_.ctx->windowStart = 1000;
    c_.ctx->windowEnd = 1300;
    EXPECT_EQ(mwa_create_global_records(c_.ctx), 1);
    auto records = Chain<MWA_GLOBAL_RECORD>(c_.ctx->globalHeads);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->stamp, 1300); // the last line first
    EXPECT_EQ(records[1]->stamp, 1000);

    // The next window starts one second later: the line on the boundary
    // belongs to the first one only.
    MwaFreeLists(c_.ctx);
    // The test does not reposition the stream between windows; finding the line stamped 1301 is
    // left to the reader. The lists were freed first so that the chain shows this window alone.
    c_.ctx->windowStart = 1301;
    c_.ctx->windowEnd = 1600;
    EXPECT_EQ(mwa_create_global_records(c_.ctx), 1);
    records = Chain<MWA_GLOBAL_RECORD>(c_.ctx->globalHeads);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->gbl_09, 3.0f);

    MwaFreeLists(c_.ctx);
    c_.ctx->windowStart = 5000;
    c_.ctx->windowEnd = 5300;
    // A window without lines and a kind without a file both answer 0, so the result does not tell
    // them apart.
    EXPECT_EQ(mwa_create_global_records(c_.ctx), 0);
    EXPECT_EQ(mwa_create_disk_records(c_.ctx), 0); // no file
}

TEST_F(MwaReaders, TheConfigurationChoosesTheLayouts) {
    // The configuration has to be read before the other kinds: its operating system text replaces
    // the HP-UX platform the context starts with, and the process reader below takes its layout
    // from that.
    c_.ctx->config.stream = Open("c.cfg", mwatest::ConfLine(Family::Sun, 0, "sunnode", 4, 1024) + "\n");
    EXPECT_EQ(mwa_create_config_records(c_.ctx), 1);
    EXPECT_EQ(c_.ctx->platform, MWA_PLATFORM_SUN);
    const auto cfg = Chain<MWA_CONFIG_RECORD>(c_.ctx->configHeads);
    ASSERT_EQ(cfg.size(), 1u);
    EXPECT_STREQ(cfg[0]->cfg_23, "t1"); // read again with the Solaris layout
    EXPECT_STREQ(cfg[0]->cfg_25, "");

    c_.ctx->process.stream = Open("p.prc", mwatest::ProcLine(Family::Sun, 100, 42, "sched", "root") + "\n");
    c_.ctx->windowStart = 0;
    c_.ctx->windowEnd = 300;
    EXPECT_EQ(mwa_create_process_records(c_.ctx), 1);
    const auto procs = Chain<MWA_PROCESS_RECORD>(c_.ctx->processHeads);
    ASSERT_EQ(procs.size(), 1u);
    EXPECT_EQ(procs[0]->prc_05, 42);
    // The 2 and 3 expected here are ProcLine's defaults for cpuUser and faults39. With the HP-UX
    // layout, field 17 would have gone to prc_17 instead.
    EXPECT_EQ(procs[0]->prc_18, 2); // field 17 of the Solaris layout
    EXPECT_EQ(procs[0]->prc_39, 3);

    // AIX volume lines have no layout and give no records.
    c_.ctx->platform = MWA_PLATFORM_AIX;
    c_.ctx->volume.stream = Open("v.vol", "VOLS,100,3,/,40\n");
    // A result of 1 does not promise records, so the chain has to be looked at as well.
    EXPECT_EQ(mwa_create_volume_records(c_.ctx), 1);
    EXPECT_TRUE(Chain<MWA_VOLUME_RECORD>(c_.ctx->volumeHeads).empty());

    // A configuration file of fewer than three lines gives no record.
    Context other;
    std::FILE *shortFile = std::fopen(dir_.file("s.cfg").c_str(), "w+");
    std::fputs("heading\n", shortFile);
    other.ctx->config.stream = shortFile;
    EXPECT_EQ(mwa_create_config_records(other.ctx), 1);
    EXPECT_TRUE(Chain<MWA_CONFIG_RECORD>(other.ctx->configHeads).empty());
    // With no record to name a system, the platform stays at the constructor's value.
    EXPECT_EQ(other.ctx->platform, MWA_PLATFORM_HPUX);
}

TEST_F(MwaReaders, StampsAreTheHostsWallClock) {
    // Declared before `zone` so that it is destroyed after it: TZ gets its old value back first,
    // then tzset makes the C library take it up. In the other order later tests would keep this
    // zone.
    struct ZoneReset {
        ~ZoneReset() { tzset(); }
    } reset;
    vtest::ScopedEnv zone("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    // 12:00 wall clock in winter is 11:00 UTC, in summer 10:00 UTC.
    const std::int64_t winter = mwatest::WallStamp(2011, 1, 10, 12), summer = mwatest::WallStamp(2011, 7, 10, 12);
    EXPECT_EQ(MwaStampToTime(winter), winter - 3600);
    EXPECT_EQ(MwaStampToTime(summer), summer - 7200);
    const std::string line = "GLOB," + std::to_string(summer) + ",3";
    // The window is given in real time and the line's stamp in wall-clock time. A window of the
    // single second summer - 7200 must still hold the line.
    EXPECT_EQ(is_within_time(line.c_str(), summer - 7200, summer - 7200), 1);
    // This window contains the raw stamp but not the converted one, so comparing without
    // conversion would wrongly answer 1.
    EXPECT_EQ(is_within_time(line.c_str(), summer - 3600, summer), 0);
    EXPECT_EQ(is_within_time("GLOB", 0, 1 << 30), 0);
    EXPECT_EQ(MwaCvtVMSTimeStr("10-Jul-2011:12:00"), summer - 7200);
    // Seconds in the text are dropped, so 12:00:59 gives the same time as 12:00.
    EXPECT_EQ(MwaCvtVMSTimeStr("10-Jul-2011:12:00:59"), summer - 7200);
    EXPECT_EQ(MwaCvtVMSTimeStr("July 10"), -1);
}

} // namespace

namespace {

TEST_F(MwaReaders, OfferedOperations) {
    // The spacing of a file's stamps.
    FILE *g = Open("i.gbl", "GLOB,1000,3\nGLOB,1300,3\n");
    std::int64_t interval = -1;
    EXPECT_EQ(mwa_get_global_interval(g, &interval), 1);
    EXPECT_EQ(interval, 300);
    // Equal stamps are passed over: 1000, 1000, 1060 gives 60, not 0.
    FILE *p = Open("i.prc", "PROC,1000,3\nPROC,1000,4\nPROC,1060,5\n");
    EXPECT_EQ(mwa_get_process_interval(p, &interval), 1);
    EXPECT_EQ(interval, 60);
    // A single stamp has no spacing, which counts as success with interval 0. A null stream,
    // below, answers 0 and leaves the caller's value alone.
    FILE *one = Open("i.net", "NETS,1000,3\n");
    EXPECT_EQ(mwa_get_network_interval(one, &interval), 1);
    EXPECT_EQ(interval, 0);
    interval = 7;
    EXPECT_EQ(mwa_get_disk_interval(nullptr, &interval), 0);
    EXPECT_EQ(interval, 7);
    // These streams were never given to a context, so nothing else would close them.
    for (FILE *f : {g, p, one}) std::fclose(f);

    // The date text rewriter.
    char slashed[32] = "", day[16] = "";
    // The month loses its leading zero in the slashed form, while the day form keeps the month's
    // letters as typed, "mar" and not "Mar".
    EXPECT_EQ(ConvertTimeStr("07-mar-2011:14:05", slashed, sizeof slashed, day, sizeof day), 1);
    EXPECT_STREQ(slashed, "3/07/2011 14:05");
    EXPECT_STREQ(day, "2011mar07");
    // Cleared so that the texts of the successful call cannot pass for results. An unknown month
    // or a missing time still answers 1, so callers must check for an empty text; 0 is seen for a
    // null input.
    slashed[0] = day[0] = '\0';
    EXPECT_EQ(ConvertTimeStr("07-Foo-2011:14:05", slashed, sizeof slashed, day, sizeof day), 1);
    EXPECT_STREQ(slashed, "");
    EXPECT_EQ(ConvertTimeStr("07-Mar-2011", slashed, sizeof slashed, day, sizeof day), 1);
    EXPECT_STREQ(day, "");
    EXPECT_EQ(ConvertTimeStr(nullptr, slashed, sizeof slashed, day, sizeof day), 0);

    // Record chains in insertion order.
    MWA_RECORD_LISTS lists;
    // The lists are a plain local variable, so their heads must be set before the first record is
    // added.
    mwa_init_list(&lists);
    for (int i = 1; i <= 3; ++i) {
        // Records come from LibValloc because mwa_free_list releases them along with the chain.
        // add_disk_record appends, giving 1, 2, 3, whereas the window readers above deliver the
        // newest line first.
        auto *r = static_cast<MWA_DISK_RECORD *>(LibValloc(sizeof(MWA_DISK_RECORD)));
        r->dsk_03 = i;
        add_disk_record(&lists, r);
    }
    std::vector<std::int64_t> order;
    for (MWA_DISK_RECORD *r = lists.disk; r; r = r->next) order.push_back(r->dsk_03);
    EXPECT_EQ(order, (std::vector<std::int64_t>{1, 2, 3}));
    mwa_free_list(&lists);
    EXPECT_EQ(lists.disk, nullptr);

    // The context's offered helpers.
    std::int32_t platform = -1, order32 = -1;
    MwaDetermineDatafilePlatform("/d/wqha_node_2011Mar07.zkd-1", &platform, &order32);
    EXPECT_EQ(platform, MWA_PLATFORM_AIX);
    EXPECT_EQ(order32, 1);
    // An unknown name overwrites the platform with 0 rather than leaving the AIX value of the
    // previous call.
    MwaDetermineDatafilePlatform("/d/other.zkd-1", &platform, &order32);
    EXPECT_EQ(platform, 0);
    // The base name decides, not a directory of the path.
    struct NameCase {
        const char *name;
        std::int32_t platform, order;
    };
    // The platform and the order flag are decided separately: "wqhsx" still counts as Solaris but
    // gets order 0, unlike "wqhs". In the last case "wqha" is a directory and "wqhh" is not at the
    // start of the base name, so neither counts.
    const NameCase names[] = {
        {"/wqhh_data/wqhs_node_2011Mar07.zkd-1", MWA_PLATFORM_SUN, 1},
        {"/data/wqhsx_node_2011Mar07.zkd-1", MWA_PLATFORM_SUN, 0},
        {"wqhl_node_2011Mar07.zkd-1", 4, 0},
        {"/wqha/node_wqhh_2011Mar07.zkd-1", 0, 0},
    };
    for (const NameCase &c : names) {
        MwaDetermineDatafilePlatform(c.name, &platform, &order32);
        EXPECT_EQ(platform, c.platform) << c.name;
        EXPECT_EQ(order32, c.order) << c.name;
    }
    std::int32_t sizes[8] = {};
    EXPECT_EQ(MwaDetermineVariableSizes(sizes), 1);
    EXPECT_EQ(sizes[4], 8);
}

} // namespace

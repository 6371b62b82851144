// Whole runs of the built nevuperf on collector series written for the test
// and on the shipped sample series.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <set>

#include <gtest/gtest.h>

#include "perf_fixture.h"

using perftest::Interval;
using perftest::LinesWith;
using perftest::Proc;

namespace {

// Seconds may run past 59: the thinning test passes 320 to mean 10:05:20.
std::time_t At(int hour, int minute, int second = 0) { return vtest::LocalTime(2026, 12, 1, hour, minute, second); }

// Slots in the summary are minutes counted from this time, so 10:02 is slot 2. Together with the
// end below the period has 60 slots, 0 to 59.
const char *const kBegin = "01-Dec-2026:10:00";
const char *const kEnd = "01-Dec-2026:10:59";

// Dumps at 10:01, 10:02, 10:03, 10:12 and 10:13: the reader delivers the
// intervals of slots 2, 11 and 12. Two processors at 50 % busy; an oracle
// process of 6 CPU seconds and 120 + 60 block transfers, a login shell of 2.
std::vector<Interval> ThreeSlots() {
    std::vector<Interval> ivs;
    // The nine minutes between 10:03 and 10:12 give the tests one long interval, whose rates are
    // spread over 540 seconds, and an empty run of slots long enough to be written as a hole.
    for (int m : {1, 2, 3, 12, 13})
        ivs.push_back({At(10, m), 50, true, {{100, "/usr/bin/oracle -x", "ora", 6, 120, 60}, {200, "-sh", "root", 2}}});
    return ivs;
}

// Gives the names in a folder in sorted order, without "." and "..". A folder that can't be opened
// gives an empty list, the same as an empty folder.
std::vector<std::string> DirEntries(const std::string &path) {
    std::vector<std::string> names;
    if (DIR *d = opendir(path.c_str())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    // readdir promises no order, and the tests compare the result with lists written in sorted
    // order.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PerfRun, SolarisSeriesGivesTheExactSummary) {
    vtest::TempDir dir;
    // The long interval of slot 11 shows in its rates: 900 disk transfers over 540 seconds are
    // 1.67 a second against 15.00 in slot 12, and 30 busy seconds are 5.556 percent against 50.
    // Oracle's 180 block transfers become 0.333 a second there, 3.000 in slot 12 and, with two
    // records, 6.000 in slot 2.
    const std::string data = perftest::WriteSolaris(dir, ThreeSlots());
    // The 100 record carries the period's begin as second, minute, hour, day, month, year, weekday
    // and day of the year: 1 Dec 2026 is a Tuesday, 2, and day 334 counted from zero. Its last
    // field is the interval length in seconds.
    const auto run = perftest::RunPerf(dir, data, kBegin, kEnd);
    // A failed run stops the test here with the program's own error text, before the long
    // comparison below can bury the cause.
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    ASSERT_TRUE(run.exists);
    // Process CPU is rescaled to the measured 50 %: the 60 CPU seconds of the
    // slot (2 processors x 60 s x 50 %) less the processes' own go to
    // <NoProc>; every slot carries the five default classes in order; the
    // run 3..10 gets a hole on its eighth slot, the end of the data a hole
    // seven slots after the last interval and a slot of zeros after it, and
    // the empty run after that a hole on its eighth slot. (The reader
    // delivers the first two dumps as one interval, with two records of
    // each kind; the disk is described once.)
    const std::vector<std::string> expected = {
        "PERF-VERSION V6.0",
        "HEADER_START",
        "HEADER_END",
        "CLASSIFICATION_START",
        "CLASSIFICATION_END",
        "DATA_START",
        "100~0~0~10~1~12~2026~2~334~0~0~60",
        "101~0~59~10~1~12~2026~2~334~0~0",
        "102~0",
        "200~SUN SOLARIS~5.9~Generic~~SUNW,Sun-Fire-V240~1024.000000~0~Tezo Ruzidoz for Solaris~P730",
        "210~2",
        "215~1~0",
        "230~sd0~~~~~0~0~",
        "280~/export~/dev/dsk/c0t0d0s7~1000000",
        "280~/~/dev/dsk/c0t0d0s0~1000000",
        "110~2",
        "300~50.000~15.000~100.000~2.000~1.000~42~3.000",
        "301~0.000~0.000~0.000~0.000~0.000~0~0.000",
        "350~33.333~66.667",
        "351~0.000~0.000",
        "402~16.667~33.333~0.000",
        "452~0.000~0.000",
        "502~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000",
        "1002~0.000~0.000~0.000",
        "1113~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000",
        "1123~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000",
        "1133~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000",
        "1143~0.000~0.000",
        "602~others~0.000",
        "602~<NoProc>~36.667",
        "602~oracle~10.000",
        "602~sh~3.333",
        "7002~others~0.000",
        "7002~oracle~6.000",
        "702~others~0.000",
        "702~<NoProc>~36.667",
        "702~ora~10.000",
        "702~root~3.333",
        "902~sd0~15.00~33.333336",
        "911~sd0~0.000",
        "912~sd0~50.000",
        "910~sd0~120.000",
        "802~daemons~0.000~0.000~0.000~0.000",
        "888~sd0~daemons~0.000",
        "802~cde~0.000~0.000~0.000~0.000",
        "888~sd0~cde~0.000",
        "802~dc~0.000~0.000~0.000~0.000",
        "888~sd0~dc~0.000",
        "802~root~3.333~0.000~0.000~2.000",
        "888~sd0~root~0.000",
        "802~others~46.667~6.000~0.000~3.000",
        "888~sd0~others~0.000",
        "952~/~1000~300~400~5000~4000~66",
        "952~/export~2000~1000~1000~100~50~50",
        "110~10~HOLE",
        "110~11",
        "300~50.000~1.667~100.000~0.222~0.111~42~3.000",
        "301~0.000~0.000~0.000~0.000~0.000~0~0.000",
        "350~33.333~66.667",
        "351~0.000~0.000",
        "402~16.667~33.333~0.000",
        "452~0.000~0.000",
        "502~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000",
        "1002~0.000~0.000~0.000",
        "1113~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000",
        "1123~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000",
        "1133~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000",
        "1143~0.000~0.000",
        "602~others~0.000",
        "602~<NoProc>~43.333",
        "602~oracle~5.000",
        "602~sh~1.667",
        "7002~others~0.000",
        "7002~oracle~0.333",
        "702~others~0.000",
        "702~<NoProc>~43.333",
        "702~ora~5.000",
        "702~root~1.667",
        "902~sd0~1.67~33.333332",
        "911~sd0~0.000",
        "912~sd0~5.556",
        "910~sd0~13.333",
        "802~daemons~0.000~0.000~0.000~0.000",
        "888~sd0~daemons~0.000",
        "802~cde~0.000~0.000~0.000~0.000",
        "888~sd0~cde~0.000",
        "802~dc~0.000~0.000~0.000~0.000",
        "888~sd0~dc~0.000",
        "802~root~1.667~0.000~0.000~1.000",
        "888~sd0~root~0.000",
        "802~others~48.333~0.333~0.000~2.000",
        "888~sd0~others~0.000",
        "952~/~1000~300~400~5000~4000~66",
        "952~/export~2000~1000~1000~100~50~50",
        "110~12",
        "300~50.000~15.000~100.000~2.000~1.000~42~3.000",
        "301~0.000~0.000~0.000~0.000~0.000~0~0.000",
        "350~33.333~66.667",
        "351~0.000~0.000",
        "402~16.667~33.333~0.000",
        "452~0.000~0.000",
        "502~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000",
        "1002~0.000~0.000~0.000",
        "1113~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000",
        "1123~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000",
        "1133~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000",
        "1143~0.000~0.000",
        "602~others~0.000",
        "602~<NoProc>~43.333",
        "602~oracle~5.000",
        "602~sh~1.667",
        "7002~others~0.000",
        "7002~oracle~3.000",
        "702~others~0.000",
        "702~<NoProc>~43.333",
        "702~ora~5.000",
        "702~root~1.667",
        "902~sd0~15.00~33.333336",
        "911~sd0~0.000",
        "912~sd0~50.000",
        "910~sd0~120.000",
        "802~daemons~0.000~0.000~0.000~0.000",
        "888~sd0~daemons~0.000",
        "802~cde~0.000~0.000~0.000~0.000",
        "888~sd0~cde~0.000",
        "802~dc~0.000~0.000~0.000~0.000",
        "888~sd0~dc~0.000",
        "802~root~1.667~0.000~0.000~1.000",
        "888~sd0~root~0.000",
        "802~others~48.333~3.000~0.000~2.000",
        "888~sd0~others~0.000",
        "952~/~1000~300~400~5000~4000~66",
        "952~/export~2000~1000~1000~100~50~50",
        "110~19~HOLE",
        "110~20",
        "300~0.000~0.000~0.000~0.000~0.000~0~0.000",
        "301~0.000~0.000~0.000~0.000~0.000~0~0.000",
        "350~0.000~0.000",
        "351~0.000~0.000",
        "402~0.000~0.000~0.000",
        "452~0.000~0.000",
        "502~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000",
        "1002~0.000~0.000~0.000",
        "1113~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000",
        "1123~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000",
        "1133~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000",
        "1143~0.000~0.000",
        "602~others~0.000",
        "602~<NoProc>~0.000",
        "602~oracle~0.000",
        "602~sh~0.000",
        "7002~others~0.000",
        "7002~oracle~0.000",
        "702~others~0.000",
        "702~<NoProc>~0.000",
        "702~ora~0.000",
        "702~root~0.000",
        "902~sd0~0.00~0.000000",
        "911~sd0~0.000",
        "912~sd0~0.000",
        "910~sd0~0.000",
        "802~daemons~0.000~0.000~0.000~0.000",
        "888~sd0~daemons~0.000",
        "802~cde~0.000~0.000~0.000~0.000",
        "888~sd0~cde~0.000",
        "802~dc~0.000~0.000~0.000~0.000",
        "888~sd0~dc~0.000",
        "802~root~0.000~0.000~0.000~0.000",
        "888~sd0~root~0.000",
        "802~others~0.000~0.000~0.000~0.000",
        "888~sd0~others~0.000",
        "952~/~0~0~0~0~0~0",
        "952~/export~0~0~0~0~0~0",
        "110~28~HOLE",
        "381~/export~~2000.000~1000.000~1000.000~1000.000~1000.000",
        "382~/export~~1.953~0.977~0.977~0.977~0.977",
        "383~/export~~0.002~0.001~0.001~0.001~0.001",
        "384~/export~~~50.000~50.000~50.000~50.000",
        "381~/~~1000.000~300.000~300.000~700.000~700.000",
        "382~/~~0.977~0.293~0.293~0.684~0.684",
        "383~/~~0.001~0.000~0.000~0.001~0.001",
        "384~/~~~30.000~30.000~70.000~70.000",
        "6001~<NoProc>",
        "6001~oracle",
        "6001~sh",
        "6002~sd0",
        "6004~/export",
        "6004~/",
        "DATA_END",
    };
    // Compares the whole list, so a missing, extra or moved line fails as well as a changed
    // number. In the closing records 382 is 381 divided by 1024 and 383 is that divided by 1024
    // again: 2000 gives 1.953 and 0.002. A change of rounding or of the slot rules has to be
    // carried through each affected line above.
    EXPECT_EQ(perftest::Lines(run.perf), expected);
}

// Where the record families of every platform are present, a slot's records
// come in the fixed order.
TEST(PerfRun, SlotRecordsComeInTheirOrder) {
    vtest::TempDir dir;
    const auto run = perftest::RunPerf(dir, perftest::WriteSolaris(dir, ThreeSlots()), kBegin, kEnd);
    ASSERT_EQ(run.result.status, 0);
    // Holds the codes allowed in a Solaris slot, in their order. A code listed here may be absent
    // from the slot, as 7009 is in this series, but a code that isn't listed fails the test.
    const std::vector<int> order = {300,  301,  350,  351,  402,  452,  502,  1002, 1113, 1123, 1133, 1143,
                                    7009, 7007, 7008, 7012, 7010, 7011, 7020, 7021, 7022, 7023, 7024, 7025,
                                    602,  7001, 7002, 702,  4002, 902,  911,  912,  910,  5102, 802,  888, 952};
    for (int slot : {2, 11, 12}) {
        const std::vector<int> codes = perftest::SlotCodes(run.perf, slot);
        ASSERT_FALSE(codes.empty()) << slot;
        // Place in `order` of the last code seen. It may stay the same, since codes repeat, but
        // must not go down.
        std::size_t rank = 0;
        for (int code : codes) {
            // The position is checked against the end before it is turned into a rank, so an
            // unknown code stops the test with its number instead of getting a rank past the list.
            const auto at = std::find(order.begin(), order.end(), code);
            ASSERT_NE(at, order.end()) << "unexpected record " << code << " in slot " << slot;
            // A class's disk lines follow the class line.
            const auto r = static_cast<std::size_t>(at - order.begin()) - (code == 888 ? 1 : 0);
            EXPECT_GE(r, rank) << "record " << code << " out of order in slot " << slot;
            rank = r;
        }
        // 300 opens each of these blocks, and 802 appears once for each of the five default
        // classes: daemons, cde, dc, root and others.
        EXPECT_EQ(codes.front(), 300);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 802), 5);
    }
}

TEST(PerfRun, VersionAndUnknownWords) {
    const std::string program = vtest::BuiltProgram("nevuperf");
    const std::vector<std::string> env = {"VANTREL_LIBRARY=" + vtest::StageRoot(), "TZ=UTC", "LC_ALL=C"};
    // Asking for the version needs no data file or period and counts as a successful run.
    const auto version = vtest::Run({program, "-version"}, {}, env);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "nevuperf  Performance summary builder\nBuild: V10.0-001 (Feb 23 2012)\n");
    // -ver is -verbose (tested first), -vers is -version.
    const auto both = vtest::Run({program, "-ver", "-vers"}, {}, env);
    EXPECT_EQ(both.status, 0);
    EXPECT_EQ(both.out, "CommandLine Processing done.... \nnevuperf  Performance summary builder\n"
                        "Build: V10.0-001 (Feb 23 2012)\n");
    // An unknown word: its message, nevuperf's own usage, a failed run.
    const std::string usage = vtest::Run({program, "-bogus"}, {}, env).out;
    // rfind with position 0 looks only at the start of the text, so this is a prefix test. The
    // usage begins with an empty line.
    EXPECT_EQ(usage.rfind("\nnevuperf builds the performance summary", 0), 0u) << usage;
    EXPECT_NE(usage.find("-perf <filename>"), std::string::npos) << usage;
    // The usage must be limited to nevuperf's own options, and -report isn't one of them.
    EXPECT_EQ(usage.find("-report"), std::string::npos) << usage;
    // "-v" is refused although "-ver" is accepted, so a word has to be long enough to be told
    // apart. The -version that follows each word is not carried out: the output must equal the
    // usage alone, without the version text.
    for (const char *word : {"-v", "-m", "-bogus", "extra"}) {
        const auto r = vtest::Run({program, word, "-version"}, {}, env);
        EXPECT_NE(r.status, 0) << word;
        // The message goes to the error stream and the usage to standard output. Both are compared
        // exactly, including the blank before the line ends.
        EXPECT_EQ(r.err, std::string("WQH-E-CMD: unknown command line argument ") + word + " \n\n");
        EXPECT_EQ(r.out, usage) << word;
    }
    // A value missing at the end of the line is refused, not read past argv;
    // a period that cannot be read names nevuperf's options too.
    const auto missing = vtest::Run({program, "-perf"}, {}, env);
    EXPECT_NE(missing.status, 0);
    EXPECT_EQ(missing.err, "WQH-E-NOVALUE: -perf requires an argument\n\n");
    EXPECT_EQ(missing.out, usage);
    // The month is misspelt on purpose. The message quotes the word as given and shows the form
    // that is expected.
    const auto bad = vtest::Run({program, "-begin", "01-Dex-2026:10:00"}, {}, env);
    EXPECT_NE(bad.status, 0);
    EXPECT_EQ(bad.err, "WQH-E-BADTIME: cannot read the time 01-Dex-2026:10:00 (DD-MMM-YYYY:HH:MM)\n\n");
    EXPECT_EQ(bad.out, usage);
}

// A collector stopped before its second dump and started again: the series'
// first file holds head records only. The summary is the one of the series
// without that file.
TEST(PerfRun, AFirstFileOfHeadRecordsOnlyChangesNothing) {
    vtest::TempDir plain, restarted;
    // Four dumps a minute apart, each with one oracle process, are written once as a series of
    // their own and once behind a first file without usable data.
    std::vector<Interval> ivs;
    for (int m : {1, 2, 3, 4}) {
        Interval iv{At(10, m), 50, true, {{100, "/usr/bin/oracle -x", "ora", 6, 120, 60}}};
        ivs.push_back(iv);
    }
    const std::string data = perftest::WriteSolaris(plain, ivs);
    // This run of the undisturbed series is the reference for both passes of the loop.
    const auto expected = perftest::RunPerf(plain, data, kBegin, kEnd);
    ASSERT_EQ(expected.result.status, 0) << expected.result.err;
    // The first file: head records only, or those and the interval record of
    // a dump that was cut at once.
    for (const bool interval_record : {false, true}) {
        SCOPED_TRACE(interval_record ? "head and an interval record" : "head only");
        // Each pass gets a new folder, so neither its series files nor out.perf can come from the
        // pass before.
        vtest::TempDir restarted;
        vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
        // This head disagrees with the second file's on purpose: 300 seconds and one processor
        // against 60 and two. Were its values carried into the summary, the comparison of the
        // texts would show it.
        vtest::SolarisHead(f, {.node = "alpha", .interval = 300, .cpuCount = 1});
        // 10:00:30 lies inside the period and before the first real dump at 10:01, so the time
        // alone doesn't rule this record out.
        if (interval_record) f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(At(10, 0, 30))}});
        const std::string first = restarted.file("wqhsx_alpha_2026Dec01.zkd-1");
        f.Save(first);
        // The second file differs from the first only in its closing number. The run below is
        // given the first name, so nevuperf has to go on to this file by itself to find data.
        perftest::WriteSolaris(restarted, ivs, 60, "wqhsx_alpha_2026Dec01.zkd-2");
        const auto got = perftest::RunPerf(restarted, first, kBegin, kEnd);
        ASSERT_EQ(got.result.status, 0) << got.result.err;
        EXPECT_EQ(got.perf, expected.perf);
    }
    // Makes sure the interval length in the reference is the 60 seconds of the real series, so the
    // equality above can't hold on a shared 300.
    EXPECT_NE(LinesWith(expected.perf, {100})[0].find("~60"), std::string::npos);
}

// Dumps of 20 seconds are thinned to one a minute, the count starting again
// with each file: the first file leaves the count inside a minute, yet after
// the restart at 10:05:20 minute 5 keeps its dump.
TEST(PerfRun, ThinningStartsAgainWithEachFile) {
    vtest::TempDir dir;
    std::vector<Interval> before, after;
    // The times are seconds after 10:00, from 10:01:00 to 10:02:40. The second file below covers
    // 10:05:20, 10:05:40 and 10:06:00.
    for (int sec : {60, 80, 100, 120, 140, 160}) before.push_back({At(10, 0, sec), 50, true, {}});
    for (int sec : {320, 340, 360}) after.push_back({At(10, 0, sec), 50, true, {}});
    const std::string data = perftest::WriteSolaris(dir, before, 20);
    // Written as the next file of the same series. Only the first file's name goes to the run, as
    // in the restart test above.
    perftest::WriteSolaris(dir, after, 20, "wqhsx_alpha_2026Dec01.zkd-2");
    const auto run = perftest::RunPerf(dir, data, kBegin, kEnd);
    
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    std::vector<std::string> slots;
    // Hole lines are left out, so a hole reported at slot 5 can't pass for data in that minute.
    for (const std::string &line : LinesWith(run.perf, {110}))
        if (line.find("HOLE") == std::string::npos) slots.push_back(line);
    EXPECT_NE(std::find(slots.begin(), slots.end(), "110~5"), slots.end()) << run.perf;
}

// Whatever the reason for the failure, the run must end with an error status and leave the folder
// with just the input files. That covers a half-written summary and a temporary file as well.
TEST(PerfRun, FailedRunsLeaveNoSummary) {
    vtest::TempDir dir;
    const std::string data = perftest::WriteSolaris(dir, ThreeSlots());
    struct Case {
        const char *what;
        std::string data, begin, end;
    };
    const Case cases[] = {
        {"missing data file", dir.file("wqhsx_alpha_2026Dec02.zkd-1"), kBegin, kEnd},
        {"no data in the period", data, "02-Dec-2026:10:00", "02-Dec-2026:10:59"},
        {"period ends before it begins", data, kEnd, kBegin},
        {"no platform prefix", dir.file("alpha_2026Dec01.zkd-1"), kBegin, kEnd},
    };
    // A copy of the good series under a name without a platform prefix, so in that case the name
    // is the only reason to fail.
    vtest::WriteFile(dir.file("alpha_2026Dec01.zkd-1"), vtest::ReadFile(data));
    for (const Case &c : cases) {
        // RunPerf reports any out.perf it finds, so one left by an earlier case would be taken for
        // this one's.
        std::remove(dir.file("out.perf").c_str());
        const auto run = perftest::RunPerf(dir, c.data, c.begin, c.end);
        EXPECT_NE(run.result.status, 0) << c.what;
        // Leak checking also ends a program with an error status. Without this line a leak could
        // pass for the failure that the case expects.
        EXPECT_EQ(run.result.err.find("LeakSanitizer"), std::string::npos) << c.what << run.result.err;
        EXPECT_FALSE(run.exists) << c.what;
        // The listing is sorted, and it holds the two series files written above and nothing else.
        EXPECT_EQ(DirEntries(dir.path()),
                  (std::vector<std::string>{"alpha_2026Dec01.zkd-1", "wqhsx_alpha_2026Dec01.zkd-1"}))
            << c.what;
    }
    // A summary path that cannot be created.
    const auto run = vtest::Run({vtest::BuiltProgram("nevuperf"), "-zkdunix", data, "-begin", kBegin, "-end", kEnd,
                                 "-perf", dir.file("no/such/dir/out.perf")},
                                {}, {"VANTREL_LIBRARY=" + vtest::StageRoot()});
    // The failure is told twice: the path is named on standard output, and the general message
    // goes to the error stream.
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.out.find("unable to open " + dir.file("no/such/dir/out.perf")), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("Cannot open the summary file"), std::string::npos) << run.err;
}

TEST(PerfRun, FailedRunKeepsAnEarlierSummary) {
    vtest::TempDir dir;
    vtest::WriteFile(dir.file("out.perf"), "earlier\n");
    // The data file of 5 Dec was never written, so the run fails. RunPerf reads out.perf whether
    // or not this run wrote it, which lets the last check see that the earlier text survived.
    const auto run = perftest::RunPerf(dir, dir.file("wqhsx_alpha_2026Dec05.zkd-1"), kBegin, kEnd);
    EXPECT_NE(run.result.status, 0);
    EXPECT_EQ(run.perf, "earlier\n");
}

TEST(PerfRun, RunsWritingOneSummaryAtOnceEachLeaveAWholeFile) {
    // The output folder is separate, so its listing shows nothing but what the runs sharing one
    // path leave behind.
    vtest::TempDir data_dir, out_dir;
    const std::string sample = std::string(VANTREL_SOURCE_DIR) + "/data/sample/wqhsx_saturn_2026Dec01.zkd-1";
    const std::vector<std::string> env = {"VANTREL_LIBRARY=" + vtest::StageRoot(), "TZ=UTC", "LC_ALL=C"};
    auto argv = [&](const std::string &out) {
        return std::vector<std::string>{vtest::BuiltProgram("nevuperf"), "-zkdunix", sample, "-begin",
                                        "01-Dec-2026:08:00", "-end", "01-Dec-2026:12:00", "-perf", out};
    };
    // A run with no rival gives the text that the shared file must equal. The check for DATA_END
    // makes sure this reference is itself complete.
    const auto alone = vtest::Run(argv(data_dir.file("alone.perf")), {}, env);
    ASSERT_EQ(alone.status, 0) << alone.err;
    const std::string whole = vtest::ReadFile(data_dir.file("alone.perf"));
    ASSERT_NE(whole.find("DATA_END"), std::string::npos);
    const std::string shared = out_dir.file("shared.perf");
    // Which run finishes last can change from round to round, so the race is repeated. From the
    // second round on, the runs also replace an existing summary.
    for (int round = 0; round < 3; ++round) {
        for (const auto &run : vtest::RunTogether({argv(shared), argv(shared), argv(shared)}, env))
            EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(DirEntries(out_dir.path()), std::vector<std::string>{"shared.perf"});
        // The three commands are the same, so any winner must leave this text. A mixture of two
        // writers or a shortened file would differ from it.
        EXPECT_EQ(vtest::ReadFile(shared), whole);
    }
}

// Two names next to out.perf that a program might use for its temporary file are already taken by
// links to another file. Opening either of them for writing without care would put the summary
// into that file.
TEST(PerfRun, SymlinksAtTemporaryNamesRedirectNothing) {
    vtest::TempDir dir;
    const std::string data = perftest::WriteSolaris(dir, ThreeSlots());
    vtest::WriteFile(dir.file("victim"), "must stay\n");
    for (const char *suffix : {".tmp", ".XXXXXX"}) symlink(dir.file("victim").c_str(), dir.file(std::string("out.perf") + suffix).c_str());
    const auto run = perftest::RunPerf(dir, data, kBegin, kEnd);
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(vtest::ReadFile(dir.file("victim")), "must stay\n");
    struct stat st {};
    // lstat looks at the entry itself and doesn't follow a link, so this shows that out.perf is a
    // regular file and not a link to one.
    ASSERT_EQ(lstat(dir.file("out.perf").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_NE(run.perf.find("DATA_END"), std::string::npos);
}

TEST(PerfRun, FullDiskLeavesNoSummaryAndNoTemporaryFile) {
    vtest::TempDir dir;
    // The series and the earlier summary are written before the limit is set, so only the
    // program's run has to live with it.
    const std::string data = perftest::WriteSolaris(dir, ThreeSlots());
    vtest::WriteFile(dir.file("out.perf"), "earlier\n");
    perftest::PerfRun run;
    {
        // The summary of these three slots is far longer than 512 bytes, so it can't be written in
        // full. The block ends the limit object's life before the checks.
        vtest::FileSizeLimit limit(512);
        run = perftest::RunPerf(dir, data, kBegin, kEnd);
    }
    EXPECT_NE(run.result.status, 0);
    // A write past a file size limit raises SIGXFSZ, which by default kills the process. The
    // program has to notice the failed write and end by itself, and a status of 128 or more is
    // taken here as an end by a signal.
    EXPECT_LT(run.result.status, 128) << "ended by a signal";
    EXPECT_EQ(run.perf, "earlier\n");
    EXPECT_EQ(DirEntries(dir.path()), (std::vector<std::string>{"out.perf", "wqhsx_alpha_2026Dec01.zkd-1"}));
}

TEST(PerfRun, IntervalsWithoutProcessorRecordsWriteNoConfiguration) {
    vtest::TempDir dir;
    std::vector<Interval> ivs = ThreeSlots();
    // Drops the per-processor records (type 6) from each dump. The rest of the series stays as in
    // the exact summary test.
    for (auto &iv : ivs) iv.machines = false;
    const auto run = perftest::RunPerf(dir, perftest::WriteSolaris(dir, ivs), kBegin, kEnd);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_TRUE(LinesWith(run.perf, {100, 101, 102, 200, 210, 215, 230, 280}).empty());
    const auto lines = perftest::Lines(run.perf);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[6], "110~2");
    EXPECT_EQ(lines.back(), "DATA_END");
}

TEST(PerfRun, SubMinuteDataIsThinnedToOneIntervalAMinute) {
    vtest::TempDir dir;
    std::vector<Interval> ivs;
    // Twelve dumps, three in each minute, from 10:01:00 to 10:04:40. The busy value goes up by one
    // each time, from 10 to 21, so no two dumps are alike.
    for (int i = 0; i < 12; ++i) ivs.push_back({At(10, 1) + i * 20, 10 + i, true, {}});
    const auto run = perftest::RunPerf(dir, perftest::WriteSolaris(dir, ivs, 20), kBegin, kEnd);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const auto time = LinesWith(run.perf, {100});
    ASSERT_EQ(time.size(), 1u);
    // The summary must give the thinned length of 60 seconds, although the head records of the
    // series say 20.
    EXPECT_EQ(time[0].substr(time[0].rfind('~')), "~60");
    std::set<std::string> slots;
    // insert reports false for a line that is already in the set, so a slot written twice fails
    // with its line shown.
    for (const auto &line : LinesWith(run.perf, {110})) EXPECT_TRUE(slots.insert(line).second) << line;
    const auto slot_lines = LinesWith(run.perf, {110});
    const auto holes = std::count_if(slot_lines.begin(), slot_lines.end(),
                                     [](const std::string &l) { return l.find("HOLE") != std::string::npos; });
    // Each slot that isn't a hole has exactly one 300 record, and the slot of zeros after the data
    // counts too.
    EXPECT_EQ(LinesWith(run.perf, {300}).size(), slot_lines.size() - static_cast<std::size_t>(holes));
    // The first of every three 20-second intervals of a minute is kept: slots 1 to 4.
    EXPECT_EQ(std::vector<std::string>(slot_lines.begin(), slot_lines.begin() + 4),
              (std::vector<std::string>{"110~1", "110~2", "110~3", "110~4"}));
}

// A memory file replaces the five default classes by two: "database" takes the processes of user
// ora, and "rest" takes what no other class has. It also cuts the image and user lists to one
// name.
TEST(PerfRun, WorkloadFileGivesClassesAndListSizes) {
    vtest::TempDir dir;
    vtest::WriteFile(dir.file("nevu.memory"),
                     "WQH_MEMORY_VERSION  1\n"
                     "WQH_WORKLOAD_DEFINITIONS\n"
                     "topproc                     1 \"\"\n"
                     "class_name                  1 \"database\"\n"
                     "class_uid                   1 \"ora\"\n"
                     "class_name                  1 \"rest\"\n"
                     "class_catch_all             1 \"1\"\n");
    const auto run = perftest::RunPerf(dir, perftest::WriteSolaris(dir, ThreeSlots()), kBegin, kEnd,
                                       {"-memory_file", dir.file("nevu.memory")});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const auto classes = LinesWith(run.perf, {802});
    ASSERT_EQ(classes.size(), 8u);   // two classes in three slots and the slot of zeros
    // Slot 2 has two oracle records: 12 of 120 CPU seconds are 10 percent, 2 x 180 block transfers
    // over 60 seconds are 6.000, and the process count is 2.
    EXPECT_EQ(classes[0], "802~database~10.000~6.000~0.000~2.000");
    // "rest" gets the other 40 of the measured 50 percent. Its count of 3 is made up of two shell
    // records and <NoProc>.
    EXPECT_EQ(classes[1], "802~rest~40.000~0.000~0.000~3.000");
    // One image and one user in the lists besides "others".
    const auto images = LinesWith(run.perf, {602});
    ASSERT_GE(images.size(), 2u);
    // The single place goes to <NoProc>, the largest with 36.667 percent, so oracle's 10.000 and
    // the shell's 3.333 are added up under "others".
    EXPECT_EQ(images[0], "602~others~13.333");
    EXPECT_EQ(images[1], "602~<NoProc>~36.667");
    EXPECT_EQ(images.size(), 8u);   // others and one image in four slots
}

TEST(PerfRun, ShippedSampleSeries) {
    vtest::TempDir dir;
    const std::string data = std::string(VANTREL_SOURCE_DIR) + "/data/sample/wqhsx_vm_2026Dec16.zkd-1";
    // The period is a whole day, so a slot number here is a minute counted from midnight.
    const auto run = perftest::RunPerf(dir, data, "16-Dec-2026:00:00", "16-Dec-2026:23:59");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const auto lines = perftest::Lines(run.perf);
    ASSERT_GT(lines.size(), 20u);
    const std::vector<std::string> head(lines.begin(), lines.begin() + 6);
    EXPECT_EQ(head, (std::vector<std::string>{"PERF-VERSION V6.0", "HEADER_START", "HEADER_END",
                                              "CLASSIFICATION_START", "CLASSIFICATION_END", "DATA_START"}));
    EXPECT_EQ(lines[6], "100~0~0~0~16~12~2026~3~349~0~0~60");
    EXPECT_EQ(LinesWith(run.perf, {200}),
              std::vector<std::string>{"200~SUN SOLARIS~5.10~Generic~~i86pc~24103.601562~4096~Tezo Ruzidoz for "
                                       "Solaris~P730"});
    const auto slots = LinesWith(run.perf, {110});
    ASSERT_FALSE(slots.empty());
    // The empty slots 0 to 7 from midnight on give a hole at the eighth of them. The data starts
    // at slot 1345, which is 22 x 60 + 25, or 22:25.
    EXPECT_EQ(slots.front(), "110~7~HOLE");
    EXPECT_EQ(slots[1], "110~1345");
    EXPECT_EQ(lines.back(), "DATA_END");
    // Every data slot has its system record and the five default classes.
    const std::size_t data_slots = static_cast<std::size_t>(
        std::count_if(slots.begin(), slots.end(), [](const std::string &l) { return l.find("HOLE") == std::string::npos; }));
    // The slot of zeros is no hole, so it is among the data slots and must have its records as
    // well.
    EXPECT_EQ(LinesWith(run.perf, {300}).size(), data_slots);
    EXPECT_EQ(LinesWith(run.perf, {802}).size(), 5 * data_slots);
}

}  // namespace
namespace {

// Every code of the slot blocks of a run is in `order`, in that order (a
// class's disk lines follow it).
void ExpectSlotOrder(const std::string &perf, int slot, const std::vector<int> &order) {
    const std::vector<int> codes = perftest::SlotCodes(perf, slot);
    // An ASSERT in a helper leaves only the helper. The test that called it is marked as failed
    // but runs on.
    ASSERT_FALSE(codes.empty()) << slot;
    std::size_t rank = 0;
    for (int code : codes) {
        const auto at = std::find(order.begin(), order.end(), code);
        ASSERT_NE(at, order.end()) << "unexpected record " << code << " in slot " << slot;
        // An 888 line takes the rank of the code before it in `order`, so class and disk lines may
        // alternate. In the Linux list 806 is at 33 and 888 at 34, which both become 33. Each list
        // must therefore have 888 directly after its class code.
        const auto r = static_cast<std::size_t>(at - order.begin()) - (code == 888 ? 1 : 0);
        EXPECT_GE(r, rank) << "record " << code << " out of order in slot " << slot;
        rank = r;
    }
}

TEST(PerfRun, LinuxSeries) {
    vtest::TempDir dir;
    // Dumps at 10:01 to 10:04. The slots looked at below are 2 and 3, and the slot of zeros
    // follows them.
    const auto run = perftest::RunPerf(dir, perftest::WriteLinux(dir, 4), kBegin, kEnd);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const auto config = LinesWith(run.perf, {200, 210, 215});
    ASSERT_EQ(config.size(), 3u);
    EXPECT_EQ(config[0].rfind("200~LINUX~", 0), 0u) << config[0];
    EXPECT_EQ(config[1], "210~2");
    // The list has the shape of the Solaris one with other last digits: 402 becomes 406, 802
    // becomes 806 and 952 becomes 956. There is no 7002 record here.
    const std::vector<int> order = {300,  301,  350,  351,  406,  456,  506,  1006, 1116, 1126, 1136, 1146,
                                    7009, 7007, 7008, 7012, 7010, 7011, 7020, 7021, 7022, 7023, 7024, 7025,
                                    606,  7001, 706,  4006, 906,  911,  912,  910,  5106, 806,  888,  956};
    for (int slot : {2, 3}) ExpectSlotOrder(run.perf, slot, order);
    EXPECT_EQ(LinesWith(run.perf, {806}).size(), 15u);   // five classes in two slots and the slot of zeros
    // The command was written as "/usr/sbin/httpd -k". The image name drops the folder and the
    // arguments.
    EXPECT_EQ(LinesWith(run.perf, {6001}), (std::vector<std::string>{"6001~<NoProc>", "6001~httpd"}));
}

TEST(PerfRun, EsxSeries) {
    vtest::TempDir dir;
    const std::string data = perftest::WriteEsx(dir, 4);
    const auto run = perftest::RunPerf(dir, data, kBegin, kEnd);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(LinesWith(run.perf, {200})[0].rfind("200~ESX~", 0), 0u);
    // ESX slots open with 302 and not 300. 4008 is in the list although this run has none, because
    // the second run below uses the same list with guest details in it.
    const std::vector<int> order = {302,  303,  350,  351,  457,  734,  735,  736,  737,  4008, 7009, 7007,
                                    7008, 7012, 7010, 7011, 7020, 7021, 7022, 7023, 7024, 7025, 606,  730,
                                    731,  732,  733,  7001, 7002, 906,  911,  912,  910,  5106, 806,  888};
    ExpectSlotOrder(run.perf, 2, order);
    // No system records of the other platforms, no protocol or file-system lists.
    EXPECT_TRUE(LinesWith(run.perf, {300, 301, 1116, 1126, 1136, 1146, 956, 706}).empty());
    const auto capacity = LinesWith(run.perf, {730});
    ASSERT_FALSE(capacity.empty());
    // The capacity list starts with the unused share, ahead of any guest.
    EXPECT_EQ(capacity[0].rfind("730~Unused MHZ~", 0), 0u);
    EXPECT_TRUE(LinesWith(run.perf, {4008}).empty());   // no detail without a selection
    // With every process selected, the guests get their detail records.
    vtest::WriteFile(dir.file("all.memory"), "WQH_MEMORY_VERSION  1\nWQH_WORKLOAD_DEFINITIONS\nallprocess 1 \"\"\n");
    // This run replaces out.perf in the same folder. The first run's text was already read into
    // `run`, so the two don't disturb each other.
    const auto all = perftest::RunPerf(dir, data, kBegin, kEnd, {"-memory_file", dir.file("all.memory")});
    ASSERT_EQ(all.result.status, 0);
    const auto detail = LinesWith(all.perf, {4008});
    ASSERT_FALSE(detail.empty());
    EXPECT_EQ(detail[0].rfind("4008~vm-a~", 0), 0u);
    ExpectSlotOrder(all.perf, 2, order);
}

}  // namespace
namespace {

// One row for each platform: the file prefix that selects the collector, the name expected in the
// 200 record and the codes a slot may have, in their order.
struct UnixCase {
    const char *prefix;
    const char *platform_text;
    std::vector<int> order;
};

// Holds nothing of its own. It ties the test below to the rows listed at its instantiation, and
// GetParam returns the row of the current run.
class PerfRunUnix : public testing::TestWithParam<UnixCase> {};

// The other collector platforms: the configuration names the platform and
// every slot's records come in the platform's order.
TEST_P(PerfRunUnix, SeriesOfThePlatform) {
    const UnixCase &c = GetParam();
    vtest::TempDir dir;
    const auto run = perftest::RunPerf(dir, perftest::WriteUnix(dir, c.prefix, 5), kBegin, kEnd);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const auto config = LinesWith(run.perf, {200});
    ASSERT_EQ(config.size(), 1u) << run.perf;
    EXPECT_EQ(config[0].rfind(std::string("200~") + c.platform_text + "~", 0), 0u) << config[0];
    const auto slots = LinesWith(run.perf, {110});
    ASSERT_FALSE(slots.empty());
    // Skips the four characters "110~" and reads the slot number, so the test needn't know which
    // slot comes first. If the first line were a hole, SlotCodes would give an empty list and the
    // check would fail.
    ExpectSlotOrder(run.perf, std::atoi(slots[0].c_str() + 4), c.order);
    EXPECT_EQ(perftest::Lines(run.perf).back(), "DATA_END");
}

const std::vector<int> kListCodes = {7009, 7007, 7008, 7012, 7010, 7011, 7020, 7021, 7022, 7023, 7024, 7025};

// Puts the codes shared by the three platforms between a platform's own first and last codes. Both
// lists come by value, so `head` can be extended and returned without touching the caller's.
std::vector<int> Order(std::vector<int> head, std::vector<int> tail) {
    head.insert(head.end(), kListCodes.begin(), kListCodes.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The class lines show the platforms' numbering: 804 for AIX, 803 for HP-UX and 800 for Tru64,
// each followed by 888 as ExpectSlotOrder needs. The function at the end supplies test names,
// because GoogleTest takes only letters, digits and underscores there, and "IBM AIX" and "HP-UX"
// have other characters.
INSTANTIATE_TEST_SUITE_P(
    Platforms, PerfRunUnix,
    testing::Values(
        UnixCase{"wqha_", "IBM AIX",
                 Order({300, 301, 350, 351, 352, 353, 404, 454, 504, 520, 521, 522, 523, 524, 525, 526, 527, 528,
                        1004, 1115, 1125, 1135, 1145, 7032, 7033},
                       {604, 7001, 704, 4004, 904, 911, 912, 910, 5104, 804, 888, 954})},
        UnixCase{"wqhh_", "HP-UX",
                 Order({300, 301, 350, 351, 403, 453, 503, 1003, 1114, 1124, 1134, 1144},
                       {603, 7001, 703, 4003, 903, 911, 912, 910, 5103, 803, 888, 953})},
        UnixCase{"wqh_", "TRU64",
                 Order({300, 301, 350, 351, 400, 450, 500, 1000, 1110, 1120, 1130, 1140},
                       {600, 7001, 7002, 700, 4000, 900, 911, 912, 910, 5100, 800, 888, 950})}),
    [](const auto &info) { return std::string(info.param.platform_text).substr(0, 3) == "IBM" ? std::string("Aix")
                                  : std::string(info.param.platform_text) == "HP-UX"         ? std::string("Hpux")
                                                                                             : std::string("Tru64"); });

}  // namespace
namespace {

// The listed lines must appear in this order, but others may stand between them. They show the
// slot of each delivered interval, 2, 11 and 12 of 60, and the defaults of ten processes and ten
// disks that hold without a memory file.
TEST(PerfRun, VerboseProgressLines) {
    vtest::TempDir dir;
    const std::string data = perftest::WriteSolaris(dir, ThreeSlots());
    const auto run = perftest::RunPerf(dir, data, kBegin, kEnd, {"-verbose"});
    ASSERT_EQ(run.result.status, 0);
    const std::vector<std::string> expected = {
        "CommandLine Processing done.... ",
        "Determine which nevuperf driver....SUN",
        "Processing Data file...",
        "start= 01-Dec-2026:10:00",
        "end  = 01-Dec-2026:10:59",
        "perf = " + dir.file("out.perf"),
        "Memory file read FAILED! Using default classification.",
        "allproc = 0",
        "alldisk  = 0",
        "topproc = 10",
        "topdisk = 10",
        "reading data ...",
        "interval 0 max 60  index 2 ...",
        "interval 1 max 60  index 11 ...",
        "interval 2 max 60  index 12 ...",
        "Compute top 10  process   10 disk...",
        "Writing perf file... " + dir.file("out.perf"),
        "done",
        "perf file created",
    };
    const auto lines = perftest::Lines(run.result.out);
    auto at = lines.begin();
    for (const std::string &line : expected) {
        // Each search starts where the previous line was found, which is what enforces the order.
        // The listed lines are all different, so none is matched twice by the same output line.
        at = std::find(at, lines.end(), line);
        ASSERT_NE(at, lines.end()) << "missing or out of order: " << line << "\n" << run.result.out;
    }
    // A name without a platform prefix.
    vtest::WriteFile(dir.file("alpha.zkd-1"), vtest::ReadFile(data));
    // The same bytes under a name without a prefix: no driver can be chosen, and the run stops
    // before any data is read. The closing progress line is expected here too, so the exit status
    // is checked separately.
    const auto none = perftest::RunPerf(dir, dir.file("alpha.zkd-1"), kBegin, kEnd, {"-verbose"});
    EXPECT_NE(none.result.status, 0);
    EXPECT_EQ(none.result.out,
              "CommandLine Processing done.... \nunable to Determine nevuperf driver\nperf file created\n");
}

}  // namespace
namespace {

// A series whose last record was cut short (a torn tail) still
// gives the summary of what could be read, with a warning; one cut inside its
// head records gives none.
TEST(PerfRun, DamagedSeries) {
    vtest::TempDir dir;
    const std::string data = perftest::WriteSolaris(dir, ThreeSlots());
    // The whole series is kept in memory, because the file is overwritten twice and both cuts are
    // made from the full bytes.
    const std::string bytes = vtest::ReadFile(data);
    // Seven bytes less leave the last record incomplete and all earlier ones whole, so slot 2 must
    // still open the slots.
    vtest::WriteFile(data, bytes.substr(0, bytes.size() - 7));
    const auto tail = perftest::RunPerf(dir, data, kBegin, kEnd);
    ASSERT_EQ(tail.result.status, 0) << tail.result.out << tail.result.err;
    EXPECT_NE(tail.result.err.find("ends inside its last record"), std::string::npos) << tail.result.err;
    EXPECT_EQ(tail.result.err.find("is damaged"), std::string::npos) << tail.result.err;
    EXPECT_EQ(perftest::Lines(tail.perf).back(), "DATA_END");
    EXPECT_EQ(LinesWith(tail.perf, {110}).front(), "110~2");
    // The first run left a good summary here. It has to go, or `exists` would be true after the
    // second run as well.
    std::remove(dir.file("out.perf").c_str());
    // The first 100 bytes end within the head records, so there is no interval to summarise. The
    // same warning appears, now with a failed run.
    vtest::WriteFile(data, bytes.substr(0, 100));
    const auto head = perftest::RunPerf(dir, data, kBegin, kEnd);
    EXPECT_NE(head.result.status, 0);
    EXPECT_NE(head.result.err.find("ends inside its last record (offset"), std::string::npos) << head.result.err;
    EXPECT_FALSE(head.exists);
}

}  // namespace
namespace {

// Without -perf the summary goes to the install root's tmp folder under the
// whole host name (up to its first dot) and yesterday's date.
TEST(PerfRun, DefaultSummaryNameUnderTheRootGiven) {
    vtest::TempDir dir;
    // The summary goes to "tmp" below the given root, and a new test folder has none yet.
    ASSERT_EQ(mkdir(dir.file("tmp").c_str(), 0755), 0);
    const std::string data = perftest::WriteSolaris(dir, ThreeSlots());
    // The environment names the stage root while -rootdir names this folder, so finding the
    // summary here shows that the option wins.
    const auto run = vtest::Run({vtest::BuiltProgram("nevuperf"), "-zkdunix", data, "-begin", kBegin, "-end", kEnd,
                                 "-rootdir", dir.path() + "/"},
                                {}, {"VANTREL_LIBRARY=" + vtest::StageRoot(), "TZ=UTC", "LC_ALL=C"});
    ASSERT_EQ(run.status, 0) << run.err;
    char name[256] = {};
    // gethostname need not end a shortened name with a zero byte. The array starts as zeros and
    // its last byte is kept out of reach, so the name is ended in any case.
    gethostname(name, sizeof name - 1);
    std::string host = name;
    // Without a dot, find gives npos and substr keeps the whole name.
    host = host.substr(0, host.find('.'));
    const std::time_t yesterday = std::time(nullptr) - 86400;
    char day[32];
    std::strftime(day, sizeof day, "%Y%b%d", std::localtime(&yesterday));
    const std::string expected = host + "_" + day + ".perf";
    EXPECT_EQ(DirEntries(dir.file("tmp")), std::vector<std::string>{expected});
}

}  // namespace
namespace {

// Without any argument nevuperf summarises yesterday's file of this host
// under the install root into the root's tmp folder (no windows are opened).
TEST(PerfRun, NoArgumentsSummariseYesterday) {
    vtest::TempDir root;
    ASSERT_EQ(mkdir(root.file("tmp").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(root.file("data").c_str(), 0755), 0);
    // The environment makes this folder the install root, so the program's "db" folder has to be
    // found in it. A link to the stage's one is enough.
    ASSERT_EQ(symlink((vtest::StageRoot() + "/db").c_str(), root.file("db").c_str()), 0);
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    std::string host = name;
    host = host.substr(0, host.find('.'));
    const std::time_t yesterday = std::time(nullptr) - 86400;
    std::tm day{};
    localtime_r(&yesterday, &day);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%b%d", &day);
    std::vector<Interval> ivs;
    for (int m : {1, 2, 3}) {
        std::tm t = day;
        // Puts the dump on yesterday's date at 10:01, 10:02 or 10:03. With tm_isdst at -1, mktime
        // works out itself whether summer time holds on that day.
        t.tm_hour = 10, t.tm_min = m, t.tm_sec = 0, t.tm_isdst = -1;
        ivs.push_back({std::mktime(&t), 50, true, {{100, "/usr/bin/oracle", "ora", 6}}});
    }
    // The name has to carry this host and yesterday's date in the "data" folder, because the run
    // below gets no argument and builds the path itself.
    perftest::WriteSolaris(root, ivs, 60, std::string("data/wqhsx_") + host + "_" + stamp + ".zkd-1");
    const auto run = vtest::Run({vtest::BuiltProgram("nevuperf")}, {}, {"VANTREL_LIBRARY=" + root.path(), "TZ=UTC",
                                                                       "LC_ALL=C"});
    ASSERT_EQ(run.status, 0) << run.err;
    // An interactive start would need the window library, so its name must not turn up among the
    // errors.
    EXPECT_EQ(run.err.find("motif"), std::string::npos) << run.err;
    const std::string perf = root.file("tmp/" + host + "_" + stamp + ".perf");
    ASSERT_TRUE(vtest::FileExists(perf));
    const std::string text = vtest::ReadFile(perf);
    // The empty run from midnight gets its hole, then the data at 10:02.
    const auto slots = LinesWith(text, {110});
    ASSERT_GE(slots.size(), 2u);
    EXPECT_EQ(slots[0], "110~7~HOLE");
    // The period starts at midnight, so 10:02 is slot 10 x 60 + 2 = 602. The one hole before it
    // stands for the whole empty stretch.
    EXPECT_EQ(slots[1], "110~602");
    EXPECT_EQ(perftest::Lines(text).back(), "DATA_END");
}

}  // namespace

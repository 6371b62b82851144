/*
 * Tests the loaders and lookups of the reference databases, which are text files of numbered
 * device, disk and CPU records. The first tests read the installed databases. The later ones write
 * small files into a root of their own and check what is parsed, refused or reported on stderr.
 * Entry 0 is the default model throughout, and a lookup by name answers 0 when nothing matches.
 * Disk and CPU data are read on demand and kept in global tables, so a test writes its file before
 * the first lookup or resets the table afterwards. One test runs the whole analyzer on damaged
 * copies.
 */
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "integrator_fixture.h"
#include "lib_codes.h"

using RefDbTest = IntegratorTest;

TEST_F(RefDbTest, InstalledDeviceDatabasesLoadWithTheirDefaultModels) {
    ASSERT_EQ(CsReadDB(), 1);
    struct Table {
        DevModelEntry *table;
        std::int64_t count;
    };
    // The array copies each table pointer and count as they stand now, so it has to be built after
    // CsReadDB has filled the globals.
    const Table tables[] = {{dec_hsc_info, no_dec_hsc},     {dec_ci_adapter, no_dec_ci},
                            {dec_ni_adapter, no_dec_ni},    {dec_disk_server, no_dec_disk_server},
                            {dec_dssi_adapter, no_dec_dssi}, {dec_fddi_adapter, no_dec_fddi},
                            {dec_scsi_adapter, no_dec_scsi}, {dec_mc_adapter, no_dec_mc},
                            {dec_fc_adapter, no_dec_fc},    {dec_gsmi_adapter, no_dec_gsmi},
                            {dec_brs_device, no_dec_brs}};
    for (const Table &t : tables) {
        ASSERT_NE(t.table, nullptr);
        EXPECT_GT(t.count, 0);
        EXPECT_STREQ(t.table[0].name, "Unknown Device Type");
        EXPECT_STREQ(t.table[0].model, "UNKNOWN");
        EXPECT_STREQ(t.table[0].vendor, "UNKNOWN");
        EXPECT_EQ(t.table[0].bandwidth, 1000000.0);
        // The bound is inclusive because the count leaves out entry 0: a table with count 5 has
        // valid indexes 0 to 5.
        for (std::int64_t i = 1; i <= t.count; ++i) EXPECT_NE(t.table[i].model[0], '\0');
    }
    // A continued record keeps the fields of its second line.
    EXPECT_EQ(dec_hsc_info[4].channels, 6);
    EXPECT_EQ(dec_hsc_info[4].channel_bw, 10.0);   // MB/s
    EXPECT_STREQ(dec_hsc_info[4].name, "HSJ50 CI array controller");
    // The model that disk records create adapters with is listed.
    EXPECT_GT(LibMapSCSI(0, "", "53C94"), 0);
    // The lookup returns an index into the bridge, router and switch table, and the two getters
    // below take that index. A result of 0 would mean the default entry, hence the check for a
    // positive value first.
    const int gigaswitch = LibMapBridgeRouterSwitch(0, "DEC", "GIGASWITCH");
    ASSERT_GT(gigaswitch, 0);
    EXPECT_EQ(LibGetBrsCutThru(gigaswitch), 1);
    EXPECT_EQ(LibGetBrsType(gigaswitch), 2);
}

TEST_F(RefDbTest, InstalledDiskDatabaseGivesParametersOnDemand) {
    const int rz29 = LibGetDiskID("rz29b");
    ASSERT_GT(rz29, 0);
    // Latency is the time of half a revolution in milliseconds: 60000 / 7200 / 2 = 30000 / 7200,
    // about 4.1667.
    EXPECT_NEAR(LibGetDiskLatency(rz29), 30000.0 / 7200, 1e-9);
    EXPECT_NEAR(LibGetDiskLatency(rz29), 4.1667, 1e-4);
    const int cheetah = LibGetDiskIDByComment("Cheetah 9LP 9.1 GB Ultra2 SCSI");
    ASSERT_GT(cheetah, 0);
    EXPECT_DOUBLE_EQ(LibGetDiskXfer(cheetah), 22.9);   // from the continuation line
    EXPECT_STREQ(LibGetDiskVendor(cheetah), "Seagate");
    // Index 0 is a valid request and gives the default model. Its latency is the rounded figure
    // 8.33, not the 8.3333 that 30000 / 3600 would give, so the comparison is with the literal.
    DiskDbParams *unknown = CsGetDiskRecord(0);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->rps, 1);
    EXPECT_DOUBLE_EQ(unknown->latency, 8.33);
    EXPECT_DOUBLE_EQ(unknown->rpm, 3600.0);
    EXPECT_STREQ(LibGetDiskType(0), "UNKNOWN");
    // The count is itself the last valid index, so one more is the first index outside the table.
    // Both ends answer a null pointer, which callers have to check before they use the record.
    EXPECT_EQ(CsGetDiskRecord(no_disks_indb + 1), nullptr);
    EXPECT_EQ(CsGetDiskRecord(-1), nullptr);
    EXPECT_EQ(LibGetDiskType(-1), nullptr);
    // The name of this model comes back as a null pointer, not as an empty string, so it cannot go
    // straight to string functions.
    EXPECT_EQ(LibGetDiskName(rz29), nullptr);
}

TEST_F(RefDbTest, EveryOperatingSystemHasAnInstalledCpuDatabase) {
    // Operating system codes run from 0 to 20, and each must lead to a file with at least a record
    // 1 and a positive figure for it.
    for (int os = 0; os <= 20; ++os) {
        SCOPED_TRACE(os);
        ASSERT_NE(CsGetCpuRecord(os, 1), nullptr);
        double value = 0.0;
        // The last argument is written through according to the selector: a double for
        // CPUDB_VALUE, a const char * for CPUDB_MODEL, an int for CPUDB_NCPU. The variable passed
        // must have the matching type.
        LibGetCpuDbData(os, 1, CPUDB_VALUE, &value);
        EXPECT_GT(value, 0.0);
        const char *model = nullptr;
        // A model number of -1 is answered from the default model instead of leaving the pointer
        // null.
        LibGetCpuDbData(os, -1, CPUDB_MODEL, &model);
        EXPECT_STREQ(model, "UNKNOWN");
    }
    // No test line sets this; loading CPU records chooses the current benchmark as a side effect.
    EXPECT_GT(current_benchmark, 0);
}

TEST_F(RefDbTest, CpuDatabaseFilesByOperatingSystem) {
    auto path = [](int os) {
        char buffer[1024];
        CsCpuDbPath(os, buffer, sizeof buffer);
        return std::string(buffer);
    };
    // Several codes share one file: 10 and 11 do, and so do 15, 16 and 18. Code 0 and the
    // out-of-range code 21 both end at the file of code 1.
    EXPECT_EQ(path(10), path(11));
    EXPECT_EQ(path(15), path(16));
    EXPECT_EQ(path(15), path(18));
    EXPECT_NE(path(10).find("db/vantrel_sunsolariscpu.dba"), std::string::npos);
    EXPECT_NE(path(7).find("db/vantrel__unknown_os.dba"), std::string::npos);
    EXPECT_EQ(path(0), path(1));
    EXPECT_EQ(path(21), path(1));
}

// --- Device databases of the test's own ------------------------------------

class DevDbTest : public IntegratorTest {
  protected:
    // The base fixture is set up first, then the root is switched, so that a test sees only the
    // databases it writes itself. MissingDatabaseStopsTheLoad relies on that root starting without
    // any.
    void SetUp() override {
        IntegratorTest::SetUp();
        UseOwnRoot();
    }
    // Writes the text as the SCSI database and reads it back at once, returning 1 for a table
    // loaded and 0 for a file refused. The name is passed in lower case with blanks around it, so
    // each call also checks that the reader normalizes it.
    int Load(const std::string &text) {
        WriteDb("scsi.dba", text);
        return CsReadDevData(" scsi ", &table_, &count_);
    }
    // Frees the table before the base fixture is taken down. Tests that never call Load get here
    // with a null table and a count of 0, so the free has to accept that.
    void TearDown() override {
        LibDevTableFree(&table_, &count_);
        IntegratorTest::TearDown();
    }
    DevModelEntry *table_ = nullptr;
    std::int64_t count_ = 0;
};

TEST_F(DevDbTest, RecordsAndKeys) {
    ASSERT_EQ(Load("! header\n"
                   "1:NOT-A-RECORD:X\n"   // before the count line: not read as a record
                   "scsi_count 9\n"
                   "0:UNKNOWN:UNKNOWN\n"
                   "1:KZPBA:DEC:NAME=\"Ultra Wide SCSI\":CHANNEL=0:LATENCY=-1:RATIO=3.5\n"
                   "2:AHA:Adaptec:CHAN=4:CHANNEL_B=4:channel=7:CUTTHRU=YES:TYPE=ROUTER\n"
                   "3:UNKNOWN:ACME:BANDWIDTH=9\n"
                   "! a comment between records\n"
                   "4:ISP:QLogic:CUTTHRU=N:TYPE=SWITCH:CHANNEL_BW=8:LATENCY=0.2:\\\n"
                   "   VENDOR=QLogic Corp:BANDWIDTH=7\n"
                   "5:MODEL-X:UNKNOWN:BANDWIDTH=2.5\n"
                   "9:LAST:ACME\n"
                   "10:AFTER-LAST:ACME\n"),
              1);
    // The count becomes the number of records stored after entry 0, not the 9 the file states.
    // Records 1, 2, 4, 5 and 9 are kept, 3 stores nothing, and 10 lies beyond the stated count.
    ASSERT_EQ(count_, 5);
    const DevModelEntry &kzpba = table_[1];
    EXPECT_STREQ(kzpba.name, "Ultra Wide SCSI");
    EXPECT_EQ(kzpba.number, 1);
    EXPECT_EQ(kzpba.channels, 0);        // CHANNEL=0 keeps the default
    EXPECT_EQ(kzpba.latency, 0.0);       // LATENCY=-1 keeps the default
    // RATIO fills the same field as BANDWIDTH does in records 4 and 5.
    EXPECT_EQ(kzpba.bandwidth, 3.5);
    const DevModelEntry &aha = table_[2];
    EXPECT_EQ(aha.channels, 4);          // CHAN abbreviates CHANNEL; channel (lower case) is no key
    EXPECT_EQ(aha.channel_bw, 0.0);      // CHANNEL_B is too short for CHANNEL_BW
    EXPECT_EQ(aha.cut_through, 1);
    // TYPE=ROUTER is stored as 3, while TYPE=SWITCH in record 4 leaves 0.
    EXPECT_EQ(aha.kind, 3);
    EXPECT_EQ(aha.bandwidth, 1000000.0);
    EXPECT_STREQ(aha.name, "");
    // "3:UNKNOWN:ACME" stores nothing: positions and numbers part ways.
    const DevModelEntry &isp = table_[3];
    // Record 4 sits at index 3 because record 3 was dropped. Code that needs the number from the
    // file must read this field and not use the index.
    EXPECT_EQ(isp.number, 4);
    EXPECT_EQ(isp.cut_through, 0);
    EXPECT_EQ(isp.kind, 0);
    EXPECT_EQ(isp.channel_bw, 8.0);
    EXPECT_EQ(isp.latency, 0.2);
    // The VENDOR key on the continuation line replaces the vendor given in the record's third
    // field, which was QLogic.
    EXPECT_STREQ(isp.vendor, "QLogic Corp");
    EXPECT_EQ(isp.bandwidth, 7.0);
    const DevModelEntry &x = table_[4];
    EXPECT_STREQ(x.model, "MODEL-X");
    EXPECT_STREQ(x.vendor, "UNKNOWN");
    EXPECT_EQ(x.bandwidth, 1000000.0);   // key fields after an UNKNOWN vendor are not read
    // Record 9 is the fifth one stored. Its number equals the stated count, which is still within
    // range.
    EXPECT_STREQ(table_[5].model, "LAST");
}

TEST_F(DevDbTest, DamagedFilesAreRefusedOrBounded) {
    // A continuation with no line after it: nothing is stored.
    testing::internal::CaptureStderr();
    // Record 1 is sound, yet the load fails as a whole: a broken continuation leaves no partial
    // table behind.
    ASSERT_EQ(Load("SCSI_COUNT 2\n1:A:V\n2:B:V:\\\n"), 0);
    EXPECT_EQ(table_, nullptr);
    // A "\" that is not the last field.
    EXPECT_EQ(Load("SCSI_COUNT 2\n1:A:V:\\:BANDWIDTH=4\n"), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("continues past its last line"), std::string::npos);
    // Numbers beyond the count are refused; the file is read as far as it goes.
    testing::internal::CaptureStderr();
    // A bad number costs only its own record, unlike a broken continuation. With a count of 2,
    // both 7 and -3 are out of range, so record 1 alone remains and the load still succeeds.
    ASSERT_EQ(Load("SCSI_COUNT 2\n1:A:V\n7:B:V\n-3:C:V\n"), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_, 1);
    EXPECT_NE(err.find("Record 7 of the reference database"), std::string::npos);
    // A count of 2^31 is not an allocation size.
    ASSERT_EQ(Load("SCSI_COUNT 2147483648\n1:A:V\n"), 1);
    EXPECT_EQ(count_, 1);
    // No count line: the table holds entry 0 only.
    testing::internal::CaptureStderr();
    ASSERT_EQ(Load("1:A:V\n"), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("No SCSI_COUNT line"), std::string::npos);
    // The load returned 1 although nothing was stored. Entry 0 is usable even so, and it comes
    // from the loader, since this file has no record 0.
    EXPECT_EQ(count_, 0);
    EXPECT_STREQ(table_[0].model, "UNKNOWN");
}

TEST_F(DevDbTest, MissingDatabaseStopsTheLoad) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(CsReadDB(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("vantrel_hsc.dba"), std::string::npos);
    EXPECT_EQ(err.find("vantrel_ci.dba"), std::string::npos);   // stopped at the first
}

// --- Disk database of the test's own ----------------------------------------

TEST_F(DevDbTest, DiskKeysAndLookups) {
    // The count promises five records but the file ends at 4, which sets up the missing record 5
    // tested at the end.
    WriteDb("disk.dba", "DISK_COUNT 5\n"
                        "0:UNKNOWN:UNKNOWN\n"
                        "1:ABC:Acme:SEEK=4:RPM=7200:XFER=0.5:RPS=1:CAPACITY=36:NAME=\"Acme ABC\":CHANNEL=2\n"
                        "2:ZERO:Acme:SEEK=0:RPM=0:\\\n"
                        "VENDOR=Other\n"
                        "3:NOKEYS:Acme\n"
                        "4:MISMATCH:Acme\n");
    // Lookup by model ignores case, while lookup by the NAME text below is exact.
    EXPECT_EQ(LibGetDiskID("abc"), 1);
    EXPECT_EQ(LibGetDiskIDByComment("Acme ABC"), 1);
    EXPECT_EQ(LibGetDiskIDByComment("acme abc"), 0);
    // The record says SEEK=4 but the lookup answers 7.0, so callers do not get the key's value as
    // written. SEEK=0 in record 2 still gives 0.0.
    EXPECT_DOUBLE_EQ(LibGetDiskSeek(1), 7.0);
    // The latency follows from RPM=7200, as 30000 / 7200. The RPS=1 later in the same record does
    // not disturb it.
    EXPECT_NEAR(LibGetDiskLatency(1), 4.1667, 1e-4);
    EXPECT_DOUBLE_EQ(LibGetDiskXfer(1), 0.5);
    EXPECT_DOUBLE_EQ(CsGetDiskRecord(1)->capacity, 36.0);
    EXPECT_EQ(LibGetDiskSeek(2), 0.0);
    // RPM=0 has to give a latency of 0 instead of a division by zero.
    EXPECT_EQ(LibGetDiskLatency(2), 0.0);
    EXPECT_STREQ(LibGetDiskVendor(2), "Other");   // VENDOR key on the continuation line
    // A record without keys has zero parameters, not entry 0's.
    EXPECT_EQ(LibGetDiskLatency(3), 0.0);
    // Record 5 is missing: reported on every request.
    testing::internal::CaptureStderr();
    // Index 5 is within the stated count, so the lookup goes on to search the file and reports
    // that the record is not there.
    EXPECT_EQ(CsGetDiskRecord(5), nullptr);
    EXPECT_EQ(LibGetDiskSeek(5), 0.0);
    const std::string err = testing::internal::GetCapturedStderr();
    const auto first = err.find("DISK record 5   not found in database");
    ASSERT_NE(first, std::string::npos);
    // Searching from just past the first hit proves a second message: one from CsGetDiskRecord and
    // one from LibGetDiskSeek.
    EXPECT_NE(err.find("DISK record 5   not found in database", first + 1), std::string::npos);
}

TEST_F(DevDbTest, DiskDatabaseWithoutCountHoldsTheDefaultOnly) {
    WriteDb("disk.dba", "1:ABC:Acme\n");
    testing::internal::CaptureStderr();
    // Without a count line record 1 is not taken in, so even its exact model name finds only the
    // default.
    EXPECT_EQ(LibGetDiskID("ABC"), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ERROR Disk Count"), std::string::npos);
    EXPECT_EQ(no_disks_indb, 0);
    EXPECT_STREQ(LibGetDiskType(0), "UNKNOWN");
}

// A missing disk database gives the default model for the rest of the run
// (one warning, not one a lookup); the next table made reads the file.
TEST_F(DevDbTest, MissingDiskDatabaseGivesTheDefaultModelForTheRun) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(LibGetDiskID("ABC"), 0);
    // The file appears only after the first lookup has failed. The next lookup must still answer
    // 0, which shows that the failed read is remembered and not tried again.
    WriteDb("disk.dba", "DISK_COUNT 1\n1:ABC:Acme:RPM=6000\n");
    EXPECT_EQ(LibGetDiskID("ABC"), 0);
    EXPECT_DOUBLE_EQ(LibGetDiskLatency(0), 8.33);
    testing::internal::GetCapturedStderr();
    // Dropping the table is what makes the next lookup read the file. Record 1 then gives 30000 /
    // 6000 = 5.0 ms.
    CsResetDiskDb();
    EXPECT_EQ(LibGetDiskID("ABC"), 1);
    EXPECT_DOUBLE_EQ(LibGetDiskLatency(1), 5.0);
}

// --- CPU databases of the test's own -------------------------------------------

class CpuDbTest : public DevDbTest {};

TEST_F(CpuDbTest, RateBenchmarksArePerProcessor) {
    WriteDb("sunsolariscpu.dba", "CPU_COUNT 3\n"
                                 "0:UNKNOWN:UNKNOWN:UNKNOWN\n"
                                 "1:SPARC:FOUR:Four-way:NCPU=4:PERF=SPECintRate2000 80\n"
                                 "2:SPARC:LATE:Count after:PERF=SPECintRate2000=80:NCPU=4\n"
                                 "3:SPARC:ICONS:Icon test:ICON=XX:MXMB=2048:OSRI=5.10:DFSCSI=KZPBA\n");
    const CpuDbParams *four = CsGetCpuRecord(11, 1);
    ASSERT_NE(four, nullptr);
    ASSERT_NE(four->benchmarks, nullptr);
    // The rate of 80 is for the whole machine and is divided by the processor count read before
    // it: 80 / 4 = 20.
    EXPECT_DOUBLE_EQ(four->benchmarks->value, 20.0);
    EXPECT_DOUBLE_EQ(four->current, 20.0);
    const CpuDbParams *late = CsGetCpuRecord(11, 2);
    ASSERT_NE(late, nullptr);
    // Keys are handled in the order they stand. PERF comes before NCPU here, so the figure stays 0
    // even though the count of 4 is stored afterwards.
    EXPECT_DOUBLE_EQ(late->benchmarks->value, 0.0);   // no processor count yet: no figure
    EXPECT_EQ(late->config->ncpu, 4);
    int icon = 0, memory = 0;
    LibGetCpuDbData(11, 3, CPUDB_ICON, &icon);
    LibGetCpuDbData(11, 3, CPUDB_MAX_MEMORY, &memory);
    EXPECT_EQ(icon, 1);
    EXPECT_EQ(memory, 2048);
    const char *scsi = nullptr;
    LibGetCpuDbData(11, 3, CPUDB_DEFAULT_SCSI, &scsi);
    EXPECT_STREQ(scsi, "KZPBA");
    EXPECT_EQ(current_benchmark, LibEncodeBenchmarkName("SPECintRate2000"));
}

TEST_F(CpuDbTest, FirstBenchmarkReadBecomesCurrentAndOthersAreEstimated) {
    WriteDb("sunsolariscpu.dba", "CPU_COUNT 3\n"
                                 "1:SPARC:BOTH:Both figures:PERF=SPECint92 45.6:PERF=VUPS 10\n"
                                 "2:SPARC:ONLY95:Only 95:PERF=SPECint95 10\n"
                                 "3:SPARC:REF:Reference:PERF=SPECint95 10:PERF=SPECint2000 5\n");
    ASSERT_NE(CsGetCpuRecord(10, 1), nullptr);
    // Record 1 lists SPECint92 before VUPS, and the first figure read decides the current
    // benchmark.
    EXPECT_EQ(current_benchmark, LibEncodeBenchmarkName("SPECint92"));
    double value = 0.0;
    LibGetCpuDbData(10, 1, CPUDB_VALUE, &value);
    EXPECT_DOUBLE_EQ(value, 45.6);

    int calls[2] = {0, 0};
    // The lambda captures nothing, so it reaches the local counters through a static pointer. The
    // pointer is set in a separate statement because a static initializer runs once, and a
    // repeated run of the test needs the address of its new array.
    static int *seen = nullptr;
    seen = calls;
    CsSetScenarioRescaleHook([](int divide) { ++seen[divide ? 1 : 0]; });
    CsUpdateCurrentBenchmark(LibEncodeBenchmarkName("SPECint2000"));
    // The hook is removed before the test returns, because the pointer it uses refers to an array
    // on this stack frame. Changing the benchmark must have called it once with divide 0 and once
    // with a nonzero divide.
    CsSetScenarioRescaleHook(nullptr);
    EXPECT_EQ(calls[0], 1);
    EXPECT_EQ(calls[1], 1);
    LibGetCpuDbData(10, 2, CPUDB_VALUE, &value);
    // Model 2 has no SPECint2000 figure, so it is estimated. The result agrees with the ratio in
    // model 3, which lists both: 10 * 5 / 10 = 5.
    EXPECT_DOUBLE_EQ(value, 5.0);
    // An argument of -1 leaves the setting alone and returns the benchmark in force.
    EXPECT_EQ(CsUpdateCurrentBenchmark(-1), LibEncodeBenchmarkName("SPECint2000"));
}

TEST_F(CpuDbTest, LookupsByNameAndDescription) {
    WriteDb("intelntcpu.dba", "CPU_COUNT 2\n"
                              "1:x86:PE2650:Dell PowerEdge 2650\n"
                              "2:x86:DL380:HP ProLiant DL380:PERF=SPECint2000 1500\n");
    // One lookup accepts either the short model or the full description. The match must be
    // complete: DL3, a mere prefix of DL380, gives 0.
    EXPECT_EQ(LibGetCpuDbCpuId(16, "DL380"), 2);
    EXPECT_EQ(LibGetCpuDbCpuId(16, "Dell PowerEdge 2650"), 1);
    EXPECT_EQ(LibGetCpuDbCpuId(16, "DL3"), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LibGetCpuDbCpuId(16, nullptr), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Unknown CPU Type"), std::string::npos);
    EXPECT_STREQ(LibGetCpuName(16, 2), "HP ProLiant DL380");
    EXPECT_EQ(IsCpuModelActive(&new_cpu_db[16][1]), 1);
    // The default entry is present in the table but does not count as an active model.
    EXPECT_EQ(IsCpuModelActive(&new_cpu_db[16][0]), 0);
    // A model without figures answers the defaults of entry 0's kind.
    double value = 0.0;
    int ncpu = 0;
    LibGetCpuDbData(16, 1, CPUDB_VALUE, &value);
    LibGetCpuDbData(16, 1, CPUDB_NCPU, &ncpu);
    EXPECT_DOUBLE_EQ(value, 0.0);   // parameters exist but list no benchmark
    EXPECT_EQ(ncpu, 0);
    // Number 99 is outside the count of 2 and gets the default model's 1.0. Model 1 exists but has
    // no benchmark, and so answered 0.0 above.
    LibGetCpuDbData(16, 99, CPUDB_VALUE, &value);
    EXPECT_DOUBLE_EQ(value, 1.0);
}

TEST_F(CpuDbTest, RecordsOutsideTheCountAreRefused) {
    WriteDb("hpuxcpu.dba", "CPU_COUNT 1\n1:PA:K460:K460:PERF=SPECint95 7\n2:PA:OVER:Over:PERF=SPECint95 9\n"
                           "99999999999:PA:HUGE:Huge\n");
    testing::internal::CaptureStderr();
    // Record 2 exceeds the count of 1, and 99999999999 does not fit a 32-bit integer. Both are
    // refused while record 1 stays available.
    EXPECT_NE(CsGetCpuRecord(9, 1), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("lies outside its count"), std::string::npos);
    EXPECT_EQ(cpu_db_count[9], 1);
    EXPECT_EQ(CsGetCpuRecord(9, 2), nullptr);
}

// A CPU or disk database that cannot be read is done without: one warning
// naming it, why and what is assumed, then the default model of entry 0
// (never a figure of 0 that no database gave).
TEST_F(CpuDbTest, MissingCpuAndDiskDatabasesAnswerTheDefaultModel) {
    testing::internal::CaptureStderr();
    double value = 0.0;
    int ncpu = 0, memory = 0;
    // Every model is the default one (0), the only one there is.
    EXPECT_EQ(LibGetCpuDbCpuId(8, "POWER5"), 0);
    LibGetCpuDbData(8, 0, CPUDB_VALUE, &value);
    LibGetCpuDbData(8, 0, CPUDB_NCPU, &ncpu);
    LibGetCpuDbData(8, 0, CPUDB_MAX_MEMORY, &memory);
    // The starting value differs from the expected answer, so a lookup that leaves the variable
    // untouched is noticed.
    const char *model = "x";
    LibGetCpuDbData(8, 3, CPUDB_MODEL, &model);
    // A disk table left from earlier would hide the missing file. The reset makes the read, and
    // its warning, happen while stderr is captured.
    CsResetDiskDb();
    const double seek = LibGetDiskSeek(LibMapDisk(0, "SEAGATE", "ST39102LW"));
    const double latency = LibGetDiskLatency(0), transfer = LibGetDiskXfer(0);
    const char *disk = LibGetDiskType(0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_DOUBLE_EQ(value, 1.0);
    EXPECT_EQ(ncpu, 1);
    EXPECT_EQ(memory, 128);
    EXPECT_STREQ(model, "UNKNOWN");
    EXPECT_DOUBLE_EQ(seek, 1.0);
    EXPECT_DOUBLE_EQ(latency, 8.33);
    EXPECT_DOUBLE_EQ(transfer, 1.22);
    EXPECT_STREQ(disk, "UNKNOWN");
    for (const char *name : {"vantrel_ibmaixcpu.dba", "vantrel_disk.dba"}) {
        SCOPED_TRACE(name);
        const std::string said = std::string("/db/") + name + " cannot be read (No such file or directory): every ";
        const auto at = err.find(said);
        EXPECT_NE(at, std::string::npos) << err;
        // The warning may appear once only, however many lookups were made. If it was not found at
        // all, at + 1 wraps round to 0 and this search is still well defined.
        EXPECT_EQ(err.find(said, at + 1), std::string::npos) << "said twice:\n" << err;
        EXPECT_NE(err.rfind("VANTREL-WARNING  The reference database ", at), std::string::npos) << err;
    }
    EXPECT_NE(err.find("every disk is taken as the default disk model UNKNOWN"), std::string::npos) << err;
    EXPECT_EQ(err.find("VANTREL-ERROR"), std::string::npos) << err;
}

namespace {

// Inserts `text` after the first line of `path` that begins with `after`.
void InsertAfter(const std::string &path, const std::string &after, const std::string &text) {
    std::string all = vtest::ReadFile(path);
    // The leading newline ties the match to the start of a line, so the very first line of the
    // file is not considered.
    const auto at = all.find("\n" + after);
    ASSERT_NE(at, std::string::npos) << path;
    const auto end = all.find('\n', at + 1);
    // The text goes in behind the newline of the line found, so it must end with a newline of its
    // own to keep the next record separate.
    all.insert(end + 1, text);
    vtest::WriteFile(path, all);
}

}  // namespace

// Records without a number (":" alone) and ones after an over-long number
// field are skipped with a message naming the file and the line; the
// analyzer's run completes.
TEST(AnalyzerProgram, MalformedReferenceRecordsAreSkippedWithTheirLine) {
    vtest::TempDir root;
    // The staged files are copied first, so the damage below stays in a temporary directory.
    std::filesystem::copy(vtest::StageRoot(), root.path(), std::filesystem::copy_options::recursive);
    const std::string db = root.path() + "/db/";
    // The bad records go directly behind the count line, since lines before it are not read as
    // records.
    InsertAfter(db + "vantrel_scsi.dba", "SCSI_COUNT", ":\n");
    InsertAfter(db + "vantrel_disk.dba", "DISK_COUNT", " : : \n");
    InsertAfter(db + "vantrel_sunsolariscpu.dba", "CPU_COUNT",
                "123456789012345678901234:long:number\n:\n");
    vtest::TempDir out;
    // VANTREL_LIBRARY directs the program to the damaged copy, and the fixed time zone and locale
    // keep the run independent of the machine's settings.
    const auto run = vtest::Run({vtest::BuiltProgram("tezo_rivovav"), "-zkdunix",
                                 std::string(VANTREL_SOURCE_DIR) + "/data/sample/wqhsx_saturn_2026Dec01.zkd-1",
                                 "-begin", "01-Dec-2026:08:00", "-end", "01-Dec-2026:12:00", "-merg",
                                 out.file("s.merg"), "-report", out.file("s.rpt")},
                                {}, {"VANTREL_LIBRARY=" + root.path(), "TZ=UTC", "LC_ALL=C"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string said = run.out + run.err;
    EXPECT_NE(said.find("The record on line 12 of the reference database " + db + "vantrel_scsi.dba"),
              std::string::npos)
        << said;
    // The merged output shows that the run got past the bad records and on to writing its results.
    EXPECT_TRUE(vtest::FileExists(out.file("s.merg")));
}

// The loaders of one entry's parameters skip a record without a number
// (the release analyzer took the first field of an empty list there) and go
// on to the entry asked for.
TEST_F(DevDbTest, EntryLoadersSkipRecordsWithoutANumber) {
    WriteDb("disk.dba", "DISK_COUNT 2\n:\n1:ABC:Acme:RPM=6000\n2:DEF:Acme:RPM=7200\n");
    testing::internal::CaptureStderr();
    CsResetDiskDb();
    ASSERT_EQ(CsCreateDiskDbList(), 1);
    EXPECT_NE(CsGetDiskRecord(2), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("The record on line 2 of the reference database"), std::string::npos) << err;
    EXPECT_NE(err.find("vantrel_disk.dba"), std::string::npos) << err;

    WriteDb("sunsolariscpu.dba", "CPU_COUNT 2\n1234567890123456789:long:SUN:X\n:\n2:V240:SUN:Sun Fire V240\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(CsCreateCpuList(LibEncodeOSName("SUNSOLARIS")), 1);
    EXPECT_EQ(CsLoadCpuData(LibEncodeOSName("SUNSOLARIS"), 2), 1);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("The record on line 3 of the reference database"), std::string::npos) << err;
    EXPECT_NE(err.find("vantrel_sunsolariscpu.dba"), std::string::npos) << err;
}

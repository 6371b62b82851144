// Processor records of every platform: 350, 351, the AIX 352 and 353 and the
// processor summary 400-406.
#include <gtest/gtest.h>

#include "records_fixture.h"

using perftest::Capture;
using perftest::Line;
using perftest::Summary;

namespace {

// Fills the row of processor p in slot s of a per-processor table.
void Row(std::vector<PerfFloatSlots> &table, int p, int s, std::initializer_list<float> values) {
    // Values go in from column 0 on, in the order nice, user, system, wait. Columns past the end
    // of the list keep what they had, so a short list such as the two ESX values leaves the rest
    // of the row alone.
    float *row = table[p].at(s);
    int k = 0;
    for (float v : values) row[k++] = v;
}

// The summary table has no processor dimension, so this overload needs only the slot.
void Row(PerfFloatSlots &table, int s, std::initializer_list<float> values) {
    float *row = table.at(s);
    int k = 0;
    for (float v : values) row[k++] = v;
}

// Per processor: nice, user, system, wait; processor 0 and 1 differ, and a
// peak table of its own.
struct CpuCase {
    // Also serves as the suffix of the test's name, and gtest wants unique names, so a second case
    // for the same platform would need another naming scheme.
    int platform;
    std::string expected;
};

class CpuRecords : public ::testing::TestWithParam<CpuCase> {};

TEST_P(CpuRecords, SlotRecords) {
    const CpuCase &tc = GetParam();
    Summary sum(tc.platform, 3, 2);
    PerfSummaryContext &c = sum.c;
    using Writer = int (*)(FILE *, PerfSummaryContext *, int);
    Writer write = nullptr;
    // ESX has no summary table here: its pointer stays null, and the ESX branch below must not
    // touch it.
    std::vector<PerfFloatSlots> *current = nullptr, *peak = nullptr;
    PerfFloatSlots *summary = nullptr;
    switch (tc.platform) {
    case PERF_TRU64: write = writeCpuRecord_tru, current = &c.tru_per_cpu, peak = &c.tru_per_cpu_peak, summary = &c.tru_cpu_slots; break;
    case PERF_SOLARIS: write = writeCpuRecord_sun, current = &c.sun_per_cpu, peak = &c.sun_per_cpu_peak, summary = &c.sun_cpu_slots; break;
    case PERF_HPUX: write = writeCpuRecord_hpux, current = &c.hpux_per_cpu, peak = &c.hpux_per_cpu_peak, summary = &c.hpux_cpu_slots; break;
    case PERF_AIX: write = writeCpuRecord_aix, current = &c.aix_per_cpu, peak = &c.aix_per_cpu_peak, summary = &c.aix_cpu_slots; break;
    case PERF_LINUX: write = writeCpuRecord_linux, current = &c.linux_per_cpu, peak = &c.linux_per_cpu_peak, summary = &c.linux_cpu_slots; break;
    case PERF_ESX: write = writeCpuRecord_esx, current = &c.esx_per_cpu, peak = &c.esx_per_cpu_peak; break;
    }
    // An ESX row has two columns, and the expected records show the first one alone: 30 and 45.5
    // in 350, 90 and 80 in 351.
    if (tc.platform == PERF_ESX) {
        Row(*current, 0, 1, {30, 70});
        Row(*current, 1, 1, {45.5f, 54.5f});
        Row(*peak, 0, 1, {90, 10});
        Row(*peak, 1, 1, {80, 20});
    } else {
        // Record 350 adds nice, user and system: 1 + 10 + 5 = 16 and 2 + 20 + 6 = 28. AIX leaves
        // nice out and gets 15 and 26. Wait is in none of these sums.
        Row(*current, 0, 1, {1, 10, 5, 4});
        Row(*current, 1, 1, {2, 20, 6, 8});
        // The peaks of 351 are user and system without nice, on AIX and the others alike: 30 + 7 =
        // 37 and 40 + 8 = 48.
        Row(*peak, 0, 1, {3, 30, 7, 1});
        Row(*peak, 1, 1, {4, 40, 8, 1});
        // The summary record prints system first, then user, then nice: 5.5, 15, 1.5. AIX has
        // wait, 6, in the place of nice.
        Row(*summary, 1, {1.5f, 15, 5.5f, 6});
    }
    // Records 352 and 353 come from tables of their own, with one value a processor, and stand
    // between 351 and 404 in the AIX text.
    if (tc.platform == PERF_AIX) {
        c.aix_entitled[0].at(1)[0] = 0.25f;
        c.aix_entitled[1].at(1)[0] = 0.5f;
        c.aix_entitled_peak[0].at(1)[0] = 1;
        c.aix_entitled_peak[1].at(1)[0] = 2;
    }
    EXPECT_EQ(Capture([&](FILE *f) { EXPECT_EQ(write(f, &c, 1), 1); }), tc.expected);
}

const CpuCase kCpuCases[] = {
    {PERF_TRU64, Line(350, "%0.3f", {16, 28}) + Line(351, "%0.3f", {37, 48}) + Line(400, "%0.3f", {5.5, 15, 1.5})},
    {PERF_SOLARIS, Line(350, "%0.3f", {16, 28}) + Line(351, "%0.3f", {37, 48}) + Line(402, "%0.3f", {5.5, 15, 1.5})},
    {PERF_HPUX, Line(350, "%f", {16, 28}) + Line(351, "%f", {37, 48}) + "403~5.500000~15.000000~1.500000\n"},
    {PERF_AIX, Line(350, "%0.3f", {15, 26}) + Line(351, "%0.3f", {37, 48}) + Line(352, "%0.3f", {0.25, 0.5}) +
                   Line(353, "%0.3f", {1, 2}) + Line(404, "%0.3f", {5.5, 15, 6})},
    // The wait value of 406 is the processors' mean: (4 + 8) / 2.
    {PERF_LINUX, Line(350, "%0.3f", {16, 28}) + Line(351, "%0.3f", {37, 48}) + Line(406, "%0.3f", {5.5, 15, 1.5, 6})},
    {PERF_ESX, Line(350, "%0.3f", {30, 45.5}) + Line(351, "%0.3f", {90, 80})},
};

INSTANTIATE_TEST_SUITE_P(Platforms, CpuRecords, ::testing::ValuesIn(kCpuCases),
                         [](const auto &info) { return std::to_string(info.param.platform); });

TEST(CpuRecords, ProcessorCountBeyondTheTablesIsBounded) {
    Summary sum(PERF_LINUX, 2, 2);
    sum.c.cpu_count = 64;   // more than the tables were made for
    // The tables have two rows, so 350 and 351 show two values in spite of the count of 64. The
    // mean wait still divides by the count: 32 / 64 = 0.5. The summary table is left at zero,
    // which shows that the wait of 406 does not come from there.
    sum.c.linux_per_cpu[1].at(0)[PERF_CPU_WAIT] = 32;
    const std::string out = Capture([&](FILE *f) { writeCpuRecord_linux(f, &sum.c, 0); });
    EXPECT_EQ(out, Line(350, "%0.3f", {0, 0}) + Line(351, "%0.3f", {0, 0}) + Line(406, "%0.3f", {0, 0, 0, 0.5}));
}

TEST(CpuRecords, FailedWriteOfTheFirstCodeStopsTheWriter) {
    Summary sum(PERF_LINUX);
    // The stream is valid but opened for reading, so the first print to it fails and the writer
    // has to report 0.
    FILE *closed_for_writing = std::fopen("/dev/null", "r");
    ASSERT_NE(closed_for_writing, nullptr);
    EXPECT_EQ(writeCpuRecord_linux(closed_for_writing, &sum.c, 0), 0);
    std::fclose(closed_for_writing);
}

TEST(CpuRecords, WritersOfOtherPlatformsWriteNothing) {
    Summary sum(PERF_LINUX);
    EXPECT_EQ(Capture([&](FILE *f) {
                  EXPECT_EQ(writeCpuRecord_aix(f, &sum.c, 0), 0);
                  EXPECT_EQ(writeCpuRecord_esx(f, &sum.c, 0), 0);
                  // Here the platform is the right one and the slot, 7, is what makes the writer
                  // return 0.
                  EXPECT_EQ(writeCpuRecord_linux(f, &sum.c, 7), 0);
              }),
              "");
}

}  // namespace

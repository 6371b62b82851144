// Host bus adapters and ESX guests as the summary's entities: which record
// fields feed their series and lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "perf_builder.h"
#include "records_fixture.h"

using perftest::Capture;
using perftest::DataContext;
using perftest::Summary;

namespace {

std::vector<float> SlotValues(const PerfEntity *e, int count, int s) {
    std::vector<float> v;
    for (int k = 0; k < count; ++k) v.push_back(e->at(k)[s]);
    return v;
}

// Frames are the adapter's packets and words its data: 10 frames and 2000
// words received, 20 frames and 4000 words sent (the error and dumped
// frames of places 3 and 6 are in no figure).
TEST(AdapterRecords, FramesArePacketsWordsAreData) {
    struct Case {
        int platform;
        std::vector<float> series;   // packets total, in, out; data total, in, out
    };
    const Case cases[] = {
        {PERF_SOLARIS, {30, 10, 20, 6000, 2000, 4000}},
        {PERF_AIX, {30, 10, 20, 6000, 2000, 4000}},
        // Linux counts the first packet figure alone.
        {PERF_LINUX, {10, 0, 0, 6000, 2000, 4000}},
    };
    for (const Case &c : cases) {
        DataContext data;
        data.hba(" fc0 ", {10, 2000, 7, 20, 4000, 9});
        Summary sum(c.platform);
        ASSERT_EQ(saveHbaRecord(nullptr, &data.d, &sum.c, 1), 1);
        const auto it = sum.c.hba_tree.find("fc0");
        ASSERT_NE(it, sum.c.hba_tree.end()) << c.platform;
        EXPECT_EQ(SlotValues(it->second.get(), PERF_NIC_SERIES, 1), c.series) << c.platform;
        EXPECT_EQ(it->second->at(PERF_NIC_PKTS_TOTAL)[0], PERF_NO_SAMPLE);
    }
}

TEST(AdapterRecords, ListsOfTheSlot) {
    DataContext data;
    data.hba("fc0", {10, 2000, 7, 20, 4000, 9});
    Summary sum(PERF_SOLARIS, 1);
    ASSERT_EQ(saveHbaRecord(nullptr, &data.d, &sum.c, 0), 1);
    PerfComputeTopLists(&sum.c);
    const std::string text = Capture([&](FILE *f) {
        for (int k = 0; k < PERF_TOP_NET_LISTS; ++k)
            for (const auto &e : sum.c.top_hba[k]) std::fprintf(f, "%d~%s~%0.3f\n", 7020 + k, e.name, e.series[0]);
    });
    EXPECT_EQ(text, "7020~fc0~30.000\n7021~fc0~20.000\n7022~fc0~10.000\n"
                    "7023~fc0~6000.000\n7024~fc0~4000.000\n7025~fc0~2000.000\n");
}

// On ESX the processes are the guests: CPU from the single processor figure
// of the newer layout (field 2 / 100), the two processor fields of the older;
// the newer layout also gives disk transfers (fields 11 and 12 per second)
// and memory (field 19 less field 23, KB).
TEST(EsxProcesses, GuestsAreTheProcesses) {
    DataContext data;
    ZkdCtxGuest &web = data.guest("web server", 910);
    web.value2 = 0.25f;
    web.value11 = 3;
    web.value12 = 4;
    web.value19Net = 2048;
    web.sharedValueA = 70;   // the processor-time parts: not the CPU figure
    ZkdCtxGuest &old = data.guest("old-vm", 730);
    old.sharedValueA = 1.5f;
    old.sharedValueB = 0.5f;
    ZkdCtxGuest &gone = data.guest("off", 910);
    gone.value2 = -1;   // not measured
    Summary sum(PERF_ESX);
    ASSERT_EQ(saveProcessRecord_esx(nullptr, &data.d, &sum.c, 2), 1);
    struct Want {
        const char *name;
        std::vector<float> slot;   // CPU, I/O, memory
    };
    for (const Want &w : {Want{"web server", {0.25f, 7, 2048}}, Want{"old-vm", {2, 0, 0}}, Want{"off", {0, 0, 0}}}) {
        const auto it = sum.c.image_tree.find(w.name);
        ASSERT_NE(it, sum.c.image_tree.end()) << w.name;
        EXPECT_EQ(SlotValues(it->second.get(), PERF_USER_SERIES, 2), w.slot) << w.name;
        EXPECT_EQ(it->second->at(PERF_USER_CPU)[1], PERF_NO_SAMPLE) << w.name;
    }
    EXPECT_EQ(sum.c.image_tree.size(), 3u);
    // No guest records: nothing.
    DataContext none;
    EXPECT_EQ(saveProcessRecord_esx(nullptr, &none.d, &sum.c, 1), 0);
}

}  // namespace

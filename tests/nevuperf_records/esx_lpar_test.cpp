// The AIX partition records 7032 and 7033, the ESX host records 734-737 and
// the ESX guest detail record 4008.
#include <gtest/gtest.h>

#include "records_fixture.h"

using perftest::Capture;
using perftest::DataContext;
using perftest::Summary;

namespace {

// ---- AIX partition -------------------------------------------------------------------

// A capped partition of 0.5 processors: logical ticks 60/20/15/5, physical
// ticks 30/10/40/20, 100 ticks a processor.
ZkdCtxLPAR &Partition(DataContext &data) {
    // Returns the record inside the builder, so a test can change single fields before it is
    // saved. The reference is good only as long as the DataContext lives.
    ZkdCtxLPAR &l = data.lpar("lpar1");
    l.lparField3 = l.lparField3Copy = 1;
    l.lparField5 = 2;
    // Shown as a whole number with the fraction cut off, not rounded: 3.9 becomes 3.
    l.lparField8 = 3.9f;
    // Several values repeat their field's number, so a mix-up shows in the text. Record 7032 does
    // not follow the numbering: 18 stands before 17, 21 before 20 and 24 before 23.
    l.lparField16 = 16;
    l.lparField18 = 18;
    l.lparField17 = 17;
    // The 50.00 in record 7033 is this field as a percentage of field 20: 40 / 80.
    l.lparField19 = 40;
    l.lparField21 = 21.5f;
    l.lparField20 = 80;
    l.lparField15 = 150;
    l.lparField22 = 22;
    l.lparField24 = 250;
    l.lparField23 = 199;
    l.lparField27 = 27;
    l.lparField28 = 28;
    l.lparField29 = 29;
    l.lparField31 = 0.5f;
    // The four logical figures are percentages of their own sum, here 100, and are printed in the
    // order of fields 40, 38, 37, 39: 5, 20, 60, 15.
    l.lparField37 = 60;
    l.lparField38 = 20;
    l.lparField39 = 15;
    l.lparField40 = 5;
    l.lparField41 = 30;
    l.lparField42 = 10;
    l.lparField43 = 40;
    l.lparField44 = 20;
    // Ticks of one processor: the 100 physical ticks of fields 41 to 44 divided by this give the
    // 1.00 processors consumed.
    l.lparField50 = 100;
    // Printed in the order 48, 47, 49.
    l.lparRate47 = 4.7f;
    l.lparRate48 = 4.8f;
    l.lparRate49 = 4.9f;
    return l;
}

// Each call starts from a new summary, saves into slot 1 and writes the same slot, so nothing
// carries over from one test to the next.
std::string WriteSlot(DataContext &data) {
    Summary sum(PERF_AIX);
    EXPECT_EQ(saveLparRecord(nullptr, &data.d, &sum.c, 1), 1);
    return Capture([&](FILE *f) { EXPECT_EQ(writeLparRecord(f, &sum.c, 1), 1); });
}

TEST(PartitionRecords, CappedPartitionWithinItsEntitlement) {
    DataContext data;
    Partition(data);
    // Capacity 100 x 0.5 is below the 100 ticks used: base 100; 1 processor
    // consumed is 200 % of the entitlement.
    EXPECT_EQ(WriteSlot(data),
              "7032~lpar1~3~0~2~1~16~18~17~40.0~21.5~80.0~150.0~22~250~199~27~28~29~0.5\n"
              "7033~5.00~20.00~60.00~15.00~20.00~10.00~30.00~40.00~1.00~200.00~50.00~4.80~4.70~4.90\n");
}

TEST(PartitionRecords, SharedPartitionCountsDonatedAndUnusedCapacity) {
    DataContext data;
    ZkdCtxLPAR &l = Partition(data);
    l.lparField4 = 1;
    l.lparField34 = 8;
    l.lparField35 = 4;
    l.lparField36 = 2;
    // The base is now the capacity, 100 x 2 = 200, as it exceeds the 100 ticks used. The 100 left
    // over are split into 25 and 75. Shown are 45 / 200 = 22.5 %, 16 / 200 = 8 %, 32 / 200 = 16 %
    // and 115 / 200 = 57.5 %. The 114 ticks consumed are 1.14 processors, or 57 % of the
    // entitlement.
    l.lparField31 = 2;
    // pu 30 + 8/4 = 32, ps 4 + 10 + 2 = 16, consumed 114 ticks; base 200:
    // pw 20 + 100/4 = 45, pi 40 + 75 = 115.
    EXPECT_EQ(WriteSlot(data),
              "7032~lpar1~3~1~2~1~16~18~17~40.0~21.5~80.0~150.0~22~250~199~27~28~29~2.0\n"
              "7033~5.00~20.00~60.00~15.00~22.50~8.00~16.00~57.50~1.14~57.00~50.00~4.80~4.70~4.90\n");
}

TEST(PartitionRecords, NoPhysicalTicksGiveZeroPhysicalFigures) {
    DataContext data;
    ZkdCtxLPAR &l = Partition(data);
    // This test clears what the percentages divide by: the physical ticks here, field 20 and the
    // logical ticks below. Each figure must come out as 0.00, not as nan or inf.
    l.lparField41 = l.lparField42 = l.lparField43 = l.lparField44 = 0;
    l.lparField20 = 0;
    l.lparField37 = l.lparField38 = l.lparField39 = l.lparField40 = 0;
    l.lparRate47 = l.lparRate48 = l.lparRate49 = 0;
    const std::string out = WriteSlot(data);
    // Record 7032 is cut off because it still shows the fields that were not cleared.
    EXPECT_EQ(out.substr(out.find("7033")),
              "7033~0.00~0.00~0.00~0.00~0.00~0.00~0.00~0.00~0.00~0.00~0.00~0.00~0.00~0.00\n");
}

TEST(PartitionRecords, SlotWithoutPartitionRecordWritesNothing) {
    Summary sum(PERF_AIX);
    DataContext data;
    EXPECT_EQ(saveLparRecord(nullptr, &data.d, &sum.c, 0), 0);
    EXPECT_EQ(Capture([&](FILE *f) { EXPECT_EQ(writeLparRecord(f, &sum.c, 0), 0); }), "");
    Summary linux(PERF_LINUX);   // no partition table at all
    EXPECT_EQ(Capture([&](FILE *f) { EXPECT_EQ(writeLparRecord(f, &linux.c, 0), 0); }), "");
}

// ---- ESX host ------------------------------------------------------------------------

TEST(EsxHostRecords, CapacityMemoryAndSwap) {
    struct Case {
        float capacity, used;
        const char *expected;
    };
    // The first figure of 734 is the capacity less the used part, 2000 - 500 = 1500, and stops at
    // 0 when more is used than there is: 400 - 500. The others are divided by 1024: 2048 gives
    // 2.0, 1024 gives 1.0 and 512 gives 0.5.
    for (const Case &tc : {Case{2000, 500, "734~1500.0~500.0\n735~2.0\n736~1.0\n737~0.5\n"},
                           Case{400, 500, "734~0.0~500.0\n735~2.0\n736~1.0\n737~0.5\n"}}) {
        Summary sum(PERF_ESX);
        DataContext data;
        ZkdCtxVMwareHost &h = data.host();
        h.hostValue37 = tc.capacity;
        h.hostValue4 = tc.used;
        h.hostValue7 = 2048;
        h.hostValue27 = 1024;
        h.hostValue17 = 512;
        EXPECT_EQ(saveHostRecord_esx(nullptr, &data.d, &sum.c, 2), 1);
        EXPECT_EQ(Capture([&](FILE *f) { EXPECT_EQ(writeHostRecord_esx(f, &sum.c, 2), 1); }), tc.expected);
        // The slot's record has to stand alone. A link left in it would lead into the list of the
        // DataContext, which ends with this turn of the loop.
        EXPECT_EQ(sum.c.esx_host_slots[2].record.next, nullptr);
    }
}

// ---- ESX guests ----------------------------------------------------------------------

std::string GuestLine(PerfSummaryContext &c, const char *name, int s) {
    auto it = c.guest_tree.find(name);
    // The marker lets a guest that was never saved fail the comparison with a readable text.
    if (it == c.guest_tree.end()) return "(none)";
    return Capture([&](FILE *f) { EXPECT_EQ(writeVMGuestDetail(f, &c, s, name, it->second.get()), 1); });
}

TEST(EsxGuestRecords, DetailValuesInPrintOrder) {
    Summary sum(PERF_ESX);
    DataContext data;
    ZkdCtxGuest &g = data.guest("vm1");
    g.value2 = 12.5f;
    g.value8 = 2400;
    g.value6 = 1.5f;
    g.value5 = 0.5f;
    g.value7 = 80;
    // Transfers are shown as a sum followed by the parts: 3 + 4 = 7.0, then 3.0 and 4.0. Fields 9
    // and 10 give 30.0, 10.0 and 20.0 in the same way.
    g.value11 = 3;
    g.value12 = 4;
    g.value9 = 10;
    g.value10 = 20;
    g.value47 = 0.9f;
    // The memory figures are divided by 1024 for the record: 1024 becomes 1.0, and field 25 with
    // 512 becomes 0.5.
    g.value18 = 1024;
    g.value19 = 100;
    g.value23 = 150;   // more than field 19: that place shows 0
    g.value20 = 2048;
    g.value25 = 512;
    g.value13 = 4096;
    g.value39 = 39;
    g.value38 = 38;
    g.value37 = 37;
    g.value44 = 44;
    g.value43 = 43;
    g.value42 = 42;
    g.value48 = 1;
    g.value49 = 49;
    g.value50 = 50;
    g.value34 = 1024;
    g.value35 = 2048;
    EXPECT_EQ(saveVMguestRecord_esx(nullptr, &data.d, &sum.c, 1), 1);
    EXPECT_EQ(GuestLine(sum.c, "vm1", 1),
              "4008~vm1~12.5~2400.0~1.5~0.5~80.0~7.0~3.0~4.0~30.0~10.0~20.0~0.9~1.0~0.1~2.0~0.0~0.0~0.0~0.5~0.0~0.0~"
              "4.0~39.0~38.0~37.0~44.0~43.0~42.0~1.0~49.0~50.0~1.0~2.0~0.0\n");
    // The guest lists' figures.
    const PerfVMGuestData &guest = *sum.c.guest_tree.at("vm1");
    EXPECT_FLOAT_EQ(guest.at(PERF_GUEST_CPU_UTIL)[1], 12.5f);
    EXPECT_FLOAT_EQ(guest.at(PERF_GUEST_CPU_MHZ)[1], 2400);
    EXPECT_FLOAT_EQ(guest.at(PERF_GUEST_CPU_READY)[1], 1.5f);
    EXPECT_FLOAT_EQ(guest.at(PERF_GUEST_SWAP_WAIT)[1], 0.5f);
    // The list figure keeps the value as collected, 4096, while the record shows it as 4.0.
    EXPECT_FLOAT_EQ(guest.at(PERF_GUEST_BALLOON)[1], 4096);
    EXPECT_EQ(guest.command, "vm1");
}

TEST(EsxGuestRecords, OlderCollectorsGiveZeros) {
    Summary sum(PERF_ESX);
    DataContext data;
    // The values set below are ignored for this layout. The guest still gets its line, with all 34
    // figures at 0.0.
    ZkdCtxGuest &g = data.guest("old", 730);
    g.value2 = 5;
    g.value48 = 1;
    saveVMguestRecord_esx(nullptr, &data.d, &sum.c, 0);
    std::string expected = "4008~old";
    for (int k = 0; k < 34; ++k) expected += "~0.0";
    EXPECT_EQ(GuestLine(sum.c, "old", 0), expected + "\n");
}

TEST(EsxGuestRecords, LastRecordOfANameWins) {
    Summary sum(PERF_ESX);
    DataContext data;
    data.guest("vm1").value2 = 1;
    data.guest("vm2").value2 = 7;
    data.guest("vm1").value2 = 2;   // read later
    saveVMguestRecord_esx(nullptr, &data.d, &sum.c, 0);
    EXPECT_EQ(sum.c.guest_tree.size(), 2u);
    // The second vm1 replaces the first and is not added to it: 2, not 3. The vm2 record between
    // them keeps its own value.
    EXPECT_FLOAT_EQ(sum.c.guest_tree.at("vm1")->at(PERF_GUEST_CPU_UTIL)[0], 2);
    EXPECT_FLOAT_EQ(sum.c.guest_tree.at("vm2")->at(0)[0], 7);
}

TEST(EsxGuestRecords, NoGuestRecords) {
    Summary sum(PERF_ESX);
    DataContext data;
    EXPECT_EQ(saveVMguestRecord_esx(nullptr, &data.d, &sum.c, 0), 0);
    // A guest without an entity gets no record and the writer returns 0, unlike the image and disk
    // details, which write a line of zeros.
    EXPECT_EQ(Capture([&](FILE *f) { EXPECT_EQ(writeVMGuestDetail(f, &sum.c, 0, "vm1", nullptr), 0); }), "");
}

}  // namespace

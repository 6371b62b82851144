/*
 * Checks that priorities are converted between an operating system's own scale and the model's,
 * and that CPU seconds are scaled by processor speed. Each case builds a small node and class by
 * hand and compares the library's answer with a figure worked out beforehand. The CPU cases first
 * write small processor databases, and the node's second number picks the model line whose PERF
 * figure is used.
 */
#include <cstring>

#include "integrator_fixture.h"

using NormalizeTest = IntegratorTest;

TEST_F(NormalizeTest, PrioritiesMoveBetweenScales) {
    struct Case {
        int os;
        double external;
        double internal;
    };
    // For system 8 the figures fit (20 - external) * 1.6 held to 0..32: 10 gives 16, 25 would give
    // -8 and becomes 0, -5 would give 40 and becomes 32.
    const Case cases[] = {
        {8, 10.0, 16.0}, {8, 25.0, 0.0},  {8, -5.0, 32.0}, {8, 20.0, 0.0},
        {2, 64.0, 16.0}, {2, 0.0, 32.0},  {9, 0.0, 32.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.external);
        const CsCpuNode node{c.os, 0};
        CsCpuClass cls{c.external, c.external, 1, 0, 0};
        LibInternalizePriority(&node, &cls);
        EXPECT_DOUBLE_EQ(cls.priority, c.internal);
        EXPECT_DOUBLE_EQ(cls.priority_b, c.internal);
    }
    const CsCpuNode aix{8, 0};
    CsCpuClass back{16.0, 0.0, 1, 0, 0};
    EXPECT_DOUBLE_EQ(LibGetPriority(&aix, &back), 10.0);
    back.priority = -40.0;   // beyond the scale: held at its ends
    EXPECT_DOUBLE_EQ(LibGetPriority(&aix, &back), 20.0);
    // Undoing the scale gives 20 - 100 / 1.6 = -42.5, held at -20.
    back.priority = 100.0;
    EXPECT_DOUBLE_EQ(LibGetPriority(&aix, &back), -20.0);
    // Priorities of these systems pass unchanged in both directions.
    for (int os : {1, 4, 5, 15, 17}) {
        const CsCpuNode node{os, 0};
        CsCpuClass kept{7.0, 9.0, 1, 0, 0};
        LibInternalizePriority(&node, &kept);
        EXPECT_DOUBLE_EQ(kept.priority, 7.0);
        EXPECT_DOUBLE_EQ(LibGetPriority(&node, &kept), 7.0);
    }
    EXPECT_DOUBLE_EQ(LibGetPriority(nullptr, &back), 0.0);
    EXPECT_DOUBLE_EQ(LibGetPriority(&aix, nullptr), 0.0);
}

TEST_F(NormalizeTest, CpuTimeByModelSpeed) {
    UseOwnRoot();
    WriteDb("ibmaixcpu.dba", "CPU_COUNT 2\n1:POWER:FAST:Fast:PERF=SPECint2000 4\n2:POWER:ZERO:Zero\n");
    const CsCpuNode fast{8, 1};
    // Normalizing multiplies by the model's figure, 3 * 4 = 12, and unnormalizing divides by it; a
    // negative time comes back as 0, not -0.25.
    EXPECT_DOUBLE_EQ(LibNormalizeCpu(&fast, 3.0), 12.0);
    EXPECT_DOUBLE_EQ(LibNormalizeCpu(&fast, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(LibNormalizeCpu(nullptr, 3.0), 3.0);
    EXPECT_DOUBLE_EQ(LibUnnormalizeVAXCpu(&fast, 12.0), 3.0);
    EXPECT_DOUBLE_EQ(LibUnnormalizeVAXCpu(&fast, -1.0), 0.0);
    const CsCpuNode zero{8, 2};   // no figure: the time is left as it is
    EXPECT_DOUBLE_EQ(LibUnnormalizeVAXCpu(&zero, 5.0), 5.0);
    const CsCpuClass cls{0, 0, 1, 1, 0};
    EXPECT_DOUBLE_EQ(LibUnnormalizeCpu(&fast, &cls, 12.0), 3.0);   // not an Alpha: no migration
}

TEST_F(NormalizeTest, AlphaMigrationFactor) {
    UseOwnRoot();
    WriteDb("axpvmscpu.dba", "CPU_COUNT 2\n1:Alpha:DEC7000:DEC 7000:PERF=VUPS 100\n"
                             "2:Alpha:AlphaServer-ES40:ES40:PERF=VUPS 400\n");
    // The migration row below names one model from each database, so both files are needed for its
    // speed ratio.
    WriteDb("vaxcpu.dba", "CPU_COUNT 1\n1:VAX:VAX6000:VAX 6000:PERF=VUPS 10\n");
    LibAlphaTableAllocate(1);
    ASSERT_EQ(LibAlphaTableSet(1, {"OLTP", "RECOMPILE", "VAX6000", "AlphaServer-ES40"}), 1);
    const double times[] = {1.5};
    LibAlphaTimesSet(times, 1);
    const CsCpuNode node{4, 1};
    CsCpuClass cls{0, 0, 1, 1, LibEncodeMigrationType("RECOMPILE")};
    // t = 100 / 100 = 1; factor 1.5 * speed(ES40) 400 / speed(VAX6000) 10.
    EXPECT_DOUBLE_EQ(LibUnnormalizeCpu(&node, &cls, 100.0), 1.0 * 1.5 * 400.0 / 10.0);
    // Without a definition the migration factor drops out, leaving 100 / 100 = 1 instead of 60.
    cls.has_definition = 0;
    EXPECT_DOUBLE_EQ(LibUnnormalizeCpu(&node, &cls, 100.0), 1.0);
    LibResetAlphaTable();
}

// The share-outs over the disk table built for AVX2 (the whole one and that
// of the reads and writes alone) leave every figure the plain loops leave,
// to the bit, whatever the values (page-ins that leave a
// record's total at zero, below it or not a number, infinities, subnormal
// numbers, negative zeros) and for any number of records, whole vectors or not,
// and neither writes past a process's records into its arrays' spare room.
// (Of two operands that are not numbers, which one a sum passes on is the
// processor's choice in either loop: a figure that is not a number need only
// be one in both.)
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "distribute_columns.h"

namespace {

struct Columns {
    std::vector<double> io_fraction, read_fraction, write_fraction, disk_xfer_size, disk_pf_io;
    std::vector<double> figures;   // kDistFigures arrays of n entries, DistFigure's order

    DistColumnDisks Disks() {
        return {io_fraction.data(), read_fraction.data(), write_fraction.data(), disk_xfer_size.data(),
                disk_pf_io.data()};
    }
    DistColumnFigures Figures(std::size_t room) {
        double *at = figures.data();
        return {at + kDistPfIo * room, at + kDistXferSize * room, at + kDistIntReads * room, at + kDistReads * room,
                at + kDistWrites * room};
    }
    std::vector<std::vector<double> *> Written() { return {&disk_pf_io, &figures}; }
};

double AnyValue(std::mt19937_64 &random) {
    static const double odd[] = {0.0,
                                 -0.0,
                                 1.0,
                                 -1.0,
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::denorm_min(),
                                 -std::numeric_limits<double>::denorm_min(),
                                 1e-310,
                                 std::numeric_limits<double>::max()};
    const auto pick = random() % 4;
    if (pick == 0) return odd[random() % (sizeof odd / sizeof odd[0])];
    const double v = std::uniform_real_distribution<double>(-2.0, 1e6)(random);
    return pick == 1 ? v * 1e-300 : v;
}

std::uint64_t Bits(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Whether a figure is what it should be: the same bits, or not a number
// where it should be none.
::testing::AssertionResult SameFigure(double got, double want) {
    if (std::isnan(want) ? std::isnan(got) : Bits(got) == Bits(want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " where " << want << " was due";
}

TEST(DistributeColumns, TheAvx2LoopLeavesWhatThePlainLoopLeaves) {
    struct Pair {
        DistColumnShare plain, avx2;
    };
    const Pair pairs[] = {{&dist_columns_share, DistColumnShareAvx2()},
                          {&dist_columns_share_reads, DistColumnShareReadsAvx2()}};
#if defined(__x86_64__) || defined(__i386__)
    if (!pairs[0].avx2 || !__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 loop on this build or processor";
#else
    if (!pairs[0].avx2) GTEST_SKIP() << "no AVX2 loop on this build";
#endif
    ASSERT_NE(pairs[1].avx2, nullptr);
    std::mt19937_64 random(94);
    for (const Pair &pair : pairs)
    for (std::size_t n = 0; n <= 37; ++n) {
        for (int round = 0; round < 20; ++round) {
            // A process's arrays have room for more records than it has at
            // every other round: the room between them stays as it was.
            const std::size_t room = round % 2 == 0 ? n : 2 * n + 3;
            SCOPED_TRACE(testing::Message() << (&pair == pairs ? "whole" : "reads") << ", " << n << " records, room "
                                            << room << ", round " << round);
            Columns plain;
            for (std::vector<double> *v : {&plain.io_fraction, &plain.read_fraction, &plain.write_fraction,
                                           &plain.disk_xfer_size, &plain.disk_pf_io, &plain.figures}) {
                v->resize(v == &plain.figures ? kDistFigures * room : n);
                for (double &x : *v) x = AnyValue(random);
            }
            const Columns before = plain;
            Columns wide = plain;
            const double pf = AnyValue(random), reads = AnyValue(random), writes = AnyValue(random);
            pair.plain(pf, reads, writes, n, plain.Disks(), plain.Figures(room));
            pair.avx2(pf, reads, writes, n, wide.Disks(), wide.Figures(room));
            const auto want = plain.Written();
            const auto got = wide.Written();
            for (std::size_t a = 0; a < want.size(); ++a)
                for (std::size_t i = 0; i < want[a]->size(); ++i)
                    ASSERT_TRUE(SameFigure((*got[a])[i], (*want[a])[i])) << "array " << a << ", entry " << i;
            for (std::size_t i = 0; i < kDistFigures * room; ++i) {
                if (i % room < n) continue;
                ASSERT_EQ(Bits(plain.figures[i]), Bits(before.figures[i])) << "room entry " << i;
                ASSERT_EQ(Bits(wide.figures[i]), Bits(before.figures[i])) << "room entry " << i;
            }
        }
    }
}

// A process without page-ins (0 or -0) whose records hold none (+0), on a
// table of finite transfer fractions whose disks' page-ins are not -0: the
// share-out of its reads and writes alone leaves every figure the whole
// share-out leaves, to the bit, whatever the other values (the reads'
// and writes' fractions, the records' sums, the disks' transfer sizes and
// page-ins, not numbers and infinities among them). Page-ins of +0 taken
// by a record's -0 would make it +0: the whole share-out's, not this one's.
TEST(DistributeColumns, WithoutPageInsTheReadsAloneLeaveWhatTheWholeShareOutLeaves) {
    std::mt19937_64 random(1207);
    for (std::size_t n = 0; n <= 21; ++n) {
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE(testing::Message() << n << " records, round " << round);
            Columns whole;
            for (std::vector<double> *v : {&whole.io_fraction, &whole.read_fraction, &whole.write_fraction,
                                           &whole.disk_xfer_size, &whole.disk_pf_io, &whole.figures}) {
                v->resize(v == &whole.figures ? kDistFigures * n : n);
                for (double &x : *v) x = AnyValue(random);
            }
            for (std::size_t i = 0; i < n; ++i) {
                double &fraction = whole.io_fraction[i];
                if (!std::isfinite(fraction)) fraction = round % 2 ? -0.0 : 0.25;
                double &disk_pf = whole.disk_pf_io[i];
                if (disk_pf == 0 && std::signbit(disk_pf)) disk_pf = 0.0;
                whole.figures[kDistPfIo * n + i] = 0.0;
            }
            Columns alone = whole;
            const double pf = round % 3 == 0 ? -0.0 : 0.0, reads = AnyValue(random), writes = AnyValue(random);
            dist_columns_share(pf, reads, writes, n, whole.Disks(), whole.Figures(n));
            dist_columns_share_reads(pf, reads, writes, n, alone.Disks(), alone.Figures(n));
            const auto want = whole.Written();
            const auto got = alone.Written();
            for (std::size_t a = 0; a < want.size(); ++a)
                for (std::size_t i = 0; i < want[a]->size(); ++i)
                    ASSERT_TRUE(SameFigure((*got[a])[i], (*want[a])[i])) << "array " << a << ", entry " << i;
        }
    }
}

}  // namespace

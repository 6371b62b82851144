// A collector file of many read blocks: records that run over a block's end
// are read whole, and a file cut inside a record of a later block ends there
// with the torn-tail warning, as a small file does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "zkd_reader_fixture.h"
#include "zkd_reader_framework.h"

namespace {

using vtest::SolarisLayout;
using vtest::ZkdFileBuilder;

constexpr vtest::ZkdReaderApi kBlockApi{zkdsolGetFileDataAll, zkdsolOpenDataContext, zkdsolReadDataContext,
                                        zkdsolCloseDataContext, zkdsolResetReader, "wqhsx_node_"};

constexpr int kBlockProcs = 4;
constexpr std::size_t kBlock = 256 * 1024;

// Process commands of changing lengths, so that record ends fall at every
// place of a block.
std::string BlockCommand(int dump, int k) {
    return "cmd-" + std::to_string(dump) + "-" + std::to_string(k) +
           std::string(static_cast<std::size_t>((dump * 7 + k * 13) % 180), 'x');
}

class BlockReadTest : public vtest::ZkdReaderTest<kBlockApi> {
  protected:
    // What stands in place of the third process record of one dump.
    using Replace = std::function<void(ZkdFileBuilder &, int dump)>;

    static void Process(ZkdFileBuilder &f, int dump, int k) {
        f.Data(SolarisLayout(4), {{402, 1000 * dump + k}, {415, BlockCommand(dump, k)}, {421, "root"}});
    }

    // Dumps() with four process records a dump: the third process record of
    // dump `odd` is what `replace` writes.
    static ZkdFileBuilder Day(int dumps, std::vector<std::size_t> *cpuAt, int odd = -1, const Replace &replace = {}) {
        return Dumps(
            dumps,
            [&](ZkdFileBuilder &f, int i) {
                for (int k = 0; k < kBlockProcs; ++k) {
                    if (i == odd && k == 2) replace(f, i);
                    else Process(f, i, k);
                }
            },
            cpuAt);
    }

    // `dumps` one-minute dumps from 00:30:30, each a CPU record whose user
    // time is 60 x (dump + 1) and the process records `processes` writes;
    // the offset of each dump's CPU record goes to `cpuAt` (may be null);
    // the head as `head` says.
    static ZkdFileBuilder Dumps(int dumps, const Replace &processes, std::vector<std::size_t> *cpuAt = nullptr,
                                const vtest::SolarisHeadOptions &head = {}) {
        ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
        vtest::SolarisHead(f, head);
        for (int i = 0; i < dumps; ++i) {
            f.Data(SolarisLayout(7), {{701, static_cast<std::int64_t>(At(0, 30 + i, 30))}});
            if (cpuAt) cpuAt->push_back(f.size());
            f.Data(SolarisLayout(1), {{101, 60 * (i + 1)}});
            processes(f, i);
        }
        return f;
    }

    struct Dump {
        double user = 0;
        std::vector<std::string> commands;   // in file order
        std::vector<int> pids;               // in file order
        // A read for the model: whether the reader's note of the ids says
        // what a walk of the model list finds.
        bool idsNotedAsWalked = true;
    };

    // Every interval the reader delivers, and the last read's answer; a
    // read for the model (`forModel`) gives the model process records'.
    std::vector<Dump> ReadDay(int *last, bool forModel = false) {
        std::vector<Dump> got;
        const auto take = [](Dump &d, const auto *p) {
            d.commands.insert(d.commands.begin(), p->command);
            d.pids.insert(d.pids.begin(), p->pid);
        };
        *last = ReadSeries(
            Path(), At(0, 0), At(23, 0),
            [&](const ZkdDataContext &ctx) {
                Dump d;
                if (ctx.cpuList) d.user = ctx.cpuList->userTime;
                for (const ZkdCtxProc *p = ctx.processList; p; p = p->next) take(d, p);
                bool rising = true, falling = true;
                for (const ZkdModelProc *p = ctx.modelProcessList; p; p = p->next) {
                    take(d, p);
                    if (p->next && p->next->pid <= p->pid) rising = false;
                    if (p->next && p->next->pid >= p->pid) falling = false;
                }
                d.idsNotedAsWalked = ZkdModelProcIdsOneWay(&ctx) == (rising || falling);
                got.push_back(d);
            },
            forModel);
        return got;
    }

    // ReadDay of `f` saved as Path(), with what the reader printed as errors.
    std::vector<Dump> ReadSaved(const ZkdFileBuilder &f, int *last, std::string *err, bool forModel = false) {
        f.Save(Path());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::vector<Dump> got = ReadDay(last, forModel);
        testing::internal::GetCapturedStdout();
        *err = testing::internal::GetCapturedStderr();
        return got;
    }

    // The first dump whose CPU record lies past `at`.
    static int DumpPast(const std::vector<std::size_t> &cpuAt, std::size_t at) {
        int dump = 0;
        while (cpuAt[static_cast<std::size_t>(dump)] < at) ++dump;
        return dump;
    }
};

TEST_F(BlockReadTest, RecordsOverBlockEndsAreReadWhole) {
    std::vector<std::size_t> cpuAt;
    const ZkdFileBuilder f = Day(1200, &cpuAt);
    ASSERT_GT(f.size(), 3 * kBlock);
    f.Save(Path());
    testing::internal::CaptureStdout();
    int last = 0;
    const std::vector<Dump> got = ReadDay(&last);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(last, ZKD_END);
    // The first dump opens the first interval; each later one is delivered.
    ASSERT_EQ(got.size(), 1199u);
    for (std::size_t n = 0; n < got.size(); ++n) {
        const int i = static_cast<int>(n) + 1;
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(got[n].user, i + 1);
        std::vector<std::string> want;
        for (int k = 0; k < kBlockProcs; ++k) want.push_back(BlockCommand(i, k));
        ASSERT_EQ(got[n].commands, want);
    }
}

// Cut inside the CPU record of a dump that lies in the third block: the
// dumps before it are delivered, the reading ends with the torn-tail
// warning and no damage.
TEST_F(BlockReadTest, ACutInALaterBlockIsATornTail) {
    std::vector<std::size_t> cpuAt;
    ZkdFileBuilder f = Day(1200, &cpuAt);
    const int cutDump = DumpPast(cpuAt, 2 * kBlock + 1000);
    const std::size_t torn = cpuAt[static_cast<std::size_t>(cutDump)];
    f.Truncate(torn + 10);
    int last = 0;
    std::string err;
    const std::vector<Dump> got = ReadSaved(f, &last, &err);
    EXPECT_EQ(last, ZKD_END);
    // Dumps 1 to cutDump - 1 are whole; the cut one is left out.
    ASSERT_EQ(got.size(), static_cast<std::size_t>(cutDump - 1));
    EXPECT_DOUBLE_EQ(got.back().user, cutDump);
    EXPECT_EQ(got.back().commands.back(), BlockCommand(cutDump - 1, kBlockProcs - 1));
    EXPECT_NE(err.find("ends inside its last record (offset " + std::to_string(torn) + ")"), std::string::npos) << err;
    EXPECT_EQ(err.find("is damaged"), std::string::npos) << err;
}

// The process records of a dump come one after the other, and all but the
// first are stored as a run, without the steps the reader takes for a record
// of another kind. What breaks a run in a later block is judged as a record
// anywhere else: a record of another kind between two of the run, a length
// no record has, a text running past its record, the file cut inside one.
TEST_F(BlockReadTest, WhatBreaksARunOfProcessRecordsIsJudgedAsAnywhere) {
    struct Case {
        const char *name;
        Replace replace;
        int last;                 // the series' last answer
        const char *message;      // in what the reader prints, with the record's offset after it
        int delivered;            // the intervals delivered, less the broken dump's number
        bool cut = false;         // the file ends 20 bytes into the record
    };
    const std::vector<Case> cases = {
        {"another kind inside the run",
         [](ZkdFileBuilder &f, int dump) {
             f.Data(SolarisLayout(3), {});
             Process(f, dump, 2);
         },
         ZKD_END, nullptr, 19},
        {"a length below the head", [](ZkdFileBuilder &f, int) { f.RecordWithLength(4, 4, ""); }, ZKD_ERR_DAMAGED,
         "states a length of 4 bytes", -1},
        {"a length past the longest record",
         [](ZkdFileBuilder &f, int) { f.RecordWithLength(ZKD_RECORD_LIMIT + 1, 4, std::string(64, '\0')); },
         ZKD_ERR_DAMAGED, "states a length of", -1},
        {"a text past its record",
         [](ZkdFileBuilder &f, int dump) {
             std::string body = f.Payload(SolarisLayout(4), {{402, 1000 * dump + 2}, {415, BlockCommand(dump, 2)}});
             const std::size_t text = body.find("cmd-");
             body[text - 1] = static_cast<char>(250);
             f.Record(4, body.substr(0, text + 40));
         },
         ZKD_ERR_DAMAGED, "field 415 of a record of type 4 states a text of 250 characters", -1},
        // (The cut last dump holds every kind of record the file's dumps
        // hold: it is delivered with the two process records before the cut.)
        {"the file cut inside it", [](ZkdFileBuilder &f, int dump) { Process(f, dump, 2); }, ZKD_END,
         "ends inside its last record", 0, true},
    };
    // A read for the model stores a run's records in one frame of the store
    // rule: the run is broken off in the same places.
    std::vector<std::pair<Case, bool>> reads;
    for (const bool forModel : {false, true})
        for (const Case &c : cases) reads.emplace_back(c, forModel);
    for (const auto &[c, forModel] : reads) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(forModel ? "read for the model" : "read for the dump");
        kBlockApi.reset();
        zkdResetAllDataCtx();
        // The dump whose run is broken lies in the third block.
        std::vector<std::size_t> cpuAt;
        Day(1200, &cpuAt);
        const int odd = DumpPast(cpuAt, 2 * kBlock + 1000);
        cpuAt.clear();
        std::size_t oddAt = 0;
        ZkdFileBuilder f = Day(odd + 20, &cpuAt, odd, [&](ZkdFileBuilder &b, int dump) {
            oddAt = b.size();
            c.replace(b, dump);
        });
        if (c.cut) f.Truncate(oddAt + 20);
        int last = 0;
        std::string err;
        const std::vector<Dump> got = ReadSaved(f, &last, &err, forModel);
        EXPECT_EQ(last, c.last);
        if (c.message) {
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
            EXPECT_NE(err.find("offset " + std::to_string(oddAt)), std::string::npos) << err;
        } else {
            EXPECT_EQ(err, "");
        }
        // The dumps before the broken one are delivered whole; with them,
        // when nothing is wrong, the broken one and those after it.
        ASSERT_EQ(got.size(), static_cast<std::size_t>(odd + c.delivered));
        for (std::size_t n = 0; n < got.size(); ++n) {
            const int i = static_cast<int>(n) + 1;
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(got[n].user, i + 1);
            std::vector<std::string> commands;
            std::vector<int> pids;
            for (int k = 0; k < (c.cut && i == odd ? 2 : kBlockProcs); ++k) {
                commands.push_back(BlockCommand(i, k));
                pids.push_back(1000 * i + k);
            }
            ASSERT_EQ(got[n].commands, commands);
            EXPECT_EQ(got[n].pids, pids);
            EXPECT_TRUE(got[n].idsNotedAsWalked);
        }
    }
}

// The process records of a dump reuse the records of the dump before, whose
// texts are cleared only up to where they ended: a record that ends before
// its command (the fields after the cut not given) reads it empty after a
// record that had it long, a short text after a long one reads as the short
// one, and a record cut after its id has its later figures zero. Each place
// of the dump takes a shape in turn, so that every shape follows every other
// in the same record; the whole records are stored by the plan, the cut ones
// decoded.
TEST_F(BlockReadTest, TextsAndFiguresAfterLongerRecordsReadAsTheRecordGivesThem) {
    struct Shape {
        const char *name;
        std::size_t user, command;   // the texts' lengths
        enum { kWhole, kBeforeCommand, kAfterId } cut;
    };
    const std::vector<Shape> shapes = {
        {"every text long", 120, 200, Shape::kWhole},
        {"cut before the command", 60, 0, Shape::kBeforeCommand},
        {"short texts", 1, 3, Shape::kWhole},
        {"cut after the id", 90, 40, Shape::kAfterId},
        {"no texts", 0, 0, Shape::kWhole},
    };
    struct Seen {
        std::string user, command;
        std::int32_t pid, priority;
        std::uint64_t residentKB;
    };
    constexpr int kDumps = 12;
    constexpr int kPlaces = 4;
    const auto shape_of = [&](int dump, int k) {
        return shapes[static_cast<std::size_t>(dump + 2 * k) % shapes.size()];
    };
    const auto text = [](char mark, int dump, int k, std::size_t length) {
        std::string t = std::string(1, mark) + std::to_string(dump) + "-" + std::to_string(k);
        t.resize(std::max(length, t.size()), static_cast<char>('a' + (dump + k) % 26));
        return t.substr(0, length);
    };
    const auto pid_of = [](int dump, int k) { return 0x5a5a0000 + 100 * dump + k; };
    const auto want_of = [&](int dump, int k) {
        const Shape &sh = shape_of(dump, k);
        const bool figures = sh.cut == Shape::kWhole;
        return Seen{text('U', dump, k, sh.user), text('C', dump, k, sh.command),
                    sh.cut == Shape::kBeforeCommand ? 0 : pid_of(dump, k), figures ? 10 + dump : 0,
                    figures ? 1000u + static_cast<std::uint64_t>(k) : 0u};
    };
    const ZkdFileBuilder file = Dumps(kDumps, [&](ZkdFileBuilder &f, int i) {
        for (int k = 0; k < kPlaces; ++k) {
            const Shape &sh = shape_of(i, k);
            const Seen w = want_of(i, k);
            const std::int64_t pid = pid_of(i, k);
            std::string body = f.Payload(SolarisLayout(4), {{421, w.user},
                                                             {415, w.command},
                                                             {402, pid},
                                                             {423, 10 + i},
                                                             {425, 1000 + k}});
            // The user comes first, the command second, then the figures.
            if (sh.cut == Shape::kBeforeCommand) body.resize(1 + w.user.size());
            if (sh.cut == Shape::kAfterId) {
                const char id[4] = {static_cast<char>(pid & 0xff), static_cast<char>((pid >> 8) & 0xff),
                                    static_cast<char>((pid >> 16) & 0xff), static_cast<char>(pid >> 24)};
                const std::size_t at = body.find(std::string(id, 4), 2 + w.user.size() + w.command.size());
                ASSERT_NE(at, std::string::npos);
                body.resize(at + 4);
            }
            f.Record(4, body);
        }
    });
    file.Save(Path());
    // Both kinds of read: the dump's context records, and a read for the
    // model's model process records (whose figures are cleared at every use,
    // whose texts are only ended at their first byte, and whose user is cut
    // to what the model keeps of it).
    for (const bool forModel : {false, true}) {
        SCOPED_TRACE(forModel ? "read for the model" : "read for the dump");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::vector<std::vector<Seen>> got;
        const auto seen = [](const auto *list, std::vector<Seen> &d) {
            for (const auto *p = list; p; p = p->next)
                d.insert(d.begin(), Seen{p->userName, p->command, p->pid, p->priority, p->residentSizeKB});
        };
        const int last = ReadSeries(
            Path(), At(0, 0), At(23, 0),
            [&](const ZkdDataContext &ctx) {
                std::vector<Seen> d;
                seen(ctx.processList, d);
                seen(ctx.modelProcessList, d);
                got.push_back(d);
            },
            forModel);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(last, ZKD_END);
        // The first dump opens the first interval; each later one is delivered.
        ASSERT_EQ(got.size(), static_cast<std::size_t>(kDumps - 1));
        for (int i = 1; i < kDumps; ++i) {
            SCOPED_TRACE(i);
            const std::vector<Seen> &d = got[static_cast<std::size_t>(i - 1)];
            ASSERT_EQ(d.size(), static_cast<std::size_t>(kPlaces));
            for (int k = 0; k < kPlaces; ++k) {
                SCOPED_TRACE(shape_of(i, k).name);
                Seen w = want_of(i, k);
                // A model record keeps what the model keeps of the user.
                if (forModel) w.user.resize(std::min<std::size_t>(w.user.size(), ZKD_MODEL_USER_SIZE - 1));
                const Seen &g = d[static_cast<std::size_t>(k)];
                EXPECT_EQ(std::tie(g.user, g.command, g.pid, g.priority, g.residentKB),
                          std::tie(w.user, w.command, w.pid, w.priority, w.residentKB));
            }
        }
    }
}

// A context read for the model stores the Solaris dump's process records
// as model process records (the context's process list stays empty), each
// with every member the model record has as a read for the dump gives it in
// the context record, for records stored by the plan (whole) and decoded
// (cut after the rates); what the dump's read stores of the fields only the
// dump and the reports read is there as before. The reader's note of the
// ids says what a walk of the list finds: ids rising, falling, and one id
// twice in a dump. Reads of both kinds in turn, by the same reader, each
// give their own (no plan made for one kind serves the other).
TEST_F(BlockReadTest, AReadForTheModelStoresWhatTheModelReads) {
    constexpr int kDumps = 9;
    constexpr int kPlaces = 3;
    const auto pid_of = [](int dump, int k) -> std::int64_t {
        const int place = dump % 3 == 1 ? kPlaces - 1 - k : dump % 3 == 2 && k == 2 ? 0 : k;
        return 0x5a5a0000 + 100 * dump + place;
    };
    vtest::SolarisHeadOptions head;
    head.measuredProcesses = true;
    const ZkdFileBuilder file = Dumps(kDumps, [&](ZkdFileBuilder &f, int i) {
        for (int k = 0; k < kPlaces; ++k) {
            std::string body = f.Payload(vtest::SolarisMeasuredProcessLayout(4), {{421, "user" + std::to_string(k)},
                                                             {415, "cmd-" + std::to_string(i)},
                                                             {401, k == 1 ? 0 : k == 2 ? 4 : 1},
                                                             {402, pid_of(i, k)},
                                                             {403, 100 + k},
                                                             {404, 7 + k},
                                                             {406, 1},
                                                             {410, static_cast<std::int64_t>(1000000000) * (k + 1)},
                                                             {411, 500000000},
                                                             {412, 250000000},
                                                             {413, 60 * (i + 1)},
                                                             {414, 30},
                                                             {416, 120},
                                                             {417, 90},
                                                             {418, 600 * (k + 1)},
                                                             {419, 1200 * (i + 1)},
                                                             {420, 60},
                                                             {423, 10 + i},
                                                             {425, 1000 + k},
                                                             {426, 2000 + k},
                                                             {427, 30000000},
                                                             {428, 6000},
                                                             {429, 1200},
                                                             {430, static_cast<std::int64_t>(1700000000) * 1000000}});
            // The last place of every other dump cut after the swaps
            // (decoded, its sizes and what follows them not given).
            if (k == kPlaces - 1 && i % 2 == 1) {
                const char swaps[8] = {60, 0, 0, 0, 0, 0, 0, 0};
                const std::size_t at = body.find(std::string(swaps, 8), 20);
                ASSERT_NE(at, std::string::npos);
                body.resize(at + 8);
            }
            f.Record(4, body);
        }
    }, nullptr, head);
    file.Save(Path());
    // The members the model record has, as text, of either kind of record.
    const auto line = [](const auto &p) {
        char text[1024];
        std::snprintf(text, sizeof text,
                      "%s|%s|%s|%llu %llu|%d %d %d %d|%g %g %g %g %g %g %g %g %g %g %g %g|%d %.6f %d %d %d",
                      p.command, p.userName, p.ttyName, static_cast<unsigned long long>(p.virtualSizeKB),
                      static_cast<unsigned long long>(p.residentSizeKB), p.pid, p.parentPid, p.uid, p.gid,
                      p.userCpuSeconds, p.systemCpuSeconds, p.trapCpuSeconds, p.livedSeconds, p.intervalSeconds,
                      p.blockReadRate, p.blockWriteRate, p.minorFaultRate, p.majorFaultRate, p.swapRate,
                      p.readBytesRate, p.writeBytesRate, static_cast<int>(p.storageMeasured), p.startTime,
                      static_cast<int>(p.newSinceDump), static_cast<int>(p.endRecord), p.priority);
        return std::string(text);
    };
    struct Read {
        std::vector<std::string> records;
        std::vector<std::string> reportsOnly;   // project, character and system call rates (the dump's)
        std::vector<bool> idsOneWay, noted;     // by a walk of the list, and as the reader noted them
        std::size_t contextRecords = 0;
    };
    const auto read = [&](bool forModel) {
        Read got;
        testing::internal::CaptureStdout();
        const int last = ReadSeries(
            Path(), At(0, 0), At(23, 0),
            [&](const ZkdDataContext &ctx) {
                for (const ZkdCtxProc *p = ctx.processList; p; p = p->next) {
                    got.records.push_back(line(*p));
                    got.reportsOnly.push_back(std::string(p->projectText) + " " + std::to_string(p->ioCharRate) +
                                              " " + std::to_string(p->systemCallRate));
                    ++got.contextRecords;
                }
                bool rising = true, falling = true;
                for (const ZkdModelProc *p = ctx.modelProcessList; p; p = p->next) {
                    got.records.push_back(line(*p));
                    if (p->next) {
                        rising = rising && p->next->pid > p->pid;
                        falling = falling && p->next->pid < p->pid;
                    }
                }
                got.idsOneWay.push_back(rising || falling);
                got.noted.push_back(ZkdModelProcIdsOneWay(&ctx));
            },
            forModel);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(last, ZKD_END);
        EXPECT_EQ(got.records.size(), static_cast<std::size_t>((kDumps - 1) * kPlaces));
        return got;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const Read dump = read(false);
        const Read model = read(true);
        EXPECT_EQ(dump.contextRecords, dump.records.size());
        EXPECT_EQ(model.contextRecords, 0u);
        EXPECT_EQ(model.records, dump.records);
        // The dump's read still stores what only the dump and the reports read.
        for (const std::string &r : dump.reportsOnly) {
            EXPECT_TRUE(r[0] >= '7' && r[0] <= '9' && r[1] == ' ') << r;
            EXPECT_EQ(r.find(" 0.000000"), std::string::npos) << r;
        }
        // The reader's note agrees with the walk, and the dumps had both.
        EXPECT_EQ(model.noted, model.idsOneWay);
        EXPECT_NE(std::count(model.idsOneWay.begin(), model.idsOneWay.end(), true), 0);
        EXPECT_NE(std::count(model.idsOneWay.begin(), model.idsOneWay.end(), false), 0);
    }
}

}  // namespace

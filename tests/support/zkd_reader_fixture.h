// The frame of a test of one binary collector-file reader: the reader and
// every data context reset around each test, the examples' local times (22
// February 2012), a folder for their files, and the reading of a period
// through the reader's entry points.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_reader.h"

namespace vtest {

// A reader's entry points, and the name its examples' series take before
// the day.
struct ZkdReaderApi {
    int (*getAll)(const char *path, int mode, std::tm *start, std::tm *end);
    int (*open)(ZkdDataContext *ctx);
    int (*read)(ZkdDataContext *ctx);
    int (*close)(ZkdDataContext *ctx);
    void (*reset)();
    const char *stem;
};

// What the reading of a period answered: the open (the period's file
// count), the last read (0 when none was made) and the close.
struct ZkdPeriodRead {
    int opened = 0;
    int last = 0;
    int closed = 0;
};

template <const ZkdReaderApi &Api>
class ZkdReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Api.reset();
        zkdResetAllDataCtx();
    }
    void TearDown() override { Api.reset(); }

    static std::time_t At(int hour, int minute, int second = 0, int day = 22) {
        return LocalTime(2012, 2, day, hour, minute, second);
    }

    // The file `stem`.zkd-`n` of a series in the test's folder.
    std::string SeriesFile(const std::string &stem, int n) const {
        return dir_.file(stem + ".zkd-" + std::to_string(n));
    }

    // The file `n` of the examples' series of `day`.
    std::string Path(const char *day = "2012Feb22", int n = 1) const {
        return SeriesFile(std::string(Api.stem) + day, n);
    }

    // Opens a context for [from, to] (read for the model where `forModel`
    // says so) and reads it: `each` sees the context after every interval
    // read while fewer than `limit` were (no read at all for a limit of 0);
    // then the context is closed.
    template <typename Each>
    static ZkdPeriodRead ReadIntervals(std::time_t from, std::time_t to, int limit, Each each, bool forModel = false) {
        ZkdDataContext ctx{};
        ctx.intervalStart = from;
        ctx.intervalEnd = to;
        ctx.forModel = forModel;
        ZkdPeriodRead got;
        got.opened = Api.open(&ctx);
        int n = 0;
        if (limit > 0)
            while ((got.last = Api.read(&ctx)) == 1 && ++n < limit) each(ctx);
        got.closed = Api.close(&ctx);
        return got;
    }

    // The basic read of `path`, then the period's read when that succeeded;
    // answers the last read's result, or the basic read's when it failed.
    template <typename Each>
    static int ReadSeries(const std::string &path, std::time_t from, std::time_t to, Each each, bool forModel = false) {
        const int basic = Api.getAll(path.c_str(), 1, nullptr, nullptr);
        const ZkdPeriodRead got = ReadIntervals(from, to, basic == 1 ? 10000 : 0, each, forModel);
        return basic == 1 ? got.last : basic;
    }

    // Saves `file` as Path() and hands the context of the first interval
    // read from 9:00 to 12:00 to `check`.
    template <typename Check>
    void FirstInterval(const ZkdFileBuilder &file, Check check) {
        file.Save(Path());
        bool seen = false;
        ReadSeries(Path(), At(9, 0), At(12, 0), [&](const ZkdDataContext &ctx) {
            if (!seen) check(ctx);
            seen = true;
        });
        EXPECT_TRUE(seen);
    }

    TempDir dir_;
};

}  // namespace vtest

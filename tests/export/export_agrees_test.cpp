// The exporter reads what the analyzer reads: a file of each platform, written
// as the project's collector-file fixtures write it, exports whole, and its
// configuration line, its intervals and its disks are those the platform's
// reader delivers from the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "export_fixture.h"
#include "zkd_fixture_esx.h"
#include "zkd_fixture_unix.h"
#include "zkd_reader.h"
#include "zkd_reader_fixture.h"
#include "zkd_writer.h"

using exporttest::Lines;
using exporttest::RunExport;

namespace {

// Both programs are asked for times around this one. Four dumps from nine in the morning with a
// step of 300 stay well inside the day that the export is asked for.
const std::time_t kDay = vtest::LocalTime(2012, 2, 22, 9, 0, 0);
constexpr int kDumps = 4;

// The fields of a CSV record line, blanks after separators dropped.
std::vector<std::string> Fields(const std::string &line) {
    std::vector<std::string> out;
    std::string field;
    bool quoted = false, start = true;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Blanks are dropped only until the field's first character. An opening quote ends that
        // state too, so blanks right after the quote belong to the text.
        if (start && c == ' ') continue;
        start = false;
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote character; the second is stepped
            // over so that it does not close the text. A quoted a""b therefore reads as a"b, and a
            // comma between quotes is plain text.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.push_back(field);
            field.clear();
            start = true;
        } else {
            field += c;
        }
    }
    // The last field has no comma after it and is added here. An empty line thus gives one empty
    // field, so callers may look at the first field of whatever line they pass.
    out.push_back(field);
    // Tags are padded to a common width in some exports, so "ZKD_DISK  " must lose its blanks
    // before it is compared.
    for (std::string &f : out)
        while (!f.empty() && f.back() == ' ') f.pop_back();
    return out;
}

// What the reader delivered: the configuration and, per interval, its disks.
struct ReaderView {
    std::string node, platform, system, release, collector, version;
    int cpus = 0;
    int interval = 0;
    // One entry per interval the reader delivered, with the names sorted. An interval without
    // disks keeps an empty entry.
    std::vector<std::vector<std::string>> disks;
};

// A text field of the reader may be null and then compares as empty.
std::string Text(const char *text) { return text ? text : ""; }

// Loads one file through a platform's reader and copies what it delivers. The checks are EXPECT
// because a function that returns a value cannot hold a fatal assertion, so the caller must make
// sure that something was read.
ReaderView ReadWithReader(const vtest::ZkdReaderApi &api, const std::string &path) {
    // The platforms run one after another in one process, so the reader and the data contexts are
    // reset before the load and nothing of the previous file is counted.
    api.reset();
    zkdResetAllDataCtx();
    ReaderView view;
    EXPECT_EQ(api.getAll(path.c_str(), 1, nullptr, nullptr), 1) << path;
    ZkdDataContext ctx{};
    // The window runs from 08:00 on the day of the dumps to 09:00 on the next, wide enough that no
    // dump sits on its edge.
    ctx.intervalStart = kDay - 3600;
    ctx.intervalEnd = kDay + 24 * 3600;
    EXPECT_GT(api.open(&ctx), 0);
    while (api.read(&ctx) == 1) {
        std::vector<std::string> names;
        for (const ZkdCtxDsk *d = ctx.diskList; d; d = d->next) names.push_back(Text(d->diskName));
        // The order of the reader's list is no part of the comparison, so names are sorted.
        std::sort(names.begin(), names.end());
        view.disks.push_back(names);
        // An interval may come without a configuration. The view keeps the values of the last one
        // that was delivered.
        if (const ZkdCtxCfg *c = ctx.config) {
            view.node = Text(c->nodeName);
            view.platform = Text(c->platform);
            view.system = Text(c->systemName);
            view.release = Text(c->osRelease);
            view.collector = Text(c->collectorName);
            view.version = Text(c->collectorVersion);
            view.cpus = c->cpuCount;
            view.interval = static_cast<int>(c->intervalLength);
        }
    }
    // The view holds strings of its own by now, so closing the context and resetting the reader
    // cannot take its contents away.
    api.close(&ctx);
    api.reset();
    return view;
}

// One platform: its file, how it is written, its reader, and where the
// configuration line of its export holds each value.
struct PlatformCase {
    const char *name;
    // Writes the file when the test calls it, not when the case is built, because the path lies in
    // a directory made for that case.
    std::function<void(const std::string &path)> write;
    vtest::ZkdReaderApi reader;   // its stem: the file name before the day
    // The configuration line: its tag ("": the line before the first interval,
    // which has none), and where it holds each value.
    const char *configTag;
    // Positions count from 0 in the result of Fields. With a tag in place 0 the node name is at 1
    // on most platforms; the Linux line has no tag, so its positions are one lower throughout.
    int sysname, ncpus, platform, osname, osvers, collname, collvers, dump_rate;
};

// The disks of dump i: two names that change with the dump.
std::vector<std::string> DiskNames(int i) { return {"disk" + std::to_string(i) + "a", "disk" + std::to_string(i) + "b"}; }

// Writes one disk record for each name of dump i and sets the name field alone. The number of that
// field depends on the platform's layout: 201 in most cases, 1 for ESX.
template <typename Layout>
void WriteDisks(vtest::ZkdFileBuilder &f, int i, const Layout &layout, int nameField) {
    for (const std::string &name : DiskNames(i)) {
        vtest::ZkdClassLayout l = layout;
        f.Data(l, {{nameField, name}});
    }
}

// Builds the cases with the same facts in each: node "agree", an interval of 300 and 3 processors.
// The test checks these against fixed values as well, so a new case has to keep them, along with a
// file name stem that holds the node.
std::vector<PlatformCase> Cases() {
    std::vector<PlatformCase> cases;
    cases.push_back({"Solaris",
                     [](const std::string &path) {
                         vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
                         vtest::SolarisHead(f, {.version = "P730", .node = "agree", .interval = 300, .cpuCount = 3});
                         // The record that opens an interval differs by platform. It is type 7
                         // with its time in field 701 here, type 6 with 601 in the converter's
                         // file below, and type 2 with field 1 for ESX.
                         vtest::AppendDumps(f, vtest::SolarisLayout(7), 701, kDay, kDumps, 300,
                                            [](vtest::ZkdFileBuilder &b, int i) {
                                                WriteDisks(b, i, vtest::SolarisLayout(2), 201);
                                            });
                         f.Save(path);
                     },
                     {zkdsolGetFileDataAll, zkdsolOpenDataContext, zkdsolReadDataContext, zkdsolCloseDataContext,
                      zkdsolResetReader, "wqhsx_agree_"},
                     "ZKD_CONFIG", 1, 3, 4, 5, 6, 8, 9, 13});
    for (const std::string version : {"P910", "P910_64", "P720", "P300_64"}) {
        // The version is captured by value in both lambdas, since the loop variable is gone by the
        // time the case is written.
        cases.push_back({"AIX",
                         [version](const std::string &path) {
                             vtest::AixDumps(path, kDay, kDumps,
                                             {.version = version, .node = "agree", .interval = 300, .cpuCount = 3},
                                             [version](vtest::ZkdFileBuilder &b, int i) {
                                                 WriteDisks(b, i, vtest::AixLayout(2, version), 201);
                                             },
                                             300);
                         },
                         {zkdaixGetFileDataAll, zkdaixOpenDataContext, zkdaixReadDataContext, zkdaixCloseDataContext,
                          zkdaixResetReader, "wqha_agree_"},
                         "ZKD_CONFIG", 1, 3, 4, 5, 6, 8, 9, 13});
    }
    // The MeasureWare converter's AIX files place the processor count before
    // the platform: their header list says so, and both programs follow it.
    cases.push_back({"AIX (converter's field order)",
                     [](const std::string &path) {
                         const std::string version = "P720_64";
                         vtest::ZkdFileBuilder f(ZKD_BIG_ENDIAN);
                         f.Version(version);
                         // The configuration layout is taken from the ConfigClass_AIX table and
                         // used twice, for the description in the header list and for the record
                         // itself. The two must be the same layout, or a reader that follows the
                         // list would take the fields from wrong places.
                         const vtest::ZkdClassLayout cfg = vtest::ZkdLayoutFromTable(5, ConfigClass_AIX);
                         for (int type : vtest::AixTypes(version))
                             f.DescribeAs(type, type == 5 ? cfg : vtest::AixLayout(type, version));
                         // Fields are given by number, and some of the layout, such as 505 and
                         // 508, are left out. The node, the 3 processors and the interval of 300
                         // repeat the facts of the other cases.
                         f.Data(cfg, {{501, version},
                                      {502, "MeasureWare"},
                                      {503, 4194304},
                                      {504, "IBM,9117-MMA"},
                                      {506, 3},
                                      {507, "agree"},
                                      {509, "AIX"},
                                      {510, "7.1"},
                                      {514, 300}});
                         vtest::AppendDumps(f, vtest::AixLayout(6, version), 601, kDay, kDumps, 300,
                                            [&](vtest::ZkdFileBuilder &b, int i) {
                                                WriteDisks(b, i, vtest::AixLayout(2, version), 201);
                                            });
                         f.Save(path);
                     },
                     {zkdaixGetFileDataAll, zkdaixOpenDataContext, zkdaixReadDataContext, zkdaixCloseDataContext,
                      zkdaixResetReader, "wqha_agree_"},
                     "ZKD_CONFIG", 1, 3, 4, 5, 6, 8, 9, 13});
    for (const std::string version : {"P730", "P720_64"}) {
        cases.push_back({"HP-UX",
                         [version](const std::string &path) {
                             vtest::HpuxDumps(path, kDay, kDumps,
                                              {.version = version, .node = "agree", .interval = 300, .cpuCount = 3},
                                              [version](vtest::ZkdFileBuilder &b, int i) {
                                                  WriteDisks(b, i, vtest::HpuxLayout(2, version), 201);
                                              },
                                              300);
                         },
                         {zkdhpuxGetFileDataAll, zkdhpuxOpenDataContext, zkdhpuxReadDataContext,
                          zkdhpuxCloseDataContext, zkdhpuxResetReader, "wqhh_agree_"},
                         "ZKD_CONFIG", 1, 3, 4, 5, 6, 8, 9, 13});
    }
    cases.push_back({"Linux",
                     [](const std::string &path) {
                         vtest::LinuxDumps({.node = "agree", .interval = 300, .cpuCount = 3}, kDay, kDumps,
                                           [](vtest::ZkdFileBuilder &b, int i) {
                                               WriteDisks(b, i, vtest::LinuxLayout(2, 730, false), 201);
                                           },
                                           300)
                             .Save(path);
                     },
                     {zkdlinuxGetFileDataAll, zkdlinuxOpenDataContext, zkdlinuxReadDataContext,
                      zkdlinuxCloseDataContext, zkdlinuxResetReader, "wqhl_agree_"},
                     "", 0, 2, 3, 4, 5, 7, 8, 12});
    cases.push_back({"Tru64",
                     [](const std::string &path) {
                         vtest::Tru64Dumps({.node = "agree", .interval = 300, .cpuCount = 3}, kDay, kDumps,
                                           [](vtest::ZkdFileBuilder &b, int i) {
                                               WriteDisks(b, i, vtest::Tru64Layout(2, 720), 201);
                                           },
                                           300)
                             .Save(path);
                     },
                     {zkdunixGetFileDataAll, zkdunixOpenDataContext, zkdunixReadDataContext, zkdunixCloseDataContext,
                      zkdunixResetReader, "wqh_agree_"},
                     "ZKD_CONFIG", 1, 3, 4, 5, 6, 8, 9, 13});
    cases.push_back({"ESX",
                     [](const std::string &path) {
                         vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
                         vtest::EsxHead(f, {.node = "agree", .cpuCount = 3, .interval = 300});
                         vtest::AppendDumps(f, vtest::EsxLayout(2), 1, kDay, kDumps, 300,
                                            [](vtest::ZkdFileBuilder &b, int i) {
                                                WriteDisks(b, i, vtest::EsxLayout(6), 1);
                                            });
                         f.Save(path);
                     },
                     {zkdesxGetFileDataAll, zkdesxOpenDataContext, zkdesxReadDataContext, zkdesxCloseDataContext,
                      zkdesxResetReader, "wqhv_agree_"},
                     "ZKD_CONFIG", 2, 3, 5, 6, 7, 8, 9, 14});
    return cases;
}

TEST(ExportAgrees, EveryPlatformExportsWhatItsReaderReads) {
    for (const PlatformCase &c : Cases()) {
        // A directory for each case, so the export finds the one file written for it and no series
        // of the platform before.
        vtest::TempDir dir;
        // The name is the stem, the day and a running part, such as wqha_agree_2012Feb22.zkd-1.
        const std::string path = dir.file(std::string(c.reader.stem) + "2012Feb22.zkd-1");
        c.write(path);
        const ReaderView view = ReadWithReader(c.reader, path);
        SCOPED_TRACE(std::string(c.name) + " " + view.version);
        // Without this an empty delivery would pass, as the last loop over the reader's disks
        // would have nothing to compare.
        ASSERT_FALSE(view.disks.empty());

        const auto run = RunExport(dir, "agree", "22-Feb-2012:00:00", "22-Feb-2012:23:59");
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        EXPECT_EQ(run.result.err, "");

        std::vector<std::vector<std::string>> config;
        std::vector<std::vector<std::string>> disks;
        int intervals = 0;
        const auto lines = Lines(run.csv);
        // The record lines start at the fourth line of the CSV; the three before them are passed
        // over.
        for (std::size_t i = 3; i < lines.size(); ++i) {
            const auto fields = Fields(lines[i]);
            // For a platform without a configuration tag, any line ahead of the first interval
            // counts as configuration. A stray line there makes two and fails the size check
            // below.
            const bool untagged_config = !*c.configTag && intervals == 0 && fields[0] != "ZKD_INTERVAL";
            if (fields[0] == c.configTag || untagged_config) config.push_back(fields);
            if (fields[0] == "ZKD_INTERVAL") {
                ++intervals;
                // A new interval opens a new list, and disk lines go to the newest one. Field 3 is
                // the disk name, after the tag, the interval number and the time.
                disks.emplace_back();
            }
            if (fields[0] == "ZKD_DISK" && !disks.empty()) disks.back().push_back(fields.at(3));
        }
        ASSERT_EQ(config.size(), 1u) << run.csv;
        const auto &cfg = config[0];
        // at() throws when the line is shorter than the position, which fails the test instead of
        // reading past the end.
        EXPECT_EQ(cfg.at(static_cast<std::size_t>(c.sysname)), view.node);
        EXPECT_EQ(cfg.at(static_cast<std::size_t>(c.ncpus)), std::to_string(view.cpus));
        EXPECT_EQ(cfg.at(static_cast<std::size_t>(c.platform)), view.platform);
        EXPECT_EQ(cfg.at(static_cast<std::size_t>(c.osname)), view.system);
        EXPECT_EQ(cfg.at(static_cast<std::size_t>(c.osvers)), view.release);
        EXPECT_EQ(cfg.at(static_cast<std::size_t>(c.collname)), view.collector);
        EXPECT_EQ(cfg.at(static_cast<std::size_t>(c.collvers)), view.version);
        EXPECT_EQ(cfg.at(static_cast<std::size_t>(c.dump_rate)), std::to_string(view.interval));
        // Agreement alone would also hold if both programs read the same wrong value, so the
        // reader's view is compared with what was written.
        EXPECT_EQ(view.node, "agree");
        EXPECT_EQ(view.cpus, 3);
        EXPECT_EQ(view.interval, 300);

        // Every dump is an interval of the export, with its own disks; every
        // disk the reader delivered (it groups dumps by its own rule) is one
        // of them.
        ASSERT_EQ(intervals, kDumps) << run.csv;
        std::vector<std::string> exported;
        for (int i = 0; i < kDumps; ++i) {
            auto &d = disks[static_cast<std::size_t>(i)];
            std::sort(d.begin(), d.end());
            // Names carry the number of their dump, so interval 2 must hold exactly disk2a and
            // disk2b, and a disk put into a neighbouring interval shows up as a difference.
            EXPECT_EQ(d, DiskNames(i)) << run.csv;
            // The names of all intervals are gathered, because the reader's intervals need not
            // match the dumps one to one.
            exported.insert(exported.end(), d.begin(), d.end());
        }
        for (const auto &interval : view.disks)
            for (const std::string &name : interval)
                EXPECT_NE(std::find(exported.begin(), exported.end(), name), exported.end()) << name;
    }
}

// A configuration record or field list that lies fails the run with the
// record named, and leaves no CSV file.
TEST(ExportAgrees, LyingConfigurationRecordsFailTheRun) {
    using B = vtest::ZkdFileBuilder;
    struct Case {
        const char *name;
        // Writes what follows the version record: the part that lies. The valid interval record
        // after it is the same for both cases.
        std::function<void(B &)> head;
        const char *message;
    };
    const auto cfg = vtest::HpuxLayout(5, "P730");
    const std::vector<Case> cases = {
        {"a text past the record's end",
         [&](B &f) {
             f.Describe(cfg);
             // The layout is described as it is and the payload is cut to 12 bytes, too few for
             // the second text, which alone has 22 characters. The length given for that text thus
             // points beyond the record.
             const std::string whole = f.Payload(cfg, {{501, "P730"}, {502, "Tezo Ruzidoz for HP-UX"}});
             f.Record(5, whole.substr(0, 12));
         },
         "damaged record of type 5 at offset"},
        {"a field list that is not whole fields",
         [&](B &f) { f.Record(500, f.I32(501) + "xy"); },
         "damaged record of type 500 at offset"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        vtest::TempDir dir;
        B f(ZKD_BIG_ENDIAN);
        f.Version("P730");
        c.head(f);
        // An interval inside the window that is asked for, so the run does not fail for want of
        // data.
        f.Data(vtest::HpuxLayout(6, "P730"), {{601, static_cast<std::int64_t>(kDay)}});
        f.Save(dir.file("wqhh_agree_2012Feb22.zkd-1"));
        const auto run = RunExport(dir, "agree", "22-Feb-2012:00:00", "22-Feb-2012:23:59");
        EXPECT_EQ(run.result.status, 1);
        // The message names the record type and goes on with an offset, so the text is looked for
        // up to that number.
        EXPECT_NE(run.result.err.find(c.message), std::string::npos) << run.result.err;
        EXPECT_FALSE(run.written);
    }
}

}  // namespace

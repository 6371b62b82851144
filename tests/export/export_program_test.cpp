// tezo_export's command line, its failures and the shipped sample series.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "export_fixture.h"

using exporttest::Lines;
using exporttest::RunExport;

namespace {

// Starts the program with just the given arguments. Unlike RunExport it adds no folder, CSV path
// or time zone, so a test that depends on those must pass them itself.
vtest::RunResult Export(const std::vector<std::string> &args, const std::vector<std::string> &env = {}) {
    std::vector<std::string> argv = {vtest::BuiltProgram("tezo_export")};
    argv.insert(argv.end(), args.begin(), args.end());
    return vtest::Run(argv, {}, env);
}

TEST(ExportProgram, HelpPrintsTheUsageAndEndsWell) {
    const auto r = Export({"-help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\nUsage\t:\n\ntezo_export -help | -verbose \n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\t-zkdunix : process tezo_ruzidoz data \n"), std::string::npos);
}

TEST(ExportProgram, WrongCommandLinesFail) {
    vtest::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        const char *message;
    };
    const Case cases[] = {
        // "-be" is no longer than the option's minimum: it matches nothing, and
        // the date after it is a second unknown word.
        {{"-be", "01-Mar-2010:00:00"}, "unknown option -be, ignored. \nunknown option 01-Mar-2010:00:00, ignored. \n"},
        {{"-csvx", "a.csv"}, "unknown option -csvx, ignored. \n"},
        {{"-path", dir.path(), "-csv"}, "-out option requires an argument\n"},
        {{"-path"}, "-path option requires an argument\n"},
        {{"-path", dir.path(), "-begin", "yesterday"}, "invalid date yesterday"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.front());
        const auto r = Export(c.args);
        EXPECT_NE(r.status, 0);
        // The message may stand among other output, so it is searched for and not compared with
        // the whole text.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // One folder serves all the cases, so a file left behind by one of them would also fail
        // those after it.
        EXPECT_TRUE(exporttest::DirEntries(dir.path()).empty());
    }
}

TEST(ExportProgram, UnwritableCsvFolderAndMissingFiles) {
    vtest::TempDir dir;
    // The folder holds no collector file at this point, and still the failure to open the CSV is
    // what must be reported.
    const auto r = Export({"-path", dir.path(), "-host", "h", "-csv", dir.file("no/such/dir/out.csv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error opening " + dir.file("no/such/dir/out.csv") + " : "), std::string::npos) << r.err;

    // The message names the host, the period, the folder and each file tried
    // with the reason it cannot be read.
    mkdir(dir.file("wqhsx_h_2010Mar03.zkd-1").c_str(), 0755);
    // The link points to its own name, so opening it fails with the system's error for too many
    // links. That gives a file which exists by name but cannot be read.
    symlink("wqhs_h_2010Mar04.zkd-1", dir.file("wqhs_h_2010Mar04.zkd-1").c_str());
    // The period covers four days, each with its own reason: nothing at all on the 1st and 2nd, a
    // folder on the 3rd and the looping link on the 4th. The days without an entry are listed
    // under the plain prefix wqh_.
    const auto none = RunExport(dir, "h", "01-Mar-2010:00:00", "04-Mar-2010:23:59");
    EXPECT_NE(none.result.status, 0);
    EXPECT_NE(none.result.err.find("Unable to open data collector context: no collector file of host h from "
                                   "01-Mar-2010:00:00 to 04-Mar-2010:23:59 in " +
                                   dir.path() + " can be read\n  " + dir.path() +
                                   "/wqh_h_2010Mar01.zkd-1: not found\n  " + dir.path() +
                                   "/wqh_h_2010Mar02.zkd-1: not found\n"),
              std::string::npos)
        << none.result.err;
    EXPECT_NE(none.result.err.find("/wqhsx_h_2010Mar03.zkd-1: not a file\n  " + dir.path() +
                                   "/wqhs_h_2010Mar04.zkd-1: Too many levels of symbolic links\n"),
              std::string::npos)
        << none.result.err;
    // A run that finds no readable input leaves no CSV behind, not even one with the headings
    // alone.
    EXPECT_FALSE(none.written);
    // The three days are tried by the plain prefix.
    EXPECT_NE(none.result.out.find("Files..: " + dir.path() + "/wqh_h_2010Mar02.zkd-1 \n"), std::string::npos)
        << none.result.out;
}

TEST(ExportProgram, DefaultsAreYesterdayAndTheDataFolder) {
    vtest::TempDir root;
    mkdir(root.file("data").c_str(), 0755);
    // No period and no CSV path are given, so the program has to print its own defaults. There is
    // no data for this host, so only the printed settings are checked and not the status.
    const auto r = Export({"-verbose", "-host", "h"}, {"VANTREL_LIBRARY=" + root.path()});
    std::time_t now = std::time(nullptr) - 86400;
    struct tm tm {};
    localtime_r(&now, &tm);
    char day[32];
    // Gives the date in the form the options take, such as 01-Mar-2010.
    std::strftime(day, sizeof day, "%d-%b-%Y", &tm);
    EXPECT_NE(r.out.find("Begin:  " + std::string(day) + ":00:00 \n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("End:    " + std::string(day) + ":23:59 \n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("CSV:    " + root.path() + "/data/tezo_export.csv \n"), std::string::npos) << r.out;
}

// The shipped sample: every line parses, one field count per tag, the
// numeric columns are numbers and every dump is an interval.
TEST(ExportProgram, ShippedSampleExports) {
    vtest::TempDir dir;
    const std::string sample = std::string(VANTREL_SOURCE_DIR) + "/data/sample";
    const auto r = Export({"-path", sample, "-host", "saturn", "-begin", "01-Dec-2026:08:00", "-end",
                           "01-Dec-2026:12:00", "-csv", dir.file("out.csv")},
                          {"TZ=UTC"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The slice [3:] drops the raw headings. For the rest, column 1 must be a whole number, column
    // 2 is the time and is passed over, and the columns from 3 on must be numbers except under the
    // tags that also carry names. It prints the number of intervals and the sorted tags.
    const std::string script =
        "import csv, sys\n"
        "tags = {}\n"
        "text = ('ZKD_CONFIG', 'ZKD_INTERVAL')\n"
        "rows = list(csv.reader(open(sys.argv[1], newline=''), skipinitialspace=True, strict=True))[3:]\n"
        "for row in rows:\n"
        "    tag = row[0].strip()\n"
        "    assert tags.setdefault(tag, len(row)) == len(row), tag\n"
        "    if tag in text: continue\n"
        "    int(row[1])\n"
        "    for v in row[3:]:\n"
        "        try: float(v)\n"
        "        except ValueError:\n"
        "            assert tag in ('ZKD_DISK', 'ZKD_FILESYS', 'ZKD_PROCESS', 'ZKD_NIC') or "
        "tag.startswith('ZKD_PROCESSOR'), (tag, v)\n"
        "print(sum(1 for row in rows if row[0].strip() == 'ZKD_INTERVAL'), sorted(tags))\n";
    const auto py = vtest::Run({exporttest::kPython, "-c", script, dir.file("out.csv")});
    // A failed assert in the script ends Python with a nonzero status, and the error text then
    // names the tag.
    ASSERT_EQ(py.status, 0) << py.err;
    // Four hours of one-minute dumps.
    const std::string csv = vtest::ReadFile(dir.file("out.csv"));
    int intervals = 0;
    // Each comparison adds 1 or 0. The comma in the prefix keeps out longer tags.
    for (const std::string &line : Lines(csv)) intervals += line.rfind(" ZKD_INTERVAL,", 0) == 0;
    EXPECT_NE(r.out.find("Total records: " + std::to_string(intervals) + " \n"), std::string::npos);
    EXPECT_GT(intervals, 0);
    // Python prints the list with quotes around each tag, so the quotes make this an exact match
    // and ZKD_CPU64 would not satisfy it.
    EXPECT_NE(py.out.find("'ZKD_CPU'"), std::string::npos) << py.out;
    EXPECT_NE(py.out.find("'ZKD_PROCESS'"), std::string::npos) << py.out;
    EXPECT_NE(py.out.find("'ZKD_DISK'"), std::string::npos) << py.out;

    // The analyzer's dump of the same file shows the same CPU, disk and
    // process figures.
    const std::string sampleFile = sample + "/wqhsx_saturn_2026Dec01.zkd-1";
    // The same period and the same time zone as for the export, so both programs pick the same
    // dumps and write the same times. The classes limit the dump to the figures that are compared.
    const auto dump =
        vtest::Run({vtest::BuiltProgram("tezo_rivovav"), "-zkdunix", sampleFile, "-begin", "01-Dec-2026:08:00", "-end",
                    "01-Dec-2026:12:00", "-dump", dir.file("dump.csv"), "-class", "cpu,dsk,prc"},
                   {}, {"TZ=UTC", "VANTREL_LIBRARY=" + vtest::StageRoot()}, dir.path());
    ASSERT_EQ(dump.status, 0) << dump.out << dump.err;
    const auto agree =
        vtest::Run({exporttest::kPython, std::string(VANTREL_SOURCE_DIR) + "/tests/export/dump_agrees.py",
                    dir.file("out.csv"), dir.file("dump.csv")});
    // Any other output means that the two files differ or that the script failed; its error text
    // is then shown.
    EXPECT_EQ(agree.out, "agree\n") << agree.err;
}

}  // namespace

namespace {

// Files of every platform made of records with random types and bodies, and
// of random bytes: the run ends with 0 or 1 and a message, never a crash.
TEST(ExportProgram, RandomRecordsNeverCrash) {
    // The fixed start value gives the same files on every run, so a failure can be repeated. The
    // state is not reset between files, so each one gets different content.
    std::uint64_t state = 42;
    auto next = [&state](std::uint64_t range) {
        // Unsigned arithmetic wraps round by definition. The result is taken from the high bits
        // because the low bits of such a generator repeat after short cycles.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (state >> 33) % range;
    };
    for (const std::string prefix : {"wqhs_", "wqhsx_", "wqhh_", "wqha_", "wqhl_", "wqhv_", "wqh_"}) {
        // Kind 0 writes properly framed records with random contents, which get as far as the code
        // for single record types. Kind 1 writes loose bytes, so that the framing itself is
        // random.
        for (int kind = 0; kind < 2; ++kind) {
            SCOPED_TRACE(prefix + (kind ? " bytes" : " records"));
            vtest::TempDir dir;
            // The byte order is asked for by file name, so the records are framed in the order
            // that belongs to the prefix.
            const ZkdByteOrder order = ZkdByteOrderOfPath((prefix + "x").c_str());
            vtest::ZkdFileBuilder f(order);
            for (int i = 0; i < 400; ++i) {
                // Lengths start at 0, so empty bodies occur too, and many bodies will be shorter
                // or longer than the record type calls for.
                std::string body(next(kind ? 64 : 300), '\0');
                for (char &c : body) c = static_cast<char>(next(256));
                if (kind)
                    f.Bytes(body);
                else
                    f.Record(static_cast<int>(next(30)), body);
            }
            f.Save(dir.file(prefix + "r_2010Mar01.zkd-1"));
            const auto run = RunExport(dir, "r", "01-Mar-2010:00:00", "01-Mar-2010:23:59");
            // Random content may or may not yield something to export, so both endings are
            // accepted.
            EXPECT_TRUE(run.result.status == 0 || run.result.status == 1) << run.result.status << run.result.err;
        }
    }
}

}  // namespace

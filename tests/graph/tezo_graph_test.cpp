// tezo_graph run as a user would, on the shipped sample.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "di_graphs.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "test_support.h"
#include "zkd_reader.h"

namespace {

// The path is built on the compile-time source folder, so the tests do not depend on the working
// directory. The period in Args, the CSV dates and the host name "saturn" expected below all go
// with this one sample.
const std::string kSample = std::string(VANTREL_SOURCE_DIR) + "/data/sample/wqhsx_saturn_2026Dec01.zkd-1";

// Puts the program first, then the sample and a fixed four-hour period, and the case's own options
// last. That order lets a case end on an option without its value. A case that needs another
// period, or none, builds its whole argument list itself.
std::vector<std::string> Args(std::vector<std::string> extra) {
    std::vector<std::string> argv = {vtest::BuiltProgram("tezo_graph"), "-zkdunix", kSample, "-begin",
                                     "01-Dec-2026:08:00:00",           "-end",     "01-Dec-2026:12:00:00"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
}

// Reads the bytes as they are, without newline translation. A file that cannot be opened gives an
// empty string, so a missing output shows up as a failed comparison in the caller and not as an
// error here.
std::string Slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every failure of stat counts as "not there", and a folder counts as existing just as a file
// does.
bool Exists(const std::string &path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0;
}

// Files left in a folder.
int Entries(const std::string &dir) {
    // A subfolder counts as one entry and is not descended into. A folder that cannot be opened
    // also gives 0.
    int n = 0;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) ++n;
        closedir(d);
    }
    return n;
}

// "WxH FORMAT" of an image as ImageMagick reads it.
std::string Identify(const std::string &path) {
    const vtest::RunResult r = vtest::Run({"/usr/bin/identify", "-format", "%wx%h %m", path});
    // On failure the reason takes the place of the size, so the caller's comparison fails with
    // identify's own message in the report.
    return r.status == 0 ? r.out : "unreadable: " + r.err;
}

std::string Artefacts() {
    const char *dir = std::getenv("VANTREL_SCREENSHOTS");
    // A variable that is set but empty is treated as unset and falls back to the build folder.
    const std::string path = dir && *dir ? dir : std::string(VANTREL_BINARY_DIR) + "/screenshots";
    // The result is ignored because the folder is normally there from an earlier run. mkdir makes
    // just the last level, so the parent must exist already.
    mkdir(path.c_str(), 0755);
    return path;
}

// Works in two halves: the program writes the CSV in a process of its own, then the same file and
// period go through the series builder in this process, and the two are compared row by row. The
// period strings of both halves must stay equal.
TEST(TezoGraph, CsvOfTheOverallCpuMatchesTheBuilder) {
    vtest::TempDir dir;
    const std::string out = dir.file("g.csv");
    const vtest::RunResult r = vtest::Run(Args({"-item", "Overall CPU Utilization", "-type", "csv", "-graph", out}));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::istringstream csv(Slurp(out));
    std::vector<std::string> lines;
    // A final newline adds no empty line here, so the number of lines is the header plus the rows,
    // which the later count relies on.
    for (std::string line; std::getline(csv, line);) lines.push_back(line);
    ASSERT_GT(lines.size(), 200u);
    EXPECT_EQ(lines[0], "Vantrel Export Graph V9.2");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The end of the period is left unchecked.
    EXPECT_EQ(lines[1].rfind("Time Period: From Tue Dec 01 08:00 UTC 2026 To ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "Host Name: saturn,");
    EXPECT_EQ(lines[3], "Main Overlay: Overall CPU Utilization");
    EXPECT_EQ(lines[4], "Additional Overlay:  ");
    EXPECT_EQ(lines[5], "Time,  CPU Active");
    EXPECT_EQ(lines[6], "12/01/2026 08:00:00,    0.00");
    EXPECT_EQ(lines.back().substr(lines.back().size() - 6), "  0.00");

    // The rows are the builder's CPU series.
    zkdsolResetReader();
    // The builder now runs inside the test process, so whatever an earlier test left in the reader
    // and the graph run is cleared first.
    zkdResetAllDataCtx();
    DiResetGraphRun();
    DiCmdLine request{};
    // Strings of a request come from LibValloc because DiFreeCmdLine is called on the request at
    // the end; a literal or the buffer of a std::string must not be put there. The extra byte
    // holds the terminator.
    auto copy = [](const char *t) {
        auto *c = static_cast<char *>(LibValloc(std::strlen(t) + 1));
        std::strcpy(c, t);
        return c;
    };
    request.flags = DI_FLAG_ZKDUNIX;
    request.zkdunix_path = copy(kSample.c_str());
    request.start_time_str = copy("01-Dec-2026:08:00:00");
    request.end_time_str = copy("01-Dec-2026:12:00:00");
    // The seconds format matches the strings above, which end in ":00" seconds. Both strings have
    // to be set before this call, and the builder needs its result.
    ASSERT_EQ(define_tm_time(&request, LIB_TIME_DAY_SECONDS), 1);
    // The builder's messages are caught and dropped to keep them out of the test's output.
    testing::internal::CaptureStderr();
    auto set = zkdunixGetZKDSOLARISData(&request);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(set, nullptr);
    const float *cpu = set->tree->Item("CPU")->chart_data->Set(0);
    const int points = set->tree->Item("CPU")->chart_data->npoints;
    // Six header lines, 0 to 5, come before one row for each point. This has to be an ASSERT,
    // since the loop indexes lines by the number of points.
    ASSERT_EQ(static_cast<int>(lines.size()), 6 + points);
    // The first and last rows are left out: they are expected as 0.00 above, whatever the series
    // holds there.
    for (int i = 1; i + 1 < points; ++i) {
        const double value = std::atof(lines[6 + i].substr(lines[6 + i].find(',') + 1).c_str());
        // A negative point is expected in the file as 0. The file has two decimals, so rounding
        // alone can put a value off by 0.005; the tolerance is just above that.
        EXPECT_NEAR(value, std::max(cpu[i], 0.0f), 0.006) << i;
    }
    DiFreeCmdLine(&request);
}

TEST(TezoGraph, ImagesHaveTheirSizesAndLeaveNoTemporaryFiles) {
    vtest::TempDir dir, tmp;
    // The program's temporary folder is pointed at an empty one of the test's own, so that
    // anything left behind can be counted.
    const std::vector<std::string> env = {"TMPDIR=" + tmp.path()};
    struct Case {
        std::vector<std::string> options;
        const char *file;
        const char *identified;
    };
    // At 96 pixels to the inch, a plain 10 by 7 means inches and gives 960x672. 25cm is 25 / 2.54
    // * 96 = 944.9, rounded to 945, and 18cm gives 680. Without sizes the picture is 1056x816,
    // that is 11 by 8.5 inches. "GIF" shows that the type's case does not matter.
    const Case cases[] = {
        {{"-type", "gif", "-width", "10", "-height", "7"}, "a.gif", "960x672 GIF"},
        {{"-type", "GIF", "-width", "25cm", "-height", "18cm"}, "b.gif", "945x680 GIF"},
        {{"-type", "jpg"}, "c.jpg", "1056x816 JPEG"},
    };
    for (const Case &c : cases) {
        // The title is given without blanks or capitals on purpose, and must still find "Overall
        // CPU Utilization".
        std::vector<std::string> extra = {"-item", "overallcpuutilization", "-graph", dir.file(c.file)};
        extra.insert(extra.end(), c.options.begin(), c.options.end());
        const vtest::RunResult r = vtest::Run(Args(extra), {}, env);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(Identify(dir.file(c.file)), c.identified);
    }
    EXPECT_EQ(Entries(tmp.path()), 0);
    // One picture for each case above, so a new case changes this number. The count has to come
    // before d.ps is written to the same folder.
    EXPECT_EQ(Entries(dir.path()), 3);

    const vtest::RunResult ps = vtest::Run(Args({"-item", "Overall CPU Utilization", "-type", "ps", "-graph",
                                                 dir.file("d.ps")}));
    ASSERT_EQ(ps.status, 0) << ps.err;
    EXPECT_EQ(Slurp(dir.file("d.ps")).rfind("%!PS-Adobe", 0), 0u);
    // The header check sees just the first bytes. Ghostscript interprets the whole file and draws
    // nothing, so a PostScript error further on shows in its exit status.
    const vtest::RunResult gs =
        vtest::Run({"/usr/bin/gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=nullpage", dir.file("d.ps")});
    EXPECT_EQ(gs.status, 0) << gs.out << gs.err;
}

TEST(TezoGraph, ByModeWithTheMemoryOverlayIsKeptAsAnArtefact) {
    const std::string keep = Artefacts();
    for (const char *type : {"gif", "jpg"}) {
        // The names are fixed and lie outside any TempDir, so the pictures outlive the test and
        // the next run replaces them.
        const std::string out = keep + "/tezo_graph_by_mode_overlay." + type;
        const vtest::RunResult r = vtest::Run(Args({"-item", "Overall CPU Utilization By Mode", "-overlay",
                                                    "Memory Utilization@Utilized Memory", "-type", type, "-graph",
                                                    out}));
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        // Eight characters cover the size alone, so one check serves both GIF and JPEG.
        EXPECT_EQ(Identify(out).substr(0, 8), "1056x816");
    }
    // The overlay in CSV: the main traces' own shares and the overlay last.
    vtest::TempDir dir;
    // The overlay is named as graph title, "@", trace name. The graph title then appears in the
    // "Additional Overlay" line and the trace name as the last column.
    const vtest::RunResult r = vtest::Run(Args({"-item", "Overall CPU Utilization By Mode", "-overlay",
                                                "Memory Utilization@Utilized Memory", "-type", "csv", "-graph",
                                                dir.file("o.csv")}));
    ASSERT_EQ(r.status, 0);
    const std::string csv = Slurp(dir.file("o.csv"));
    EXPECT_NE(csv.find("Additional Overlay: Memory Utilization\n"), std::string::npos);
    EXPECT_NE(csv.find("Time,  User,  System,  Utilized Memory\n"), std::string::npos);
}

// A graph file that cannot be written whole (the disk full, here a file-size
// limit) or cannot be made at all fails the run in every output format
// with the file's name and the reason, and leaves nothing of it.
TEST(TezoGraph, AFileThatCannotBeWrittenIsNamedWithTheReason) {
    vtest::TempDir dir;
    for (const char *type : {"ps", "jpg", "gif", "csv"}) {
        SCOPED_TRACE(type);
        const std::string out = dir.file(std::string("full.") + type);
        vtest::RunResult r;
        {
            // The limit object lives for this block alone, and the program has to be started while
            // it exists. The run into the missing folder below comes after the block, so its
            // failure has a different cause.
            vtest::FileSizeLimit full(4096);
            r = vtest::Run(Args({"-item", "Overall CPU Utilization", "-type", type, "-graph", out}));
        }
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE((r.out + r.err).find("VANTREL-ERROR  Could not write graph file " + out +
                                       ": File too large; nothing of it is left"),
                  std::string::npos)
            << r.out << r.err;
        // The folder is shared by all four types, so a remnant of one type would also fail the
        // types after it.
        EXPECT_EQ(Entries(dir.path()), 0);

        // The folder "missing" is never made, so opening the file fails before anything is
        // written.
        const std::string nowhere = dir.file(std::string("missing/g.") + type);
        r = vtest::Run(Args({"-item", "Overall CPU Utilization", "-type", type, "-graph", nowhere}));
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE((r.out + r.err).find("VANTREL-ERROR  Could not open graph file " + nowhere +
                                       ": No such file or directory"),
                  std::string::npos)
            << r.out << r.err;
    }
}

TEST(TezoGraph, RefusalsWriteNothingAndFail) {
    vtest::TempDir dir;
    const std::string out = dir.file("x.gif");
    // The message is searched for in both output streams, as a part of the text. The usage flag
    // tells whether the option list must also appear, and that is looked for on standard output
    // alone.
    struct Case {
        std::vector<std::string> argv;
        const char *message;
        bool usage;
    };
    const std::string prog = vtest::BuiltProgram("tezo_graph");
    // Mistakes in the command line itself, such as a missing option, the type "jpeg" or a period
    // from 12:00 to 08:00, bring the usage. A well-formed request whose graph, trace or data file
    // is not found brings just the message. An overlay without "@" counts as a trace not found.
    const Case cases[] = {
        {Args({"-item", "No Such Graph", "-type", "gif", "-graph", out}), "Specified main graph not found.", false},
        {Args({"-item", "Overall CPU Utilization", "-overlay", "Memory Utilization", "-type", "gif", "-graph", out}),
         "Specified overlay trace not found.", false},
        {Args({"-item", "Overall CPU Utilization", "-overlay", "Nothing@x", "-type", "gif", "-graph", out}),
         "Specified overlay graph not found.", false},
        {Args({"-item", "Overall CPU Utilization", "-overlay", "Memory Utilization@Nothing", "-type", "gif",
               "-graph", out}),
         "Specified overlay trace not found.", false},
        {Args({"-type", "gif", "-graph", out}), "tezo_graph requires -item to specify graph", true},
        {Args({"-item", "Overall CPU Utilization", "-type", "gif"}), "tezo_graph requires -graph", true},
        {Args({"-item", "Overall CPU Utilization", "-type", "jpeg", "-graph", out}), "requires -type", true},
        {Args({"-item", "Overall CPU Utilization", "-type", "gif", "-bogus", "1", "-graph", out}),
         "unknown option -bogus", true},
        {Args({"-item", "Overall CPU Utilization", "-type", "gif", "-graph"}), "-graph_file requires an argument",
         true},
        {{prog, "-zkdunix", kSample, "-end", "01-Dec-2026:12:00:00", "-item", "Overall CPU Utilization", "-type",
          "gif", "-graph", out},
         "requires -begin", true},
        {{prog, "-zkdunix", kSample, "-begin", "01-Dec-2026:12:00:00", "-end", "01-Dec-2026:08:00:00", "-item",
          "Overall CPU Utilization", "-type", "gif", "-graph", out},
         "ends before it begins", true},
        {{prog, "-zkdunix", dir.file("wqhsx_none_2026Dec01.zkd-1"), "-begin", "01-Dec-2026:08:00:00", "-end",
          "01-Dec-2026:12:00:00", "-item", "Overall CPU Utilization", "-type", "gif", "-graph", out},
         "Data not found.", false},
    };
    for (const Case &c : cases) {
        const vtest::RunResult r = vtest::Run(c.argv);
        EXPECT_NE(r.status, 0) << c.message;
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << c.message << "\n" << r.out << r.err;
        EXPECT_EQ(r.out.find("tezo_graph accepts the following") != std::string::npos, c.usage) << c.message;
        EXPECT_FALSE(Exists(out)) << c.message;
        // Checking the folder as well as the file's name catches a partial or temporary file left
        // under another name.
        EXPECT_EQ(Entries(dir.path()), 0) << c.message;
    }
    // Help and no arguments: the usage, status 1.
    for (const std::vector<std::string> &argv : {std::vector<std::string>{prog}, {prog, "-help"}, {prog, "-?"}}) {
        const vtest::RunResult r = vtest::Run(argv);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("-overlay <overlayname>"), std::string::npos);
    }
}

}  // namespace

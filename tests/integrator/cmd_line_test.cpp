// The command line in the process (option table, abbreviations, defaults)
// and as whole runs of the built tezo_rivovav.
#include <sys/stat.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "di_cmdline.h"
#include "integrator_fixture.h"
#include "lib_memory.h"

namespace {

// Thrown in place of ending the process, carrying the status the program would have exited with.
struct ExitCalled {
    int status;
};

// Compared character for character, tabs and spelling included, both in the process and against
// the built program's output. A change to the program's usage text has to be made here as well.
const std::string kUsage =
    "\nTezo Rivovav and Reduce accept the following command line options:\n\n"
    "-mwa <directory>\t\t(MeasureWare export directory)\n"
    "-zkdunix <filename> \t\t(Tezo Ruzidoz data file)\n"
    "-mwa_to_zkd\t\t\t(convert mwa to ZKD-1)\n"
    "-host <hostname>\t\t(Hostname)\n"
    "-begin <DD-MMM-YYYY:HH:MM:SS>\n"
    "-end   <DD-MMM-YYYY:HH:MM:SS>\n\n"
    "-output <filename>\t\t(merg data file)(depricated)\n\n"
    "-report <filename>\t\t(ASCII report)\n"
    "-tabrpt\t\t\t\t Tabular report\n"
    "-merg <filename>\t\t(merg data file)\n\n"
    "-rootdir <install path>\t\t(installation path)\n\n"
    "-[no]motif\n";

// Runs the parser inside the test process. The exit hook turns an exit into an exception that
// Parse catches, so one test can try many command lines; request_, out_ and err_ hold the outcome
// of the last one.
class CmdLineTest : public IntegratorTest {
  protected:
    void SetUp() override {
        IntegratorTest::SetUp();
        // Throwing keeps the parser from going on past the point where it would have exited, which
        // a hook that simply returned would not do.
        old_hook_ = LibSetExitHook([](int status) { throw ExitCalled{status}; });
        di_program_kind = DI_KIND_ANALYZER;
    }
    void TearDown() override {
        // The old hook goes back first, so a later test that exits does not throw an exception
        // nobody catches. The program kind is reset because the summary builder's test changes it.
        LibSetExitHook(old_hook_);
        DiFreeCmdLine(&request_);
        di_program_kind = DI_KIND_ANALYZER;
        IntegratorTest::TearDown();
    }

    // Parses the arguments; answers the exit status, or -1 when parsing ended
    // normally.
    int Parse(std::vector<std::string> args) {
        // Releases what the previous call stored, so fields left from it cannot pass for results
        // of this one.
        DiFreeCmdLine(&request_);
        args.insert(args.begin(), "tezo_rivovav");
        std::vector<char *> argv;
        // The pointers lead into the strings of args, so nothing may be added to args after this
        // loop. The closing null is not part of the count passed below.
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int status = -1;
        try {
            ProcessUnixCommandLine(static_cast<int>(args.size()), argv.data(), &request_);
        } catch (const ExitCalled &e) {
            // Execution goes on after the catch, so the captures end on both ways out and the next
            // Parse can start its own.
            status = e.status;
        }
        out_ = testing::internal::GetCapturedStdout();
        err_ = testing::internal::GetCapturedStderr();
        return status;
    }

    // Cleared from the start, since the first Parse frees it before anything has been stored.
    DiCmdLine request_{};
    std::string out_, err_;
    LibExitHook old_hook_ = nullptr;
};

}  // namespace

TEST_F(CmdLineTest, AbbreviationsFollowTheOrderOfTesting) {
    struct Case {
        const char *argument;
        // Null also keeps the loop from adding a second argument.
        const char *value;   // null for options without one
        const char *field;
    };
    // An abbreviation goes to the first option tested that it fits: "-m" and "-me" mean the merg
    // file, and only "-mem" reaches the memory file. Likewise "-r" is the report and "-roo" the
    // root directory, while "-csv_m" is memory utilization and the memory mode needs
    // "-csv_memory_mo".
    const Case cases[] = {
        {"-", "m.out", "merg"},          {"-o", "m.out", "merg"},         {"-m", "m.out", "merg"},
        {"-me", "m.out", "merg"},        {"-mem", "w.memory", "memory"},  {"-mw", "exp", "mwa"},
        {"-mwa_t", nullptr, "mwa_flag"}, {"-h", "node1", "host"},          {"-r", "r.txt", "report"},
        {"-roo", "/opt/x", "root"},      {"-csv_", "io.csv", "csv_io"},   {"-csv_m", "mu.csv", "csv_memutil"},
        {"-csv_memory_mo", "mm.csv", "csv_memmode"}, {"-d", "d.txt", "dump"}, {"-class", "SYS", "class"},
        {"-tabrp", nullptr, "tabrpt"},   {"-zkd", "wqhsx_a_2026Dec01.zkd-1", "zkdunix"},
        {"-verb", nullptr, "verbose"},   {"-nomot", nullptr, "nomotif"}, {"-valid", nullptr, "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument);
        std::vector<std::string> args{c.argument};
        if (c.value) args.emplace_back(c.value);
        ASSERT_EQ(Parse(args), -1) << err_;
        const std::string f = c.field;
        if (f == "merg") {
            EXPECT_STREQ(request_.merg_filename, c.value);
        }
        if (f == "memory") {
            EXPECT_STREQ(request_.memory_file, c.value);
        }
        if (f == "mwa") {
            EXPECT_STREQ(request_.mwa_path, c.value);
            // Equality, not a bit test: naming a data source leaves no window or graph bit in the
            // flags.
            EXPECT_EQ(request_.flags, DI_FLAG_MWA);
        }
        if (f == "mwa_flag") {
            // This option takes no value; it sets the same flag as -mwa.
            EXPECT_EQ(request_.flags, DI_FLAG_MWA);
        }
        if (f == "host") {
            EXPECT_STREQ(request_.host, c.value);
        }
        if (f == "report") {
            EXPECT_STREQ(request_.report_filename, c.value);
        }
        if (f == "root") {
            EXPECT_STREQ(request_.root_dir, c.value);
            EXPECT_EQ(request_.root_known, 1);
        }
        // rfind with position 0 can only match at the start, which makes this a prefix test for
        // the three csv rows.
        if (f.rfind("csv_", 0) == 0) {
            ASSERT_NE(request_.csv_files, nullptr);
            EXPECT_STREQ(request_.csv_files->name, c.value);
            EXPECT_EQ(request_.flags, DI_FLAG_CSV);
            const std::int64_t code = f == "csv_io" ? DI_CSV_IO : f == "csv_memutil" ? DI_CSV_MEMORY_UTILIZATION
                                                                                     : DI_CSV_MEMORY_MODE;
            EXPECT_EQ(request_.csv_files->value, code);
        }
        if (f == "dump") {
            // The dump's file name shares the report's field, so only the flag tells the two
            // requests apart.
            EXPECT_STREQ(request_.report_filename, c.value);
            EXPECT_EQ(request_.flags, DI_FLAG_DUMP);
        }
        if (f == "class") {
            EXPECT_STREQ(request_.class_list, c.value);
        }
        if (f == "tabrpt") {
            EXPECT_EQ(request_.tabrpt, 1);
        }
        if (f == "zkdunix") {
            EXPECT_STREQ(request_.zkdunix_path, c.value);
            EXPECT_EQ(request_.flags, DI_FLAG_ZKDUNIX);
        }
        if (f == "verbose") {
            EXPECT_EQ(request_.verbose, 1);
        }
        if (f == "none") {
            // The option is accepted without a trace in the flags. The window defaults belong to
            // an empty command line, not to one that names no source.
            EXPECT_EQ(request_.flags, 0u);
        }
    }
}

TEST_F(CmdLineTest, UnknownArgumentsAndMissingValues) {
    // Refused are names that run past an option (-begins), abbreviations cut too short (-mwa_,
    // where -mwa_t is taken) and options of the summary builder's set such as -perf, which the
    // analyzer does not know.
    for (const char *arg : {"-mwa_", "-begins", "-version", "-perf", "-grubelpath", "-csv_memory_m", "x", "-ta"}) {
        SCOPED_TRACE(arg);
        EXPECT_EQ(Parse({arg}), 1);
        EXPECT_EQ(err_, std::string("WQH-E-CMD: unknown command line argument ") + arg + " \n\n");
        EXPECT_EQ(out_, kUsage);
    }
    // The option under test comes last, so no value follows it. The -tabrpt before it takes none,
    // which shows that parsing had got past the first argument.
    for (const char *arg : {"-output", "-zkdunix", "-begin", "-h", "-csv_io", "-rootdir"}) {
        SCOPED_TRACE(arg);
        EXPECT_EQ(Parse({"-tabrpt", arg}), 1);
        EXPECT_NE(err_.find("requires an argument"), std::string::npos);
        EXPECT_EQ(out_, kUsage);
    }
    // "-h" alone means the host, so help needs a longer abbreviation. It prints the usage and no
    // message, yet ends with status 1 like an error.
    EXPECT_EQ(Parse({"-hel"}), 1);   // -help keeps its status
    EXPECT_EQ(out_, kUsage);
    EXPECT_EQ(err_, "");
}

TEST_F(CmdLineTest, ValuesThatDoNotFitTheirRoomAreRefused) {
    EXPECT_EQ(Parse({"-host", "abcdefghijklmnopqrs"}), -1);   // 19 characters fit
    EXPECT_EQ(Parse({"-host", "abcdefghijklmnopqrst"}), 1);
    EXPECT_NE(err_.find("WQH-E-HOSTLEN"), std::string::npos);
    // 1023 characters are the most a path may have; one more is refused, not cut.
    EXPECT_EQ(Parse({"-merg", std::string(1023, 'm')}), -1);
    EXPECT_EQ(Parse({"-merg", std::string(1024, 'm')}), 1);
    EXPECT_NE(err_.find("WQH-E-TOOLONG"), std::string::npos);
}

TEST_F(CmdLineTest, MotifToggleAndGraph) {
    EXPECT_EQ(Parse({}), -1);
    // With no arguments the analyzer asks for its windows and graphs.
    EXPECT_EQ(request_.flags, DI_FLAG_GUI | DI_FLAG_GRAPH);
    // Each -motif flips the GUI bit, so two of them leave it clear. After -graph, which sets it, a
    // single one clears it and only the graph bit stays.
    EXPECT_EQ(Parse({"-motif", "-motif"}), -1);
    EXPECT_EQ(request_.flags & DI_FLAG_GUI, 0u);
    EXPECT_EQ(Parse({"-graph", "-motif"}), -1);
    EXPECT_EQ(request_.flags, DI_FLAG_GRAPH);
    EXPECT_EQ(Parse({"-output", "a.merg", "-report", "a.rpt"}), -1);   // parsing goes on after a value
    EXPECT_STREQ(request_.report_filename, "a.rpt");
}

TEST_F(CmdLineTest, CsvFilesNewestFirst) {
    ASSERT_EQ(Parse({"-csv_utilization", "u.csv", "-csv_per_processor", "p.csv", "-csv_page_fault", "f.csv"}), -1);
    std::vector<std::pair<std::string, std::int64_t>> files;
    // Each new file is put at the head of the list, so walking it gives the reverse of the command
    // line.
    for (flElement *e = request_.csv_files; e; e = e->next) files.emplace_back(e->name, e->value);
    const std::vector<std::pair<std::string, std::int64_t>> expected{
        {"f.csv", DI_CSV_PAGE_FAULT}, {"p.csv", DI_CSV_PER_PROCESSOR}, {"u.csv", DI_CSV_UTILIZATION}};
    EXPECT_EQ(files, expected);
}

TEST_F(CmdLineTest, ValidationBySource) {
    // Parses and then validates. Parse has ended its captures by the time new ones start, and out_
    // and err_ are overwritten, so the checks below see only the validator's messages.
    auto validate = [&](std::vector<std::string> args) {
        EXPECT_EQ(Parse(args), -1) << err_;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int status = -1;
        try {
            ValUnixCmdLine(&request_);
        } catch (const ExitCalled &e) {
            status = e.status;
        }
        out_ = testing::internal::GetCapturedStdout();
        err_ = testing::internal::GetCapturedStderr();
        return status;
    };
    EXPECT_EQ(validate({"-zkdunix", "f", "-begin", "1-Dec-2026:00:00", "-end", "1-Dec-2026:23:59"}), -1);
    // The begin time is asked for before the end time, so with both missing only the first message
    // appears.
    EXPECT_EQ(validate({"-zkdunix", "f"}), 1);
    EXPECT_EQ(err_, "WQH-E-NOSTART: begin time required\n");
    // The text "b" is no time, but this step only asks whether one was given; reading it comes
    // later.
    EXPECT_EQ(validate({"-zkdunix", "f", "-begin", "b"}), 1);
    EXPECT_EQ(err_, "WQH-E-NOEND: end time required\n");
    // With both times present, these sources still need a host name, unlike the collector file.
    EXPECT_EQ(validate({"-asi", "a", "-begin", "b", "-end", "e"}), 1);
    EXPECT_EQ(err_, "WQH-E-NOHOST: host name required\n");
    EXPECT_EQ(validate({"-hstps", "-begin", "b", "-end", "e"}), 1);
    EXPECT_EQ(err_, "WQH-E-NOHOST: host name required\n");
    ASSERT_EQ(Parse({"-begin", "b"}), -1);
    // The flag is set by hand on a parsed request. The lambda would parse afresh and lose it,
    // hence the separate try block.
    request_.flags = DI_FLAG_HOST_BASED;
    int status = -1;
    testing::internal::CaptureStderr();
    try {
        ValUnixCmdLine(&request_);
    } catch (const ExitCalled &e) {
        status = e.status;
    }
    // The same missing end time is reported under another prefix for this source.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "VANTREL-E-NOEND: end time required\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(validate({"-report", "r"}), 1);
    EXPECT_NE(err_.find("No data source given"), std::string::npos);
    // MeasureWare: defaults for what is missing, every other bit dropped.
    EXPECT_EQ(validate({"-mwa", "exp", "-csv_io", "io.csv"}), -1);
    // The -csv_io on the command line had set a bit too, which validation removes.
    EXPECT_EQ(request_.flags, DI_FLAG_MWA);
    EXPECT_NE(request_.start_time_str, nullptr);
    // Without times the request runs from 00:00 of its first day to 23:59 of its last.
    EXPECT_NE(std::string(request_.start_time_str).find(":00:00"), std::string::npos);
    EXPECT_NE(std::string(request_.end_time_str).find(":23:59"), std::string::npos);
    ASSERT_NE(request_.host, nullptr);
    // The host filled in keeps to the limit of 19 characters that -host has.
    EXPECT_LT(std::strlen(request_.host), 20u);
    EXPECT_EQ(std::string(request_.zkdunix_path), std::string(request_.root_dir) + "/mwa");
    EXPECT_STREQ(request_.mwa_path, "exp");
}

TEST_F(CmdLineTest, TimesAndIntegratorOptions) {
    ASSERT_EQ(Parse({"-zkdunix", "f", "-begin", "01-Dec-2026:08:30", "-end", "01-Dec-2026:17:45:10", "-csv_io", "a"}),
              -1);
    // The texts are read with or without seconds: 08:30 and 17:45:10 both pass.
    ASSERT_EQ(define_tm_time(&request_, 3), 1);
    EXPECT_EQ(request_.start_time->tm_hour, 8);
    EXPECT_EQ(request_.start_time->tm_min, 30);
    EXPECT_EQ(request_.end_time->tm_sec, 10);
    // tm_mon counts from 0, so December is 11.
    EXPECT_EQ(request_.end_time->tm_mon, 11);
    DiOptions options{};
    ASSERT_EQ(CLIARGtoDIOPT(&request_, &options), 1);
    EXPECT_EQ(options.kind, 3);
    EXPECT_EQ(options.data_source, 5);
    EXPECT_EQ(options.report_flags, 2u);
    EXPECT_EQ(options.start_time.tm_min, 30);
    EXPECT_STREQ(options.end_time_str, "01-Dec-2026:17:45:10");
    // The same pointer, so the list still belongs to the request.
    EXPECT_EQ(options.file_list, request_.csv_files);
    // A view of the request: its texts are the request's own.
    EXPECT_EQ(options.end_time_str, request_.end_time_str);
    EXPECT_EQ(options.root_dir, request_.root_dir);
    // From here on the pointers in options lead to freed memory, so it must not be read again.
    DiFreeCmdLine(&request_);
    EXPECT_EQ(define_tm_time(&request_, 3), 0);   // no end text
}

TEST_F(CmdLineTest, ProcessCommandLineFillsTheRecordItIsGiven) {
    // The global record is cleared first, so that the checks for null and zero below do not depend
    // on what ran before.
    DiFreeCmdLine(&cmdline);
    // Goes through ProcessCommandLine, which does more than Parse's call: it also fills start_time
    // and end_time and answers 1 on success. It has no catch, so it suits only command lines that
    // do not exit.
    auto parse = [](std::vector<std::string> args, DiCmdLine *request) {
        args.insert(args.begin(), "tezo_rivovav");
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return ProcessCommandLine(static_cast<int>(args.size()), argv.data(), request);
    };
    DiCmdLine own{};
    ASSERT_EQ(parse({"-zkdunix", "f", "-begin", "01-Dec-2026:08:30", "-end", "01-Dec-2026:09:30", "-merg", "x.merg"},
                    &own),
              1);
    EXPECT_STREQ(own.zkdunix_path, "f");
    EXPECT_STREQ(own.merg_filename, "x.merg");
    EXPECT_EQ(own.platform, 2);
    ASSERT_NE(own.start_time, nullptr);
    EXPECT_EQ(own.start_time->tm_hour, 8);
    EXPECT_EQ(own.end_time->tm_hour, 9);
    // The program's own request is left as it was.
    EXPECT_EQ(cmdline.zkdunix_path, nullptr);
    EXPECT_EQ(cmdline.flags, 0u);
    // A second parse starts from a clear record.
    ASSERT_EQ(parse({"-zkdunix", "g", "-begin", "01-Dec-2026:10:00", "-end", "01-Dec-2026:11:00"}, &own), 1);
    EXPECT_STREQ(own.zkdunix_path, "g");
    // The first parse had set this name and the second did not give one, so null proves the record
    // was cleared in between.
    EXPECT_EQ(own.merg_filename, nullptr);
    // Without a record the program's own is filled.
    ASSERT_EQ(parse({"-zkdunix", "h", "-begin", "01-Dec-2026:10:00", "-end", "01-Dec-2026:11:00"}, nullptr), 1);
    EXPECT_STREQ(cmdline.zkdunix_path, "h");
    // Filling the global record left the caller's own untouched.
    EXPECT_STREQ(own.zkdunix_path, "g");
    // TearDown frees only request_, so these two are released here.
    DiFreeCmdLine(&own);
    DiFreeCmdLine(&cmdline);
}

TEST_F(CmdLineTest, OptionsAreAViewOfTheRequest) {
    DiCmdLine request{};
    request.flags = DI_FLAG_HSTPS;
    // A copy and not the literal itself, because the record goes to DiFreeCmdLine at the end.
    request.hst_ps_path = Copy("/data/ps");
    DiOptions options = DiOptionsOf(request);
    EXPECT_EQ(options.data_source, 2);
    EXPECT_EQ(options.hst_ps_path, request.hst_ps_path);
    EXPECT_EQ(options.host, request.hst_ps_path);   // no host of its own
    // The host-based source stays set, so three sources compete here.
    request.flags |= DI_FLAG_MWA | DI_FLAG_ZKDUNIX | DI_FLAG_VMS_TABULAR;
    options = DiOptionsOf(request);
    EXPECT_EQ(options.data_source, 5);   // the collector file wins
    EXPECT_EQ(options.report_flags, 1u);
    // The request has no start_time, and the view then holds a zeroed one.
    EXPECT_EQ(options.start_time.tm_year, 0);
    // Without a request there is nothing to view, and the answer is 0.
    EXPECT_EQ(CLIARGtoDIOPT(nullptr, &options), 0);
    DiFreeCmdLine(&request);
}

TEST_F(CmdLineTest, SummaryBuilderSetFillsItsDefaults) {
    // The program kind selects the option set, the usage text and the defaults; TearDown sets it
    // back.
    di_program_kind = DI_KIND_SUMMARY;
    EXPECT_EQ(Parse({"-tabrpt"}), 1);   // unknown there: its message and the summary builder's usage
    EXPECT_EQ(err_, "WQH-E-CMD: unknown command line argument -tabrpt \n\n");
    EXPECT_EQ(out_.rfind("\nnevuperf builds the performance summary", 0), 0u) << out_;
    ASSERT_EQ(Parse({"-vers", "-grubelpath"}), -1);
    EXPECT_EQ(request_.version, 1);
    EXPECT_EQ(request_.companion_root, 1);
    EXPECT_EQ(request_.flags, DI_FLAG_ZKDUNIX);
    EXPECT_NE(std::string(request_.zkdunix_path).find("data/wqhsx_"), std::string::npos);
    // With -grubelpath the default file ends in .qvb-1; the run without arguments at the end of
    // this test gets .zkd-1.
    EXPECT_NE(std::string(request_.zkdunix_path).find(".qvb-1"), std::string::npos);
    EXPECT_NE(std::string(request_.perf_dir).find("/tmp/"), std::string::npos);
    EXPECT_NE(std::string(request_.start_time_str).find(":00:00"), std::string::npos);
    ASSERT_EQ(Parse({"-zkd", "given", "-perf", "p.perf", "-vantrelpath"}), -1);
    // Values from the command line win over the defaults.
    EXPECT_STREQ(request_.zkdunix_path, "given");
    EXPECT_STREQ(request_.perf_dir, "p.perf");
    EXPECT_EQ(Parse({"-perf"}), 1);
    // No arguments at all: the defaults, not the analyzer's windows.
    ASSERT_EQ(Parse({}), -1);
    EXPECT_EQ(request_.flags, DI_FLAG_ZKDUNIX);
    EXPECT_NE(std::string(request_.zkdunix_path).find(".zkd-1"), std::string::npos);
}

// --- Whole runs of the built program ------------------------------------------

namespace {

// Puts the built program in front of the arguments and starts it as a process of its own, so an
// exit shows as a status and the fixture's hook plays no part.
vtest::RunResult RunAnalyzer(std::vector<std::string> args, const std::vector<std::string> &env = {}) {
    args.insert(args.begin(), vtest::BuiltProgram("tezo_rivovav"));
    return vtest::Run(args, {}, env);
}

}  // namespace

TEST(AnalyzerProgram, HelpUnknownAndMissingValues) {
    auto help = RunAnalyzer({"-help"});
    EXPECT_EQ(help.status, 1);
    EXPECT_EQ(help.out, kUsage);
    auto unknown = RunAnalyzer({"-bogus"});
    EXPECT_NE(unknown.status, 0);
    EXPECT_EQ(unknown.err, "WQH-E-CMD: unknown command line argument -bogus \n\n");
    EXPECT_EQ(unknown.out, kUsage);
    auto version = RunAnalyzer({"-version"});
    EXPECT_NE(version.status, 0);
    EXPECT_NE(version.err.find("unknown command line argument -version"), std::string::npos);
    // -begin stands last and so has no value. That is found while parsing, before the missing end
    // time could be reported.
    auto last = RunAnalyzer({"-zkdunix", "f", "-begin"});
    EXPECT_NE(last.status, 0);
    EXPECT_EQ(last.err, "WQH-E-NOVALUE: -begin requires an argument\n\n");
}

TEST(AnalyzerProgram, AbbreviationsAsTheProgramSeesThem) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // A missing value is reported under the option's full name, so "-h" is answered with -host and
    // "-r" with -report. In the -e and -b row both times are present, so the run gets as far as
    // reading them and rejects the one it cannot read.
    const Case cases[] = {
        {{"-h"}, 1, "WQH-E-NOVALUE: -host requires an argument\n\n"},
        {{"-hel"}, 1, ""},
        {{"-mwa_"}, 1, "WQH-E-CMD: unknown command line argument -mwa_ \n\n"},
        {{"-begins", "x"}, 1, "WQH-E-CMD: unknown command line argument -begins \n\n"},
        {{"-r"}, 1, "WQH-E-NOVALUE: -report requires an argument\n\n"},
        {{"-roo"}, 1, "WQH-E-NOVALUE: -rootdir requires an argument\n\n"},
        {{"-zkd", "f", "-b", "1-Dec-2026:00:00"}, 1, "WQH-E-NOEND: end time required\n"},
        {{"-zkd", "f", "-e", "1-Dec-2026:00:00", "-b", "1-Dec-2026:xx"}, 1,
         "WQH-E-BADTIME: cannot read the time 1-Dec-2026:xx (DD-MMM-YYYY:HH:MM)\n\n"},
        {{"-host", "a-very-long-host-name"}, 1, "WQH-E-HOSTLEN: host name a-very-long-host-name is longer than 19 characters\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.front());
        auto run = RunAnalyzer(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(AnalyzerProgram, ValidationMessages) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The last row shows that a date alone is not enough: the hour and minute must be given.
    const Case cases[] = {
        {{"-zkdunix", "f"}, "WQH-E-NOSTART: begin time required\n"},
        {{"-zkdunix", "f", "-begin", "1-Dec-2026:00:00"}, "WQH-E-NOEND: end time required\n"},
        {{"-hstps", "-b", "1-Dec-2026:00:00", "-e", "1-Dec-2026:10:00"}, "WQH-E-NOHOST: host name required\n"},
        {{"-zkdunix", "f", "-b", "1-Dec-2026", "-e", "1-Dec-2026:10:00"},
         "WQH-E-BADTIME: cannot read the time 1-Dec-2026 (DD-MMM-YYYY:HH:MM)\n\n"},
    };
    for (const Case &c : cases) {
        auto run = RunAnalyzer(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
    }
    auto no_source = RunAnalyzer({"-report", "r.txt"});
    EXPECT_EQ(no_source.status, 1);
    EXPECT_NE(no_source.err.find("VANTREL-ERROR"), std::string::npos);
}

TEST(AnalyzerProgram, RequestsThatProduceNothingFail) {
    // This request passes validation, so the status 1 stems from the run having written nothing,
    // and no message goes with it.
    auto asi = RunAnalyzer({"-asi", "a", "-host", "n", "-b", "1-Dec-2026:00:00", "-e", "1-Dec-2026:10:00"});
    EXPECT_EQ(asi.status, 1);
    EXPECT_EQ(asi.err, "");
    EXPECT_EQ(asi.out.find("Finished writing the data"), std::string::npos);   // nothing was written
    // This one fails as well, but names its reason on the error stream.
    auto hstps = RunAnalyzer({"-hstps", "-host", "n", "-b", "1-Dec-2026:00:00", "-e", "1-Dec-2026:10:00"});
    EXPECT_EQ(hstps.status, 1);
    EXPECT_NE(hstps.err.find("Unknown Driver!"), std::string::npos);
}

TEST(AnalyzerProgram, MissingDatabaseRefusesTheRequest) {
    vtest::TempDir root;
    // The root gets a db directory with the message file only. The messages can then be found, and
    // the database is the one thing the run lacks.
    std::filesystem::create_directories(root.path() + "/db");
    std::filesystem::copy_file(vtest::StageRoot() + "/db/vantrel_messages.msg",
                               root.path() + "/db/vantrel_messages.msg");
    auto run = RunAnalyzer({"-zkdunix", "wqhsx_n_2026Dec01.zkd-1", "-b", "1-Dec-2026:00:00", "-e", "1-Dec-2026:10:00"},
                           {"VANTREL_LIBRARY=" + root.path()});
    EXPECT_EQ(run.status, 1);
    // The message has to name the file that could not be found.
    EXPECT_NE(run.err.find("vantrel_hsc.dba"), std::string::npos);
}

TEST(AnalyzerProgram, MotifAnalyzerRunsFromTheInstallRoot) {
    vtest::TempDir root;
    std::filesystem::create_directories(root.path() + "/bin");
    std::filesystem::create_directories(root.path() + "/db");
    std::filesystem::copy_file(vtest::StageRoot() + "/db/vantrel_messages.msg",
                               root.path() + "/db/vantrel_messages.msg");
    const std::string env = "VANTREL_LIBRARY=" + root.path();
    // Without it the run could not show its windows: it failed.
    auto missing = RunAnalyzer({}, {env});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "\nTEZO-E-NOTSUP: motif gui not supported for this platform\n");

    const std::string marker = root.file("started");
    const std::string program = root.path() + "/bin/tezo_rivovav_motif";
    // A shell script takes the place of the windows program and writes the number of its arguments
    // to the marker, which proves both that it ran and how it was called.
    vtest::WriteFile(program, "#!/bin/sh\necho \"$#\" > " + marker + "\n");
    // Without the execute bit the script could not be started.
    chmod(program.c_str(), 0755);
    for (const std::vector<std::string> &args : {std::vector<std::string>{}, {"-motif"}, {"-graph"}}) {
        // A marker left by the round before would pass for a start in this one.
        std::filesystem::remove(marker);
        auto run = RunAnalyzer(args, {env});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(vtest::ReadFile(marker), "0\n");   // started with no arguments
    }
    // Its failure is the run's.
    vtest::WriteFile(program, "#!/bin/sh\nexit 3\n");
    // The script's status 3 comes back as the analyzer's own 1, not as 3.
    EXPECT_EQ(RunAnalyzer({}, {env}).status, 1);
}

// The analyzer's command line: both option sets, the validation of a request
// and its defaults, the usage text, and the integrator options derived from
// a request.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "di_cmdline.h"
#include "zkd_platform.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_root.h"

// Turns argv into a DiCmdLine request and that into integrator options. ProcessCommandLine empties
// the request, and ProcessUnixCommandLine fills it by looking up each argument in the option table
// of the running program. A request for windows then starts the Motif program, while any other is
// validated and has its period parsed. An unusable command line ends the process inside these
// steps and does not return an error. The request owns its strings until DiFreeCmdLine. This
// global one serves callers that pass no request of their own.
DiCmdLine cmdline;
// Selects the option table, the defaults and the usage text, so it must be set before the command
// line is processed.
int di_program_kind = DI_KIND_ANALYZER;

namespace {

// Both streams are flushed first, so the message and usage text are out however LibFatalExit ends
// the process.
[[noreturn]] void cmd_exit(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    LibFatalExit(status);
}

// The meter kind shares the summary builder's options and defaults.
bool cmd_is_summary() { return di_program_kind == DI_KIND_SUMMARY || di_program_kind == DI_KIND_METER; }

// The usage text of the program that runs: the summary builder's own
// options, or the analyzer's.
void cmd_usage() {
    if (!cmd_is_summary()) {
        unix_show_cmd_line_opts();
        return;
    }
    static const char *const lines[] = {
        ("\nnevuperf builds the performance summary of a collector data file series and accepts\n"
         "the following command line options:\n\n"),
        "-zkdunix <filename>\t\t(Tezo Ruzidoz data file)\n",
        "-begin <DD-MMM-YYYY:HH:MM>\t(period start; default yesterday 00:00)\n",
        "-end   <DD-MMM-YYYY:HH:MM>\t(period end; default yesterday 23:59)\n",
        "-perf <filename>\t\t(summary file)\n",
        "-memory_file <filename>\t\t(workload memory file)\n",
        "-rootdir <install path>\t\t(installation path)\n",
        "-verbose\n",
        "-version\n",
    };
    for (const char *line : lines) std::fputs(line, stdout);
}

// An error of the command line: its message, the usage text, a failed run.
[[noreturn]] void cmd_refuse(const char *format, const char *argument) {
    // `format` must hold exactly one %s, which takes `argument`.
    std::fprintf(stderr, format, argument);
    cmd_usage();
    cmd_exit(1);
}

char *cmd_copy(const char *text) {
    const std::size_t len = std::strlen(text);
    // As in strings_new_copy, the terminator is the zeroed last byte expected from LibValloc.
    auto *copy = static_cast<char *>(LibValloc(len + 1));
    std::memcpy(copy, text, len);
    return copy;
}

// Replaces *slot with a new DI_PATH_SIZE buffer holding the value; a value
// that does not fit is refused rather than cut.
void cmd_buffer(char **slot, const char *option, const char *value) {
    // One byte of the buffer belongs to the terminator, so a value of exactly DI_PATH_SIZE
    // characters is already too long. The strcpy below depends on this test.
    if (std::strlen(value) >= static_cast<std::size_t>(DI_PATH_SIZE)) {
        std::fprintf(stderr, "WQH-E-TOOLONG: value of %s is longer than %d characters\n", option, DI_PATH_SIZE - 1);
        unix_show_cmd_line_opts();
        cmd_exit(1);
    }
    // Frees the old value before copying, so a repeated option keeps its last value, and `value`
    // must not point into the slot itself.
    LibVfree(slot);
    *slot = static_cast<char *>(LibValloc(DI_PATH_SIZE));
    std::strcpy(*slot, value);
}

// For values without a length limit: the block is just as long as the text. `value` must not be
// the slot's own text, which is freed first.
void cmd_text(char **slot, const char *value) {
    LibVfree(slot);
    *slot = cmd_copy(value);
}

void cmd_host(DiCmdLine *request, const char *value) {
    if (std::strlen(value) >= static_cast<std::size_t>(DI_HOST_SIZE)) {
        std::fprintf(stderr, "WQH-E-HOSTLEN: host name %s is longer than %d characters\n", value, DI_HOST_SIZE - 1);
        unix_show_cmd_line_opts();
        cmd_exit(1);
    }
    cmd_text(&request->host, value);
}

// The local host name up to its first '.'; held within the request's host
// room unless `whole` (file names take the whole name).
std::string cmd_local_host(bool whole = false) {
    // gethostname may leave a cut name unterminated; the zeroed array and the byte held back close
    // it in that case.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
    std::string host(name);
    // A name such as "node7.lab" becomes "node7".
    if (const auto dot = host.find('.'); dot != std::string::npos) host.resize(dot);
    // Cutting here keeps a long local name within the limit that cmd_host sets for a name given by
    // option.
    if (!whole && host.size() >= static_cast<std::size_t>(DI_HOST_SIZE)) host.resize(DI_HOST_SIZE - 1);
    return host;
}

// Yesterday, local time, formatted.
std::string cmd_yesterday(const char *format) {
    const time_t now = std::time(nullptr);
    struct tm day {};
    localtime_r(&now, &day);
    // On the first of a month this gives day 0, which mktime turns into the last day of the month
    // before, across a year end as well.
    day.tm_mday -= 1;
    day.tm_yday -= 1;
    // Lets mktime work out whether daylight saving time held yesterday, which may differ from
    // today.
    day.tm_isdst = -1;
    std::mktime(&day);
    char text[64];
    LibStrftime(text, sizeof text, format, &day);
    return text;
}

void cmd_yesterday_buffer(char **slot, const char *format) {
    LibVfree(slot);
    *slot = static_cast<char *>(LibValloc(DI_PATH_SIZE));
    std::snprintf(*slot, DI_PATH_SIZE, "%s", cmd_yesterday(format).c_str());
}

// Unlike the single-value options, these add up: each -csv option appends one file with the code
// of its table.
void cmd_add_csv(DiCmdLine *request, const char *file, std::int64_t code) {
    flAllocateAndInsertElement(&request->csv_files, file, code);
    request->flags |= DI_FLAG_CSV;
}

// --- The option tables -------------------------------------------------------

enum class CmdAction {
    // One entry for each effect an option can have. The tables tie names to these, and cmd_apply
    // carries them out.
    Output, Merg, Report, Dump, Class, Begin, End, Host, Tabrpt, Hstps, Asi, MwaToZkd, Mwa, Zkdunix, Verbose,
    MemoryFile, Validate, Graph, Motif, NoMotif, CsvUtil, CsvProc, CsvMemUtil, CsvMemMode, CsvPageFault, CsvIo,
    RootDir, Help, Version, Perf, GrubelPath, VantrelPath,
};

// `minimum` is the shortest accepted abbreviation and counts the dash: with "-class" and 5,
// "-clas" is taken and "-cla" is not. `takes_value` makes the next argument the option's value.
struct CmdOption {
    const char *name;
    int minimum;
    bool takes_value;
    CmdAction action;
};

// Tested in this order: the first match wins, which settles abbreviations.
constexpr CmdOption cmd_analyzer_options[] = {
    {"-output", 1, true, CmdAction::Output},
    {"-merg", 1, true, CmdAction::Merg},
    {"-report", 1, true, CmdAction::Report},
    {"-dump", 1, true, CmdAction::Dump},
    {"-class", 5, true, CmdAction::Class},
    {"-begin", 1, true, CmdAction::Begin},
    {"-end", 1, true, CmdAction::End},
    {"-host", 1, true, CmdAction::Host},
    {"-tabrpt", 5, false, CmdAction::Tabrpt},
    {"-hstps", 5, false, CmdAction::Hstps},
    {"-asi", 2, true, CmdAction::Asi},
    {"-mwa_to_zkd", 6, false, CmdAction::MwaToZkd},
    {"-mwa", 2, true, CmdAction::Mwa},
    {"-zkdunix", 3, true, CmdAction::Zkdunix},
    {"-verbose", 4, false, CmdAction::Verbose},
    {"-memory_file", 3, true, CmdAction::MemoryFile},
    {"-validate", 5, false, CmdAction::Validate},
    {"-graph", 4, false, CmdAction::Graph},
    {"-motif", 4, false, CmdAction::Motif},
    {"-nomotif", 6, false, CmdAction::NoMotif},
    {"-csv_utilization", 6, true, CmdAction::CsvUtil},
    {"-csv_per_processor", 7, true, CmdAction::CsvProc},
    {"-csv_memory_utilization", 6, true, CmdAction::CsvMemUtil},
    {"-csv_memory_mode", 14, true, CmdAction::CsvMemMode},
    {"-csv_page_fault", 7, true, CmdAction::CsvPageFault},
    {"-csv_io", 5, true, CmdAction::CsvIo},
    {"-rootdir", 4, true, CmdAction::RootDir},
    {"-help", 4, false, CmdAction::Help},
};

// Order matters here too: "-ver" fits both -verbose and -version and goes to -verbose, the earlier
// row; "-vers" is needed to reach -version.
constexpr CmdOption cmd_summary_options[] = {
    {"-begin", 1, true, CmdAction::Begin},
    {"-end", 1, true, CmdAction::End},
    {"-zkdunix", 3, true, CmdAction::Zkdunix},
    {"-verbose", 4, false, CmdAction::Verbose},
    {"-version", 4, false, CmdAction::Version},
    {"-memory_file", 3, true, CmdAction::MemoryFile},
    {"-perf", 4, true, CmdAction::Perf},
    {"-rootdir", 4, true, CmdAction::RootDir},
    {"-grubelpath", 9, false, CmdAction::GrubelPath},
    {"-vantrelpath", 10, false, CmdAction::VantrelPath},
};

// Stores one matched option in the request. `value` is null for options whose row takes none, so
// those cases must not read it.
void cmd_apply(DiCmdLine *request, const CmdOption &option, const char *value) {
    switch (option.action) {
    case CmdAction::Output:
    case CmdAction::Merg: cmd_buffer(&request->merg_filename, option.name, value); break;
    case CmdAction::Report: cmd_buffer(&request->report_filename, option.name, value); break;
    // A dump shares the report's file name, so the later of -report and -dump decides it, while
    // the dump flag stays set.
    case CmdAction::Dump:
        cmd_buffer(&request->report_filename, option.name, value);
        request->flags |= DI_FLAG_DUMP;
        break;
    case CmdAction::Class: cmd_buffer(&request->class_list, option.name, value); break;
    case CmdAction::Begin: cmd_text(&request->start_time_str, value); break;
    case CmdAction::End: cmd_text(&request->end_time_str, value); break;
    case CmdAction::Host: cmd_host(request, value); break;
    case CmdAction::Tabrpt: request->tabrpt = 1; break;
    case CmdAction::Hstps: request->flags |= DI_FLAG_HSTPS; break;
    case CmdAction::Asi:
        request->flags |= DI_FLAG_ASI;
        cmd_text(&request->asi_path, value);
        break;
    // Sets the same flag as -mwa but gives no directory; ValUnixCmdLine fills in the default one.
    case CmdAction::MwaToZkd: request->flags |= DI_FLAG_MWA; break;
    case CmdAction::Mwa:
        request->flags |= DI_FLAG_MWA;
        cmd_buffer(&request->mwa_path, option.name, value);
        break;
    case CmdAction::Zkdunix:
        request->flags |= DI_FLAG_ZKDUNIX;
        cmd_buffer(&request->zkdunix_path, option.name, value);
        break;
    case CmdAction::Verbose: request->verbose = 1; break;
    case CmdAction::MemoryFile: cmd_buffer(&request->memory_file, option.name, value); break;
    // Accepted without any effect, so a command line that carries it is not refused.
    case CmdAction::Validate: break;
    case CmdAction::Graph: request->flags |= DI_FLAG_GRAPH | DI_FLAG_GUI; break;
    case CmdAction::Motif: request->flags ^= DI_FLAG_GUI; break;
    case CmdAction::NoMotif: request->gui_mode = 0; break;
    case CmdAction::CsvUtil: cmd_add_csv(request, value, DI_CSV_UTILIZATION); break;
    case CmdAction::CsvProc: cmd_add_csv(request, value, DI_CSV_PER_PROCESSOR); break;
    case CmdAction::CsvMemUtil: cmd_add_csv(request, value, DI_CSV_MEMORY_UTILIZATION); break;
    case CmdAction::CsvMemMode: cmd_add_csv(request, value, DI_CSV_MEMORY_MODE); break;
    case CmdAction::CsvPageFault: cmd_add_csv(request, value, DI_CSV_PAGE_FAULT); break;
    case CmdAction::CsvIo: cmd_add_csv(request, value, DI_CSV_IO); break;
    case CmdAction::RootDir: {
        std::string root(value);
        // Paths are later built as root plus "/bin" or "/tmp", so one closing slash is dropped;
        // "/" alone is kept.
        if (root.size() > 1 && root.back() == '/') root.pop_back();
        cmd_buffer(&request->root_dir, option.name, root.c_str());
        request->root_known = 1;
        break;
    }
    // Asking for help ends the run with status 1, as a refused command line does.
    case CmdAction::Help:
        unix_show_cmd_line_opts();
        cmd_exit(1);
    case CmdAction::Version: request->version = 1; break;
    case CmdAction::Perf: cmd_buffer(&request->perf_dir, option.name, value); break;
    case CmdAction::GrubelPath: request->companion_root = 1; break;
    case CmdAction::VantrelPath: request->companion_root = 0; break;
    }
}

// The summary builder's defaults for what the command line left out.
void cmd_summary_defaults(DiCmdLine *request) {
    // File names take the uncut host name, so DI_HOST_SIZE does not limit it here.
    const std::string host = cmd_local_host(true);
    const std::string day = cmd_yesterday("%Y%b%d");
    if (!request->zkdunix_path) {
        char root_dir[LIB_ROOT_SIZE] = {};
        // The path below adds "data/" directly, so this directory has to end in a slash.
        LibGetLibrary64Unix(root_dir, request->companion_root == 1 ? "grubel" : "vantrel");
        request->zkdunix_path = static_cast<char *>(LibValloc(DI_PATH_SIZE));
        std::snprintf(request->zkdunix_path, DI_PATH_SIZE, "%sdata/%s_%s_%s.%s-1", root_dir,
                      ZkdPlatformStem(*ZkdOwnCollectorPlatform()).c_str(), host.c_str(), day.c_str(),
                      request->companion_root == 1 ? "qvb" : "zkd");
        // Set as if -zkdunix had been given; without it ValUnixCmdLine would find no data source
        // and end the run.
        request->flags |= DI_FLAG_ZKDUNIX;
    }
    if (!request->perf_dir) {
        request->perf_dir = static_cast<char *>(LibValloc(DI_PATH_SIZE));
        // Uses the request's root directory, which is why these defaults come after the options: a
        // -rootdir has taken effect by now.
        std::snprintf(request->perf_dir, DI_PATH_SIZE, "%s/tmp/%s_%s.perf", request->root_dir, host.c_str(),
                      day.c_str());
    }
    // The clock times are literal text in the format, so the default period covers yesterday from
    // 00:00 to 23:59.
    if (!request->start_time_str) cmd_yesterday_buffer(&request->start_time_str, "%d-%b-%Y:00:00");
    if (!request->end_time_str) cmd_yesterday_buffer(&request->end_time_str, "%d-%b-%Y:23:59");
}

bool cmd_motif_in_process;   // this program is the Motif analyzer
int cmd_motif_status;        // how the started Motif analyzer ended

// Runs the Motif analyzer from the install root's bin folder, without a
// command interpreter and without arguments, and waits for it. A run that
// could not show the windows failed (cmd_motif_status 1).
void cmd_start_motif(const DiCmdLine *request) {
    // Failure is assumed first, so each early return below reports it; only a child that exits
    // with 0 clears it.
    cmd_motif_status = 1;
    const std::string program = std::string(request->root_dir ? request->root_dir : "") + "/bin/tezo_rivovav_motif";
    if (access(program.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "\nTEZO-E-NOTSUP: motif gui not supported for this platform\n");
        return;
    }
    // Text still buffered would otherwise appear after the output of the started program.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "\nTEZO-E-NOTSUP: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
        return;
    }
    if (child == 0) {
        char *const argv[] = {const_cast<char *>(program.c_str()), nullptr};
        execv(program.c_str(), argv);
        // Reached only when execv failed. _exit skips the exit handlers and stream buffers copied
        // from the parent, and 127 counts as a failure there.
        _exit(127);
    }
    int status = 0;
    pid_t waited;
    // A signal handler can interrupt the wait; the child is still running then, so the wait is
    // repeated.
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit status, so it leaves the result at 1.
    if (waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0) cmd_motif_status = 0;
}

// Replaces *slot with a new struct parsed from the text. On failure the struct stays in the slot,
// and the next call or DiFreeCmdLine releases it.
bool cmd_parse_time(struct tm **slot, const char *text, int kind) {
    LibVfree(slot);
    *slot = static_cast<struct tm *>(LibValloc(sizeof(struct tm)));
    (*slot)->tm_isdst = -1;
    if (LibComposeTimeStructFromString(*slot, text, kind)) return true;
    // The usage text shows the begin and end with seconds: take them too.
    if (kind == LIB_TIME_DAY_MINUTES) {
        **slot = tm{};
        (*slot)->tm_isdst = -1;
        // The second try starts from a cleared struct, so nothing the failed one stored is carried
        // over. Only the minutes format gets this second chance.
        return LibComposeTimeStructFromString(*slot, text, LIB_TIME_DAY_SECONDS) != 0;
    }
    return false;
}

}  // namespace

// Accepts a case-sensitive prefix of the option between `minimum` and its full length. For
// "-report" with minimum 1, "-rep" gives 1 and "-reports" gives 0.
int unix_option_compare(const char *argument, const char *option, int minimum) {
    if (!argument || !option) return 0;
    const std::size_t len = std::strlen(argument);
    if (len < static_cast<std::size_t>(minimum < 0 ? 0 : minimum) || len > std::strlen(option)) return 0;
    return std::strncmp(argument, option, len) == 0 ? 1 : 0;
}

// Adds to the request without emptying it first, so the caller has to pass a cleared one, as
// ProcessCommandLine does. Returns 1 or ends the program.
int ProcessUnixCommandLine(int argc, char **argv, DiCmdLine *request) {
    request->verbose = 0;
    request->companion_root = 0;
    request->program_kind = di_program_kind;
    const bool summary = request->program_kind == DI_KIND_SUMMARY || request->program_kind == DI_KIND_METER;
    // Without arguments the analyzer opens its windows; the summary builder,
    // a batch program, summarises yesterday with its defaults.
    if (argc == 1 && !summary) request->flags |= DI_FLAG_GRAPH | DI_FLAG_GUI;

    char root_dir[LIB_ROOT_SIZE] = {};
    // The default root is stored before the options are read, so that a -rootdir replaces it.
    LibGetLibrary64(root_dir);
    request->root_known = 1;
    std::string root(root_dir);
    if (!root.empty() && root.back() == '/') root.pop_back();
    LibVfree(&request->root_dir);
    request->root_dir = static_cast<char *>(LibValloc(DI_PATH_SIZE));
    std::snprintf(request->root_dir, DI_PATH_SIZE, "%s", root.c_str());

    const CmdOption *options = summary ? cmd_summary_options : cmd_analyzer_options;
    const std::size_t count = summary ? std::size(cmd_summary_options) : std::size(cmd_analyzer_options);
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        const CmdOption *match = nullptr;
        for (std::size_t k = 0; k < count && !match; ++k)
            if (unix_option_compare(argument, options[k].name, options[k].minimum)) match = &options[k];
        // cmd_refuse does not return, so `match` is set from here on.
        if (!match) cmd_refuse("WQH-E-CMD: unknown command line argument %s \n\n", argument);
        const char *value = nullptr;
        if (match->takes_value) {
            if (i + 1 >= argc) cmd_refuse("WQH-E-NOVALUE: %s requires an argument\n\n", match->name);
            // The next argument is taken as the value whatever it looks like: in "-host -begin"
            // the host becomes "-begin". The increment keeps the loop from reading it as an
            // option.
            value = argv[++i];
        }
        cmd_apply(request, *match, value);
    }
    // Runs after the loop because it fills only what the options left null.
    if (summary) cmd_summary_defaults(request);
    return 1;
}

// Has to be called before ProcessCommandLine, which otherwise starts the separate Motif program.
void DiSetMotifInProcess(int in_process) { cmd_motif_in_process = in_process != 0; }

// Meaningful only after ProcessCommandLine: 0 means that the Motif program ended well or was never
// started.
int DiMotifStatus() { return cmd_motif_status; }

int ProcessCommandLine(int argc, char **argv, DiCmdLine *request) {
    DiCmdLine &r = request ? *request : cmdline;
    // Frees whatever the request holds, so it must be initialised or come from an earlier call;
    // stray pointers in it would be freed too.
    DiFreeCmdLine(&r);
    r.platform = 2;
    ProcessUnixCommandLine(argc, argv, &r);
    // Returns before validation, so opening the windows needs neither a data source nor a period.
    if (r.flags & DI_FLAG_GUI) {
        if (!cmd_motif_in_process) cmd_start_motif(&r);
        return 1;
    }
    // Comes before the times are parsed because validation may supply the default period for an
    // -mwa request.
    if (ValidateCmdLineSelections(&r) != 1) cmd_exit(1);
    // A period that cannot be read would reduce the wrong data: refused.
    if (r.start_time_str && !cmd_parse_time(&r.start_time, r.start_time_str, LIB_TIME_DAY_MINUTES))
        cmd_refuse("WQH-E-BADTIME: cannot read the time %s (DD-MMM-YYYY:HH:MM)\n\n", r.start_time_str);
    if (r.end_time_str && !cmd_parse_time(&r.end_time, r.end_time_str, LIB_TIME_DAY_MINUTES))
        cmd_refuse("WQH-E-BADTIME: cannot read the time %s (DD-MMM-YYYY:HH:MM)\n\n", r.end_time_str);
    return 1;
}

int ValidateCmdLineSelections(DiCmdLine *request) { return ValUnixCmdLine(request); }

// Returns 1 or ends the program. The first source found in the order of the tests decides what is
// required, so -asi together with -zkdunix still needs a host.
int ValUnixCmdLine(DiCmdLine *request) {
    auto require = [](const char *value, const char *message) {
        if (!value) {
            std::fputs(message, stderr);
            cmd_exit(1);
        }
    };
    const std::uint64_t flags = request->flags;
    if (flags & DI_FLAG_HOST_BASED) {
        require(request->start_time_str, "VANTREL-E-NOSTART: begin time required\n");
        require(request->end_time_str, "VANTREL-E-NOEND: end time required\n");
        require(request->host, "VANTREL-E-NOHOST: host name required\n");
    } else if (flags & (DI_FLAG_HSTPS | DI_FLAG_ASI)) {
        require(request->start_time_str, "WQH-E-NOSTART: begin time required\n");
        require(request->end_time_str, "WQH-E-NOEND: end time required\n");
        require(request->host, "WQH-E-NOHOST: host name required\n");
    } else if (flags & DI_FLAG_MWA) {
        // This source is the lenient one: a missing period becomes yesterday and a missing host
        // the local one, where the others end the run.
        if (!request->start_time_str) cmd_yesterday_buffer(&request->start_time_str, "%d-%b-%Y:00:00");
        if (!request->end_time_str) cmd_yesterday_buffer(&request->end_time_str, "%d-%b-%Y:23:59");
        if (!request->host) cmd_text(&request->host, cmd_local_host().c_str());
        // Both paths fall back to the "mwa" folder of the install root, each only when it was not
        // given.
        const std::string mwa = std::string(request->root_dir ? request->root_dir : "") + "/mwa";
        if (!request->mwa_path) cmd_buffer(&request->mwa_path, "-mwa", mwa.c_str());
        if (!request->zkdunix_path) cmd_buffer(&request->zkdunix_path, "-zkdunix", mwa.c_str());
        // Leaves this as the only source. A -zkdunix flag kept here would win in DiOptionsOf,
        // which tests it last, and give data source 5 in place of 4.
        request->flags = DI_FLAG_MWA;
    } else if (flags & DI_FLAG_ZKDUNIX) {
        require(request->start_time_str, "WQH-E-NOSTART: begin time required\n");
        require(request->end_time_str, "WQH-E-NOEND: end time required\n");
    } else {
        LibMessage("UNKNOWN_DRIVER", "No data source given: -zkdunix, -mwa, -asi or -hstps");
        cmd_exit(1);
    }
    return 1;
}

// Parses the period without ending the program on a bad time. The end is required and the start
// optional, but a start that is given must be readable for the result to be 1.
int define_tm_time(DiCmdLine *request, int kind) {
    if (!request || !request->end_time_str) return 0;
    int start_ok = 1;
    // Both times are parsed even if the first fails, so neither slot keeps a value from an earlier
    // call.
    if (request->start_time_str) start_ok = cmd_parse_time(&request->start_time, request->start_time_str, kind);
    const int end_ok = cmd_parse_time(&request->end_time, request->end_time_str, kind);
    return start_ok && end_ok;
}

void unix_show_cmd_line_opts() {
    static const char *const lines[] = {
        "\nTezo Rivovav and Reduce accept the following command line options:\n\n",
        "-mwa <directory>\t\t(MeasureWare export directory)\n",
        "-zkdunix <filename> \t\t(Tezo Ruzidoz data file)\n",
        "-mwa_to_zkd\t\t\t(convert mwa to ZKD-1)\n",
        "-host <hostname>\t\t(Hostname)\n",
        "-begin <DD-MMM-YYYY:HH:MM:SS>\n",
        "-end   <DD-MMM-YYYY:HH:MM:SS>\n\n",
        "-output <filename>\t\t(merg data file)(depricated)\n\n",
        "-report <filename>\t\t(ASCII report)\n",
        "-tabrpt\t\t\t\t Tabular report\n",
        "-merg <filename>\t\t(merg data file)\n\n",
        "-rootdir <install path>\t\t(installation path)\n\n",
        "-[no]motif\n",
    };
    for (const char *line : lines) std::fputs(line, stdout);
    // Several callers end the process right after this text.
    std::fflush(stdout);
}

// Does not return: it prints the message and the usage text and exits with status 1. A null
// argument is shown as empty text.
void showPerfCmdLineOptions(const char *argument) {
    cmd_refuse("WQH-E-CMD: unknown command line argument %s \n\n", argument ? argument : "");
}

DiOptions DiOptionsOf(const DiCmdLine &request) {
    // Value-initialised, so whatever the request does not supply stays zero or null.
    DiOptions options{};
    options.kind = 3;
    options.root_dir = request.root_dir;
    const std::uint64_t flags = request.flags;
    if (flags & DI_FLAG_HOST_BASED) {
        options.data_source = 2;
        // The host is passed on as a pointer into the request, so DiFreeCmdLine must not run while
        // the options are in use.
        options.host = request.host;
    }
    if (flags & DI_FLAG_HSTPS) {
        options.data_source = 2;
        options.hst_ps_path = request.hst_ps_path;
        // Without a host name, the path given for this source stands in for it.
        if (!options.host || !*options.host) options.host = request.hst_ps_path;
    }
    // The tests are not exclusive and a later one overwrites the source: with both the -asi and
    // -zkdunix flags set, 3 is replaced by 5.
    if (flags & DI_FLAG_ASI) options.data_source = 3;
    if (flags & DI_FLAG_MWA) options.data_source = 4;
    if (flags & DI_FLAG_ZKDUNIX) options.data_source = 5;
    // The report flags are separate bits, so a tabular report together with CSV files gives 3.
    if (flags & DI_FLAG_VMS_TABULAR) options.report_flags |= 1;
    if (flags & DI_FLAG_CSV) options.report_flags |= 2;
    // A time that was never parsed is skipped, leaving the zeroed struct.
    if (request.start_time) LibDateCopyTm(request.start_time, &options.start_time);
    if (request.end_time) LibDateCopyTm(request.end_time, &options.end_time);
    options.start_time_str = request.start_time_str;
    options.end_time_str = request.end_time_str;
    options.file_list = request.csv_files;
    return options;
}

// With a null argument the result is 0 and the options are left untouched.
int CLIARGtoDIOPT(const DiCmdLine *request, DiOptions *options) {
    if (!request || !options) return 0;
    *options = DiOptionsOf(*request);
    return 1;
}

void DiFreeCmdLine(DiCmdLine *request) {
    if (!request) return;
    // Lists the text fields the request owns. A new one has to be added here, because the reset at
    // the end overwrites its pointer and the block would be lost.
    for (char **slot : {&request->hst_ps_path, &request->asi_path, &request->mwa_path, &request->zkdunix_path,
                        &request->merg_filename, &request->report_filename, &request->tabular_path,
                        &request->root_dir, &request->start_time_str, &request->end_time_str, &request->host,
                        &request->memory_file, &request->perf_dir, &request->class_list})
        LibVfree(slot);
    LibVfree(&request->start_time);
    LibVfree(&request->end_time);
    // The list goes before the reset below, which drops the only pointer to it held here.
    flFreeList(&request->csv_files);
    *request = DiCmdLine{};
}

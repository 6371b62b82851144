// The exporter's command line and its main sequence: options, the export
// context, the CSV file (written under a temporary name and renamed when
// complete), the heading lines and one block of lines per interval.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "daemon_rules.h"
#include "export_cmdline.h"
#include "export_context.h"
#include "export_fields.h"
#include "lib_dates.h"
#include "lib_root.h"
#include "lib_wholefile.h"
#include "zkd_format.h"

namespace {

// Turns the command line into a filled export_cmdline and runs the export from it. Parsing walks
// the words against an option table, then fills whatever was not given: yesterday's period, this
// host, the data directory and a CSV name below it. The main sequence checks both dates, builds
// the context with its file list, opens the output and then the first data file. It writes
// headings, then pulls intervals one at a time until the reader stops, and commits the output only
// if no damage was met.
enum class MainValue { None, Begin, End, Path, Host, Csv };

// A row works in one of two ways: with a value kind it stores the next word, with None it calls
// flag. flag is null in the value rows, so value must be tested first.
struct MainOption {
    const char *name;
    int minimum;
    MainValue value;
    void (*flag)(export_cmdline *cmd, bool *help);
};

// The parser takes the first row that matches, so order matters if two rows could accept the same
// word.
constexpr MainOption kMainOptions[] = {
    {"-begin", 3, MainValue::Begin, nullptr},
    {"-end", 3, MainValue::End, nullptr},
    {"-path", 3, MainValue::Path, nullptr},
    {"-host", 3, MainValue::Host, nullptr},
    {"-help", 3, MainValue::None, [](export_cmdline *, bool *help) { *help = true; }},
    {"-verbose", 3, MainValue::None, [](export_cmdline *c, bool *) { c->verbose = 1; }},
    {"-noverbose", 5, MainValue::None, [](export_cmdline *c, bool *) { c->verbose = 0; }},
    {"-zkdunix", 3, MainValue::None, [](export_cmdline *c, bool *) { c->zkdunix = 1; }},
    {"-format", 3, MainValue::None, [](export_cmdline *c, bool *) { c->format = 1; }},
    {"-noformat", 5, MainValue::None, [](export_cmdline *c, bool *) { c->format = 0; }},
    {"-csv", 3, MainValue::Csv, nullptr},
};

// Points into cmd, so the caller writes the field in place. None has no field and gives null; the
// parser handles None before it calls this.
char *main_value_field(export_cmdline *cmd, MainValue v) {
    switch (v) {
        case MainValue::Begin:
            return cmd->begin;
        case MainValue::End:
            return cmd->end;
        case MainValue::Path:
            return cmd->path;
        case MainValue::Host:
            return cmd->host;
        case MainValue::Csv:
            return cmd->csv;
        default:
            return nullptr;
    }
}

// The day before today as "%d-%b-%Y" and the given hour text.
void main_yesterday(char *out, const char *clock) {
    const std::time_t now = std::time(nullptr);
    struct tm tm {};
    localtime_r(&now, &tm);
    // On the 1st of a month this gives day 0, which mktime turns into the last day of the month
    // before.
    tm.tm_mday -= 1;
    // From noon, a one-hour clock change cannot push the result onto a neighbouring date.
    tm.tm_hour = 12;
    // Lets mktime work out summer time for that day instead of keeping today's setting.
    tm.tm_isdst = -1;
    const std::time_t day = mktime(&tm);
    localtime_r(&day, &tm);
    char date[64];
    std::strftime(date, sizeof date, "%d-%b-%Y", &tm);
    std::snprintf(out, EXPORT_TEXT_SIZE, "%s:%s", date, clock);
}

// The CSV file follows the umask, without write rights for others.
int main_csv_mode() {
    // umask can only be read by setting it, so the second call puts the old mask back at once.
    const mode_t m = umask(0);
    umask(m);
    // A mask of 022 leaves 0644; 077 leaves 0600.
    return static_cast<int>(0644 & ~m);
}

}  // namespace

void export_print_usage() {
    std::fputs("\nUsage\t:\n\n", stdout);
    std::fputs("tezo_export -help | -verbose \n", stdout);
    std::fputs("\t[ -path directory ] [ -csv filename ]\n", stdout);
    std::fputs("\t[ -begin DD-MMM-YYYY:HH:MM] [ -end DD-MMM-YYYY:HH:MM ] \n\n", stdout);
    std::fputs("Flags\t:\n", stdout);
    std::fputs("\t-begin DD-MMM-YYYY:HH:MM\n", stdout);
    std::fputs("\t\tSpecifies the starting date and time\n\t\t The default is midnight of the previous day.\n", stdout);
    std::fputs("\t-end DD-MMM-YYYY:HH:MM\n", stdout);
    std::fputs("\t\tSpecifies the ending date and time\n\t\t The default is 23:59 of the previous day.\n", stdout);
    std::fputs("\t-path directory path where data can be found\n", stdout);
    std::fputs("\t\tSpecifies data path\n\t\t The default is /opt/vantrel/data.\n", stdout);
    std::fputs("\t-csv  filename\n", stdout);
    std::fputs("\t\tSpecifies output filename \n\t\t The default is ./tezo_export.csv.\n", stdout);
    std::fputs("\t-verbose \n", stdout);
    std::fputs("\t-zkdunix : process tezo_ruzidoz data \n", stdout);
    std::fputs("\t\tSpecifies verbose processing mode\n\t\t The default is -noverbose \n", stdout);
}

// Returns 1 with every field settled, or 0 when the caller must stop. Most errors only clear ok,
// so one run can report several; -help ends the process.
int export_parse_command_line(int argc, char **argv, export_cmdline *cmd) {
    *cmd = export_cmdline{};
    cmd->zkdunix = 1;
    bool help = false, ok = true;
    // Indexed by MainValue, so it must grow with the enum. It marks what was given, so even an
    // empty value is not replaced by a default.
    bool given[6] = {};
    for (int i = 1; i < argc; ++i) {
        const char *word = argv[i];
        const MainOption *hit = nullptr;
        for (const MainOption &o : kMainOptions)
            if (unix_option_compare_exclusive(word, o.name, o.minimum)) {
                hit = &o;
                break;
            }
        if (!hit) {
            std::fprintf(stderr, "unknown option %s, ignored. \n", word);
            ok = false;
            continue;
        }
        if (hit->value == MainValue::None) {
            hit->flag(cmd, &help);
            continue;
        }
        if (i + 1 >= argc) {
            if (hit->value == MainValue::Csv)
                std::fputs("-out option requires an argument\n", stderr);
            else
                std::fprintf(stderr, "%s option requires an argument\n", hit->name);
            ok = false;
            break;
        }
        // The next word is taken whatever it looks like, and the increment keeps it from being
        // read as an option.
        const char *value = argv[++i];
        // A text of exactly EXPORT_TEXT_SIZE characters is refused too, as its closing null needs
        // a byte.
        if (std::strlen(value) >= EXPORT_TEXT_SIZE) {
            std::fprintf(stderr, "%s value is too long: %s\n", hit->name, value);
            ok = false;
            continue;
        }
        std::snprintf(main_value_field(cmd, hit->value), EXPORT_TEXT_SIZE, "%s", value);
        given[static_cast<int>(hit->value)] = true;
    }
    // Tested before ok, so -help exits with 0 even beside a bad option.
    if (help) {
        export_print_usage();
        std::exit(0);
    }
    if (!ok) {
        export_print_usage();
        return 0;
    }
    if (!given[static_cast<int>(MainValue::Host)] && !daemon_hostname(cmd->host, EXPORT_TEXT_SIZE, "tezo_export"))
        return 0;
    if (!given[static_cast<int>(MainValue::Begin)]) main_yesterday(cmd->begin, "00:00");
    if (!given[static_cast<int>(MainValue::End)]) main_yesterday(cmd->end, "23:59");
    if (!given[static_cast<int>(MainValue::Path)]) {
        char root[LIB_ROOT_SIZE] = {};
        get_vantrel_root(root);
        // snprintf returns the length it needed, so a result at or above the size means the path
        // was cut.
        if (std::snprintf(cmd->path, EXPORT_TEXT_SIZE, "%s/data", root) >= EXPORT_TEXT_SIZE) {
            std::fprintf(stderr, "the data directory under %s is too long\n", root);
            return 0;
        }
    }
    // Must follow the path step, since the default name is built from cmd->path, given or default.
    if (!given[static_cast<int>(MainValue::Csv)] &&
        std::snprintf(cmd->csv, EXPORT_TEXT_SIZE, "%s/%s", cmd->path, "tezo_export.csv") >= EXPORT_TEXT_SIZE) {
        std::fprintf(stderr, "the CSV file name under %s is too long\n", cmd->path);
        return 0;
    }
    return 1;
}

int export_main(int argc, char **argv) {
    std::printf("tezo_export: collector data to CSV\n");
    std::printf("Current system is %s \n", test_byte_order() == 1 ? "Big Endian" : "Little Endian");
    export_cmdline cmd{};
    if (!export_parse_command_line(argc, argv, &cmd)) return 1;
    if (cmd.verbose) {
        std::printf("Host:   %s \n", cmd.host);
        std::printf("Path:   %s \n", cmd.path);
        std::printf("Begin:  %s \n", cmd.begin);
        std::printf("End:    %s \n", cmd.end);
        std::printf("CSV:    %s \n", cmd.csv);
    }
    // Uses the format ZkdCreateContext parses with, so a malformed date gets its own message
    // before the context is built.
    for (const char *text : {cmd.begin, cmd.end}) {
        struct tm tm {};
        if (!LibStrptime(&tm, text, "%d-%b-%Y:%R")) {
            std::fprintf(stderr, "invalid date %s: expected DD-MMM-YYYY:HH:MM\n", text);
            return 1;
        }
    }
    // Null means a time that is not positive. An end day before the begin day gives an empty file
    // list instead, which stops at ZkdOpenContext.
    auto ctx = ZkdCreateContext(cmd.path, cmd.host, cmd.begin, cmd.end, cmd.verbose);
    if (!ctx) {
        std::fputs("error creating ctx\n", stderr);
        return 1;
    }
    ctx->format = cmd.format;
    if (cmd.verbose) std::printf("Context Created...\n");
    for (const auto &entry : ctx->file_list) std::printf("Files..: %s \n", entry->name.c_str());

    std::printf("Open %s for writing...\n", cmd.csv);
    // Puts the progress lines out before any error text on stderr.
    std::fflush(stdout);
    LibWholeFile out;
    if (!out.Open(cmd.csv, main_csv_mode())) {
        std::fprintf(stderr, "Error opening %s : %s\n", cmd.csv, out.error_text());
        return 1;
    }
    // Has to come before the first write to the stream; 1 << 18 is 262144 bytes.
    std::setvbuf(out.file(), nullptr, _IOFBF, 1 << 18);
    if (ZkdOpenContext(ctx.get()) <= 0) {
        std::fprintf(stderr, "Unable to open data collector context: no collector file of host %s from %s to %s "
                             "in %s can be read\n%s",
                     cmd.host, cmd.begin, cmd.end, cmd.path, ZkdUnreadFiles(ctx.get()).c_str());
        return 1;
    }
    ZkdExportHeadings(ctx.get(), out.file());
    int count = 0;
    // Each call clears the interval lists first, so an interval must be exported before the next
    // is fetched.
    while (ZkdGetNextInterval(ctx.get()) == 1) {
        ZkdExportInterval(ctx.get(), count, out.file());
        ++count;
    }
    // The loop ends with 0 for damage as well as for the end of the data; only this flag tells
    // them apart.
    if (ctx->damaged) {
        std::fprintf(stderr, "%s not written: the data files are damaged\n", cmd.csv);
        return 1;
    }
    if (!out.Commit()) {
        std::fprintf(stderr, "Error writing %s : %s\n", cmd.csv, out.error_text());
        return 1;
    }
    // Counts exported intervals, not CSV lines or records in the data files.
    std::printf("Total records: %d \n", count);
    ZkdCloseContext(ctx.get());
    return 0;
}

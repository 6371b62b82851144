/*
 * Runs the built tezo_export as a separate program on a folder of collector files and cuts its CSV
 * into pieces that tests can compare. A test first saves its files in the folder, then RunExport
 * gathers the program's result and the CSV text. Lines splits that text, and Tagged builds on
 * Lines to pick out one kind of line. PythonCsvCheck reads the CSV from disk again, so the folder
 * must still exist when it is called.
 */
#include "export_fixture.h"

#include <filesystem>
#include <sstream>

namespace exporttest {

const char *const kRawHeadings =
    "ZKD_SYSSTAT_HEADER, interval, time, cpu_busy_ticks, cpu_total_ticks, runque, io_rate, pf_rate, pfio_rate, "
    "free_mem, proc_count\n"
    "ZKD_CPU_HEADER, interval, time, user, sys, idle, wait, syscalls,sysreads, syswrites,sysforks,sysexecs\n"
    "ZKD_PROCESS, pid, ppid, username, command, usercpu, syscpu, totalcpu, blockin, blockout, majfault, minfault, "
    "ixrss, idrss, isrss,  swap, priority\n";

ExportRun RunExport(const vtest::TempDir &dir, const std::string &host, const std::string &begin,
                    const std::string &end, const std::vector<std::string> &extra) {
    ExportRun run;
    const std::string csv = dir.file("out.csv");
    std::vector<std::string> argv = {vtest::BuiltProgram("tezo_export"),
                                     "-path",
                                     dir.path(),
                                     "-host",
                                     host,
                                     "-begin",
                                     begin,
                                     "-end",
                                     end,
                                     "-csv",
                                     csv};
    argv.insert(argv.end(), extra.begin(), extra.end());
    // A fixed zone keeps the time texts the same on every machine.
    run.result = vtest::Run(argv, {}, {"TZ=UTC"});
    run.written = vtest::FileExists(csv);
    if (run.written) run.csv = vtest::ReadFile(csv);
    return run;
}

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A newline at the end of the text adds no empty last line, but empty lines in between are
    // kept.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The comma or space after the tag ends the match: ZKD_PROCESS takes " ZKD_PROCESS   , 1" but not
// " ZKD_PROCESSOR, 1". The raw headings have no leading space and so never match.
std::vector<std::string> Tagged(const std::string &csv, const std::string &tag) {
    std::vector<std::string> out;
    for (const std::string &line : Lines(csv))
        if (line.rfind(" " + tag + ",", 0) == 0 || line.rfind(" " + tag + " ", 0) == 0) out.push_back(line);
    return out;
}

std::vector<std::string> DirEntries(const std::string &path) {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename().string());
    return names;
}

std::string PythonCsvCheck(const std::string &csvPath, bool skipEmptyLines) {
    // The first row of a tag sets its field count. The number printed at the end includes the
    // headings and the rows passed over, so it can be compared with the size of Lines.
    const char *script =
        "import csv, sys\n"
        "counts = {}\n"
        "n = 0\n"
        "with open(sys.argv[1], newline='') as f:\n"
        "    for row in csv.reader(f, skipinitialspace=True, strict=True):\n"
        "        n += 1\n"
        "        if n <= 3: continue  # the heading lines\n"
        "        if sys.argv[2] == '1' and len(row) == 4 and row[3] == '': continue\n"
        "        tag = row[0].strip()\n"
        "        if counts.setdefault(tag, len(row)) != len(row):\n"
        "            print('tag', tag, 'has', len(row), 'fields, earlier', counts[tag]); sys.exit(1)\n"
        "print('ok', n)\n";
    const auto r = vtest::Run({kPython, "-c", script, csvPath, skipEmptyLines ? "1" : "0"});
    // With the error text added, a Python traceback shows up in the failed comparison.
    return r.out + r.err;
}

}  // namespace exporttest

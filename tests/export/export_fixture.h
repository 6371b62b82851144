// Runs of the built tezo_export on collector series written by the tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "test_support.h"
#include "zkd_fixture.h"

namespace exporttest {

struct ExportRun {
    vtest::RunResult result;
    std::string csv;  // the CSV file's text, empty when none was written
    bool written = false;
};

// tezo_export -path <dir> -host <host> -begin <begin> -end <end> -csv <dir>/out.csv
// with `extra` options after those.
ExportRun RunExport(const vtest::TempDir &dir, const std::string &host, const std::string &begin,
                    const std::string &end, const std::vector<std::string> &extra = {});

std::vector<std::string> Lines(const std::string &text);
// The lines that begin with " <tag>," (or " <tag> " for padded tags).
std::vector<std::string> Tagged(const std::string &csv, const std::string &tag);

// The three raw heading lines every CSV file opens with.
extern const char *const kRawHeadings;

// The names in a folder.
std::vector<std::string> DirEntries(const std::string &path);

inline constexpr const char *kPython = "/usr/bin/python3";

// Checks with Python's csv module (skipinitialspace) that every line parses
// and that all lines of one tag have one field count; answers what Python
// printed ("ok <lines>" or the fault). `skipEmptyLines` passes over lines
// whose only value after the time is empty.
std::string PythonCsvCheck(const std::string &csvPath, bool skipEmptyLines = false);

}  // namespace exporttest

// MeasureWare export sets for tests, written line by line from the export
// layouts of each source system, and a reader of the collector files the
// conversion writes.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "zkd_format.h"

namespace mwatest {

enum class Family { Hp, Sun, Aix };

const char *ExportPrefix(Family f); // "wqhh_mwa" ...
const char *OutputPrefix(Family f); // "wqhh" ...
const char *SystemName(Family f);   // "HP-UX", "SunOS", "AIX"

// Seconds of a wall-clock time counted as if it were UTC (the export's stamps).
std::int64_t WallStamp(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// One export line of each kind, in the layout of the family.
std::string GlobLine(Family f, std::int64_t stamp, double user, double system, double idle, double memoryPct = 50);
std::string ProcLine(Family f, std::int64_t stamp, int pid, const std::string &command, const std::string &user,
                     std::int64_t cpuUser = 2, std::int64_t cpuSystem = 1, std::int64_t faults39 = 3,
                     std::int64_t faults40 = 4);
std::string DiskLine(Family f, std::int64_t stamp, int number, const std::string &name, std::int64_t reads);
std::string ConfLine(Family f, std::int64_t stamp, const std::string &node, int cpus, std::int64_t memory,
                     const std::string &system = {});
std::string CpuLine(std::int64_t stamp, int cpu, double user, double system);

// A day of one host's export: every file gets two heading lines, then one
// line per five minutes (stamps 00:05 to 24:00 of the day's wall clock).
struct DayOptions {
    Family family = Family::Sun;
    std::string host = "mwhost";
    int year = 2011, month = 3, day = 7;
    int cpus = 4;
    double user = 10, system = 5, idle = 85; // GLOB shares
    bool withConfig = true;
    bool withGlobal = true;
    bool withCpuLines = false;    // a ".cpu" file
    std::string system_name = {}; // CONF operating system; empty: the family's
};
// Writes the day's files into `dir`; answers the base of their names.
std::string WriteDay(const std::string &dir, const DayOptions &o);

// The file name of a day's export file or collector file.
std::string ExportFile(const std::string &dir, Family f, const std::string &host, const std::string &day,
                       const std::string &extension);

// ---- Reading a converted file --------------------------------------------------

struct Value {
    std::int64_t number = 0;
    std::string text;
};

struct Record {
    int type = 0;
    std::vector<std::int32_t> list; // header and scale records
    std::map<int, Value> fields;    // data records, by field id
};

struct ConvertedFile {
    bool magic = false; // begins with "P720"
    std::vector<Record> records;
    std::string error; // what could not be decoded
    int Count(int type) const;
    const Record *First(int type) const;
    std::vector<const Record *> All(int type) const;
};

// Decodes a converted file of the family (big-endian numbers), taking the
// field widths from the family's field tables.
ConvertedFile ReadConverted(const std::string &path, Family f);

} // namespace mwatest

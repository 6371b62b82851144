/*
 * Writes the day's data file through one shared stream, data_file, and keeps each dump in it
 * whole. The base name is built by GenerateFilename first; OpenFile then appends a number, opens
 * the stream and writes the version, header, scale and configuration records. After that
 * CheckEndOfDay closes and reopens the stream as the day turns. The record writers share the
 * stream and a failure flag, which ZkduBeginDump clears and ZkduEndDump reads to decide whether to
 * cut the file back to where the dump began.
 */
#include "zkdu_file.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "daemon_rules.h"
#include "sol_platform.h"
#include "zkd_samples.h"
#include "zkd_writer.h"
#include "zkdu_globals.h"
#include "zkdu_kernel.h"
#include "zkdu_log.h"
#include "zkdu_sysstat.h"

FILE *data_file = nullptr;
int current_mday = 0;

namespace {

// The base name of the current day's files, kept for the retry of a
// failed open.
char file_base_name[DC_PATH_SIZE] = {};

// A fixed table keeps the month in file names in English whatever the locale; tm_mon runs from 0
// to 11 and indexes it directly.
constexpr const char *kFileMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// N is taken from the array itself, so a longer text is cut to N - 1 characters and still
// terminated. A null text gives an empty field, and strncpy fills the rest of a short one with
// zeros.
template <std::size_t N>
void file_put(char (&dest)[N], const char *text) {
    std::strncpy(dest, text ? text : "", N - 1);
    dest[N - 1] = '\0';
}

bool file_exists(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The highest n of the existing files "<base>-<n>" of the day; 0 when none.
int file_last_number(const std::string &base) {
    // With a base of "/d/x" the directory searched is "/d" and the stem is "x-". The numbers are
    // compared as integers, so "x-10" counts as later than "x-9".
    const std::size_t slash = base.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : base.substr(0, slash);
    const std::string stem = (slash == std::string::npos ? base : base.substr(slash + 1)) + "-";
    int last = 0;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *entry = readdir(d)) {
            const std::string name = entry->d_name;
            if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) continue;
            const std::string digits = name.substr(stem.size());
            // At most six digits pass, which keeps std::stoi within the range of int; a suffix
            // such as "2.bak" is skipped because it is not all digits.
            if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
            last = std::max(last, std::stoi(digits));
        }
        closedir(d);
    }
    return last;
}

// The table member is the address of the pointer to a field table, followed only when the record
// is written. One field table may serve several types, as CPUClass_SUN does for 100 and 1700.
struct FileClassRecord {
    int type;
    ClassFieldDef *const *table;
};

// Header records in file order; the scale records are the same classes with
// type / 10, in their own order below.
const FileClassRecord kFileHeaders[] = {
    {500, &ConfigClass_SUN},           {100, &CPUClass_SUN},     {200, &DiskClass_SUN},
    {300, &MetricClass_SUN},           {400, &ProcessClassMeasured_SUN},
    {600, &MachineClass_SUN},          {700, &IntervalClass_SUN},  {800, &NetClass_SUN},
    {1200, &FsStatClass_SUN},          {1500, &NICClass_UNIX},     {1300, &HBAClass_UNIX},
    {1600, &SysStatClass},             {1700, &CPUClass_SUN},      {1800, &DiskClass_SUN},
    {1900, &MetricClass_SUN},          {2100, &ProcessClassMeasured_SUN},
    {2300, &MachineClass_SUN},         {2200, &NetClass_SUN},      {2400, &FsStatClass_SUN},
    {2500, &NICClass_UNIX},            {2600, &SysStatClass},      {2900, &HBAClass_UNIX},
};
const FileClassRecord kFileScales[] = {
    {50, &ConfigClass_SUN},            {10, &CPUClass_SUN},      {20, &DiskClass_SUN},
    {30, &MetricClass_SUN},            {40, &ProcessClassMeasured_SUN},
    {60, &MachineClass_SUN},           {70, &IntervalClass_SUN},   {80, &NetClass_SUN},
    {120, &FsStatClass_SUN},           {150, &NICClass_UNIX},      {130, &HBAClass_UNIX},
    {160, &SysStatClass},              {170, &CPUClass_SUN},       {180, &DiskClass_SUN},
    {190, &MetricClass_SUN},           {210, &ProcessClassMeasured_SUN},
    {230, &MachineClass_SUN},          {220, &NetClass_SUN},       {240, &FsStatClass_SUN},
    {250, &NICClass_UNIX},             {290, &HBAClass_UNIX},      {260, &SysStatClass},
};

// The dump being written: where it began in the data file and whether a
// record of it could not be written (a full disk). A failed dump is cut
// from the file at its end, so the file holds whole dumps only, and it is
// logged once, however many of its records failed.
off_t file_dump_start = -1;
bool file_dump_failed = false;

// The flag is set before logging, so further failures in the same dump return at once. The
// trailing newlines of the writer's text are removed because the sentence goes on after it.
void file_log_writer_failure() {
    if (file_dump_failed) return;
    file_dump_failed = true;
    std::string text = ZkdWriterLastError();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.empty()) text = "a record could not be written";
    text += "; this dump is left out of the data file, the collector goes on and writes the next dump when "
            "there is room\n";
    WriteToLog(text.c_str(), 1);
}

}  // namespace

// The stamp is the global timestamp, so it must be set before the records of a dump are written. A
// result below 1 marks the whole dump as failed; having no open file returns 0 without marking it.
int ZkduWriteDataRecord(int type, const void *sample, const ClassFieldDef *table) {
    if (!data_file) return 0;
    const int rc = WriteDataRecord(type, sample, table, timestamp, data_file, 0);
    if (rc < 1) file_log_writer_failure();
    return rc;
}

int ZkduWriteHeaderRecord(int type, const ClassFieldDef *table) {
    if (!data_file) return 0;
    const int rc = WriteHeaderRecord(type, table, timestamp, data_file);
    if (rc < 1) file_log_writer_failure();
    return rc;
}

int ZkduWriteScaleRecord(int type, const ClassFieldDef *table) {
    if (!data_file) return 0;
    const int rc = WriteScaleRecord(type, table, timestamp, data_file);
    if (rc < 1) file_log_writer_failure();
    return rc;
}

int GenerateFilename(dc_cmdline *cmd, char *base) {
    std::time_t now = ZkduNow();
    if (now == static_cast<std::time_t>(-1)) {
        ZkduLog(1, "time() call failed!, %s\n", std::strerror(errno));
        // Without a clock the name is still built, from the epoch's date in local time.
        now = 0;
    }
    struct tm local {};
    localtime_r(&now, &local);
    const int year = local.tm_year + 1900;
    const char *month = kFileMonths[local.tm_mon];
    daemon_format(base, DC_PATH_SIZE, "%s/%s_%s_%d%s%02d.zkd", cmd->data_dir, ZkduFilePrefix(), cmd->hostname, year,
                  month, local.tm_mday);
    // The log path is switched before Purge runs, so what the purge reports already goes into the
    // new day's log.
    daemon_format(cmd->logfile, sizeof cmd->logfile, "%s/%s_%s_%d%s%02d.log", cmd->log_dir, ZkduFilePrefix(),
                  cmd->hostname, year, month, local.tm_mday);
    // CheckEndOfDay passes the kept buffer itself as base; the test avoids copying it onto itself.
    if (base != file_base_name) daemon_copy(file_base_name, sizeof file_base_name, base);
    Purge(cmd->data_dir, cmd->log_dir, cmd->retain);
    return 1;
}

int OpenFile(dc_cmdline *cmd, const char *base) {
    const std::time_t now = ZkduNow();
    if (now == static_cast<std::time_t>(-1)) {
        ZkduLog(1, "OpenFile: time() call failed!, %s\n", std::strerror(errno));
        return 0;
    }
    struct tm local {};
    localtime_r(&now, &local);
    // The day is recorded before the open is tried. If the open fails, CheckEndOfDay then sees the
    // same day with no stream and takes its retry branch, with the base name still valid.
    current_mday = local.tm_mday;
    file_dump_failed = false;   // the head records: one failure line at most
    if (base != file_base_name) daemon_copy(file_base_name, sizeof file_base_name, base);

    std::string name = std::string(base) + "-1";
    // The "x" makes fopen fail when the file already exists, so a file created between the search
    // for a free name and the open is not overwritten.
    const char *mode = "wbx";
    if (cmd->append) {
        // Continue the day's last file, so that the series stays in time order.
        const int last = file_last_number(base);
        if (last > 0) {
            name = std::string(base) + "-" + std::to_string(last);
            mode = "ab";
        }
    } else {
        // The search stops at the first gap: with "-1" and "-3" present, the new file is "-2".
        for (int n = 2; file_exists(name); ++n) name = std::string(base) + "-" + std::to_string(n);
    }
    daemon_copy(cmd->datafile, sizeof cmd->datafile, name);
    data_file = std::fopen(name.c_str(), mode);
    if (!data_file) {
        ZkduLog(1, "Unable to open %s \n", name.c_str());
        return 0;
    }
    ZkdSetWriteByteOrderForPath(name.c_str());

    VersionSample_UNIX version{};
    file_put(version.version, "P730");
    // The version record comes before the header and scale records, also when an existing file is
    // continued. Their failures are caught by the write functions, so the results are not tested
    // here.
    ZkduWriteDataRecord(99, &version, VersionClass_UNIX);
    WriteHeader();
    WriteScale();
    GetConfigInfo();
    FlushData();
    write_log_header(cmd);
    return 1;
}

int CheckEndOfDay(dc_cmdline *cmd) {
    const std::time_t now = ZkduNow();
    if (now == static_cast<std::time_t>(-1)) {
        ZkduLog(1, "checkendofday: time() call failed!, %s\n", std::strerror(errno));
        return 0;
    }
    struct tm local {};
    localtime_r(&now, &local);
    bool opened = false;
    // Only the day of the month is compared, with the one OpenFile stored. The old stream is
    // closed before the names change, and GenerateFilename must precede OpenFile because it
    // refills the base name that OpenFile uses.
    if (local.tm_mday != current_mday) {
        const int old_day = current_mday;
        CloseFile();
        ZkduVerbose(1, "Check end of day,  NEW day   %d   to  %d\n", old_day, local.tm_mday);
        GenerateFilename(cmd, file_base_name);
        opened = OpenFile(cmd, file_base_name) == 1;
    } else if (!data_file) {
        // The last open failed: try again at every dump.
        opened = OpenFile(cmd, file_base_name) == 1;
    } else {
        ZkduVerbose(1, "Check end of day,  Not new day %d = %d \n", current_mday, local.tm_mday);
        return 0;
    }
    // A new file has a new name, so the lock file is given it, but only after a successful open
    // and when locking is on.
    if (opened && cmd->lock) dc_update_lckfile_with_name(cmd->lockfile, cmd->datafile);
    return opened ? 1 : 0;
}

void FlushData() {
    if (data_file) std::fflush(data_file);
}

void ZkduBeginDump() {
    file_dump_failed = false;
    file_dump_start = -1;
    // The buffer is flushed first so that the offset taken is the true end of the file. If that
    // fails the start stays -1, and ZkduEndDump then cuts nothing.
    if (!data_file || std::fflush(data_file) != 0) return;
    file_dump_start = ftello(data_file);
}

void ZkduEndDump() {
    if (!data_file) return;
    // Buffered records may meet a full disk only at this flush, so its failure counts like that of
    // a record.
    if (std::fflush(data_file) != 0) file_log_writer_failure();
    if (!file_dump_failed || file_dump_start < 0) return;
    // Whatever of the dump reached the file goes: a reader then never meets
    // a dump cut short in the middle of a file.
    __fpurge(data_file);
    // The unwritten buffer is already dropped, since fseeko would otherwise try to write it out.
    // Clearing the error state lets later writes be judged afresh. A dump that began at byte 4096
    // and failed on its third record leaves the file 4096 bytes long, and the next one starts
    // there.
    std::clearerr(data_file);
    if (ftruncate(fileno(data_file), file_dump_start) == 0) fseeko(data_file, file_dump_start, SEEK_SET);
}

void CloseFile() {
    if (data_file) std::fclose(data_file);
    // The null pointer is what makes the record writers return 0 and CheckEndOfDay retry the open.
    data_file = nullptr;
}

// Stops at the first header that cannot be written. A result of 0 also means that no file is open.
int WriteHeader() {
    for (const FileClassRecord &r : kFileHeaders)
        if (ZkduWriteHeaderRecord(r.type, *r.table) < 1) return 0;
    return 1;
}

int WriteScale() {
    for (const FileClassRecord &r : kFileScales) ZkduWriteScaleRecord(r.type, *r.table);
    return 1;
}

int GetConfigInfo() {
    ConfigSample_SUN config{};
    file_put(config.version, "P730");
    file_put(config.collectorName, "Tezo Ruzidoz for Solaris");
    config.memoryKB = GetPhyMem();
    config.cpuCount = GetNoCPUs();
    file_put(config.platform, GetPlatform());
    SolUtsname names{};
    sol_uname(&names);
    std::string node = names.nodename;
    // The node name is cut at its first dot, "db1.lan" becoming "db1"; without a dot, find gives
    // npos and the whole name is kept.
    file_put(config.nodeName, node.substr(0, node.find('.')).c_str());
    const std::time_t now = ZkduNow();
    struct tm utc {}, local {};
    gmtime_r(&now, &utc);
    localtime_r(&now, &local);
    // mktime reads the UTC fields as local time, so the difference is the zone's offset in
    // seconds: one hour east of UTC gives 3600. gmtime_r sets tm_isdst to 0, so summer time is not
    // part of it and is kept in summerTime instead.
    config.gmtOffset = static_cast<std::int32_t>(now - mktime(&utc));
    file_put(config.osName, names.sysname);
    file_put(config.osRelease, (std::string(names.release) + " " + names.version).c_str());
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_CANONNAME;
    addrinfo *found = nullptr;
    // Only the first IPv4 result is used, and that is the entry that carries the canonical name.
    // When the lookup fails, both fields stay empty because config starts zeroed.
    if (getaddrinfo(names.nodename, nullptr, &hints, &found) == 0 && found) {
        file_put(config.hostName, found->ai_canonname ? found->ai_canonname : "");
        char dotted[INET_ADDRSTRLEN] = {};
        const auto *in = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
        inet_ntop(AF_INET, &in->sin_addr, dotted, sizeof dotted);
        file_put(config.ipAddress, dotted);
        freeaddrinfo(found);
    }
    config.summerTime = local.tm_isdst;
    // Turns ticks back into the units of the settings: 20 scan ticks give 2000 and 1200 dump ticks
    // give 120.
    config.scanRate = scan_intvl * 100;
    config.dumpRate = dump_intvl / 10;
    config.peakRate = peak_intvl * 100;
    if (daemon_old_release()) have_kstat_net = 0;
    // Data types relate to the tables above by tens: configuration is 5 here, 50 as a scale and
    // 500 as a header.
    ZkduWriteDataRecord(5, &config, ConfigClass_SUN);
    return 1;
}

int WriteIntervalRecord(std::time_t now) {
    IntervalSample_SUN interval{};
    // The record carries the time passed in, while its stamp is still taken from timestamp.
    interval.time = static_cast<std::int32_t>(now);
    return ZkduWriteDataRecord(7, &interval, IntervalClass_SUN);
}

// The exporter's reader of collector data files: the export context, the
// period's file series, the field readers and the record lists that the
// record-kind routines fill and write.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Platform codes of the exporter.
enum : int {
    EXPORT_TRU64 = 0,
    EXPORT_HPUX = 1,
    EXPORT_AIX = 2,
    EXPORT_SOLARIS = 3,
    EXPORT_LINUX = 4,
    EXPORT_ESX = 5,
    EXPORT_PLATFORMS = 6,
};

inline constexpr int ZKD_READER_SLOTS = 4096;
inline constexpr int ZKD_EXPORT_SLOTS = 128;
inline constexpr int ZKD_RECORD_ROOM = 2048;  // the longest record body read

struct ZkdExportContext;

using ZkdReaderRoutine = int (*)(ZkdExportContext *ctx);
using ZkdExportRoutine = int (*)(ZkdExportContext *ctx, std::FILE *csv);

// The body of the record last read and its length.
struct ZkdRecord {
    std::array<unsigned char, ZKD_RECORD_ROOM> bytes{};
    int length = 0;
};

// Field readers: (record, read position, size, destination) -> 1. A number
// read beyond the record's body reads as 0; a text that starts inside the
// body but runs past it marks the record damaged (-1).
struct ZkdFieldReaders {
    int (*read_char)(const ZkdRecord &rec, int *pos, int size, std::string *dest) = nullptr;
    int (*read_int)(const ZkdRecord &rec, int *pos, int size, std::int32_t *dest) = nullptr;
    int (*read_double)(const ZkdRecord &rec, int *pos, int size, double *dest) = nullptr;
    int (*read_long_long)(const ZkdRecord &rec, int *pos, int size, std::int64_t *dest) = nullptr;
    int swapped = 0;
    int char_size = 1, short_size = 2, int_size = 4, long_size = 4, long_long_size = 8, float_size = 4, double_size = 8;
    int long_is_64 = 0;
};

// One collector file of the period (a day may have several: .zkd-1, .zkd-2).
struct ZkdFileEntry {
    int byte_order = 0;  // 1 big-endian, 0 little-endian
    int is_64 = 0;
    int platform = 0;
    int version = 0;
    bool found = false;
    std::string name;
    // The configuration class's header list: its field ids in the order its
    // records hold them, ended by -9999, as the file's type-500 record gave
    // it (AIX and HP-UX files); empty while none was read.
    std::vector<int> config_ids;
    std::string why_not;  // why it cannot be read, once that is known
    ZkdFieldReaders readers;
    std::array<ZkdReaderRoutine, ZKD_READER_SLOTS> reader_routines{};
    std::array<ZkdExportRoutine, ZKD_EXPORT_SLOTS> export_routines{};
};

// A decoded record of a list.
struct ZkdListEntry {
    std::any data;
};

// A record list: multi-record kinds put each record in front, single-record
// kinds keep one entry.
using ZkdList = std::deque<ZkdListEntry>;

struct ZkdExportContext {
    std::string host, path;
    std::time_t begin_time = 0, end_time = 0;
    std::int32_t gmt_offset = 0, isdst = 0;
    std::int32_t file_gmt_offset = 0, file_isdst = 0;
    std::string current_file_name;
    std::int32_t host_byte_order = 0;
    ZkdFieldReaders readers;
    const ZkdReaderRoutine *reader_routines = nullptr;  // the open file's tables
    const ZkdExportRoutine *export_routines = nullptr;

    ZkdList config_list, sysstat_list, sysstat_peak_list, cpu_list, cpu_peak_list, processor_list, processor_peak_list,
        memory_list, interval_list, process_list, lpar_list, network_list, ip_list, tcp_list, udp_list, metric_list,
        disk_list, device_list, controller_list, filesys_list, nic_list, hba_list;

    std::int32_t format = 0, verbose = 0;
    // ESX process records of collectors P910 and later begin with a text,
    // and from P920 on carry a second text after their thirty values.
    bool esx_texts_first = false, esx_second_text = false;
    std::int32_t record_type = 0;
    ZkdRecord record;
    long record_offset = 0;  // where the record last read starts in its file
    long next_offset = 0;    // where the next record starts
    std::int32_t interval_count = 0;
    double page_size = 0, memory_size = 0, interval_length = 0;
    std::time_t interval_time = 0;
    std::string interval_text;  // the ctime text of interval_time, made once an interval

    std::FILE *file = nullptr;
    std::vector<std::unique_ptr<ZkdFileEntry>> file_list;
    int current_file = -1;  // index into file_list, -1 before the first

    // Reading state: the interval record that opens the next group, held
    // while the group before it is written.
    bool held_interval = false;
    ZkdRecord held_record;
    std::int32_t held_type = 0;
    long held_offset = 0;
    bool file_ended = false;  // the open file is read to its end
    bool damaged = false;     // the run must fail (message already printed)

    // The dump being read, held until it is known to be whole (a dump cut
    // short at the end of its file is left out): its records after the
    // interval record, and the record kinds every earlier dump of the open
    // file held.
    struct PendingRecord {
        std::int32_t type = 0;
        long offset = 0;
        std::vector<unsigned char> body;
    };
    std::vector<PendingRecord> pending;
    std::size_t pending_count = 0;
    std::vector<std::int32_t> file_kinds;
    bool file_kinds_known = false;

    ~ZkdExportContext();
    ZkdFileEntry *current() const {
        return current_file >= 0 && current_file < static_cast<int>(file_list.size())
                   ? file_list[static_cast<std::size_t>(current_file)].get()
                   : nullptr;
    }
};

extern double read_bytes_total;

std::unique_ptr<ZkdExportContext> ZkdCreateContext(const char *path, const char *host, const char *begin,
                                                   const char *end, int verbose);
int ZkdOpenContext(ZkdExportContext *ctx);
// After ZkdOpenContext found no file to read: each file of the period and
// why it cannot be read, a line each ("  <name>: <reason>\n").
std::string ZkdUnreadFiles(const ZkdExportContext *ctx);
int ZkdOpenNextFile(ZkdExportContext *ctx);
int ZkdGetNextRecord(ZkdExportContext *ctx);
int ZkdGetNextInterval(ZkdExportContext *ctx);
int ZkdProcessRecord(ZkdExportContext *ctx);
int ZkdIsConfig(ZkdExportContext *ctx);
int ZkdIsInterval(ZkdExportContext *ctx);
int ZkdFreeLists(ZkdExportContext *ctx);
int ZkdCloseContext(ZkdExportContext *ctx);

// The platform of a data file by its base name, and its byte order (1 big).
int ZkdDetermineDatafilePlatform(const char *name, int *platform, int *byte_order);
int ZkdDetermineVariableSizes(ZkdFieldReaders *readers);
int ZkdDetermineTimeZone(ZkdExportContext *ctx);
int setup_endian(ZkdFieldReaders *readers, int host_byte_order, int file_byte_order);
int ZkdDetermineDatafileBits(ZkdExportContext *ctx, ZkdFileEntry *entry);
int read_collector_version(const ZkdFieldReaders *readers, const ZkdRecord &rec, std::string *text);
int read_collector_version_linux(const ZkdFieldReaders *readers, const ZkdRecord &rec, std::string *text);
int read_collector_version_tru64(const ZkdFieldReaders *readers, const ZkdRecord &rec, std::string *text);

// The data version a collector version text names, starting from 720;
// `p910` lets "P910" count.
int export_version_of_text(std::string_view text, bool p730_is_720, bool p910);

// Reports damage of the record last read (a text or field running past its
// body) and marks the run failed.
void export_record_damaged(ZkdExportContext *ctx, const char *what);

// The routine tables of a file, the heading lines and the export of one
// interval in its platform's order.
#include "export_fields.h"

namespace {

// Record types in the order their lines are written, per platform.
constexpr int kTablesOrderTru64[] = {5, 9, 16, 26, 1, 8, 23, 3, 2, 12, 4, 7, 6, 11, 15};
constexpr int kTablesOrderHpux[] = {5, 6, 1, 8, 23, 3, 4, 2, 9, 7, 11, 15};
constexpr int kTablesOrderAix[] = {5, 6, 16, 26, 1, 8, 23, 3, 2, 9, 7, 4, 15, 14, 12};
// Type numbers have a meaning per platform: 7 is the interval here but the device on Tru64, where
// the interval is 9. A type missing from its platform's list is not written by ZkdExportInterval
// even if it has an exporter.
constexpr int kTablesOrderSolaris[] = {5, 7, 16, 26, 1, 6, 23, 3, 2, 12, 4, 8, 15};
constexpr int kTablesOrderLinux[] = {5, 6, 7, 9, 16, 26, 1, 8, 23, 3, 2, 11, 13, 14, 4, 15};
constexpr int kTablesOrderEsx[] = {1, 2, 16, 26, 3, 4, 23, 5, 6, 8, 9, 11, 12, 7, 15};

// The spans point at the constants above, which live as long as the program, so the result may be
// kept. A code outside the five cases gets the ESX order.
std::span<const int> tables_order(int platform) {
    switch (platform) {
        case EXPORT_TRU64:
            return kTablesOrderTru64;
        case EXPORT_HPUX:
            return kTablesOrderHpux;
        case EXPORT_AIX:
            return kTablesOrderAix;
        case EXPORT_SOLARIS:
            return kTablesOrderSolaris;
        case EXPORT_LINUX:
            return kTablesOrderLinux;
        default:
            return kTablesOrderEsx;
    }
}

// Each platform's rows, by platform code.
constexpr ExportPlatformTable (*kTablesRows[EXPORT_PLATFORMS])() = {
    export_tru64_table, export_hpux_table, export_aix_table,
    export_solaris_table, export_linux_table, export_esx_table};

ExportPlatformTable tables_of(int platform) {
    // Joins the rows with the order, which the platform's function leaves empty. The index is not
    // checked here, and the entries of kTablesRows must stand in the sequence of the platform
    // codes, or rows and order would come from different platforms.
    ExportPlatformTable t = kTablesRows[platform]();
    t.order = tables_order(platform);
    return t;
}

}  // namespace

// The tables are built on the first call and last until the program ends, so the reference stays
// valid. A code out of range, such as -1, gets the table of platform 0.
const ExportPlatformTable &export_platform_table(int platform) {
    static const ExportPlatformTable tables[EXPORT_PLATFORMS] = {tables_of(0), tables_of(1), tables_of(2),
                                                                 tables_of(3), tables_of(4), tables_of(5)};
    return tables[platform >= 0 && platform < EXPORT_PLATFORMS ? platform : 0];
}

namespace {

// Stores the routines of the rows that serve the file's version and layout
// in its table; slots no row names keep what they held.
template <typename Routine, std::size_t N>
void tables_fill(const ZkdFileEntry &entry, std::array<Routine, N> &slots, Routine ExportRoutineRow::*routine) {
    const unsigned variant = export_variant(entry.version, entry.is_64);
    // For a Solaris file of version 730 this passes over the kSun300 row of type 1 and takes the
    // V730 row. If two rows of one type matched, the later would win. Types outside the N slots
    // are ignored rather than stored past the array.
    for (const ExportRoutineRow &row : export_platform_table(entry.platform).rows)
        if ((row.variants & variant) && row.type >= 0 && static_cast<std::size_t>(row.type) < N)
            slots[static_cast<std::size_t>(row.type)] = row.*routine;
}

}  // namespace

int ZkdInitializeReaderRoutines(ZkdExportContext *, ZkdFileEntry *entry) {
    // The member pointer picks the reader column of the rows; ZkdInitializeExportRoutines fills
    // its table from the exporter column in the same way.
    tables_fill(*entry, entry->reader_routines, &ExportRoutineRow::reader);
    return 1;
}

int ZkdInitializeExportRoutines(ZkdExportContext *, ZkdFileEntry *entry) {
    std::printf("Initialize export routines for:  %d\n", entry->version);
    // The condition adds a message and nothing else; the rows are chosen by tables_fill as for the
    // other platforms.
    if (entry->platform == EXPORT_AIX && entry->is_64 && entry->version == 730)
        std::printf("setup lpar export array \n");
    tables_fill(*entry, entry->export_routines, &ExportRoutineRow::exporter);
    return 1;
}

// Names the columns in the order shared_write_sysstat writes them, with cpu_util and mem_util in
// format 1 and ticks and free_mem otherwise. A column changed there must change here.
int export_p730_sysstat_heading(ZkdExportContext *ctx, std::FILE *csv) {
    std::fputs(ctx->format == 1 ? "ZKD_SYSSTAT_HEADER, interval, time, cpu_util, runque, io_rate, pf_rate, "
                                  "pfio_rate, mem_util, proc_count\n"
                                : "ZKD_SYSSTAT_HEADER, interval, time, cpu_busy_ticks, cpu_total_ticks, runque, "
                                  "io_rate, pf_rate, pfio_rate, free_mem, proc_count\n",
               csv);
    return 1;
}

int export_aix_p730_cpu_heading(ZkdExportContext *ctx, std::FILE *csv) {
    std::fputs(ctx->format == 1 ? "ZKD_CPU_HEADER,interval,time,user,sys,idle,wait,busy,syscalls,sysreads,syswrites,"
                                  "sysforks,sysexecs, runque,loadavg1,loadavg5,loadavg15, pswitch\n"
                                : "ZKD_CPU_HEADER, interval, time, user, sys, idle, wait, syscalls,sysreads, "
                                  "syswrites,sysforks,sysexecs\n",
               csv);
    return 1;
}

int aix64_p730_export_process_heading(ZkdExportContext *ctx, std::FILE *csv) {
    std::fputs(ctx->format == 1 ? "ZKD_PROCESS, pid, username, command, usr_cpu, sys_cpu, total_cpu\n"
                                : "ZKD_PROCESS, pid, ppid, username, command, usercpu, syscpu, totalcpu, blockin, "
                                  "blockout, majfault, minfault, ixrss, idrss, isrss,  swap, priority\n",
               csv);
    return 1;
}

int ZkdExportHeadings(ZkdExportContext *ctx, std::FILE *csv) {
    export_p730_sysstat_heading(ctx, csv);
    export_aix_p730_cpu_heading(ctx, csv);
    aix64_p730_export_process_heading(ctx, csv);
    return 1;
}

// Runs the exporters in the platform's order and passes over types without a routine. Their return
// values are dropped, so a type with no data does not hold up the next. The order comes from the
// current file, so the context's routines must belong to that same file. Without a file or
// routines nothing is written and the result is still 1.
int ZkdExportInterval(ZkdExportContext *ctx, int, std::FILE *csv) {
    const ZkdFileEntry *file = ctx->current();
    if (!file || !ctx->export_routines) return 1;
    for (int type : export_platform_table(file->platform).order)
        if (ZkdExportRoutine routine = ctx->export_routines[type]) routine(ctx, csv);
    return 1;
}

// The summary file's records: time and configuration, the block of one slot
// in its fixed order, the top-N lists, the detail selection and the closing
// lists.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "perf_builder.h"
#include "perf_records.h"
#include "perf_records_util.h"

namespace {

// Last digit of the process, class and disk list codes (60x, 70x, 80x, 90x,
// 95x) and of the detail codes.
int wr_digit(int platform) {
    // Solaris gives 602, 702, 802, 902 and 952. The default of 6 covers Linux and ESX, which
    // agrees with the fixed 606 that writeProcessRecord uses for ESX.
    switch (platform) {
    case PERF_TRU64: return 0;
    case PERF_SOLARIS: return 2;
    case PERF_HPUX: return 3;
    case PERF_AIX: return 4;
    default: return 6;
    }
}

const char *wr_platform_text(int platform) {
    switch (platform) {
    case PERF_TRU64: return "TRU64";
    case PERF_SOLARIS: return "SUN SOLARIS";
    case PERF_AIX: return "IBM AIX";
    case PERF_HPUX: return "HP-UX";
    case PERF_LINUX: return "LINUX";
    case PERF_ESX: return "ESX";
    default: return "";
    }
}

// Configuration texts can be null, and neither %s nor a std::string may be given a null pointer.
const char *wr_text(const char *text) { return text ? text : ""; }

// A record line; false when nothing could be written.
template <typename... Args>
bool wr_line(FILE *file, const char *format, Args... args) {
    // The format is not a literal here, so the compiler cannot be relied on to check it against
    // the arguments; a caller must pass the type its format names, such as long for %ld.
    return std::fprintf(file, format, args...) >= 1;
}

// Writes one line per entry with its value in slot s. It stops at the first failure, and the lines
// before that stay in the file.
bool wr_list(FILE *file, const PerfTopList &list, int s, int code) {
    for (const auto &e : list)
        if (!PerfWriteNamed(file, code, e.name, PerfValue(e.series, s), 3)) return false;
    return true;
}

float wr_list_sum(const PerfTopList &list, int s) {
    float sum = 0.0f;
    for (const auto &e : list) sum += PerfValue(e.series, s);
    return sum;
}

}  // namespace

// ---- Time and configuration ------------------------------------------------------------

int writeTimeRecords(FILE *file, PerfSummaryContext *ctx, const struct tm *start, const struct tm *end,
                     long gmt_offset) {
    if (!file || !ctx) return 0;
    char text[256];
    // Shorter intervals are written as 60: 30 becomes 60, 300 stays 300.
    const int interval = ctx->interval >= 60 ? ctx->interval : 60;
    wr_line(file, "%d~%s~%d\n", 100, perf_tmtostring(start, text, sizeof text, gmt_offset), interval);
    wr_line(file, "%d~%s\n", 101, perf_tmtostring(end, text, sizeof text, gmt_offset));
    return 1;
}

// Besides writing, this fills system_disks, so it has to run before addDiskToClass. A result of 0
// does not mean an untouched file: records 102 and 200 may already be in it.
int writeSystemConfig(FILE *file, PerfSummaryContext *ctx, ZkdDataContext *data) {
    if (!file || !ctx || !data) return 0;
    const ZkdCtxCfg *cfg = data->config;
    if (!cfg) {
        std::fputs("systemrec is null, unable to write  config record to .PERF \n", stdout);
        return 0;
    }
    wr_line(file, "%d~%ld\n", 102, static_cast<long>(cfg->peakRate));
    // The configuration's release text holds the release and the version.
    std::string release = wr_text(cfg->osRelease), version;
    // Splits at the first blank: "5.10 Generic" becomes release 5.10 and version Generic. The
    // version is copied out before resize cuts it off. Without a blank it stays empty.
    if (const auto blank = release.find(' '); blank != std::string::npos) {
        version = release.substr(blank + 1);
        release.resize(blank);
    }
    wr_line(file, "%d~%s~%s~%s~%s~%s~%f~%d~%s~%s\n", 200, wr_platform_text(ctx->platform), release.c_str(),
            version.c_str(), "", wr_text(cfg->platform), static_cast<double>(cfg->memorySize), cfg->pageSize,
            wr_text(cfg->collectorName), wr_text(cfg->collectorVersion));
    // Without processor records the rest is left out, and no disk reaches system_disks.
    if (!data->machineList) return 0;

    int records = 0, highest = 0;
    for (const ZkdCtxMac *m = data->machineList; m; m = m->next) {
        ++records;
        if (m->cpuId > highest) highest = m->cpuId;
    }
    // The list may hold more records than there are processors, so the smaller figure counts: 4
    // configured and 8 records give 4. On ESX the highest id decides, counted from 0, so 7 gives
    // 8. The 215 line ends after n ids or at the end of the list, whichever comes first.
    int n = std::min(cfg->cpuCount, records);
    if (ctx->platform == PERF_ESX && highest > 0) n = highest + 1;
    wr_line(file, "%d~%d\n", 210, n);
    std::fprintf(file, "%d", 215);
    int listed = 0;
    for (const ZkdCtxMac *m = data->machineList; m && listed < n; m = m->next, ++listed)
        std::fprintf(file, "~%d", m->cpuId);
    std::fputc('\n', file);

    // The first interval of a file can carry the disk records of two dumps:
    // each disk is described once.
    std::vector<std::string> described;
    for (const ZkdCtxDsk *d = data->diskList; d; d = d->next) {
        const std::string disk_name = wr_text(d->diskName);
        if (std::find(described.begin(), described.end(), disk_name) != described.end()) continue;
        described.push_back(disk_name);
        wr_line(file, "%d~%s~%s~%s~%s~%s~%d~%d~%s\n", 230, wr_text(d->diskName), wr_text(d->diskName2),
                wr_text(d->diskName3), wr_text(d->diskName5), wr_text(d->mappedName), d->spaceTotal, d->spaceUsed,
                "");
        // The described list lasts for one call, while system_disks stays in the context; this
        // second test keeps a repeated call from adding the same disk again, which would give each
        // class a double entry for it.
        const std::string name = wr_text(d->diskName);
        const bool known = std::any_of(ctx->system_disks.begin(), ctx->system_disks.end(),
                                       [&](const PerfDiskName &n) { return n.name == name; });
        if (!known) ctx->system_disks.push_back({name, 0});
    }
    for (const auto &fs : ctx->file_systems)
        wr_line(file, "%d~%s~%s~%ld\n", 280, fs.mount_point.c_str(), fs.device.c_str(),
                static_cast<long>(fs.block_size));
    return 1;
}

// ---- One slot ------------------------------------------------------------------------------

namespace {

// With cap_io, an I/O rate of 2^32 or more is set to 0 in the slot itself, not just in the output,
// so whoever reads the slot later gets 0 too.
int wr_system_slot(FILE *file, PerfSysSlot &slot, int code, bool run_queue, bool cap_io) {
    if (cap_io && slot.io_rate >= 4294967296.0f) slot.io_rate = 0.0f;
    // Both formats print the same digits, as a 0 flag without a width has no effect. The run queue
    // is an extra last field, so the fields before it keep their places with or without it.
    if (run_queue)
        return wr_line(file, code == 300 ? "%d~%0.3f~%0.3f~%0.3f~%0.3f~%0.3f~%d~%.3f\n"
                                         : "%d~%0.3f~%0.3f~%0.3f~%0.3f~%0.3f~%d~%0.3f\n",
                       code, static_cast<double>(slot.cpu_busy), static_cast<double>(slot.io_rate),
                       static_cast<double>(slot.mem_util), static_cast<double>(slot.fault_rate),
                       static_cast<double>(slot.fault_io_rate), static_cast<int>(slot.process_count),
                       static_cast<double>(slot.run_queue));
    return wr_line(file, "%d~%0.3f~%0.3f~%0.3f~%0.3f~%0.3f~%d\n", code, static_cast<double>(slot.cpu_busy),
                   static_cast<double>(slot.io_rate), static_cast<double>(slot.mem_util),
                   static_cast<double>(slot.fault_rate), static_cast<double>(slot.fault_io_rate),
                   static_cast<int>(slot.process_count));
}

}  // namespace

// Record 300 carries the slot's values and 301 its peaks; only the first passes through the I/O
// limit. The result is 1 once the arguments are accepted, whatever the writes return.
int writeSystemRecord(FILE *file, PerfSummaryContext *ctx, int s) {
    if (!file || !ctx || !ctx->slot_ok(s)) return 0;
    wr_system_slot(file, ctx->sys_slots[s], 300, true, true);
    wr_system_slot(file, ctx->sys_peak_slots[s], 301, true, false);
    return 1;
}

// The same pair under 302 and 303, without the run queue field.
int writeSystemRecord_esx(FILE *file, PerfSummaryContext *ctx, int s) {
    if (!file || !ctx || !ctx->slot_ok(s)) return 0;
    wr_system_slot(file, ctx->sys_slots[s], 302, false, true);
    wr_system_slot(file, ctx->sys_peak_slots[s], 303, false, false);
    return 1;
}

// The line for others comes first and holds what the listed entries leave of the total: a total of
// 80 and a sum of 65 give 15, while a sum of 83 gives 0 instead of a negative value. A negative
// total leaves the line out.
int writeTop(FILE *file, const PerfTopList &list, int s, int code, float total) {
    if (total >= 0) {
        const float sum = wr_list_sum(list, s);
        const float others = sum > total ? 0.0f : total - sum;
        if (!PerfWriteNamed(file, code, "others", others, 3)) return 0;
    }
    return wr_list(file, list, s, code) ? 1 : 0;
}

// The sum is divided before it is compared, so total has to be in the divided unit already. With a
// divisor of 1024, an entry of 2048 is written as 2. A divisor of 0 is taken as 1.
int writeTopWithDivisor(FILE *file, const PerfTopList &list, int s, int code, float total, float divisor) {
    if (divisor == 0.0f) divisor = 1.0f;
    if (total >= 0) {
        const float sum = wr_list_sum(list, s) / divisor;
        const float others = sum > total ? 0.0f : total - sum;
        if (!PerfWriteNamed(file, code, "others", others, 3)) return 0;
    }
    for (const auto &e : list)
        if (!PerfWriteNamed(file, code, e.name, PerfValue(e.series, s) / divisor, 3)) return 0;
    return 1;
}

// The remainder line comes first whatever the total is, with no switch to leave it out: a total of
// 10000 and entries adding up to 7500 give 2500. An empty list gives the whole total.
int writeTopMHZ(FILE *file, const PerfTopList &list, int s, int code, float total) {
    const float unused = list.empty() ? total : total - wr_list_sum(list, s);
    if (!PerfWriteNamed(file, code, "Unused MHZ", unused, 1)) return 0;
    for (const auto &e : list)
        if (!PerfWriteNamed(file, code, e.name, PerfValue(e.series, s), 1)) return 0;
    return 1;
}

// A null selection takes every name. Otherwise one of the pieces between commas has to equal the
// name exactly, case and blanks included: with oracle,sshd the name sshd passes and ssh does not.
bool OutputDetail(const char *selection, std::string_view name) {
    if (!selection) return true;
    const std::string_view text = selection;
    // A name holding a * goes another way: its first * becomes a blank, and the result may stand
    // anywhere in the selection, so a*b is found in x,a b,y.
    if (const auto star = name.find('*'); star != std::string_view::npos) {
        std::string pattern(name);
        pattern[star] = ' ';
        return text.find(pattern) != std::string_view::npos;
    }
    std::size_t pos = 0;
    // After a closing comma pos equals the size; substr still allows that and gives an empty
    // piece, with which the loop ends.
    while (pos <= text.size()) {
        const auto comma = text.find(',', pos);
        const std::string_view piece = text.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        if (piece == name) return true;
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    return false;
}

// Fills selected_image_tree, which the detail output walks for each slot, so it has to run before
// writeRecords. The values are null because only the names are used, and emplace leaves a name
// that is already there alone.
int TraverseBuildFavoriteImageNames(PerfSummaryContext *ctx, const char *selection) {
    if (!ctx) return 0;
    // On ESX the names that can be chosen are the guests'.
    const PerfTree &source = ctx->platform == PERF_ESX ? ctx->guest_tree : ctx->image_detail_tree;
    for (const auto &[name, data] : source)
        if (OutputDetail(selection, name)) ctx->selected_image_tree.emplace(name, nullptr);
    return 1;
}

int writeProcessRecord(FILE *file, PerfSummaryContext *ctx, int s) {
    if (!file || !ctx || !ctx->slot_ok(s)) return 0;
    const int digit = wr_digit(ctx->platform);
    // Serves as the total for the image and user lists below, so that each list together with its
    // others line adds up to the processor use, unless the entries alone exceed it.
    const float busy = ctx->sys_slots[s].cpu_busy;
    if (ctx->platform == PERF_ESX) {
        const float capacity = static_cast<std::size_t>(s) < ctx->esx_host_slots.size()
                                   ? ctx->esx_host_slots[s].record.hostValue37
                                   : 0.0f;
        // A total of -1 suppresses the others line for these guest lists. Only the MHZ list gets a
        // real total, taken from the host's slot.
        writeTop(file, ctx->top_guests_cpu, s, 606, -1);
        writeTopMHZ(file, ctx->top_guests_mhz, s, 730, capacity);
        writeTop(file, ctx->top_guests_ready, s, 731, -1);
        writeTop(file, ctx->top_guests_swap_wait, s, 732, -1);
        writeTopWithDivisor(file, ctx->top_guests_balloon, s, 733, -1, 1024.0f);
    } else {
        writeTop(file, ctx->top_images_cpu, s, 600 + digit, busy);
    }
    for (const auto &e : ctx->top_images_memory) {
        const char *name = e.name && e.name[0] ? e.name : "<unknown>";
        // A failed write ends just this list; the ones after it are still tried.
        if (!wr_line(file, "%d~%s~%f\n", 7001, name, static_cast<double>(PerfValue(e.series, s) / 1024.0f))) break;
    }
    // A total of 0 keeps the others line in the output but makes it 0 whenever the sum is not
    // negative.
    if (ctx->platform == PERF_TRU64 || ctx->platform == PERF_SOLARIS || ctx->platform == PERF_ESX)
        writeTop(file, ctx->top_images_io, s, 7002, 0);
    if (ctx->platform != PERF_ESX) {
        writeTop(file, ctx->top_users, s, 700 + digit, busy);
        const PerfWorkloadSettings &wl = ctx->workload;
        // With all_process each name in selected_image_tree is written; without it the names are
        // tested once more against selected_procs. ESX guests get their details in writeRecords
        // instead.
        if (wl.all_process > 0 || !wl.selected_procs.empty()) {
            const char *selection = wl.all_process < 1 ? wl.selected_procs.c_str() : nullptr;
            for (const auto &[name, unused] : ctx->selected_image_tree)
                if (OutputDetail(selection, name)) writeImageDetail(file, ctx, s, name);
        }
    }
    return 1;
}

int writeDiskRecord(FILE *file, PerfSummaryContext *ctx, int s) {
    if (!file || !ctx || !ctx->slot_ok(s)) return 0;
    const int digit = wr_digit(ctx->platform);
    for (const auto &e : ctx->top_disks_rate) {
        // Entries without a name are passed over and the list goes on, whereas a failed write ends
        // it.
        if (!e.name || !e.name[0]) continue;
        if (!wr_line(file, "%d~%s~%0.2f~%f\n", 900 + digit, e.name, static_cast<double>(PerfValue(e.series, s)),
                     static_cast<double>(PerfValue(e.extra, s))))
            break;
    }
    wr_list(file, ctx->top_disks_queue, s, 911);
    wr_list(file, ctx->top_disks_util, s, 912);
    wr_list(file, ctx->top_disks_data_rate, s, 910);
    const PerfWorkloadSettings &wl = ctx->workload;
    if (wl.all_disk > 0 || !wl.selected_disks.empty()) {
        // A disk list narrows the output even when all_disk is 1. With all_disk at 1 and no list,
        // each disk in the tree is written.
        const bool filter = wl.all_disk < 2 && !wl.selected_disks.empty();
        for (const auto &[name, disk] : ctx->disk_tree) {
            if (filter && wl.selected_disks.find(name) == std::string::npos) continue;
            writeDiskDetail(file, ctx, s, name, disk.get());
        }
    }
    return 1;
}

// Each class gets one line, followed by an 888 line for each of its disks that
// markActiveClassDisks has flagged. A slot beyond the end of an array counts as 0 instead of being
// read, and memory is divided by 1024 on the way out.
int writeClassRecord(FILE *file, PerfSummaryContext *ctx, int s) {
    if (!file || !ctx || !ctx->slot_ok(s)) return 0;
    const int code = 800 + wr_digit(ctx->platform);
    for (const auto &cls : ctx->class_data) {
        auto value = [&](int k) {
            return static_cast<std::size_t>(s) < cls.arrays[k].size() ? static_cast<double>(cls.arrays[k][s]) : 0.0;
        };
        const char *name = cls.def ? cls.def->name : "";
        PerfWriteTexts(file, code, {name}, 3,
                       {value(PERF_CLASS_CPU), value(PERF_CLASS_IO), value(PERF_CLASS_MEM) / 1024.0,
                        value(PERF_CLASS_PROCS)});
        for (const auto &disk : cls.disks)
            if (disk.active)
                PerfWriteTexts(file, 888, {disk.name.c_str(), name}, 3,
                               {static_cast<std::size_t>(s) < disk.totals.size() ? disk.totals[s] : 0.0});
    }
    return 1;
}

namespace {

using WrRecordFn = int (*)(FILE *, PerfSummaryContext *, int);

// The CPU and network records of the platforms whose slot starts with the
// common system record.
struct WrPlatformRecords {
    int platform;
    WrRecordFn cpu, network;
};

// ESX is absent because writeRecords handles it in a branch of its own. Another platform needs a
// row here, and its own cases in wr_digit and wr_platform_text if the defaults there do not fit.
constexpr WrPlatformRecords wr_platform_records[] = {
    {PERF_TRU64, writeCpuRecord_tru, writeNetworkRecord_tru},
    {PERF_SOLARIS, writeCpuRecord_sun, writeNetworkRecord_sun},
    {PERF_AIX, writeCpuRecord_aix, writeNetworkRecord_aix},
    {PERF_HPUX, writeCpuRecord_hpux, writeNetworkRecord_hpux},
    {PERF_LINUX, writeCpuRecord_linux, writeNetworkRecord_linux},
};

}  // namespace

// Writes one slot: first the system, processor and memory records, then the host record on ESX or
// the network record elsewhere, then the lists that both kinds share. Once the slot and platform
// are accepted the result is 1, even if a single record could not be written.
int writeRecords(FILE *file, PerfSummaryContext *ctx, int s) {
    if (!file || !ctx || !ctx->slot_ok(s)) return 0;
    if (ctx->platform == PERF_ESX) {
        writeSystemRecord_esx(file, ctx, s);
        writeCpuRecord_esx(file, ctx, s);
        writeMemoryRecord(file, ctx, s);
        writeHostRecord_esx(file, ctx, s);
        const PerfWorkloadSettings &wl = ctx->workload;
        // No second test against the selection is made here: each name in selected_image_tree that
        // still has data in guest_tree gets its record.
        if (wl.all_process > 0 || !wl.selected_procs.empty())
            for (const auto &[name, unused] : ctx->selected_image_tree)
                if (auto it = ctx->guest_tree.find(name); it != ctx->guest_tree.end() && it->second)
                    writeVMGuestDetail(file, ctx, s, name, it->second.get());
    } else {
        const auto *records = std::find_if(std::begin(wr_platform_records), std::end(wr_platform_records),
                                           [&](const WrPlatformRecords &r) { return r.platform == ctx->platform; });
        // The platform is looked up before the first write, so an unlisted one leaves nothing of
        // the slot in the file.
        if (records == std::end(wr_platform_records)) return 0;
        writeSystemRecord(file, ctx, s);
        records->cpu(file, ctx, s);
        writeMemoryRecord(file, ctx, s);
        records->network(file, ctx, s);
        if (ctx->platform == PERF_AIX) writeLparRecord(file, ctx, s);
    }
    // The position is the list's index in top_nic, so the codes must keep this order. If
    // PERF_TOP_NET_LISTS grows, codes have to be added, since missing elements would be 0. The
    // top_hba codes simply count up from 7020.
    static const int nic_codes[PERF_TOP_NET_LISTS] = {7009, 7007, 7008, 7012, 7010, 7011};
    for (int k = 0; k < PERF_TOP_NET_LISTS; ++k) wr_list(file, ctx->top_nic[k], s, nic_codes[k]);
    for (int k = 0; k < PERF_TOP_NET_LISTS; ++k) wr_list(file, ctx->top_hba[k], s, 7020 + k);
    writeProcessRecord(file, ctx, s);
    writeDiskRecord(file, ctx, s);
    writeClassRecord(file, ctx, s);
    if (ctx->platform != PERF_ESX) {
        const int code = 950 + wr_digit(ctx->platform);
        for (const auto &e : ctx->top_file_systems) {
            // File systems without data for this slot get no line, so the number of lines can
            // differ between slots.
            if (!e.file_system || static_cast<std::size_t>(s) >= e.file_system->slots.size()) continue;
            const auto &row = e.file_system->slots[s];
            if (!wr_line(file, "%d~%s~%ld~%ld~%ld~%ld~%ld~%ld\n", code, wr_text(e.name), static_cast<long>(row[0]),
                         static_cast<long>(row[1]), static_cast<long>(row[2]), static_cast<long>(row[3]),
                         static_cast<long>(row[4]), static_cast<long>(row[5])))
                break;
        }
    }
    return 1;
}

// ---- Closing lists ---------------------------------------------------------------------------

int writeFileSystemMinMax(FILE *file, PerfSummaryContext *ctx) {
    if (!file || !ctx) return 0;
    for (const auto &fs : ctx->file_systems) {
        // Leaves out file systems without a size, which also keeps the percentages below from
        // dividing by 0.
        if (!(fs.size_mb > 0)) continue;
        const char *mount = fs.mount_point.c_str();
        const double values[5] = {fs.size_mb, fs.avail_max, fs.avail_min, fs.used_max, fs.used_min};
        // Records 381, 382 and 383 repeat the same five figures in MB, GB and TB: a size of 2048
        // MB appears as 2048.000, 2.000 and 0.002.
        const double divisors[3] = {1.0, 1024.0, 1048576.0};
        for (int k = 0; k < 3; ++k) {
            const double d = divisors[k];
            wr_line(file, "%d~%s~%s~%0.3f~%0.3f~%0.3f~%0.3f~%0.3f\n", 381 + k, mount, "", values[0] / d,
                    values[1] / d, values[2] / d, values[3] / d, values[4] / d);
        }
        // The percentages of the size. The doubled ~ leaves the size field empty, so the other
        // fields stand in the same places as in 381 to 383. With a size of 2048, an avail_max of
        // 512 gives 25.000.
        wr_line(file, "%d~%s~%s~~%0.3f~%0.3f~%0.3f~%0.3f\n", 384, mount, "", PerfDiv(values[1] * 100, fs.size_mb),
                PerfDiv(values[2] * 100, fs.size_mb), PerfDiv(values[3] * 100, fs.size_mb),
                PerfDiv(values[4] * 100, fs.size_mb));
    }
    return 1;
}

// These lists name what the trees and file systems hold at the time of the call, so it belongs
// after they have been filled.
int writeClosingRecords(FILE *file, PerfSummaryContext *ctx) {
    if (!file || !ctx) return 0;
    writeFileSystemMinMax(file, ctx);
    for (const auto &[key, unused] : ctx->image_tree) {
        std::string name = key;
        // The closing colon goes first; otherwise "abc:" would turn into abc_ instead of abc. Then
        // the first colon left is replaced: "a:b:" becomes a_b.
        if (!name.empty() && name.back() == ':') name.pop_back();
        if (const auto colon = name.find(':'); colon != std::string::npos) name[colon] = '_';
        wr_line(file, "%d~%s\n", 6001, name.c_str());
    }
    // Compared with the start of the name only: fd0, loop1 and dm-3 are left out, sda is kept. The
    // names are left out of this list alone, not out of the tree.
    static const char *const hidden[] = {"fd", "cd", "floppy", "cdrom", "loop", "md", "dm-"};
    for (const auto &[name, unused] : ctx->disk_tree) {
        if (name.empty()) continue;
        bool skip = false;
        for (const char *prefix : hidden) skip = skip || name.rfind(prefix, 0) == 0;
        if (!skip) wr_line(file, "%d~%s\n", 6002, name.c_str());
    }
    // The same size test as in writeFileSystemMinMax, so 6004 names just the mount points that
    // have records 381 to 384.
    for (const auto &fs : ctx->file_systems)
        if (fs.size_mb > 0) wr_line(file, "%d~%s\n", 6004, fs.mount_point.c_str());
    return 1;
}

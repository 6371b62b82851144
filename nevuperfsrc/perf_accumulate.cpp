// The first pass: one interval accumulated into its minute slot. The savers
// of the system statistics, processors, processes, interfaces, adapters and
// file systems live here; the platform record families in perf_records.h.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "perf_builder.h"
#include "perf_records.h"
#include "zkd_esx_fields.h"

namespace {

// Adds one collected interval to the minute slots of the summary context: saveRecords runs the
// platform's savers in turn on slot s, and each reads its own list from the data context. System,
// processor, adapter and file system values replace what the slot held, while process, image and
// class figures add up. Order matters: saveCpuRecord fills a busy value that saveSysStatRecord
// left at zero, and saveProcessRecord ends in ReconcileProcessToSystemCPU, which charges the CPU
// no process accounts for. Entity pointers and class indexes are cached in the context between
// calls. perfFillDiskSpace is a separate step over the file system rows.
int acc_series_length(const PerfSummaryContext *ctx) { return ctx->slot_count + 1; }

// Adds a value to a series slot that may still hold the no-sample mark.
void acc_add(float *series, int s, float value) {
    if (!series) return;
    // The mark has to go before the addition, or it would become part of the sum: a marked slot
    // given 2.5 and then 1.5 ends at 4.0.
    if (series[s] == PERF_NO_SAMPLE) series[s] = 0.0f;
    series[s] += value;
}

// A null entity, or a series the entity does not have, is passed over, so callers hand on the
// result of a tree lookup unchecked.
void acc_add_user_data(PerfEntity *entity, int s, float cpu, float io, float mem) {
    if (!entity) return;
    acc_add(entity->at(PERF_USER_CPU), s, cpu);
    acc_add(entity->at(PERF_USER_IO), s, io);
    acc_add(entity->at(PERF_USER_MEM), s, mem);
}

// Class index of a user and command, the matching made once per pair.
int acc_class_index(PerfSummaryContext *ctx, const char *user, const char *command) {
    // The line break keeps the two parts apart in the key, so user "ab" with command "c" differs
    // from user "a" with "bc".
    std::string key = user;
    key += '\n';
    key += command;
    // One lookup serves both cases: a new pair enters with a placeholder 0 that is replaced at
    // once by the real index. The answer then holds as long as the map does, so the class
    // definitions must not change in between.
    auto [known, added] = ctx->class_of_process.try_emplace(std::move(key), 0);
    if (added)
        known->second = DiAssignToClassUNIX(ctx->workload.classes, ctx->workload.catch_all_class, user, command);
    return known->second;
}

// An index outside the class table, negative ones included, drops the values silently. The CPU
// array's length stands for that of all the arrays, so they must be sized alike. The additions
// here are plain ones, without acc_add's handling of the no-sample mark.
void acc_add_to_class_index(PerfSummaryContext *ctx, int index, int s, float cpu, float io, float mem) {
    if (index < 0 || index >= static_cast<int>(ctx->class_data.size())) return;
    auto &arrays = ctx->class_data[static_cast<std::size_t>(index)].arrays;
    if (static_cast<std::size_t>(s) >= arrays[PERF_CLASS_CPU].size()) return;
    arrays[PERF_CLASS_CPU][s] += cpu;
    arrays[PERF_CLASS_IO][s] += io;
    arrays[PERF_CLASS_MEM][s] += mem;
    // Counts calls rather than distinct processes: two records of one command in a slot add 2.
    arrays[PERF_CLASS_PROCS][s] += 1.0f;
    for (int k = PERF_CLASS_ARRAYS - 3; k < PERF_CLASS_ARRAYS; ++k) arrays[k][s] = 0.0f;
}

// Uncached route for callers without a ProcessTargets entry; saveProcessRecord keeps the index
// itself and calls acc_add_to_class_index directly.
void acc_add_to_class(PerfSummaryContext *ctx, const char *user, const char *command, int s, float cpu, float io,
                      float mem) {
    if (ctx->class_data.empty()) return;
    acc_add_to_class_index(ctx, acc_class_index(ctx, user, command), s, cpu, io, mem);
}

// Platforms not named here, ESX among them, get the Linux kind.
int acc_image_kind(int platform) {
    switch (platform) {
    case PERF_TRU64: return PERF_KIND_IMAGE_TRU;
    case PERF_SOLARIS: return PERF_KIND_IMAGE_SUN;
    case PERF_HPUX: return PERF_KIND_IMAGE_HPUX;
    case PERF_AIX: return PERF_KIND_IMAGE_AIX;
    default: return PERF_KIND_IMAGE_LINUX;
    }
}

// ESX has no case of its own, so its processor summary goes to the Linux slots, although
// acc_per_cpu gives it separate per-processor tables.
PerfFloatSlots *acc_cpu_summary(PerfSummaryContext *ctx) {
    switch (ctx->platform) {
    case PERF_TRU64: return &ctx->tru_cpu_slots;
    case PERF_SOLARIS: return &ctx->sun_cpu_slots;
    case PERF_HPUX: return &ctx->hpux_cpu_slots;
    case PERF_AIX: return &ctx->aix_cpu_slots;
    default: return &ctx->linux_cpu_slots;
    }
}

std::vector<PerfFloatSlots> *acc_per_cpu(PerfSummaryContext *ctx, bool peak) {
    switch (ctx->platform) {
    case PERF_TRU64: return peak ? &ctx->tru_per_cpu_peak : &ctx->tru_per_cpu;
    case PERF_SOLARIS: return peak ? &ctx->sun_per_cpu_peak : &ctx->sun_per_cpu;
    case PERF_HPUX: return peak ? &ctx->hpux_per_cpu_peak : &ctx->hpux_per_cpu;
    case PERF_AIX: return peak ? &ctx->aix_per_cpu_peak : &ctx->aix_per_cpu;
    case PERF_ESX: return peak ? &ctx->esx_per_cpu_peak : &ctx->esx_per_cpu;
    default: return peak ? &ctx->linux_per_cpu_peak : &ctx->linux_per_cpu;
    }
}

// One processor's shares into its per-processor row; answers the number of
// records taken.
int acc_per_cpu_rows(PerfSummaryContext *ctx, const ZkdCtxMac *list, bool peak, int s) {
    std::vector<PerfFloatSlots> *table = acc_per_cpu(ctx, peak);
    std::vector<PerfFloatSlots> *entitled = peak ? &ctx->aix_entitled_peak : &ctx->aix_entitled;
    int p = 0;
    // Rows go by position in the list, not by a processor number in the record. A record whose row
    // is absent is skipped but still counted, so the answer is the smaller of the list's length
    // and cpu_count.
    for (const ZkdCtxMac *m = list; m && p < ctx->cpu_count; m = m->next, ++p) {
        if (static_cast<std::size_t>(p) >= table->size() || !(*table)[p].has(s)) continue;
        float *row = (*table)[p].at(s);
        // ESX rows keep the used and idle times as collected; the other platforms' rows hold
        // percentages.
        if (ctx->platform == PERF_ESX) {
            row[PERF_CPU_ESX_USED] = static_cast<float>(m->usedTime);
            row[PERF_CPU_ESX_IDLE] = static_cast<float>(m->idleTime);
            continue;
        }
        double total = m->userTime + m->niceTime + m->systemTime + m->waitTime + m->idleTime;
        // With all times zero the divisor becomes 1, which gives shares of 0 instead of a division
        // by zero. Otherwise user 30, system 10 and idle 60 give 30 and 10 percent.
        if (total <= 0) total = 1;
        row[PERF_CPU_NICE] = static_cast<float>(m->niceTime * 100.0 / total);
        row[PERF_CPU_USER] = static_cast<float>(m->userTime * 100.0 / total);
        row[PERF_CPU_SYSTEM] = static_cast<float>(m->systemTime * 100.0 / total);
        if (ctx->platform == PERF_AIX || ctx->platform == PERF_LINUX)
            row[PERF_CPU_WAIT] = static_cast<float>(m->waitTime * 100.0 / total);
        if (ctx->platform == PERF_AIX && static_cast<std::size_t>(p) < entitled->size() && (*entitled)[p].has(s))
            (*entitled)[p].at(s)[0] = m->machineAuxValue;
    }
    return p;
}

}  // namespace

// Reduces a command line to its program name, so that runs with different paths or arguments share
// one image: "/usr/bin/ksh -c x" and the login shell "-ksh" both give "ksh". A text with nothing
// left, such as "" or "/usr/bin/", gets the unknown name.
std::string PerfImageName(std::string_view command) {
    std::string_view name = command;
    // The arguments must go before the search for the last slash; otherwise "cat /etc/hosts" would
    // be named "hosts".
    if (const auto blank = name.find(' '); blank != std::string_view::npos) name = name.substr(0, blank);
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos) name = name.substr(slash + 1);
    while (!name.empty() && name.front() == '-') name.remove_prefix(1);
    return name.empty() ? std::string("<unknown>") : std::string(name);
}

// Copies rather than adds, so the last interval saved into a slot decides its values. The peak
// record goes to its own slots, and its presence does not affect the result.
int saveSysStatRecord(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    if (!data || !ctx || !ctx->slot_ok(s)) return 0;
    auto copy = [](const ZkdCtxSysStat *from, PerfSysSlot &to) {
        to.cpu_busy = from->cpuUtil;
        to.run_queue = from->runQueue;
        to.mem_util = from->memUtil;
        to.io_rate = from->ioRate;
        to.fault_rate = from->pageFaultRate;
        to.fault_io_rate = from->pageFaultIoRate;
        to.process_count = from->processCount;
    };
    if (data->sysStat) copy(data->sysStat, ctx->sys_slots[s]);
    if (data->sysStatPeak) copy(data->sysStatPeak, ctx->sys_peak_slots[s]);
    return data->sysStat ? 1 : 0;
}

int saveCpuRecord(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    if (!data || !ctx || !ctx->slot_ok(s) || !data->config || !data->machineList) return 0;
    // The average row and the peak row are filled by the same code, but only the count from the
    // average list is kept: it goes to cpus_seen and limits the loop that builds the summary.
    const int taken = acc_per_cpu_rows(ctx, data->machineList, false, s);
    acc_per_cpu_rows(ctx, data->machinePeakList, true, s);
    ctx->cpus_seen[s] = taken;

    double user = 0, nice = 0, system = 0, wait = 0, idle = 0, used = 0;
    // On AIX the system-wide record is preferred. Without one, the processors' times are summed
    // and left undivided, which does not change the shares, because numerator and total grow
    // alike.
    if (ctx->platform == PERF_AIX && data->cpuList) {
        const ZkdCtxCpu *c = data->cpuList;
        user = c->userTime, nice = c->niceTime, system = c->systemTime, wait = c->waitTime, idle = c->idleTime;
    } else {
        int n = 0;
        for (const ZkdCtxMac *m = data->machineList; m && n < taken; m = m->next, ++n) {
            user += m->userTime, nice += m->niceTime, system += m->systemTime, wait += m->waitTime;
            idle += m->idleTime, used += m->usedTime;
        }
        // Two processors with user 20 and 40, system 10 and 10, idle 70 and 50 average to 30, 10
        // and 60, so the summary shows 30 and 10 percent and busy comes to 40.
        if (n > 0 && ctx->platform != PERF_AIX) {
            user /= n, nice /= n, system /= n, wait /= n, idle /= n, used /= n;
        }
    }
    double busy = 0;
    PerfFloatSlots *summary = acc_cpu_summary(ctx);
    if (ctx->platform == PERF_ESX) {
        double total = used + idle;
        if (total <= 0) total = 1;
        busy = used * 100.0 / total;
        if (summary->has(s)) {
            // The ESX figures used here have no user and system split, so the whole busy share is
            // stored as user and system is set to zero.
            summary->at(s)[PERF_CPU_USER] = static_cast<float>(busy);
            summary->at(s)[PERF_CPU_SYSTEM] = 0.0f;
        }
    } else {
        double total = user + nice + system + wait + idle;
        if (total <= 0) total = 1;
        if (summary->has(s)) {
            float *row = summary->at(s);
            row[PERF_CPU_NICE] = static_cast<float>(nice * 100.0 / total);
            row[PERF_CPU_USER] = static_cast<float>(user * 100.0 / total);
            row[PERF_CPU_SYSTEM] = static_cast<float>(system * 100.0 / total);
            if (ctx->platform == PERF_AIX || ctx->platform == PERF_LINUX)
                row[PERF_CPU_WAIT] = static_cast<float>(wait * 100.0 / total);
        }
        // Waiting counts in the total but not as busy, so time spent on I/O wait lowers the busy
        // share.
        busy = (user + nice + system) * 100.0 / total;
    }
    busy = std::clamp(busy, 0.0, 100.0);
    float &marker = ctx->sys_slots[s].cpu_busy;
    // A busy value already stored by saveSysStatRecord wins; the one computed here only replaces a
    // zero or the no-sample mark. This is why the system statistics have to be saved first.
    if (marker == 0.0f || marker == PERF_NO_SAMPLE) marker = static_cast<float>(busy);
    return 1;
}

// Charges the gap between the system's busy time and the sum over the processes to a made-up
// process, so that users, images and classes add up to the system's figure. It needs cpu_busy and
// proc_cpu_total of the slot in their final state.
int ReconcileProcessToSystemCPU(PerfSummaryContext *ctx, ZkdDataContext *data, int s) {
    if (!ctx || !data || !ctx->slot_ok(s) || !data->config) return 0;
    const float busy = ctx->sys_slots[s].cpu_busy;
    const double capacity = static_cast<double>(data->config->cpuCount) * data->config->intervalLength;
    // CPU time available times the busy share, less what the processes used: 4 processors over 60
    // seconds at 50 percent busy make 120 seconds, and with 100 seconds found in processes 20
    // remain.
    const float unaccounted = static_cast<float>(capacity * busy * 0.01 - ctx->proc_cpu_total[s]);
    // When the processes used as much as the system reports, or more, nothing is taken away from
    // them. The negated test also stops a NaN.
    if (!(unaccounted > 0)) return 0;
    const char *noproc = "<NoProc>";
    const int length = acc_series_length(ctx);
    PerfEntity *user = nullptr;
    PerfFindInTree(ctx->user_tree, noproc, &user, 1, length, PERF_KIND_ANY);
    if (user) acc_add(user->at(0), s, unaccounted);
    PerfEntity *image = nullptr;
    PerfFindInTree(ctx->image_tree, noproc, &image, 1, length, PERF_KIND_USER);
    if (image) acc_add(image->at(PERF_USER_CPU), s, unaccounted);
    acc_add_to_class(ctx, noproc, noproc, s, unaccounted, 0.0f, 0.0f);
    // Raises the total to the system's figure, so a second call for the same interval finds next
    // to nothing left to charge.
    ctx->proc_cpu_total[s] += unaccounted;
    PerfEntity *detail = nullptr;
    PerfFindInTree(ctx->image_detail_tree, noproc, &detail, 1, length, acc_image_kind(ctx->platform));
    if (detail) {
        detail->command = noproc;
        detail->second = noproc;
        acc_add(detail->at(PERF_IMG_CPU), s, unaccounted);
    }
    return 1;
}

int saveProcessRecord(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    if (!data || !ctx || !ctx->slot_ok(s)) return 0;
    // Starts afresh for each interval, although the series add up, because the reconciliation
    // compares this total with the capacity of a single interval.
    ctx->proc_cpu_total[s] = 0.0f;
    const int length = acc_series_length(ctx);
    int records = 0;
    for (const ZkdCtxProc *p = data->processList; p; p = p->next) {
        ++records;
        const float cpu = p->userCpuSeconds + p->systemCpuSeconds;
        ctx->proc_cpu_total[s] += cpu;
        const char *command = p->command ? p->command : "";
        const char *user_name = p->userName ? p->userName : "";
        // The record is already in the record count and the CPU total at this point; only the
        // user, image, detail and class series leave it out. The match is exact, so a longer
        // command that merely starts with this word is kept.
        if (ctx->platform == PERF_AIX && std::strcmp(command, "wait") == 0) continue;
        // The unit depends on the platform: bytes a second on Linux, block transfers a second
        // elsewhere.
        const float io = ctx->platform == PERF_LINUX ? p->readBytesRate + p->writeBytesRate
                                                     : p->blockReadRate + p->blockWriteRate;
        const float mem = ctx->platform == PERF_AIX
                              ? static_cast<float>(p->textResidentSize + p->dataResidentSize)
                              : static_cast<float>(p->residentSizeKB);
        // The key is built in a string owned by the context, so its buffer can be used again for
        // the next record.
        std::string &key = ctx->process_key;
        key.assign(user_name);
        key += '\0';   // neither text holds one: no two pairs share a key
        key += command;
        // The three tree searches are made once per user and command. The entity pointers are kept
        // for later intervals, so the trees must not move or free their entities while this map is
        // in use.
        auto found = ctx->process_targets.find(key);
        if (found == ctx->process_targets.end()) {
            PerfSummaryContext::ProcessTargets t;
            PerfFindInTree(ctx->user_tree, user_name, &t.user, 1, length, PERF_KIND_USER);
            const std::string image_name = PerfImageName(command);
            PerfFindInTree(ctx->image_tree, image_name, &t.image, 1, length, PERF_KIND_USER);
            PerfFindInTree(ctx->image_detail_tree, image_name, &t.detail, 1, length, acc_image_kind(ctx->platform));
            found = ctx->process_targets.emplace(key, t).first;
        }
        PerfSummaryContext::ProcessTargets &t = found->second;
        acc_add_user_data(t.user, s, cpu, io, mem);
        acc_add_user_data(t.image, s, cpu, io, mem);
        addImageDetail(ctx, t.detail, p, s, cpu);
        if (!ctx->class_data.empty()) {
            // The class is looked up at the first record that needs it and then kept with the
            // targets, which spares building the key of acc_class_index for every record.
            if (!t.class_known) {
                t.class_index = acc_class_index(ctx, user_name, command);
                t.class_known = true;
            }
            acc_add_to_class_index(ctx, t.class_index, s, cpu, io, mem);
        }
    }
    // Used only when the system record is absent or has no positive count. The records are scaled
    // from the interval to 60 units of time: 50 records at an interval of 300 give 10.
    if (!data->sysStat || !(data->sysStat->processCount > 0))
        ctx->sys_slots[s].process_count =
            ctx->interval > 0 ? static_cast<float>(records) / static_cast<float>(ctx->interval) * 60.0f : 0.0f;
    // Must follow the loop, which completes proc_cpu_total. It also runs for an empty process
    // list, and then the whole busy time counts as unaccounted.
    ReconcileProcessToSystemCPU(ctx, data, s);
    return data->processList ? 1 : 0;
}

// The ESX collector's processes are the virtual machines: every guest record
// of the interval counts as a process under the guest's name, its CPU,
// transfers a second and memory (kilobytes) read through the guest field
// table that the reduction reads too.
int saveProcessRecord_esx(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    // Only the image tree is filled here: guests get no user, class or detail entry, and no
    // unaccounted CPU is worked out for them.
    if (!data || !ctx || !ctx->slot_ok(s)) return 0;
    const int length = acc_series_length(ctx);
    for (const ZkdCtxGuest *g = data->guestList; g; g = g->next) {
        const ZkdEsxGuestFields &f = ZkdEsxGuestFieldsOf(*g);
        const auto cpu = static_cast<float>(f.cpu.of(*g));
        const auto io = static_cast<float>(f.reads.of(*g) + f.writes.of(*g));
        const auto mem = static_cast<float>(f.resident_kb.of(*g));
        // Guests without a name share one entry, where their values add up, as do those of guests
        // with equal names.
        const std::string name = g->guestName && g->guestName[0] ? g->guestName : "<unknown>";
        PerfEntity *image = nullptr;
        PerfFindInTree(ctx->image_tree, name, &image, 1, length, PERF_KIND_USER);
        acc_add_user_data(image, s, cpu, io, mem);
    }
    return data->guestList ? 1 : 0;
}

namespace {

// Null and all-blank texts both give an empty name; blanks inside a name stay.
std::string acc_trimmed(const char *text) {
    std::string name = text ? text : "";
    const auto first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = name.find_last_not_of(" \t");
    return name.substr(first, last - first + 1);
}

// Stores instead of adding, so a later interval in the same slot replaces the earlier one.
// Interfaces and adapters share this layout, and the order of the values must match the order of
// the entity's series.
void acc_set_six(PerfEntity *e, int s, float total, float in, float out, float data_total, float data_in,
                 float data_out) {
    if (!e) return;
    const float values[PERF_NIC_SERIES] = {total, in, out, data_total, data_in, data_out};
    for (int k = 0; k < PERF_NIC_SERIES; ++k)
        if (float *series = e->at(k)) series[s] = values[k];
}

}  // namespace

int saveNicRecord(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    if (!data || !ctx || !ctx->slot_ok(s) || !data->nicList) return 0;
    for (const ZkdCtxNIC *n = data->nicList; n; n = n->next) {
        PerfEntity *nic = nullptr;
        // The name is trimmed first so that padded and unpadded forms of it reach the same entity.
        PerfFindInTree(ctx->nic_tree, acc_trimmed(n->nicName), &nic, 1, acc_series_length(ctx), PERF_KIND_NIC);
        // Packet rates are stored as they are and byte rates in thousands: 2000 bytes in and 1000
        // out give 3.0, 2.0 and 1.0.
        acc_set_six(nic, s, n->inPacketRate + n->outPacketRate, n->inPacketRate, n->outPacketRate,
                    (n->inByteRate + n->outByteRate) * 0.001f, n->inByteRate * 0.001f, n->outByteRate * 0.001f);
    }
    return 1;
}

// An adapter record holds, in the collector's order, frames received
// (hbaValue1), words received (hbaValue2), error frames, frames sent
// (hbaValue4), words sent (hbaValue5) and dumped frames: frames are the
// adapter's packets, words its data.
int saveHbaRecord(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    if (!data || !ctx || !ctx->slot_ok(s) || !data->hbaList) return 0;
    for (const ZkdCtxHBA *h = data->hbaList; h; h = h->next) {
        PerfEntity *hba = nullptr;
        PerfFindInTree(ctx->hba_tree, acc_trimmed(h->hbaName), &hba, 1, acc_series_length(ctx), PERF_KIND_HBA);
        const float data_in = h->hbaValue2, data_out = h->hbaValue5;
        // On Linux the packet total is hbaValue1 alone, and its two directions are stored as zero;
        // the data values are treated alike on all platforms.
        if (ctx->platform == PERF_LINUX)
            acc_set_six(hba, s, h->hbaValue1, 0.0f, 0.0f, data_in + data_out, data_in, data_out);
        else
            acc_set_six(hba, s, h->hbaValue1 + h->hbaValue4, h->hbaValue1, h->hbaValue4, data_in + data_out, data_in,
                        data_out);
    }
    return 1;
}

int saveFileSystemRecord(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    if (!data || !ctx || !ctx->slot_ok(s) || !data->fileSysList) return 0;
    std::size_t position = 0;
    for (const ZkdCtxFileSys *f = data->fileSysList; f; f = f->next, ++position) {
        const std::int64_t total = f->totalBlocks, free_blocks = f->freeBlocks;
        // A negative available count is treated as 0 in the calculations below, while the slot row
        // keeps the collected value.
        const std::int64_t avail = f->availableBlocks < 0 ? 0 : f->availableBlocks;
        std::int64_t percent = 0;
        if (total == 0) {
            // With no total, the free count is read as a percentage: 30 free gives 70 used, and 0
            // free gives 0.
            percent = free_blocks == 0 ? 0 : 100 - free_blocks;
        } else {
            // Blocks that are free but not available count neither as used nor as available. With
            // 1000 in total, 300 free and 200 available the base is 700 + 200 = 900, and 100 -
            // 22.2 is cut to 77 percent.
            const std::int64_t base = (total - free_blocks) + avail;
            percent = base == 0 ? 0
                                : static_cast<std::int64_t>(100.0 - static_cast<double>(avail) * 100.0 /
                                                                        static_cast<double>(base));
        }
        // A record without a mount point ends the walk, so those after it in the list are not
        // stored.
        if (!f->mountPoint || !f->mountPoint[0]) break;
        const double avail_mb = static_cast<double>(f->blockSize) * static_cast<double>(avail) / 1e6;
        // Used space here is everything not available, unlike in the percentage above. Sizes are
        // in millions of bytes: 250000 blocks of 4096 make 1024.
        const double used_mb = static_cast<double>(f->blockSize) * static_cast<double>(total - avail) / 1e6;

        PerfFileSystem *fs = nullptr;
        auto &list = ctx->file_systems;
        // Tries the same position first, which hits at once while the list keeps its order between
        // intervals; the search by mount point covers a changed order.
        if (position < list.size() && list[position].mount_point == f->mountPoint) fs = &list[position];
        for (std::size_t i = 0; !fs && i < list.size(); ++i)
            if (list[i].mount_point == f->mountPoint) fs = &list[i];
        if (!fs) {
            PerfFileSystem added;
            added.mount_point = f->mountPoint;
            added.device = f->fileSystemName ? f->fileSystemName : "";
            added.block_size = f->blockSize;
            added.size_mb = static_cast<double>(f->blockSize) * static_cast<double>(total) / 1e6;
            // The extremes start from the first sample, since a minimum starting at 0 would never
            // rise to a real value. Device, block size and total size also stay as first seen.
            added.avail_max = added.avail_min = avail_mb;
            added.used_max = added.used_min = used_mb;
            added.slots.assign(static_cast<std::size_t>(ctx->slot_count), {});
            list.push_back(std::move(added));
            // Taken only after push_back, which may move the elements and leave older pointers
            // into the list dangling.
            fs = &list.back();
        }
        auto &row = fs->slots[static_cast<std::size_t>(s)];
        row = {total, f->availableBlocks, free_blocks, f->totalFiles, f->freeFiles, percent};
        fs->avail_max = std::max(fs->avail_max, avail_mb);
        fs->avail_min = std::min(fs->avail_min, avail_mb);
        fs->used_max = std::max(fs->used_max, used_mb);
        fs->used_min = std::min(fs->used_min, used_mb);
    }
    return 1;
}

// Carries the last positive percentage forward into slots that have none: 0, 40, 0, 55 becomes 0,
// 40, 40, 55. Slots before the first sample stay 0, and the other columns are left alone. Run it
// after the last interval is saved, because a filled slot can no longer be told from a sampled
// one.
void perfFillDiskSpace(PerfSummaryContext *ctx) {
    if (!ctx) return;
    for (auto &fs : ctx->file_systems) {
        std::int64_t last = 0;
        for (auto &row : fs.slots) {
            if (row[PERF_FS_PERCENT_USED] > 0) last = row[PERF_FS_PERCENT_USED];
            else row[PERF_FS_PERCENT_USED] = last;
        }
    }
}

int saveRecords(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    if (!data || !ctx || !ctx->slot_ok(s)) return 0;
    using Saver = int (*)(FILE *, ZkdDataContext *, PerfSummaryContext *, int);
    auto run = [&](std::initializer_list<Saver> savers) {
        // The savers' results are ignored, so one that finds no records does not stop those after
        // it.
        for (Saver saver : savers) saver(file, data, ctx, s);
    };
    switch (ctx->platform) {
    case PERF_TRU64:
        // In each of these lists the system statistics come before the processors and the
        // processors before the processes, because each step uses the busy value the earlier ones
        // left in the slot.
        run({saveSysStatRecord, saveCpuRecord, saveMemoryRecord_tru, saveNetworkRecord_tru, saveNicRecord,
             saveProcessRecord, saveDiskRecord_tru, saveHbaRecord});
        break;
    case PERF_SOLARIS:
        run({saveSysStatRecord, saveCpuRecord, saveMemoryRecord_sun, saveNetworkRecord_sun, saveNicRecord,
             saveProcessRecord, saveDiskRecord_sun, saveHbaRecord});
        break;
    case PERF_HPUX:
        run({saveSysStatRecord, saveCpuRecord, saveMemoryRecord_hpux, saveNetworkRecord_hpux, saveNicRecord,
             saveProcessRecord, saveDiskRecord_hpux, saveHbaRecord});
        break;
    case PERF_LINUX:
        run({saveSysStatRecord, saveCpuRecord, saveMemoryRecord_linux, saveNetworkRecord_linux, saveNicRecord,
             saveProcessRecord, saveDiskRecord_linux, saveHbaRecord});
        break;
    case PERF_AIX:
        run({saveSysStatRecord, saveCpuRecord, saveMemoryRecord_aix, saveNetworkRecord_aix, saveNicRecord,
             saveProcessRecord, saveDiskRecord_aix, saveHbaRecord, saveLparRecord});
        break;
    case PERF_ESX:
        // ESX has its own process saver, which works on the guest list, but shares the Linux
        // network saver.
        run({saveSysStatRecord, saveCpuRecord, saveMemoryRecord_esx, saveHostRecord_esx, saveProcessRecord_esx,
             saveVMguestRecord_esx, saveDiskRecord_esx, saveNetworkRecord_linux, saveNicRecord, saveHbaRecord});
        break;
    default: return 0;
    }
    // Says only that the platform was known and the slot valid, not that any record was stored.
    return 1;
}

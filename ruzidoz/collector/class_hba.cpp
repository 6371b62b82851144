// The host bus adapter class: per port the growth of its frame, word and
// error counters over the interval.
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "hba_api.h"
#include "lib_text.h"
#include "zkd_samples.h"
#include "zkd_writer.h"
#include "zkdu_file.h"
#include "zkdu_globals.h"
#include "zkdu_log.h"
#include "zkdu_metric_classes.h"

namespace {

// Reads the port counters through the HBA library and writes their growth since the last good
// reading. GetHbaClassInfo asks GetHBACount whether there are adapters, has GetHBACounters fill
// hba_current, and subtracts from each entry the one at the same index in hba_last. It then copies
// the whole table to hba_last as the next base. GetHBACount and GetHBACounters each load and free
// the library themselves, so neither depends on the other having left it loaded.
constexpr int kHbaMax = 128;

struct HbaCounters {
    char name[24];
    // Raw counters, words before frames; the record takes frames first, so the two orders must not
    // be mixed up.
    std::int64_t RxWords, RxFrames, ErrorFrames, TxWords, TxFrames, DumpedFrames;
    bool failed;   // no reading this dump: written as 0, the last reading kept
};

HbaCounters hba_current[kHbaMax];
HbaCounters hba_last[kHbaMax];
int hba_entries = 0;        // entries filled by the latest reading
// Adapters, not ports. Two adapters with two ports each give 2 here and 4 in hba_entries, which is
// why the record loop runs over hba_entries.
std::int32_t hba_count = 0;

// A counter the port does not keep reads 0.
std::int64_t hba_value(HBA_INT64 v) { return v < 0 ? 0 : v; }

// The next entry, or null (logged once) when the table is full.
HbaCounters *hba_next_entry(const char *name) {
    // At 128 entries the message is written and the count goes to 129, which serves as a mark that
    // it was logged; later calls then return null silently. GetHBACounters sets the count back to
    // 128 when it is done.
    if (hba_entries == kHbaMax) {
        ZkduLog(1, "GetHBAdata: more than %d ports, %s and later ones not recorded\n", kHbaMax, name);
        ++hba_entries;   // the message is logged once
        return nullptr;
    }
    if (hba_entries > kHbaMax) return nullptr;
    HbaCounters *entry = &hba_current[hba_entries++];
    *entry = HbaCounters{};
    LibCopyText(entry->name, sizeof entry->name, name);
    return entry;
}

}  // namespace

// A machine without the library's configuration file gives 0 quietly, with no load attempted and
// nothing logged.
int GetHBACount() {
    if (access(HBA_ConfigurationPath(), F_OK) != 0) return 0;
    HBA_STATUS status = HBA_LoadLibrary();
    if (status != HBA_STATUS_OK) {
        ZkduLog(1, "GetHBAdata: HBA_LoadLibrary failed:  %d\n", static_cast<int>(status));
        return 0;
    }
    const int n = static_cast<int>(HBA_GetNumberOfAdapters());
    status = HBA_FreeLibrary();
    if (status != HBA_STATUS_OK) ZkduLog(1, "GetHBAdata: HBA_FreeLibrary failed:  %d\n", static_cast<int>(status));
    return n;
}

// Returns 0 only when the library does not load. Trouble with one adapter or port marks its entry
// failed and the walk goes on, so the caller must look at failed before using the counters.
int GetHBACounters() {
    HBA_STATUS status = HBA_LoadLibrary();
    if (status != HBA_STATUS_OK) {
        ZkduLog(1, "GetHBAdata: HBA_LoadLibrary failed:  %d\n", static_cast<int>(status));
        return 0;
    }
    HBA_GetVersion();
    const HBA_UINT32 adapters = HBA_GetNumberOfAdapters();
    hba_entries = 0;
    char entry_name[32];
    for (HBA_UINT32 a = 0; a < adapters; ++a) {
        char adapter[256] = {};
        const HBA_STATUS named = HBA_GetAdapterName(a, adapter);
        if (named != HBA_STATUS_OK) ZkduLog(1, "GetHBAdata: HBA_GetAdapterName failed:  %d\n", static_cast<int>(named));
        std::snprintf(entry_name, sizeof entry_name, "/dev/fc/fp%u", a);
        const HBA_HANDLE handle = HBA_OpenAdapter(adapter);
        if (handle == 0) {
            ZkduLog(1, "GetHBAdata: HBA_OpenAdapter failed: %s  %d\n", adapter, static_cast<int>(named));
            // The adapter still takes one entry, under its name without a port number, so that it
            // shows up in the records with zeros.
            if (HbaCounters *e = hba_next_entry(entry_name)) e->failed = true;
            continue;
        }
        HBA_ADAPTERATTRIBUTES attributes{};
        status = HBA_GetAdapterAttributes(handle, &attributes);
        if (status != HBA_STATUS_OK) {
            ZkduLog(1, "GetHBAdata: HBA_GetAdapterAttributes failed: %s  %d\n", adapter, static_cast<int>(status));
            if (HbaCounters *e = hba_next_entry(entry_name)) e->failed = true;
            // The handle is open by now, so this early way out has to close it itself.
            HBA_CloseAdapter(handle);
            continue;
        }
        for (HBA_UINT32 p = 0; p < attributes.NumberOfPorts; ++p) {
            std::snprintf(entry_name, sizeof entry_name, "/dev/fc/fp%u:%u", a, p);
            HbaCounters *e = hba_next_entry(entry_name);
            // The table is full. Only the port loop is left, so the adapter is still closed below.
            if (!e) break;
            HBA_PORTATTRIBUTES port{};
            status = HBA_GetAdapterPortAttributes(handle, p, &port);
            if (status != HBA_STATUS_OK) {
                e->failed = true;
                ZkduLog(1, "GetHBAdata: HBA_GetPortAttributes failed: for %s,   %d\n", e->name, static_cast<int>(status));
                continue;
            }
            HBA_PORTSTATISTICS stats{};
            status = HBA_GetPortStatistics(handle, p, &stats);
            if (status != HBA_STATUS_OK) {
                e->failed = true;
                ZkduLog(1, "GetHBAdata: HBA_GetPortStatstics failed: for %s,   %d\n", e->name, static_cast<int>(status));
                continue;
            }
            e->RxWords = hba_value(stats.RxWords);
            e->RxFrames = hba_value(stats.RxFrames);
            e->ErrorFrames = hba_value(stats.ErrorFrames);
            e->TxWords = hba_value(stats.TxWords);
            e->TxFrames = hba_value(stats.TxFrames);
            e->DumpedFrames = hba_value(stats.DumpedFrames);
            ZkduVerbose(1, "PortStats for %s : RX: %lld  %lld   TX:  %lld  %lld \n", e->name,
                        static_cast<long long>(e->RxFrames), static_cast<long long>(e->RxWords),
                        static_cast<long long>(e->TxFrames), static_cast<long long>(e->TxWords));
        }
        HBA_CloseAdapter(handle);
    }
    // Takes back the extra step hba_next_entry made as its mark; without this the caller's loop
    // would read one entry past the tables.
    if (hba_entries > kHbaMax) hba_entries = kHbaMax;
    status = HBA_FreeLibrary();
    if (status != HBA_STATUS_OK) ZkduLog(1, "GetHBAdata: HBA_FreeLibrary failed:  %d\n", static_cast<int>(status));
    return 1;
}

// hba_current is cleared first, so entries this reading does not fill are zero. When there is no
// adapter or the library fails, it returns before hba_last is touched.
int GetHbaClassInfo() {
    std::memset(hba_current, 0, sizeof hba_current);
    if (FirstPass) std::memset(hba_last, 0, sizeof hba_last);
    hba_count = GetHBACount();
    ZkduVerbose(1, "GetHBAdata: collect hba statistics:  %d hbas...\n", hba_count);
    if (hba_count <= 0) return 0;
    if (!GetHBACounters()) return 0;   // nothing read: nothing written, the last readings kept
    for (int i = 0; i < hba_entries; ++i) {
        HbaCounters &cur = hba_current[i];
        HBASample_UNIX sample{};
        LibCopyText(sample.name, sizeof sample.name, cur.name);
        if (cur.failed) {
            // Written as 0; the last reading stays for the next difference.
            HbaCounters kept = hba_last[i];
            // The earlier counters are put in place of the failed reading under the current name,
            // so the copy at the end carries them on. Readings of 1000, failed and 1500 are
            // written as 0 and then 500, the growth of both intervals.
            std::memcpy(kept.name, cur.name, sizeof kept.name);
            cur = kept;
        } else {
            const HbaCounters &last = hba_last[i];
            sample.values[0] = cur.RxFrames - last.RxFrames;
            sample.values[1] = cur.RxWords - last.RxWords;
            sample.values[2] = cur.ErrorFrames - last.ErrorFrames;
            sample.values[3] = cur.TxFrames - last.TxFrames;
            sample.values[4] = cur.TxWords - last.TxWords;
            sample.values[5] = cur.DumpedFrames - last.DumpedFrames;
        }
        // The first pass writes nothing but still reaches the copy below, which gives the second
        // dump its base.
        if (FirstPass) continue;
        ZkduWriteDataRecord(13, &sample, HBAClass_UNIX);
        ZkduVerbose(1, "GetHBAdata: hba %s  in %lld  out %lld  in_bytes %lld  out_bytes %lld\n", sample.name,
                    static_cast<long long>(sample.values[0]), static_cast<long long>(sample.values[3]),
                    static_cast<long long>(sample.values[1]), static_cast<long long>(sample.values[4]));
    }
    // Must wait until every entry has been compared, and relies on the failed ones having been
    // replaced by their kept values.
    std::memcpy(hba_last, hba_current, sizeof hba_last);
    return 1;
}

// Answers 1 whatever the writer returns, as WriteHbaScaleRecord does; a failed write is not
// reported to the caller.
int WriteHbaHeaderRecord(int id) {
    ZkduWriteHeaderRecord(id, HBAClass_UNIX);
    return 1;
}

int WriteHbaScaleRecord(int id) {
    ZkduWriteScaleRecord(id, HBAClass_UNIX);
    return 1;
}

// Clears the readings and both counts; the next dump then measures from zero, as it does on a
// first pass.
void ZkduResetHbaClass() {
    std::memset(hba_current, 0, sizeof hba_current);
    std::memset(hba_last, 0, sizeof hba_last);
    hba_entries = 0;
    hba_count = 0;
}

// The disk class: per disk, the operations and bytes of the last sampling
// interval and its present queue lengths.
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rta_agent.h"
#include "rta_classes.h"
#include "sol_kstat.h"

// Walks the kernel statistics of class "disk" and keeps one slot for each name, holding the last
// snapshot, the published record and the disk's own counter table. The first sight of a disk
// creates its slot, and later data passes publish the difference from the stored snapshot. Header
// passes rebuild the table and announce its rows, which must happen before the disk's data is
// sent. A disk that disappears keeps its slot and its last figures.
CounterEntry DiskCounters[] = {
    {1, offsetof(dskrcd, name), "Name", RT_KEY_STRING, "Disk name", 1, "0", 0},
    {1, offsetof(dskrcd, total_operations), "Total Operations", RT_DOUBLE, "Total number of read/write operations", 1,
     "/Sec", 1},
    {1, offsetof(dskrcd, total_transfers), "Total Transfers", RT_DOUBLE, "Total number of bytes read/written", 1,
     "/Sec", 1},
    {1, offsetof(dskrcd, waiting_elements), "Waiting Elements", RT_INT, "Number of elements in Wait state", 1, "#", 1},
    {1, offsetof(dskrcd, run_state_elements), "Run State Elements", RT_INT, "Number of elements in Run state", 1, "#",
     1},
    {0, 0, "", 0, "", 0, "", 0},
};

namespace {

// One disk, kept by its statistic name for the life of the process: the
// tree points at its record.
struct DiskSlot {
    // Raw counters of the last successful read, the base of the next difference.
    DiskSnapshot previous{};
    dskrcd record{};
    std::vector<CounterEntry> table;
    bool has_ids = false;   // its rows were numbered by a header pass
};

// Slots are held by pointer, so a record's address stays the same as disks are added.
std::map<std::string, std::unique_ptr<DiskSlot>> disk_slots;

// Queue lengths are published as signed integers; a value above 2147483647 would turn negative and
// is shown as 0, as 4294967295 is.
int32_t disk_level(uint32_t value) {
    const auto level = static_cast<int32_t>(value);
    return level < 0 ? 0 : level;
}

}  // namespace

int DISK_FIELDS() { return static_cast<int>(sizeof DiskCounters / sizeof DiskCounters[0]); }

// Destroys the records as well, so the tree must not read them afterwards. Each disk found later
// counts as new.
void RtaResetDiskClass() { disk_slots.clear(); }

// Operations and bytes come from the difference, but queue lengths are present levels and come
// from the snapshot itself.
void PerfDisk(const DiskSnapshot &difference, const DiskSnapshot &now, dskrcd *record) {
    std::memcpy(record->name, now.name, sizeof record->name);
    // Reduced modulo 2^32, so a wrapped counter still counts right: reads going from 4294967290 to
    // 10 with no writes give 16.
    record->total_operations = static_cast<double>(static_cast<uint32_t>(difference.reads + difference.writes));
    record->total_transfers = static_cast<double>(difference.nread + difference.nwritten);
    record->waiting_elements = disk_level(now.wcnt);
    record->run_state_elements = disk_level(now.rcnt);
}

int GetDiskClassInfo(RtdcBuffers &buffers, int header_pass, int) {
    kstat_ctl_t *kc = kstat_open();
    if (!kc) {
        RTDCAppendLog("kstat_open failed in disk info\n");
        return 0;
    }
    for (kstat_t *ksp = kc->kc_chain; ksp; ksp = ksp->ks_next) {
        if (std::strcmp(ksp->ks_class, "disk") != 0) continue;
        kstat_io_t io{};
        // The stored snapshot stays as it was, so the next good read covers both intervals.
        if (kstat_read(kc, ksp, &io) == -1) continue;   // left out of this pass
        DiskSnapshot now{};
        std::snprintf(now.name, sizeof now.name, "%s", ksp->ks_name);
        now.nread = io.nread;
        now.nwritten = io.nwritten;
        now.reads = io.reads;
        now.writes = io.writes;
        now.wcnt = io.wcnt;
        now.rcnt = io.rcnt;

        auto &slot = disk_slots[now.name];
        const bool is_new = !slot;
        if (is_new) {
            slot = std::make_unique<DiskSlot>();
            slot->table = RtaInstanceTable(DiskCounters, "%s->%s", now.name);
            // A new disk on a data pass does not reach PerfDisk, so its name is set here; its
            // figures stay zero until the next pass.
            std::memcpy(slot->record.name, now.name, sizeof slot->record.name);
            // A disk met after the tree was filled joins it at once.
            if (counter_added) AddCounter("Disk", slot->table.data(), &slot->record, Metric_Tree);
        }
        if (header_pass) {
            slot->table = RtaInstanceTable(DiskCounters, "%s->%s", now.name);
            // The snapshot stands in for the difference, so after a header pass the record holds
            // the counters' running totals, not an interval.
            PerfDisk(now, now, &slot->record);
            if (start_rtdc) {
                rtdc_buffer_headers(buffers, &slot->record, slot->table.data(), "Disk");
                slot->has_ids = true;
            }
            if (!counter_added) AddCounter("Disk", slot->table.data(), &slot->record, Metric_Tree);
        } else if (!is_new) {
            DiskSnapshot difference{};
            difference.nread = now.nread - slot->previous.nread;
            difference.nwritten = now.nwritten - slot->previous.nwritten;
            difference.reads = now.reads - slot->previous.reads;
            difference.writes = now.writes - slot->previous.writes;
            PerfDisk(difference, now, &slot->record);
            // A disk first met on a data pass has no announced rows, so its data is held back
            // until a header pass has written them.
            if (start_rtdc && slot->has_ids) rtdc_buffer_data(buffers, &slot->record, slot->table.data());
        }
        // Done on both kinds of pass, so the first data pass after a header measures from that
        // header.
        slot->previous = now;
    }
    kstat_close(kc);
    return 1;
}

// The disk class and the disk name map: per disk the bytes, operations,
// queue times and queue lengths of the interval, named by the disk's device
// path when names are mapped.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sol_platform.h"
#include "zkd_samples.h"
#include "zkd_writer.h"
#include "zkdu_file.h"
#include "zkdu_globals.h"
#include "zkdu_log.h"
#include "zkdu_metric_classes.h"
#include "zkdu_sysstat.h"

// Turns the disk entries of the kstat chain into one record per disk, holding the growth since the
// previous dump. GetDiskClassInfo first counts the entries and rebuilds the slots and the name map
// when the count has changed; then it reads each disk into its slot, writes the difference and
// keeps the reading as the next base. The map is allocated, filled and searched through
// mapdev_list, which points into disk_map_storage and is null while there is no map. ScanPeakDisk
// keeps a running total of its own and leaves the slots alone.
MapdevEntry *mapdev_list = nullptr;

namespace {

// mapdev_list holds the address of this vector's data, so the vector may change size only where
// the pointer is set again, as zkdu_alloc_mapdev and disk_free_map do.
std::vector<MapdevEntry> disk_map_storage;
int disk_map_count = 0;

// Raw counters of this dump and of the one before. The slot belongs to a position among the disks
// read, not to a name.
struct DiskSlot {
    DiskSample_SUN current{};
    DiskSample_SUN last{};
};

// Disk entries found by the latest dump; a different number next time makes GetDiskClassInfo start
// its arrays afresh.
std::int32_t disk_count = 0;
std::vector<DiskSlot> disk_slots;
bool disk_peak_started = false;
std::uint64_t disk_peak_total = 0;

bool disk_entry(const kstat_t *ks) { return std::strcmp(ks->ks_class, "disk") == 0; }

void disk_copy(char *dest, std::size_t room, const char *text) {
    // The precision stops the read after room - 1 bytes, so text need not be terminated within
    // that length, and the result always is. With room 4, "abcdef" becomes "abc". room must be at
    // least 1.
    std::snprintf(dest, room, "%.*s", static_cast<int>(room - 1), text);
}

// Unsigned kernel counters are stored in signed fields, so a large one may look negative here.
// That does no harm to the differences, which disk_sub64 and disk_sub32 take on unsigned values.
void disk_counters(DiskSample_SUN &sample, const kstat_io_t &io) {
    sample.bytesRead = static_cast<std::int64_t>(io.nread);
    sample.bytesWritten = static_cast<std::int64_t>(io.nwritten);
    sample.reads = static_cast<std::int32_t>(io.reads);
    sample.writes = static_cast<std::int32_t>(io.writes);
    sample.waitTime = io.wtime;
    sample.waitLenTime = io.wlentime;
    sample.waitLastUpdate = io.wlastupdate;
    sample.runTime = io.rtime;
    sample.runLenTime = io.rlentime;
    sample.runLastUpdate = io.rlastupdate;
    sample.waitCount = static_cast<std::int32_t>(io.wcnt);
    sample.runCount = static_cast<std::int32_t>(io.rcnt);
}

// a - b field by field, modulo the width of each field.
std::int64_t disk_sub64(std::int64_t a, std::int64_t b) {
    // Signed overflow is undefined in C++, while unsigned subtraction wraps, hence the casts.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
std::int32_t disk_sub32(std::int32_t a, std::int32_t b) {
    // A counter going from 2147483647 to 2147483649 is held as 2147483647 and -2147483647; the
    // unsigned subtraction still gives 2.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

void disk_free_map() {
    disk_map_storage.clear();
    disk_map_count = 0;
    mapdev_list = nullptr;
}

}  // namespace

// Drops the old map first, so a count of 0 or less leaves no map at all and returns 0. New entries
// start blank, which zkdu_find_mapdev's caller relies on to recognise a disk without a path.
int zkdu_alloc_mapdev(int count) {
    disk_free_map();
    if (count <= 0) return 0;
    disk_map_storage.assign(static_cast<std::size_t>(count), MapdevEntry{});
    disk_map_count = count;
    mapdev_list = disk_map_storage.data();
    return 1;
}

// Writes name and path pairs from entry 0 on, over whatever names the caller put there. Entries
// past the last pair keep their name and an empty path. Needs zkdu_alloc_mapdev to have run, as
// disk_map_count limits what is stored.
int zkdu_get_mapdev() {
    std::vector<SolDiskName> disks;
    if (sol_disk_names(disks) != 0) {
        if (cmdline.verbose == 1) ZkduLog(1, "GetMapdev, Unable to read the disk names, %s\n", std::strerror(errno));
        return 0;
    }
    int i = 0;
    for (const SolDiskName &disk : disks) {
        if (disk.path.empty()) continue;   // no device node: the disk keeps its statistics name
        if (cmdline.verbose == 1)
            ZkduLog(1, "GetMapdev, get_alias, diskname: %s  alias:  %s\n", disk.instance.c_str(), disk.path.c_str());
        // Stops before writing past the map. The disks already stored stay mapped and the result
        // is still 1.
        if (i >= disk_map_count) {
            ZkduLog(1, "GetMapdev, more disks than map entries, %s not mapped\n", disk.instance.c_str());
            break;
        }
        disk_copy(mapdev_list[i].name, sizeof mapdev_list[i].name, disk.instance.c_str());
        disk_copy(mapdev_list[i].path, sizeof mapdev_list[i].path, disk.path.c_str());
        ++i;
    }
    return 1;
}

// The first entry with the name wins, so a pair stored by zkdu_get_mapdev is found before a
// leftover entry of the same name further down. The whole path field is copied whatever its text
// length, so out must have room for all of it. A match with an empty path also returns 1.
int zkdu_find_mapdev(const char *name, int count, char *out) {
    if (!name || !out || !mapdev_list) return 0;
    for (int i = 0; i < count && i < disk_map_count; ++i) {
        if (std::strcmp(mapdev_list[i].name, name) != 0) continue;
        std::memcpy(out, mapdev_list[i].path, sizeof mapdev_list[i].path);
        return 1;
    }
    return 0;
}

// Walks the chain twice on one kstat handle, once to count and once to read, so both walks see the
// same list of entries.
int GetDiskClassInfo() {
    kstat_ctl_t *kc = kstat_open();
    if (!kc) {
        ZkduLog(1, "GetDisk, kstat_open failed : %s \n", std::strerror(errno));
        return 0;
    }
    std::int32_t count = 0;
    for (kstat_t *ks = kc->kc_chain; ks; ks = ks->ks_next)
        if (disk_entry(ks)) {
            kstat_read(kc, ks, nullptr);
            ++count;
        }
    bool count_change = false;
    if (count != disk_count) {
        ZkduLog(1, "GetDisk, diskcount changed  from %d  to %d, reallocating disk arrays...\n", disk_count, count);
        // Remembered for the rest of this dump, because new slots have no base yet. Going from 2
        // disks to 3 makes this dump's samples blank, while the readings are still stored, so the
        // next dump gives true growth. The first call with disks also counts as a change, from 0.
        count_change = true;
        disk_slots.clear();
        disk_free_map();
        disk_count = count;
    }
    if (disk_slots.empty() && count > 0) {
        disk_slots.assign(static_cast<std::size_t>(count), DiskSlot{});
        if (cmdline.map_disknames == 1) {
            ZkduVerbose(1, "GetDisk, malloc diskmap array... \n");
            if (zkdu_alloc_mapdev(count)) {
                int i = 0;
                for (kstat_t *ks = kc->kc_chain; ks && i < count; ks = ks->ks_next)
                    if (disk_entry(ks)) {
                        kstat_read(kc, ks, nullptr);
                        // Each entry first gets the statistics name, so one that zkdu_get_mapdev
                        // does not overwrite still has a name with an empty path.
                        disk_copy(mapdev_list[i].name, sizeof mapdev_list[i].name, ks->ks_name);
                        ++i;
                    }
                zkdu_get_mapdev();
                for (int j = 0; j < count; ++j)
                    ZkduVerbose(1, "GetDisk, diskmap is  sun  %s,  bsd  %s\n", mapdev_list[j].name, mapdev_list[j].path);
            }
        }
    }
    std::uint64_t total = 0;
    std::size_t p = 0;
    for (kstat_t *ks = kc->kc_chain; ks && p < disk_slots.size(); ks = ks->ks_next) {
        if (!disk_entry(ks)) continue;
        kstat_io_t io{};
        if (kstat_read(kc, ks, &io) == -1) continue;   // passed over, takes no position
        DiskSlot &slot = disk_slots[p];
        DiskSample_SUN &cur = slot.current;
        disk_copy(cur.name, sizeof cur.name, ks->ks_name);
        if (cmdline.map_disknames && mapdev_list) {
            char path[sizeof cur.name] = {};
            if (zkdu_find_mapdev(ks->ks_name, disk_count, path)) {
                // An empty path means that the disk has no mapped name, and the statistics name
                // copied above stays.
                if (path[0]) disk_copy(cur.name, sizeof cur.name, path);
                ZkduVerbose(1, "GetDisk, get %d of %d,  %s   %s\n", static_cast<int>(p), disk_count, cur.name, ks->ks_name);
            }
        }
        disk_counters(cur, io);
        // Copying cur carries the name over; the counters are then replaced by their differences,
        // while cur keeps the raw values for slot.last.
        DiskSample_SUN sample = cur;
        const DiskSample_SUN &last = slot.last;
        sample.bytesRead = disk_sub64(cur.bytesRead, last.bytesRead);
        sample.bytesWritten = disk_sub64(cur.bytesWritten, last.bytesWritten);
        sample.reads = disk_sub32(cur.reads, last.reads);
        sample.writes = disk_sub32(cur.writes, last.writes);
        sample.waitTime = disk_sub64(cur.waitTime, last.waitTime);
        sample.waitLenTime = disk_sub64(cur.waitLenTime, last.waitLenTime);
        sample.waitLastUpdate = disk_sub64(cur.waitLastUpdate, last.waitLastUpdate);
        sample.runTime = disk_sub64(cur.runTime, last.runTime);
        sample.runLenTime = disk_sub64(cur.runLenTime, last.runLenTime);
        sample.runLastUpdate = disk_sub64(cur.runLastUpdate, last.runLastUpdate);
        // Queue lengths can fall as well as rise, so these two differences may be negative: from 5
        // waiting to 2 gives -3.
        sample.waitCount = disk_sub32(cur.waitCount, last.waitCount);
        sample.runCount = disk_sub32(cur.runCount, last.runCount);
        // Just made afresh: differences against nothing would be counts
        // since the system started.
        if (count_change) sample = DiskSample_SUN{};
        // Through unsigned, a growth of 2^31 or more, negative in the signed field, is added at
        // its true size.
        total += static_cast<std::uint32_t>(sample.reads);
        total += static_cast<std::uint32_t>(sample.writes);
        if (!FirstPass) {
            ZkduVerbose(1, "GetDisk,  %s,  reads %lld,  writes %lld\n", sample.name, static_cast<long long>(sample.reads),
                        static_cast<long long>(sample.writes));
            ZkduWriteDataRecord(2, &sample, DiskClass_SUN);
        }
        // Stores the raw reading, not the sample, and does so on the first pass and after a change
        // of count too; otherwise the next difference would again start from zero.
        slot.last = cur;
        ++p;
    }
    SysStatSet(SYSSTAT_DISK_OPS, static_cast<std::int64_t>(total));
    kstat_close(kc);
    return 1;
}

// Compares the summed operations of all disks with the sum at the previous scan; the first scan
// only stores its sum.
int ScanPeakDisk() {
    kstat_ctl_t *kc = kstat_open();
    if (!kc) {
        ZkduLog(1, "GetDisk, kstat_open failed : %s \n", std::strerror(errno));
        return 0;
    }
    std::uint64_t total = 0;
    for (kstat_t *ks = kc->kc_chain; ks; ks = ks->ks_next) {
        kstat_io_t io{};
        if (!disk_entry(ks) || kstat_read(kc, ks, &io) == -1) continue;
        // If reads wraps from 4294967290 to 10 while writes stays at 500, total falls from
        // 4294967790 to 510, and the low 32 bits of the difference are the true 16.
        total += io.reads;
        total += io.writes;
    }
    // Sums of 32-bit counters: their growth is taken modulo 2^32, so a
    // counter that wrapped counts its true growth.
    if (disk_peak_started)
        SysStatRaisePeak(SYSSTAT_DISK_OPS, static_cast<std::uint32_t>(total - disk_peak_total));
    disk_peak_total = total;
    disk_peak_started = true;
    kstat_close(kc);
    return 0;
}

int WriteDiskHeaderRecord(int id) { return ZkduWriteHeaderRecord(id, DiskClass_SUN); }

int WriteDiskScaleRecord(int id) { return ZkduWriteScaleRecord(id, DiskClass_SUN); }

// With disk_count at 0, the next dump that finds a disk sees a change and builds the slots, and
// the map if wanted, from nothing.
void ZkduResetDiskClass() {
    disk_count = 0;
    disk_slots.clear();
    disk_free_map();
    disk_peak_started = false;
    disk_peak_total = 0;
}

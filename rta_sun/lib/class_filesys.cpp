// The file system class: size, used and available space of every local
// file system mounted at the first header pass, in KB; a file system that
// goes away leaves the metric tree with its alert definitions.
#include <sys/statvfs.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>

#include "rta_agent.h"
#include "rta_classes.h"
#include "sol_kstat.h"

CounterEntry FsCounters[] = {
    {1, offsetof(fsrcd, name), "Name", RT_KEY_STRING, "File system name", 1, " ", 0},
    {1, offsetof(fsrcd, space_used), "% Space Used", RT_DOUBLE, "Space Used", 1, "%", 1},
    {1, offsetof(fsrcd, available), "Available", RT_DOUBLE, "Available space", 1, "Kb", 1},
    {1, offsetof(fsrcd, used), "Used", RT_DOUBLE, "Used Space", 1, "Kb", 1},
    {1, offsetof(fsrcd, total), "Total", RT_DOUBLE, "Total Space", 1, "Kb", 1},
    {0, 0, "", 0, "", 0, "", 0},
};

namespace {

// One listed file system; the tree points at its record, so entries stay
// where they are (a list) until they are removed.
struct fs_node {
    std::string mountp;   // whole, for the look-ups
    fsrcd record{};
    int found = 0;
    std::vector<CounterEntry> table;
};

std::list<fs_node> fs_list;
bool FSCreated = false;

// The mount table's local file systems: mount points in table order.
bool fs_mounted(std::vector<std::string> &points) {
    FILE *table = sol_open_mnttab();
    if (!table) return false;
    mnttab entry{};
    int r;
    while ((r = sol_getmntent(table, &entry)) != -1) {
        if (r != 0 || !entry.mnt_mountp || !*entry.mnt_mountp) continue;
        const char *type = entry.mnt_fstype ? entry.mnt_fstype : "";
        if (std::strstr(type, "nfs") || std::strstr(type, "autofs")) continue;
        points.emplace_back(entry.mnt_mountp);
    }
    std::fclose(table);
    return true;
}

}  // namespace

int FS_FIELDS() { return static_cast<int>(sizeof FsCounters / sizeof FsCounters[0]); }

void RtaResetFsClass() {
    fs_list.clear();
    FSCreated = false;
}

void PerfFs(const struct statvfs &sizes, fsrcd *record) {
    // Sizes in KB: fragments times the fragment size.
    const double kb = static_cast<double>(sizes.f_frsize) / 1024.0;
    record->total = static_cast<double>(sizes.f_blocks) * kb;
    record->available = static_cast<double>(sizes.f_bavail) * kb;
    record->used = static_cast<double>(sizes.f_blocks - sizes.f_bfree) * kb;
    record->space_used = (record->used != 0 && record->total != 0) ? (1 - record->available / record->total) * 100 : 0;
}

fs_node *GetfromFsList(const std::string &mountp) {
    for (fs_node &n : fs_list)
        if (n.mountp == mountp) return &n;
    return nullptr;
}

int NewFs(const std::string &mountp, const struct statvfs *sizes) {
    fs_node &node = fs_list.emplace_back();
    node.mountp = mountp;
    std::snprintf(node.record.name, sizeof node.record.name, "%s", mountp.c_str());
    if (sizes) PerfFs(*sizes, &node.record);
    node.found = 1;
    node.table = RtaInstanceTable(FsCounters, "%s->%s", mountp.c_str());
    if (!counter_added) AddCounter("FileSystem", node.table.data(), &node.record, Metric_Tree);
    return 1;
}

int CreateFs() {
    fs_list.clear();
    std::vector<std::string> points;
    if (!fs_mounted(points)) {
        RTDCAppendLog("Unable to read /etc/mnttab");
        return 0;
    }
    for (const std::string &p : points) {
        struct statvfs sizes {};
        NewFs(p, sol_statvfs(p.c_str(), &sizes) == 0 ? &sizes : nullptr);
    }
    return 1;
}

int GenerateFsHeader(RtdcBuffers &buffers) {
    for (fs_node &n : fs_list) {
        if (start_rtdc) rtdc_buffer_headers(buffers, &n.record, n.table.data(), "FileSystem");
        AddCounter("FileSystem", n.table.data(), &n.record, Metric_Tree);
    }
    return 1;
}

int RemoveFsFromTree(const std::string &mountp) {
    // One hold of tree_mutex, so no definition can take a leaf that goes.
    const std::string path = "FileSystem->" + mountp;
    std::lock_guard tree(tree_mutex);
    RtaDropExpdefsUnder(path.c_str());
    treeNode *node = nullptr;
    if (SearchDescriptionLocked(path.c_str(), Metric_Tree, &node)) RemoveNodeLocked(node);
    return 1;
}

void ScanFs() {
    for (auto it = fs_list.begin(); it != fs_list.end();) {
        if (it->found) {
            ++it;
            continue;
        }
        RemoveFsFromTree(it->mountp);
        it = fs_list.erase(it);
    }
}

int PrintFsInfo(RtdcBuffers &buffers) {
    for (fs_node &n : fs_list) n.found = 0;
    std::vector<std::string> points;
    if (!fs_mounted(points)) return 1;
    for (const std::string &p : points) {
        fs_node *n = GetfromFsList(p);
        if (!n) continue;
        n->found = 1;
        struct statvfs sizes {};
        if (sol_statvfs(p.c_str(), &sizes) != 0) continue;   // nothing from it in this pass
        PerfFs(sizes, &n->record);
        if (start_rtdc) rtdc_buffer_data(buffers, &n->record, n->table.data());
    }
    return 1;
}

int GetFsStatClassInfo(RtdcBuffers &buffers, int header_pass, int) {
    if (header_pass) {
        if (!FSCreated) {
            CreateFs();
            FSCreated = true;
        }
        return GenerateFsHeader(buffers);
    }
    ScanFs();
    return PrintFsInfo(buffers);
}

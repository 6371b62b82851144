// The MERG reader's parsed file and the builders' view of it; shared by the
// reader and the record builders only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "cs_measured.h"
#include "cs_model.h"

struct MergValue {
    long long i = 0;
    double r = 0.0;
    std::string t;
};

// One staging record: the values by the field id of their place; an array
// field holds its values in order.
using MergStaging = std::map<int, std::vector<MergValue>>;

// A completed record as the builders see it: its own staging at the moment
// it was read, and where the file counters (1) and the data-collection
// record (2) then stood.
struct MergRecord {
    int type = 0;
    int line = 0;          // the physical line it begins on
    MergStaging values;
    int counters = -1;     // index of the last record 1 before it, or -1
    int collection = -1;   // index of the last record 2 before it, or -1
};

struct MergFile {
    std::string path;
    int major = 0;
    int minor = 0;
    std::vector<MergRecord> records;
};

long long MergInt(const MergRecord &record, int id, int index = 0);
double MergReal(const MergRecord &record, int id, int index = 0);
std::string MergText(const MergRecord &record, int id, int index = 0);
// The number of values an array field received.
int MergCount(const MergRecord &record, int id);

// The builders' state while one file is applied to the model.
struct MergBuild {
    const MergFile &file;
    bool image_pass = false;
    CsNode *node = nullptr;        // the current node
    bool new_node = false;
    double cpu_expansion = 0.0;
    // The current node's disk buses that the file gives no speed, with what
    // its disks on each moved while busy (Mbit/s, summed).
    std::map<CsNet *, double> disk_bus_rates = {};

    const MergRecord *Counters(const MergRecord &record) const {
        return record.counters >= 0 ? &file.records[static_cast<std::size_t>(record.counters)] : nullptr;
    }
    const MergRecord *Collection(const MergRecord &record) const {
        return record.collection >= 0 ? &file.records[static_cast<std::size_t>(record.collection)] : nullptr;
    }
};

// Whether an OS code is one the planner reads, and whether it is OpenVMS.
bool MergKnownOs(int os);
inline bool MergVms(int os) { return os == 1 || os == 4 || os == 17; }
// The elapsed time in ms that a node record gives (0 or less: unusable).
double MergElapsed(const MergBuild &build, const MergRecord &node_record);
// The user number a record's user field gives on a node of that OS.
inline long long MergUser(long long field, int os) { return MergVms(os) ? field : field + 1; }

// The record builders, by record type: 1 when they built something.
int MergBuildRecord(MergBuild &build, const MergRecord &record);
// The end of a file for the current node.
void mergFinishNode(MergBuild &build);

// The node name of the last node record read (GetNodeNameInMemory).
void CsSetNodeNameInMemory(const std::string &name);

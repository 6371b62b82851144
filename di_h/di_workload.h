// The graph workload model: per-entity series over a graph period (process
// images, users, file systems, hot files, disks and their five further
// figures, process identities), the ten largest of each kind, and the
// rescaling of process CPU to the measured CPU. Shared by the graph-series
// builders and the summary builder; one model at a time, one thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib_avltree.h"

inline constexpr float DI_NO_DATA = -1.0f;   // a series slot without data

// The data of a node of the series trees: `count` series of
// intervals_count + 1 floats (users 1, disks and file systems 6, images 8),
// the first created all DI_NO_DATA and the others zero, and the callers'
// further per-entity figures.
struct WorkloadSeries {
    int count;
    float *series[8];
    double figures[8];
};

// The data of a node of IdRoot.
struct WorkloadIdTotals {
    float cpu;
    float dio;
    float dkb;
};

struct TopTenEntry {
    const char *name;   // the tree node's key (not copied), or the caller's record
    float total;
    void *series;       // the entity's first series; the caller's table for file-system records
    TopTenEntry *next;  // smaller or equal total
};

// The caller's file-system records that PerfTotAndGetTopTenFileSystems walks.
struct DiFsSeriesRec {
    char name[256];
    std::int64_t (*table)[6];   // intervals_count rows of six figures
    DiFsSeriesRec *next;
};

extern int intervals_count;
extern Tnode *ImageRoot, *UsersRoot, *FileSystemsRoot, *HotFilesRoot, *DisksRoot, *DiskDsRoot, *DiskQsRoot,
    *DiskUsRoot, *DiskSsRoot, *DiskRsRoot, *IdRoot;
extern TopTenEntry *top10images, *top10users, *top10fs, *top10hotfiles, *top10disks, *top10diskds, *top10diskqs,
    *top10diskss, *top10diskrs, *top10diskus, *top10idscpu, *top10idsdio, *top10idsdkb, *top10filesystems;
// The caller's per-interval measured CPU utilisation (DI_NO_DATA: none) and
// the sum of the processes' CPU in the same interval.
extern float *cpu_util_array;
extern float *aggregate_of_proccpu;

// Adding one value of one entity in one interval (ignored outside 0 to
// intervals_count).
void DiAssignToImageVMS(const char *image, int interval, float value);
void DiAssignToImageUNIX(const char *command, int interval, float value);
void DiAssignToUser(const char *user, int interval, float value);
void DiAssignToFileSystem(const char *name, int interval, float value);
void DiAssignToHotFile(const char *name, int interval, float value);
void DiAssignToDisk(const char *name, int interval, float value);
void DiAssignToDiskD(const char *name, int interval, float value);
void DiAssignToDiskQ(const char *name, int interval, float value);
void DiAssignToDiskU(const char *name, int interval, float value);
void DiAssignToDiskS(const char *name, int interval, float value);
void DiAssignToDiskR(const char *name, int interval, float value);
void DiAssignToId(const char *name, float cpu, float dio, float dkb);

// Finding nodes: 1 found, 5 created, else the tree's status (2 absent, 4 out
// of memory); the node's data through `out`.
int PerfFindImageInTree(Tnode **tree, const char *name, WorkloadSeries **out, int create, std::size_t series_bytes);
int PerfFindImageInTree30(Tnode **tree, const char *name, void **out, int create, std::size_t size);
int findUserInTree(Tnode **tree, const char *name, WorkloadSeries **out, int create, std::size_t series_bytes);
int findDiskInTree(Tnode **tree, const char *name, WorkloadSeries **out, int create, std::size_t series_bytes);
int findIdInTree(Tnode **tree, const char *name, WorkloadIdTotals **out, int create);

// Totalling visitors for BtreeTraverse.
int DiTotalAndGetTopTenUsers(Tnode *node, void *arg);
int DiTotalAndGetTopTenImages(Tnode *node, void *arg);
int DiTotalAndGetTopTenFileSystems(Tnode *node, void *arg);
int DiTotalAndGetTopTenHotFiles(Tnode *node, void *arg);
int DiTotalAndGetTopTenDisks(Tnode *node, void *arg);
int DiTotalAndGetTopTenDiskDs(Tnode *node, void *arg);
int DiTotalAndGetTopTenDiskQs(Tnode *node, void *arg);
int DiTotalAndGetTopTenDiskSs(Tnode *node, void *arg);
int DiTotalAndGetTopTenDiskRs(Tnode *node, void *arg);
int DiTotalAndGetTopTenDiskUs(Tnode *node, void *arg);
int DiGetTopTenIdsCpu(Tnode *node, void *arg);
int DiGetTopTenIdsDio(Tnode *node, void *arg);
int DiGetTopTenIdsDkb(Tnode *node, void *arg);
void PerfTotAndGetTopTenFileSystems(DiFsSeriesRec *first);
void PerfTotalAndGetTopTenFileSys(DiFsSeriesRec *first);

// Keeps the ten largest totals offered, largest first; an equal total goes
// before those already listed. A refused or cut entry is freed.
void insertintotoptenlist(TopTenEntry **head, TopTenEntry *entry);
// Rescales a process CPU series so that each interval's values add up to the
// measured utilisation.
void CalculatePercentCpu(float *series);
void PrintValues(const float *series);

void freeUserNode(void **data);
void freeImageNode(void **data);
void freeFileSystemNode(void **data);
void freeHotFileNode(void **data);
void freeDiskNode(void **data);
void freeIdNode(void **data);
// Releases the trees and the lists of the previous graph (not
// top10filesystems, which belongs to its caller).
void FreeOldStructures();

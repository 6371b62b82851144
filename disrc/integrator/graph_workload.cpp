// The graph workload model: series per entity kept in name-keyed trees, the
// totals over the period and the top-ten lists drawn from them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "di_workload.h"
#include "lib_memory.h"
#include "lib_text.h"

// Collects measured values under entity names and ranks the entities by their sums over the
// period. The assign calls reduce a name to a key, find or create its tree node, and add the value
// to one slot of the node's first series; ids get running totals instead. Node visitors then total
// each entity and offer it to a list kept at ten entries in falling order. intervals_count sizes
// new series and bounds the loops, so it must be set before values arrive and must not grow while
// the trees hold series.
int intervals_count = 0;
Tnode *ImageRoot = nullptr, *UsersRoot = nullptr, *FileSystemsRoot = nullptr, *HotFilesRoot = nullptr,
      *DisksRoot = nullptr, *DiskDsRoot = nullptr, *DiskQsRoot = nullptr, *DiskUsRoot = nullptr,
      *DiskSsRoot = nullptr, *DiskRsRoot = nullptr, *IdRoot = nullptr;
// Entries borrow their name and series pointers from tree nodes or file system records, so a list
// must not be read once its source has been freed.
TopTenEntry *top10images = nullptr, *top10users = nullptr, *top10fs = nullptr, *top10hotfiles = nullptr,
            *top10disks = nullptr, *top10diskds = nullptr, *top10diskqs = nullptr, *top10diskss = nullptr,
            *top10diskrs = nullptr, *top10diskus = nullptr, *top10idscpu = nullptr, *top10idsdio = nullptr,
            *top10idsdkb = nullptr, *top10filesystems = nullptr;
// Loops read this and aggregate_of_proccpu from 0 to intervals_count - 1, so both must hold that
// many values when set. While either is null, no image or user is ranked.
float *cpu_util_array = nullptr;
float *aggregate_of_proccpu = nullptr;

namespace {

// One slot more than the intervals, because graph_add also accepts interval == intervals_count.
// With 5 intervals and 4-byte floats that is 24 bytes; a negative count is taken as 0 and still
// gives one slot.
std::size_t graph_series_bytes() {
    return static_cast<std::size_t>(intervals_count < 0 ? 0 : intervals_count) * sizeof(float) + sizeof(float);
}

float *graph_new_series(std::size_t bytes, bool no_data) {
    auto *s = static_cast<float *>(LibValloc(bytes));
    if (no_data)
        for (std::size_t i = 0; i < bytes / sizeof(float); ++i) s[i] = DI_NO_DATA;
    return s;
}

// make runs only after the lookup has missed and the node is allocated, so a plain search never
// builds a payload. *out stays null unless the status is LIB_TREE_OK or LIB_TREE_CREATED.
template <typename Make>
int graph_find(Tnode **tree, const char *name, void **out, int create, Make make) {
    *out = nullptr;
    // A null name shares the key of the empty name. The length passed on is size() + 1, so the
    // terminator belongs to the key.
    const std::string key = name ? name : "";
    Tnode *node = nullptr;
    const int found = TreeLookup(*tree, key.c_str(), key.size() + 1, StrCompare, &node);
    if (found == LIB_TREE_OK) {
        *out = node->data;
        return LIB_TREE_OK;
    }
    if (found != LIB_TREE_ABSENT) return found;
    if (create != 1) return LIB_TREE_ABSENT;
    const int made = TnodeAllocate(&node, key.c_str(), key.size() + 1);
    if (made != LIB_TREE_OK) return made;
    node->data = make();
    int grown = 0;
    const int inserted = TnodeInsert(node, tree, key.size() + 1, StrCompare, &grown, nullptr);
    if (inserted != LIB_TREE_OK) {
        TnodeDeallocate(&node, [](void **data) { LibVfree(data); });
        return inserted;
    }
    *out = node->data;
    return LIB_TREE_CREATED;
}

// Only the first series is filled with DI_NO_DATA; it is the one the assign calls add to and the
// totals read. count is stored so that graph_free_workload knows how many series to release.
WorkloadSeries *graph_new_workload(int count, std::size_t bytes) {
    auto *w = static_cast<WorkloadSeries *>(LibValloc(sizeof(WorkloadSeries)));
    w->count = count;
    for (int i = 0; i < count; ++i) w->series[i] = graph_new_series(bytes, i == 0);
    return w;
}

void graph_free_workload(void **data) {
    auto *w = static_cast<WorkloadSeries *>(*data);
    if (w)
        for (int i = 0; i < w->count; ++i) LibVfree(&w->series[i]);
    LibVfree(data);
}

// The DI_NO_DATA marker is replaced by 0 before the first addition, otherwise it would become part
// of the sum: 2 and then 3 give 5. An interval outside 0 to intervals_count is dropped.
void graph_add(float *series, int interval, float value) {
    if (!series || interval < 0 || interval > intervals_count) return;
    if (series[interval] == DI_NO_DATA) series[interval] = 0;
    series[interval] += value;
}

std::string graph_trimmed(const char *name) {
    std::string text = name ? name : "";
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    LibTrim(buffer.data());
    return buffer.data();
}

void graph_add_disk(Tnode **tree, const char *name, int interval, float value) {
    WorkloadSeries *w = nullptr;
    findDiskInTree(tree, graph_trimmed(name).c_str(), &w, 1, graph_series_bytes());
    if (w) graph_add(w->series[0], interval, value);
}

void graph_add_image(const std::string &image, int interval, float value) {
    WorkloadSeries *w = nullptr;
    // Names cut down to nothing are pooled under one key, and longer names with the same first 255
    // characters share a node.
    const std::string name = image.empty() ? "<unknown>" : image.substr(0, 255);
    PerfFindImageInTree(&ImageRoot, name.c_str(), &w, 1, graph_series_bytes());
    if (w) graph_add(w->series[0], interval, value);
}

TopTenEntry *graph_entry(const char *name, float total, void *series) {
    auto *e = static_cast<TopTenEntry *>(LibValloc(sizeof(TopTenEntry)));
    e->name = name;
    e->total = total;
    e->series = series;
    return e;
}

// Scales each reading by cpu_util_array over aggregate_of_proccpu: a reading of 30 with 50 and 60
// adds 30 * 50 / 60 = 25. Intervals with an aggregate of 0 or less are skipped, which also avoids
// a division by zero.
double graph_weighted_total(const float *series) {
    double total = 0;
    if (!series || !cpu_util_array || !aggregate_of_proccpu) return 0;
    for (int i = 0; i < intervals_count; ++i)
        if (series[i] != DI_NO_DATA && aggregate_of_proccpu[i] > 0)
            total += series[i] * cpu_util_array[i] / aggregate_of_proccpu[i];
    return total;
}

float graph_sum(const float *series) {
    float total = 0;
    for (int i = 0; series && i < intervals_count; ++i)
        if (series[i] != DI_NO_DATA) total += series[i];
    return total;
}

int graph_total_series(Tnode *node, TopTenEntry **list) {
    auto *w = node ? static_cast<WorkloadSeries *>(node->data) : nullptr;
    if (!w) return 1;
    const float total = graph_sum(w->series[0]);
    // Zero passes, so an entity whose slots are all DI_NO_DATA can still be listed; the id, user
    // and image rankings demand more than zero.
    if (total >= 0) insertintotoptenlist(list, graph_entry(static_cast<const char *>(node->key), total, w->series[0]));
    return 1;
}

// field selects which total to rank by, so one body serves the three id lists. Ids have no series,
// hence the null in the entry.
int graph_total_id(Tnode *node, TopTenEntry **list, float WorkloadIdTotals::*field) {
    auto *id = node ? static_cast<WorkloadIdTotals *>(node->data) : nullptr;
    if (!id) return 1;
    if (id->*field > 0) insertintotoptenlist(list, graph_entry(static_cast<const char *>(node->key), id->*field, nullptr));
    return 1;
}

// Works on a tail as well: given the address of a next field, it frees from there on and ends the
// list at that point. Names and series are left alone because the entries do not own them.
void graph_free_list(TopTenEntry **head) {
    for (TopTenEntry *e = *head; e;) {
        TopTenEntry *next = e->next;
        LibVfree(&e);
        e = next;
    }
    *head = nullptr;
}

}  // namespace

// An image gets eight series, against one for a user and six for a disk. series_bytes matters only
// when a node is made; an existing node keeps its old length.
int PerfFindImageInTree(Tnode **tree, const char *name, WorkloadSeries **out, int create, std::size_t series_bytes) {
    void *data = nullptr;
    const int status = graph_find(tree, name, &data, create, [series_bytes] { return graph_new_workload(8, series_bytes); });
    *out = static_cast<WorkloadSeries *>(data);
    return status;
}

int PerfFindImageInTree30(Tnode **tree, const char *name, void **out, int create, std::size_t size) {
    return graph_find(tree, name, out, create, [size] { return LibValloc(size); });
}

int findUserInTree(Tnode **tree, const char *name, WorkloadSeries **out, int create, std::size_t series_bytes) {
    void *data = nullptr;
    const int status = graph_find(tree, name, &data, create, [series_bytes] { return graph_new_workload(1, series_bytes); });
    *out = static_cast<WorkloadSeries *>(data);
    return status;
}

int findDiskInTree(Tnode **tree, const char *name, WorkloadSeries **out, int create, std::size_t series_bytes) {
    void *data = nullptr;
    const int status = graph_find(tree, name, &data, create, [series_bytes] { return graph_new_workload(6, series_bytes); });
    *out = static_cast<WorkloadSeries *>(data);
    return status;
}

int findIdInTree(Tnode **tree, const char *name, WorkloadIdTotals **out, int create) {
    void *data = nullptr;
    const int status = graph_find(tree, name, &data, create, [] { return LibValloc(sizeof(WorkloadIdTotals)); });
    *out = static_cast<WorkloadIdTotals *>(data);
    return status;
}

// Cuts device, directory and then extension: DISK1:[A.B]PROG.EXE;3 becomes PROG. The dot has to
// come last, since directory parts can contain dots and the search takes the first one.
void DiAssignToImageVMS(const char *image, int interval, float value) {
    std::string name = image ? image : "";
    if (const auto colon = name.rfind(':'); colon != std::string::npos) name.erase(0, colon + 1);
    if (const auto bracket = name.rfind(']'); bracket != std::string::npos) name.erase(0, bracket + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    graph_add_image(name, interval, value);
}

// Takes the first word, drops its path, then one leading dash: "/usr/bin/ksh -c x" and "-ksh" both
// end up as ksh.
void DiAssignToImageUNIX(const char *command, int interval, float value) {
    const std::string text = command ? command : "";
    const auto start = text.find_first_not_of(" \t");
    std::string word;
    // With no blank after the word, find_first_of returns npos and substr limits the oversized
    // length to the end of the text.
    if (start != std::string::npos) word = text.substr(start, text.find_first_of(" \t", start) - start);
    if (const auto slash = word.rfind('/'); slash != std::string::npos) word.erase(0, slash + 1);
    if (!word.empty() && word[0] == '-') word.erase(0, 1);
    graph_add_image(word, interval, value);
}

void DiAssignToUser(const char *user, int interval, float value) {
    WorkloadSeries *w = nullptr;
    findUserInTree(&UsersRoot, graph_trimmed(user).c_str(), &w, 1, graph_series_bytes());
    if (w) graph_add(w->series[0], interval, value);
}

void DiAssignToFileSystem(const char *name, int interval, float value) {
    graph_add_disk(&FileSystemsRoot, name, interval, value);
}
void DiAssignToHotFile(const char *name, int interval, float value) { graph_add_disk(&HotFilesRoot, name, interval, value); }
// Each of the six disk trees has its own node for a given name, so one disk can have up to six
// separate series and rank differently in each list.
void DiAssignToDisk(const char *name, int interval, float value) { graph_add_disk(&DisksRoot, name, interval, value); }
void DiAssignToDiskD(const char *name, int interval, float value) { graph_add_disk(&DiskDsRoot, name, interval, value); }
void DiAssignToDiskQ(const char *name, int interval, float value) { graph_add_disk(&DiskQsRoot, name, interval, value); }
void DiAssignToDiskU(const char *name, int interval, float value) { graph_add_disk(&DiskUsRoot, name, interval, value); }
void DiAssignToDiskS(const char *name, int interval, float value) { graph_add_disk(&DiskSsRoot, name, interval, value); }
void DiAssignToDiskR(const char *name, int interval, float value) { graph_add_disk(&DiskRsRoot, name, interval, value); }

void DiAssignToId(const char *name, float cpu, float dio, float dkb) {
    WorkloadIdTotals *id = nullptr;
    findIdInTree(&IdRoot, graph_trimmed(name).c_str(), &id, 1);
    if (!id) return;
    id->cpu += cpu;
    id->dio += dio;
    id->dkb += dkb;
}

// Takes ownership of the entry: it is either linked in or freed here, so the caller must not use
// it afterwards. Totals fall along the list, and a new entry goes before older ones with an equal
// total.
void insertintotoptenlist(TopTenEntry **head, TopTenEntry *entry) {
    if (!head || !entry) return;
    entry->next = nullptr;
    TopTenEntry **link = head;
    int passed = 0;
    while (*link && (*link)->total > entry->total) {
        link = &(*link)->next;
        ++passed;
    }
    if (passed >= 10) {
        LibVfree(&entry);
        return;
    }
    entry->next = *link;
    *link = entry;
    // An eleventh entry is cut off.
    TopTenEntry **tenth = head;
    // After ten steps tenth addresses the next field of the tenth entry; a shorter list stops at
    // its null end and nothing is cut.
    for (int i = 0; i < 10 && *tenth; ++i) tenth = &(*tenth)->next;
    if (*tenth) graph_free_list(tenth);
}

// The list is not cleared first and duplicates are not detected, so a second walk over the same
// tree would enter the same users again.
int DiTotalAndGetTopTenUsers(Tnode *node, void *) {
    auto *w = node ? static_cast<WorkloadSeries *>(node->data) : nullptr;
    if (!w) return 1;
    const double total = graph_weighted_total(w->series[0]);
    if (total > 0)
        insertintotoptenlist(&top10users,
                             graph_entry(static_cast<const char *>(node->key), static_cast<float>(total), w->series[0]));
    return 1;
}

// Same weighting as graph_weighted_total, but summed in float, so rounding can differ slightly
// from the user totals.
int DiTotalAndGetTopTenImages(Tnode *node, void *) {
    auto *w = node ? static_cast<WorkloadSeries *>(node->data) : nullptr;
    if (!w) return 1;
    float total = 0;
    const float *s = w->series[0];
    for (int i = 0; s && cpu_util_array && aggregate_of_proccpu && i < intervals_count; ++i)
        if (s[i] != DI_NO_DATA && aggregate_of_proccpu[i] > 0)
            total += s[i] * cpu_util_array[i] / aggregate_of_proccpu[i];
    if (total > 0)
        insertintotoptenlist(&top10images, graph_entry(static_cast<const char *>(node->key), total, w->series[0]));
    return 1;
}

int DiTotalAndGetTopTenFileSystems(Tnode *node, void *) { return graph_total_series(node, &top10fs); }
int DiTotalAndGetTopTenHotFiles(Tnode *node, void *) { return graph_total_series(node, &top10hotfiles); }
int DiTotalAndGetTopTenDisks(Tnode *node, void *) { return graph_total_series(node, &top10disks); }
int DiTotalAndGetTopTenDiskDs(Tnode *node, void *) { return graph_total_series(node, &top10diskds); }
int DiTotalAndGetTopTenDiskQs(Tnode *node, void *) { return graph_total_series(node, &top10diskqs); }
int DiTotalAndGetTopTenDiskSs(Tnode *node, void *) { return graph_total_series(node, &top10diskss); }
int DiTotalAndGetTopTenDiskRs(Tnode *node, void *) { return graph_total_series(node, &top10diskrs); }
int DiTotalAndGetTopTenDiskUs(Tnode *node, void *) { return graph_total_series(node, &top10diskus); }
int DiGetTopTenIdsCpu(Tnode *node, void *) { return graph_total_id(node, &top10idscpu, &WorkloadIdTotals::cpu); }
int DiGetTopTenIdsDio(Tnode *node, void *) { return graph_total_id(node, &top10idsdio, &WorkloadIdTotals::dio); }
int DiGetTopTenIdsDkb(Tnode *node, void *) { return graph_total_id(node, &top10idsdkb, &WorkloadIdTotals::dkb); }

// Sums column 5 of the table rows, with -1 as its missing mark, over intervals where
// cpu_util_array is not negative: 4, -1 and 6 give 10. Records with a total of 0 or less are not
// listed.
void PerfTotAndGetTopTenFileSystems(DiFsSeriesRec *first) {
    for (DiFsSeriesRec *r = first; r; r = r->next) {
        std::int32_t total = 0;
        for (int i = 0; r->table && cpu_util_array && i < intervals_count; ++i)
            if (cpu_util_array[i] >= 0 && r->table[i][5] != -1) total += static_cast<std::int32_t>(r->table[i][5]);
        if (total > 0)
            insertintotoptenlist(&top10filesystems, graph_entry(r->name, static_cast<float>(total), r->table));
    }
}

void PerfTotalAndGetTopTenFileSys(DiFsSeriesRec *first) { PerfTotAndGetTopTenFileSystems(first); }

// Overwrites the series with the same weighting the image and user totals apply, so it belongs
// after those totals and must run once per series; otherwise values are scaled twice. Intervals
// with no data or an aggregate of 0 or less keep their old value.
void CalculatePercentCpu(float *series) {
    if (!series || !cpu_util_array || !aggregate_of_proccpu) return;
    for (int i = 0; i < intervals_count; ++i)
        if (cpu_util_array[i] != DI_NO_DATA && series[i] != DI_NO_DATA && aggregate_of_proccpu[i] > 0)
            series[i] = series[i] * cpu_util_array[i] / aggregate_of_proccpu[i];
}

void PrintValues(const float *series) {
    for (int i = 0; series && i < intervals_count; ++i)
        if (series[i] != DI_NO_DATA) std::printf("\n %d - %f\n", i, static_cast<double>(series[i]));
}

void freeUserNode(void **data) { graph_free_workload(data); }
void freeImageNode(void **data) { graph_free_workload(data); }
void freeFileSystemNode(void **data) { graph_free_workload(data); }
void freeHotFileNode(void **data) { graph_free_workload(data); }
void freeDiskNode(void **data) { graph_free_workload(data); }
void freeIdNode(void **data) { LibVfree(data); }

// The trees go first, which leaves list entries with stale name and series pointers;
// graph_free_list follows next alone and does not read them.
void FreeOldStructures() {
    TreeDelete(&ImageRoot, freeImageNode);
    TreeDelete(&UsersRoot, freeUserNode);
    TreeDelete(&FileSystemsRoot, freeFileSystemNode);
    TreeDelete(&HotFilesRoot, freeHotFileNode);
    for (Tnode **tree : {&DisksRoot, &DiskDsRoot, &DiskQsRoot, &DiskUsRoot, &DiskSsRoot, &DiskRsRoot})
        TreeDelete(tree, freeDiskNode);
    TreeDelete(&IdRoot, freeIdNode);
    for (TopTenEntry **list : {&top10images, &top10users, &top10hotfiles, &top10disks, &top10fs, &top10diskds,
                               &top10diskqs, &top10diskss, &top10diskrs, &top10diskus, &top10idscpu, &top10idsdio,
                               &top10idsdkb})
        graph_free_list(list);
}

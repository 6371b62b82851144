// Find-or-create lookups of the analysis model. Every new record takes the
// next number of its kind from the counters in merg_fid_rec.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "di_cmdline.h"
#include "di_model.h"
#include "lib_files.h"
#include "lib_memory.h"
#include "lib_message.h"

namespace {

// Copies a name key into `buffer` (room bytes); false when it does not fit,
// after a warning: a cut name would merge distinct devices.
bool find_key_fits(const char *name, char *buffer, std::size_t room, const char *what) {
    if (!name) return false;
    const std::size_t len = std::strlen(name);
    if (len >= room) {
        LibMessage("DI_NAME_TOO_LONG", what, name);
        return false;
    }
    std::memcpy(buffer, name, len + 1);
    return true;
}

// Where a new record's memory comes from: a zero-filled block of its own,
// freed when the record cannot be filed.
struct FindOwnBlock {
    void *take(std::size_t size) const { return LibValloc(size); }
    void give_back(void *record) const { LibVfree(&record); }
};

// A process record's block starts on a cache line (kMergProcAlign): its
// first four lines are what the handlers and walks read every interval.
// Zero-filled and freed with LibVfree, as LibValloc's blocks.
struct FindProcessBlock {
    void *take(std::size_t size) const {
        const std::size_t bytes = (size + kMergProcAlign - 1) / kMergProcAlign * kMergProcAlign;
        void *block = std::aligned_alloc(kMergProcAlign, bytes);
        if (!block) return LibValloc(size);   // its message and exit where memory runs out
        std::memset(block, 0, bytes);
        return block;
    }
    void give_back(void *record) const { LibVfree(&record); }
};

// A process's per-disk records come from blocks the process owns (a first
// block for as many records as the model has disks, at least 4; each later
// one twice the one before, up to 256), so that they lie together.
constexpr std::int64_t find_ppd_block_least = 4;
constexpr std::int64_t find_ppd_block_most = 256;

MergPpdBlock *find_ppd_last_block(const MergProcRec *process) {
    MergPpdBlock *last = process->ppd_blocks;
    while (last && last->next) last = last->next;
    return last;
}

struct FindPpdStore {
    MergProcRec *process;

    // A zeroed record of `size` bytes from the last block, or from a new one
    // when that is full or holds records of another size.
    void *take(std::size_t size) const {
        // A size no block can hold ends the program as an allocation failure.
        constexpr std::size_t align = alignof(MergPpdRec);
        const std::size_t stride = LibCheckedMul(size / align + (size % align != 0), align);
        MergPpdBlock *last = find_ppd_last_block(process);
        if (!last || last->used == last->capacity || last->stride != stride) {
            const std::int64_t wanted = last ? 2 * std::int64_t{last->capacity} : merg_fid_rec.n_disk;
            const auto capacity =
                static_cast<std::size_t>(std::clamp(wanted, find_ppd_block_least, find_ppd_block_most));
            // The header is smaller than a record: capacity + 1 records' room
            // bounds the block without wrapping.
            static_assert(sizeof(MergPpdBlock) <= sizeof(MergPpdRec));
            LibCheckedMul(capacity + 1, stride);
            auto *block = static_cast<MergPpdBlock *>(LibValloc(sizeof(MergPpdBlock) + capacity * stride));
            block->capacity = static_cast<std::int32_t>(capacity);
            block->stride = stride;
            (last ? last->next : process->ppd_blocks) = block;
            last = block;
        }
        return last->record(last->used++);
    }

    // Gives back the record last taken (one that could not be filed).
    void give_back(void *record) const {
        MergPpdBlock *last = find_ppd_last_block(process);
        if (!last || last->used == 0 || last->record(last->used - 1) != record) return;
        --last->used;
        std::memset(record, 0, last->stride);
    }
};

// The common find-or-create walk over one tree. `fill` numbers the new
// record; `number_after` says whether it runs before or after the insert.
template <typename Fill, typename Store = FindOwnBlock>
int find_or_create(Tnode **tree, const void *key, std::size_t key_len, TreeCompare compare, void **out,
                   int create, std::size_t size, Fill fill, bool number_after, Store store = {}) {
    *out = nullptr;
    Tnode *node = nullptr;
    const int found = TreeLookup(*tree, key, key_len, compare, &node);
    if (found == LIB_TREE_OK) {
        *out = node->data;
        return LIB_TREE_OK;
    }
    if (found != LIB_TREE_ABSENT) return found;
    if (create != 1) return LIB_TREE_ABSENT;
    const int made = TnodeAllocate(&node, key, key_len);
    if (made != LIB_TREE_OK) return made;
    node->data = store.take(size);
    if (!number_after) fill(node->data);
    int grown = 0;
    const int inserted = TnodeInsert(node, tree, key_len, compare, &grown, nullptr);
    if (inserted != LIB_TREE_OK) {
        store.give_back(node->data);
        node->data = nullptr;
        TnodeDeallocate(&node, nullptr);
        return inserted;
    }
    if (number_after) fill(node->data);
    *out = node->data;
    return LIB_TREE_CREATED;
}

template <typename Record, typename Store = FindOwnBlock>
int find_text_record(Tnode **tree, const char *name, std::size_t room, const char *what, Record **out,
                     int create, void (*fill)(Record *), bool number_after, std::size_t size = sizeof(Record),
                     Store store = {}) {
    *out = nullptr;
    char key[1024];
    if (room > sizeof key) room = sizeof key;
    if (!find_key_fits(name, key, room, what)) return LIB_TREE_ABSENT;
    void *data = nullptr;
    const int status = find_or_create(
        tree, key, std::strlen(key) + 1, StrCompare, &data, create, size,
        [fill](void *record) { fill(static_cast<Record *>(record)); }, number_after, store);
    *out = static_cast<Record *>(data);
    return status;
}

int find_server_walk(Tnode *node, std::int64_t number, MergServerRec **out) {
    if (!node) return 0;
    // Left subtree first; a threaded node has no right child of its own.
    if (find_server_walk(node->left, number, out)) return 1;
    auto *server = static_cast<MergServerRec *>(node->data);
    if (server && server->server_number == number) {
        *out = server;
        return 1;
    }
    return find_server_walk(node->right, number, out);
}

int find_image_walk(Tnode *node, std::int16_t number, const char **out) {
    if (!node) return 0;
    if (find_image_walk(node->left, number, out)) return 1;
    const auto *image = static_cast<const std::int16_t *>(node->data);
    if (image && *image == number) {
        *out = static_cast<const char *>(node->key);
        return 1;
    }
    return find_image_walk(node->right, number, out);
}

}  // namespace

namespace {

// The processes of one id in the period: the first is filed under the id
// itself, the n-th after it under id + n * 2^33 (ids of every platform lie
// within 33 bits), so that each has its own node. How many came after the
// first, by id; emptied with the process tree.
std::unordered_map<std::int64_t, std::int64_t> find_later_processes;
constexpr std::int64_t find_later_step = std::int64_t{1} << 33;

bool find_may_repeat(std::int64_t pid) { return pid > -(find_later_step / 2) && pid < find_later_step / 2; }

std::int64_t find_later_count(std::int64_t pid) {
    const auto at = find_later_processes.find(pid);
    return at == find_later_processes.end() ? 0 : at->second;
}

int find_process_at(std::int64_t key, MergProcRec **out, int create, std::size_t size) {
    if (size < sizeof(MergProcRec)) size = sizeof(MergProcRec);
    void *data = nullptr;
    const int status = find_or_create(
        &root, &key, sizeof key, IntCompare, &data, create, size,
        [](void *record) {
            static_cast<MergProcRec *>(record)->proc_number = static_cast<std::int32_t>(merg_fid_rec.n_process);
            ++merg_fid_rec.n_process;
        },
        false, FindProcessBlock{});
    *out = static_cast<MergProcRec *>(data);
    return status;
}

}  // namespace

int FindSrcPid(std::int64_t pid, MergProcRec **out, int create, std::size_t size) {
    if (!root) find_later_processes.clear();   // a new period
    const std::int64_t later = find_may_repeat(pid) ? find_later_count(pid) : 0;
    return find_process_at(pid + later * find_later_step, out, create, size);
}

int StartSrcPid(std::int64_t pid, MergProcRec **out, std::size_t size) {
    MergProcRec *latest = nullptr;
    const int status = FindSrcPid(pid, &latest, 1, size);
    if (status != LIB_TREE_OK || !find_may_repeat(pid)) {
        *out = latest;
        return status;
    }
    const std::int64_t later = find_later_count(pid) + 1;
    const int made = find_process_at(pid + later * find_later_step, out, 1, size);
    if (made == LIB_TREE_CREATED) find_later_processes[pid] = later;
    return made;
}

MergProcRec *EachSrcPid(std::int64_t pid, const std::function<bool(MergProcRec *)> &visit) {
    if (!root) find_later_processes.clear();
    for (std::int64_t n = find_may_repeat(pid) ? find_later_count(pid) : 0; n >= 0; --n) {
        MergProcRec *p = nullptr;
        find_process_at(pid + n * find_later_step, &p, 0, sizeof(MergProcRec));
        if (p && visit(p)) return p;
    }
    return nullptr;
}

int FindDestDisk(MergProcRec *process, const char *disk_name, MergPpdRec **out, int create, std::size_t size) {
    *out = nullptr;
    if (!process) return LIB_TREE_ABSENT;
    if (size < sizeof(MergPpdRec)) size = sizeof(MergPpdRec);
    const int status =
        find_text_record<MergPpdRec>(&process->ppd_root, disk_name, sizeof(MergDiskRec::disk_name), "disk", out,
                                     create, [](MergPpdRec *) {}, false, size, FindPpdStore{process});
    if (status == LIB_TREE_CREATED) ++process->ppd_count;
    return status;
}

int FindDisk(const char *name, MergDiskRec **out, int create) {
    return find_text_record<MergDiskRec>(
        &disk_root, name, sizeof(MergDiskRec::disk_name), "disk", out, create,
        [](MergDiskRec *disk) { disk->disk_number = merg_fid_rec.n_disk++; }, true);
}

int FindServer(const char *name, MergServerRec **out, int create) {
    const int status = find_text_record<MergServerRec>(
        &server_root, name, sizeof(MergServerRec::server_name), "server", out, create,
        [](MergServerRec *server) { server->server_number = merg_fid_rec.n_server++; }, false);
    // A new server carries its name (it fits: longer names are refused), so
    // the reports and the MERG file can tell the disk servers apart.
    if (status == LIB_TREE_CREATED && *out) std::snprintf((*out)->server_name, sizeof (*out)->server_name, "%s", name);
    return status;
}

int FindAdapter(const char *name, MergAdapterRec **out, int create) {
    *out = nullptr;
    if (!name) return LIB_TREE_ABSENT;
    if (std::strlen(name) >= sizeof(MergAdapterRec::adapter_name)) {
        LibMessage("DI_NAME_TOO_LONG", "adapter", name);
        return LIB_TREE_ABSENT;
    }
    const std::int64_t in_use = merg_fid_rec.n_adapter < 0 ? 0
                                : merg_fid_rec.n_adapter > DI_MAX_ADAPTERS ? DI_MAX_ADAPTERS
                                                                            : merg_fid_rec.n_adapter;
    for (std::int64_t i = 0; i < in_use; ++i) {
        if (std::strcmp(merg_adapter[i].adapter_name, name) == 0) {
            *out = &merg_adapter[i];
            return LIB_TREE_OK;
        }
    }
    if (create != 1) return LIB_TREE_OK;
    if (in_use >= DI_MAX_ADAPTERS) {
        LibMessage("DI_MODEL_FULL", DI_MAX_ADAPTERS, "adapters", name);
        return LIB_TREE_ABSENT;
    }
    MergAdapterRec &slot = merg_adapter[in_use];
    slot = MergAdapterRec{};
    std::strcpy(slot.adapter_name, name);
    merg_fid_rec.n_adapter = in_use + 1;
    *out = &slot;
    return LIB_TREE_CREATED;
}

int FindCpu(std::int32_t cpu_id, MergCpuRec **out, int create) {
    *out = nullptr;
    const std::int64_t in_use = merg_fid_rec.n_cpu < 0 ? 0
                                : merg_fid_rec.n_cpu > DI_MAX_CPUS ? DI_MAX_CPUS
                                                                    : merg_fid_rec.n_cpu;
    for (std::int64_t i = 0; i < in_use; ++i) {
        if (static_cast<std::int32_t>(merg_cpu_rec[i].cpu_id & 0xffffffff) == cpu_id) {
            *out = &merg_cpu_rec[i];
            return LIB_TREE_OK;
        }
    }
    if (create != 1) return LIB_TREE_OK;
    if (in_use >= DI_MAX_CPUS) {
        const std::string id = std::to_string(cpu_id);
        LibMessage("DI_MODEL_FULL", DI_MAX_CPUS, "processors", id.c_str());
        return LIB_TREE_OK;
    }
    merg_cpu_rec[in_use].cpu_id = cpu_id;
    merg_fid_rec.n_cpu = in_use + 1;
    *out = &merg_cpu_rec[in_use];
    return LIB_TREE_OK;
}

int FindUidUsername(std::int64_t uid, MergNameRec **out, int create) {
    void *data = nullptr;
    const int status =
        find_or_create(&uid_root, &uid, sizeof uid, IntCompare, &data, create, sizeof(MergNameRec), [](void *) {}, false);
    *out = static_cast<MergNameRec *>(data);
    return status;
}

int FindGidGroupname(std::int64_t gid, MergNameRec **out, int create) {
    void *data = nullptr;
    const int status =
        find_or_create(&gid_root, &gid, sizeof gid, IntCompare, &data, create, sizeof(MergNameRec), [](void *) {}, false);
    *out = static_cast<MergNameRec *>(data);
    return status;
}

int FindServerByNumber(Tnode **tree, std::int64_t number, MergServerRec **out, int stop) {
    if (!tree || !*tree) return 1;
    if (stop) {
        auto *server = static_cast<MergServerRec *>((*tree)->data);
        if (server && server->server_number == number) *out = server;
        return 1;
    }
    find_server_walk(*tree, number, out);
    return 1;
}

int FindImageID(const char *name, std::int16_t **out, int create) {
    *out = nullptr;
    if (!name) return LIB_TREE_ABSENT;
    if (create == 1 && merg_fid_rec.n_image >= INT16_MAX) {
        LibMessage("DI_MODEL_FULL", static_cast<int>(INT16_MAX), "images", name);
        create = 0;
    }
    void *data = nullptr;
    const int status = find_or_create(
        &image_root, name, std::strlen(name) + 1, StrCompare, &data, create, sizeof(std::int16_t),
        [](void *record) { *static_cast<std::int16_t *>(record) = static_cast<std::int16_t>(++merg_fid_rec.n_image); },
        false);
    *out = static_cast<std::int16_t *>(data);
    return status;
}

int FindImageByNumber(Tnode **tree, std::int16_t number, const char **out, int stop) {
    if (!tree || !*tree) return 1;
    if (stop) {
        const auto *image = static_cast<const std::int16_t *>((*tree)->data);
        if (image && *image == number) *out = static_cast<const char *>((*tree)->key);
        return 1;
    }
    find_image_walk(*tree, number, out);
    return 1;
}

// --- Lookups kept for OpenVMS data -----------------------------------------

std::int64_t PROCESS_IMAGE_COUNT = 0;

namespace {

// The name-keyed process tree last built in sorted_root. A reduction later
// points sorted_root at the pid tree; this keeps the name tree reachable so
// that it is still freed.
Tnode *find_named_processes = nullptr;

// Image names are kept as long as the process record's image_name allows.
constexpr std::size_t find_image_room = sizeof(MergProcRec::image_name);

// sorted_root holds names only while it is not the pid-keyed process tree.
bool find_sorted_is_pid_tree() { return sorted_root && sorted_root == root; }

void find_number_process(MergProcRec *process) {
    process->proc_number = static_cast<std::int32_t>(merg_fid_rec.n_process);
    ++merg_fid_rec.n_process;
}

// Each level of the sorted disk tree keeps the tree of the next level in a
// holder hung on its nodes.
struct FindDiskLevel {
    Tnode *tree;
};

void find_release_unit(void **data) { *data = nullptr; }   // a disk of disk_root, not owned
void find_release_controller(void **data) {
    if (auto *level = static_cast<FindDiskLevel *>(*data)) TreeDelete(&level->tree, find_release_unit);
    LibVfree(data);
}
void find_release_node_number(void **data) {
    if (auto *level = static_cast<FindDiskLevel *>(*data)) TreeDelete(&level->tree, find_release_controller);
    LibVfree(data);
}
void find_release_node_name(void **data) {
    if (auto *level = static_cast<FindDiskLevel *>(*data)) TreeDelete(&level->tree, find_release_node_number);
    LibVfree(data);
}

// One level of the sorted disk tree: finds or makes the node of `key`.
// LIB_TREE_OK found, LIB_TREE_CREATED made, else a tree failure status.
int find_disk_level(Tnode **tree, const void *key, std::size_t key_len, TreeCompare compare, bool holds_level,
                    Tnode **node) {
    *node = nullptr;
    const int found = TreeLookup(*tree, key, key_len, compare, node);
    if (found == LIB_TREE_OK) return LIB_TREE_OK;
    if (found != LIB_TREE_ABSENT) return found;
    Tnode *made = nullptr;
    const int allocated = TnodeAllocate(&made, key, key_len);
    if (allocated != LIB_TREE_OK) return allocated;
    if (holds_level) made->data = LibValloc(sizeof(FindDiskLevel));
    int grown = 0;
    const int inserted = TnodeInsert(made, tree, key_len, compare, &grown, nullptr);
    if (inserted != LIB_TREE_OK) {
        TnodeDeallocate(&made, [](void **d) { LibVfree(d); });
        return inserted;
    }
    *node = made;
    return LIB_TREE_CREATED;
}

// A node without record in `tree`, keyed by a name of at most room - 1
// characters; *out receives the node.
int find_name_node(Tnode **tree, const char *name, std::size_t room, const char *what, Tnode **out, int create) {
    *out = nullptr;
    char key[sizeof(MergProcRec::command)];
    if (room > sizeof key) room = sizeof key;
    if (!find_key_fits(name, key, room, what)) return LIB_TREE_ABSENT;
    const std::size_t key_len = std::strlen(key) + 1;
    Tnode *node = nullptr;
    const int found = TreeLookup(*tree, key, key_len, StrCompare, &node);
    if (found == LIB_TREE_OK) {
        *out = node;
        return LIB_TREE_OK;
    }
    if (found != LIB_TREE_ABSENT) return found;
    if (create != 1) return LIB_TREE_ABSENT;
    const int made = TnodeAllocate(&node, key, key_len);
    if (made != LIB_TREE_OK) return made;
    int grown = 0;
    const int inserted = TnodeInsert(node, tree, key_len, StrCompare, &grown, nullptr);
    if (inserted != LIB_TREE_OK) {
        TnodeDeallocate(&node, nullptr);
        return inserted;
    }
    *out = node;
    return LIB_TREE_CREATED;
}

void find_release_series(void **data) {
    if (auto *record = static_cast<MergSeriesRec *>(*data)) LibVfree(&record->series);
    LibVfree(data);
}

// The value series of `key` in `tree`; a new record's series holds `size`
// bytes of floats, each -1.0 (no data).
int find_series(Tnode **tree, const char *key, MergSeriesRec **out, int create, std::size_t size) {
    *out = nullptr;
    void *data = nullptr;
    const int status = find_or_create(
        tree, key, std::strlen(key) + 1, StrCompare, &data, create, sizeof(MergSeriesRec),
        [size](void *record) {
            const std::size_t count = size / sizeof(float);
            if (count == 0) return;
            auto *series = static_cast<float *>(LibValloc(LibCheckedMul(count, sizeof(float))));
            for (std::size_t i = 0; i < count; ++i) series[i] = -1.0F;
            static_cast<MergSeriesRec *>(record)->series = series;
        },
        true);   // only once the record is in the tree: a refused record leaves no series behind
    *out = static_cast<MergSeriesRec *>(data);
    return status;
}

}  // namespace

int FindSrcNamePid(const char *name, MergProcRec **out, int create, std::size_t size) {
    *out = nullptr;
    if (find_sorted_is_pid_tree()) return LIB_TREE_ABSENT;
    if (size < sizeof(MergProcRec)) size = sizeof(MergProcRec);
    Tnode *node = nullptr;
    const int status = find_name_node(&sorted_root, name, sizeof(MergProcRec::command), "process", &node, create);
    find_named_processes = sorted_root;
    if (!node) return status;
    if (!node->data) {
        // A name node of FindSortedSrc: it gets its record now.
        if (create != 1) return LIB_TREE_ABSENT;
        node->data = LibValloc(size);
        find_number_process(static_cast<MergProcRec *>(node->data));
        *out = static_cast<MergProcRec *>(node->data);
        return LIB_TREE_CREATED;
    }
    *out = static_cast<MergProcRec *>(node->data);
    return LIB_TREE_OK;
}

int FindSortedSrc(const char *name, Tnode **out, int create) {
    *out = nullptr;
    if (find_sorted_is_pid_tree()) return LIB_TREE_ABSENT;
    const int status = find_name_node(&sorted_root, name, sizeof(MergProcRec::command), "process", out, create);
    find_named_processes = sorted_root;
    return status;
}

int FindSortedDiskset(const char *name, Tnode **out, int create) {
    return find_name_node(&diskset_root, name, sizeof(MergDiskRec::disk_name), "disk set", out, create);
}

int FindSortedDisk(const MergDiskRec *disk, Tnode **out) {
    *out = nullptr;
    if (!disk) return LIB_TREE_ABSENT;
    // The record's texts are fixed rooms; never read past them.
    const std::size_t node_len = strnlen(disk->node_name, sizeof disk->node_name - 1);
    const std::size_t controller_len = strnlen(disk->controller, sizeof disk->controller - 1);
    char node_name[sizeof disk->node_name] = {};
    char controller[sizeof disk->controller] = {};
    std::memcpy(node_name, disk->node_name, node_len);
    std::memcpy(controller, disk->controller, controller_len);

    Tnode *by_name = nullptr;
    Tnode *by_number = nullptr;
    Tnode *by_controller = nullptr;
    int status = find_disk_level(&sorted_disk, node_name, node_len + 1, StrCompare, true, &by_name);
    if (!by_name) return status;
    status = find_disk_level(&static_cast<FindDiskLevel *>(by_name->data)->tree, &disk->node_number,
                             sizeof disk->node_number, IntCompare, true, &by_number);
    if (!by_number) return status;
    status = find_disk_level(&static_cast<FindDiskLevel *>(by_number->data)->tree, controller, controller_len + 1,
                             StrCompare, true, &by_controller);
    if (!by_controller) return status;
    return find_disk_level(&static_cast<FindDiskLevel *>(by_controller->data)->tree, &disk->unit_number,
                           sizeof disk->unit_number, IntCompare, false, out);
}

int FindImage(MergProcRec *process, const char *image_name, MergProcRec **out, int create, std::size_t size) {
    *out = nullptr;
    if (!process || !image_name) return LIB_TREE_ABSENT;
    if (size < sizeof(MergProcRec)) size = sizeof(MergProcRec);
    char trimmed[LIB_FILENAME_MAX + 1];   // the trimmed name never grows past this
    LibTrimFilename(image_name, trimmed);
    char key[find_image_room];
    if (!find_key_fits(trimmed, key, sizeof key, "image")) return LIB_TREE_ABSENT;
    if (key[0] == '\0') return LIB_TREE_ABSENT;

    const std::size_t key_len = std::strlen(key) + 1;
    Tnode *node = nullptr;
    const int found = TreeLookup(process->image_root, key, key_len, StrCompare, &node);
    if (found == LIB_TREE_OK) {
        *out = static_cast<MergProcRec *>(node->data);
        return LIB_TREE_OK;
    }
    if (found != LIB_TREE_ABSENT) return found;
    if (create != 1) return LIB_TREE_ABSENT;
    std::int16_t *number = nullptr;
    const int registered = FindImageID(key, &number, 1);
    if (!number) return registered;
    const std::int32_t image_number = *number;
    const std::int32_t pid = process->pid;
    void *data = nullptr;
    const int status = find_or_create(
        &process->image_root, key, key_len, StrCompare, &data, 1, size,
        [image_number, pid](void *record) {
            auto *image = static_cast<MergProcRec *>(record);
            image->pid = pid;
            image->proc_number = image_number;
        },
        false);
    if (status == LIB_TREE_CREATED) ++PROCESS_IMAGE_COUNT;
    *out = static_cast<MergProcRec *>(data);
    return status;
}

int FindImageInTree(Tnode **tree, const char *command, MergSeriesRec **out, int create, std::size_t size) {
    *out = nullptr;
    if (!tree || !command) return LIB_TREE_ABSENT;
    std::string_view word(command, strnlen(command, LIB_FILENAME_MAX + 1));
    word.remove_prefix(std::min(word.find_first_not_of(" \t"), word.size()));
    word = word.substr(0, word.find_first_of(" \t"));
    if (const std::size_t slash = word.rfind('/'); slash != std::string_view::npos) word.remove_prefix(slash + 1);
    if (!word.empty() && word.front() == '-') word.remove_prefix(1);
    if (word.empty()) return LIB_TREE_ABSENT;
    const std::string name(word);
    char key[find_image_room];
    if (!find_key_fits(name.c_str(), key, sizeof key, "image")) return LIB_TREE_ABSENT;
    if (create == 1) {
        std::int16_t *number = nullptr;
        const int registered = FindImageID(key, &number, 1);
        if (!number) return registered;
    }
    return find_series(tree, key, out, create, size);
}

int FindUserInTree(Tnode **tree, const char *name, MergSeriesRec **out, int create, std::size_t size) {
    *out = nullptr;
    if (!tree) return LIB_TREE_ABSENT;
    char key[sizeof(MergProcRec::user_name)];
    if (!find_key_fits(name, key, sizeof key, "user")) return LIB_TREE_ABSENT;
    return find_series(tree, key, out, create, size);
}

void FreeSeriesTree(Tnode **tree) {
    if (tree) TreeDelete(tree, find_release_series);
}

void DiFreeSortedTrees() {
    if (find_named_processes && find_named_processes != root) TreeDelete(&find_named_processes, DiFreeProcessRecord);
    find_named_processes = nullptr;
    sorted_root = nullptr;   // otherwise an alias of root, freed with it
    TreeDelete(&sorted_disk, find_release_node_name);
    PROCESS_IMAGE_COUNT = 0;
}

// --- OpenVMS device names ---------------------------------------------------

namespace {

// Copies `text` into a room of `room` bytes; false when it does not fit.
bool find_copy_part(std::string_view text, char *out, std::size_t room) {
    if (text.size() >= room) return false;
    text.copy(out, text.size());
    out[text.size()] = '\0';
    return true;
}

// The decimal number at the start of `text` (0 when it starts with no
// digit); false when the digits overflow `Number`.
template <typename Number>
bool find_leading_number(std::string_view text, Number *value) {
    *value = 0;
    const std::size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
    if (digits == 0) return true;
    const auto [end, error] = std::from_chars(text.data(), text.data() + digits, *value);
    (void)end;
    if (error != std::errc{}) {
        *value = 0;
        return false;
    }
    return true;
}

bool find_all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

int find_bad_device(const char *name) {
    LibMessage("DI_BAD_DEVICE_NAME", name ? name : "(none)");
    return 0;
}

}  // namespace

int IsNumber(int character) { return character >= '0' && character <= '9' ? 1 : 0; }

int LibCreateDiskKey(int unit, std::int64_t node_number, const char *controller, const char *node_name, char *out,
                     std::size_t room) {
    if (!out || room == 0) return 0;
    out[0] = '\0';
    if (!controller || !node_name) return 0;
    const std::string node = (node_number & 0xff) != 0 ? std::to_string(node_number) : std::string(node_name);
    const std::string key = node + "$" + controller + std::to_string(unit);
    if (!find_copy_part(key, out, room)) {
        LibMessage("DI_NAME_TOO_LONG", "disk", key.c_str());
        return 0;
    }
    return 1;
}

int BreakdownDiskName(const char *key, std::int16_t *unit, std::int64_t *node_number, char *controller,
                      std::size_t controller_room, char *node_name, std::size_t node_room) {
    if (!unit || !node_number || !controller || !node_name || controller_room == 0 || node_room == 0) return 0;
    *unit = 0;
    *node_number = 0;
    controller[0] = '\0';
    node_name[0] = '\0';
    if (!key) return 0;
    const auto fail = [&] {
        *unit = 0;
        *node_number = 0;
        controller[0] = '\0';
        node_name[0] = '\0';
        return find_bad_device(key);
    };
    std::string_view rest(key, strnlen(key, LIB_FILENAME_MAX + 1));
    const std::size_t last_letter = rest.find_last_not_of("0123456789");
    const std::size_t digits_at = last_letter == std::string_view::npos ? 0 : last_letter + 1;
    if (!find_leading_number(rest.substr(digits_at), unit)) return fail();
    rest = rest.substr(0, digits_at);

    const std::size_t dollar = rest.rfind('$');
    if (dollar == std::string_view::npos) {
        if (!find_copy_part(rest, controller, controller_room)) return fail();
        const std::string_view host(merg_host_rec.node_name, strnlen(merg_host_rec.node_name, sizeof merg_host_rec.node_name - 1));
        if (!find_copy_part(host, node_name, node_room)) return fail();
        return 1;
    }
    if (!find_copy_part(rest.substr(dollar + 1), controller, controller_room)) return fail();
    if (rest.front() == '$') {
        // Allocation-class form: $<n>$<controller><unit>.
        if (!find_leading_number(rest.substr(1), node_number)) return fail();
    } else if (!find_copy_part(rest.substr(0, dollar), node_name, node_room)) {
        return fail();
    }
    return 1;
}

int LibBreakDownDiskname(MergDiskRec *disk, const char *device_name, const char *node_name) {
    if (!disk) return 0;
    disk->node_name[0] = '\0';
    disk->node_number = 0;
    disk->controller[0] = '\0';
    disk->unit_number = 0;
    if (!device_name) return find_bad_device(nullptr);
    const auto fail = [&] {
        disk->node_name[0] = '\0';
        disk->node_number = 0;
        disk->controller[0] = '\0';
        disk->unit_number = 0;
        return find_bad_device(device_name);
    };
    const std::string_view given = node_name ? std::string_view(node_name) : std::string_view();
    const std::string_view name(device_name, strnlen(device_name, LIB_FILENAME_MAX + 1));

    if (cmdline.platform == 2 && name.find_first_of("/:") != std::string_view::npos) {
        // A path: host:... names the node; the last component holds two
        // controller characters, then the unit.
        const std::size_t colon = name.find(':');
        const std::string_view node = colon != std::string_view::npos ? name.substr(0, colon) : given;
        if (!find_copy_part(node, disk->node_name, sizeof disk->node_name)) return fail();
        if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) {
            const std::string_view last = name.substr(slash + 1);
            const std::string_view letters = last.substr(0, 2);
            if (!find_copy_part(letters, disk->controller, sizeof disk->controller)) return fail();
            if (!find_leading_number(last.substr(letters.size()), &disk->unit_number)) return fail();
        }
        return 1;
    }

    std::string_view prefix;
    std::string_view device = name;
    const std::size_t dollar = name.substr(0, 1024).find('$');
    if (dollar != std::string_view::npos) {
        prefix = name.substr(0, dollar);
        device = name.substr(dollar + 1);
        // Allocation-class form $<n>$<device>: the class is the node number.
        if (dollar == 0) {
            if (const std::size_t second = device.find('$'); second != std::string_view::npos) {
                prefix = device.substr(0, second);
                device = device.substr(second + 1);
            }
        }
    }
    const bool served = prefix.starts_with("DSA") || prefix.starts_with("DPA") || prefix.starts_with("DUS") ||
                        prefix.starts_with("STA");
    if (prefix.empty() || served) {
        if (!find_copy_part(given, disk->node_name, sizeof disk->node_name)) return fail();
    } else if (find_all_digits(prefix)) {
        if (!find_leading_number(prefix, &disk->node_number)) return fail();
        if (!find_copy_part(given, disk->node_name, sizeof disk->node_name)) return fail();
    } else if (!find_copy_part(prefix, disk->node_name, sizeof disk->node_name)) {
        return fail();
    }
    const std::size_t digit = std::min(device.find_first_of("0123456789"), device.size());
    if (!find_copy_part(device.substr(0, digit), disk->controller, sizeof disk->controller)) return fail();
    if (!find_leading_number(device.substr(digit), &disk->unit_number)) return fail();
    return 1;
}

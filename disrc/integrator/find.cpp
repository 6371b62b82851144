// Find-or-create lookups of the analysis model. Every new record takes the
// next number of its kind from the counters in merg_fid_rec.
#include <cstdint>
#include <cstring>
#include <string>

#include "di_model.h"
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

// The common find-or-create walk over one tree. `fill` numbers the new
// record; `number_after` says whether it runs before or after the insert.
template <typename Fill>
int find_or_create(Tnode **tree, const void *key, std::size_t key_len, TreeCompare compare, void **out,
                   int create, std::size_t size, Fill fill, bool number_after) {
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
    node->data = LibValloc(size);
    if (!number_after) fill(node->data);
    int grown = 0;
    const int inserted = TnodeInsert(node, tree, key_len, compare, &grown, nullptr);
    if (inserted != LIB_TREE_OK) {
        TnodeDeallocate(&node, [](void **data) { LibVfree(data); });
        return inserted;
    }
    if (number_after) fill(node->data);
    *out = node->data;
    return LIB_TREE_CREATED;
}

template <typename Record>
int find_text_record(Tnode **tree, const char *name, std::size_t room, const char *what, Record **out,
                     int create, void (*fill)(Record *), bool number_after, std::size_t size = sizeof(Record)) {
    *out = nullptr;
    char key[1024];
    if (room > sizeof key) room = sizeof key;
    if (!find_key_fits(name, key, room, what)) return LIB_TREE_ABSENT;
    void *data = nullptr;
    const int status = find_or_create(
        tree, key, std::strlen(key) + 1, StrCompare, &data, create, size,
        [fill](void *record) { fill(static_cast<Record *>(record)); }, number_after);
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

int FindSrcPid(std::int64_t pid, MergProcRec **out, int create, std::size_t size) {
    if (size < sizeof(MergProcRec)) size = sizeof(MergProcRec);
    void *data = nullptr;
    const int status = find_or_create(
        &root, &pid, sizeof pid, IntCompare, &data, create, size,
        [](void *record) {
            static_cast<MergProcRec *>(record)->proc_number = static_cast<std::int32_t>(merg_fid_rec.n_process);
            ++merg_fid_rec.n_process;
        },
        false);
    *out = static_cast<MergProcRec *>(data);
    return status;
}

int FindDestDisk(MergProcRec *process, const char *disk_name, MergPpdRec **out, int create, std::size_t size) {
    *out = nullptr;
    if (!process) return LIB_TREE_ABSENT;
    if (size < sizeof(MergPpdRec)) size = sizeof(MergPpdRec);
    return find_text_record<MergPpdRec>(&process->ppd_root, disk_name, sizeof(MergDiskRec::disk_name), "disk",
                                        out, create, [](MergPpdRec *) {}, false, size);
}

int FindDisk(const char *name, MergDiskRec **out, int create) {
    return find_text_record<MergDiskRec>(
        &disk_root, name, sizeof(MergDiskRec::disk_name), "disk", out, create,
        [](MergDiskRec *disk) { disk->disk_number = merg_fid_rec.n_disk++; }, true);
}

int FindServer(const char *name, MergServerRec **out, int create) {
    return find_text_record<MergServerRec>(
        &server_root, name, sizeof(MergServerRec::server_name), "server", out, create,
        [](MergServerRec *server) { server->server_number = merg_fid_rec.n_server++; }, false);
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

// Device-entry equalising, record copies and the switch from the measured to
// the modelled list with the measured figures kept aside.
#include <initializer_list>
#include <cstring>

#include "cs_model.h"
#include "cs_model_internal.h"
#include "lib_memory.h"

namespace {

// Every named source entry gets a copy in the target chain unless one of its
// name is there: the copies are appended in the source's order, numbered on
// from the chain's highest number. The target's names are looked up in an
// index kept as copies are appended, the chain's end and highest number
// carried along.
template <typename E>
void copies_equalize(E **target, E *source, int kind, int owner_flag) {
    LibStorageRecord **head = CsHead(target);
    LibNameIndex names(*head);
    LibStorageRecord *last = *head;
    while (last && last->next) last = last->next;
    int top_number = LibGetMaxId(*head);
    for (E *entry = source; entry; entry = entry->Next()) {
        // Entries without a name cannot be matched and are passed over.
        if (!entry->name || names.Find(entry->name)) continue;
        // Appended after `last`, as to the end of the whole chain.
        auto *copy = static_cast<CsDeviceRecord *>(LibAllocStorage(last ? &last : head, kind, 0, 0));
        last = copy;
        // The copy links to the source's own link if it has one, so copies of copies still lead
        // straight to the top record and no chain builds up.
        const LibStorageRecord *top = entry->link ? entry->link : entry;
        // The name pointer is shared with the top record, not duplicated, so it is valid only as
        // long as that record keeps its name.
        copy->name = top->name;
        // If the highest number in the chain is 4, the first copy becomes 5, even where lower
        // numbers are unused.
        copy->number = ++top_number;
        copy->device_code = entry->device_code;
        copy->link = entry->link ? entry->link : entry;
        // The owner is the direct source, unlike the link: a subclass's entry is owned by the
        // class's entry it was copied from.
        if (owner_flag) copy->owner = entry;
        // Adding the copy to the index at once means a name that occurs twice in the source is
        // copied once.
        names.Add(copy);
    }
}

double **copies_rows(int rows, int cols) {
    double **table = nullptr;
    LibDalloc(&table, rows, cols, 0, 0);
    return table;
}

}  // namespace

// Returns 1 in all cases, including a null target, so the result does not tell whether entries
// were added.
int CsEqualizeDisks(CsNodeDisk **target, CsNodeDisk *source, int /*unused*/, int owner_flag) {
    if (target) copies_equalize(target, source, NODE_DISK_RECORD, owner_flag);
    return 1;
}

int CsEqualizeServers(CsNodeServer **target, CsNodeServer *source, int owner_flag) {
    if (target) copies_equalize(target, source, NODE_SERVER_RECORD, owner_flag);
    return 1;
}

// Passes new node devices down in two steps. The class is completed first, because its subclasses
// copy from the class and not from the node. Entries already present are kept.
void CsEqualizeClasses(CsNode *node) {
    if (!node) return;
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
        CsEqualizeServers(&cls->servers, node->servers, 1);
        CsEqualizeDisks(&cls->disks, node->disks, 0, 1);
        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) {
            CsEqualizeServers(&sub->servers, cls->servers, 1);
            CsEqualizeDisks(&sub->disks, cls->disks, 0, 1);
        }
    }
}

void copyRecordName(const char *source, char **target) {
    if (!source || !target) return;
    const std::size_t need = std::strlen(source) + 1;
    // The room is judged by the present text, not by the size of the allocation. Replacing "ALPHA"
    // (6 bytes) with "BETA" (5) reuses the buffer, while "GAMMA1" (7) reallocates. The target must
    // therefore be null or a buffer of its own, never a borrowed name.
    const std::size_t room = *target ? std::strlen(*target) + 1 : 0;
    if (room < need) *target = static_cast<char *>(LibVrealloc(*target, need, room));
    std::memcpy(*target, source, need);
}

// Copies name, number and values, but not the class's lists. With `copy_name` the target gets a
// name of its own, otherwise it borrows the source's, which must then outlive it.
CsClass *copyClassRec(CsClass *target, const CsClass *source, int copy_name) {
    if (!target || !source) return target;
    if (copy_name) {
        // A borrowed name is dropped first, or `copyRecordName` would write into the text of the
        // record it was borrowed from.
        if (!target->owns_name) target->name = nullptr;
        copyRecordName(source->name, &target->name);
        target->owns_name = 1;
    } else {
        // An owned name is freed before the pointer is replaced, since nothing else would release
        // it.
        if (target->owns_name) LibVfree(&target->name);
        target->owns_name = 0;
        target->name = source->name;
    }
    target->number = source->number;
    return copyClassValues(target, source);
}

// Copies the figures and the whole workload block. Name, number, definition and device lists stay
// as they are, so the target keeps its place in its own scenario.
CsClass *copyClassValues(CsClass *target, const CsClass *source) {
    if (!target || !source) return target;
    target->cpu_util = source->cpu_util;
    target->rate2 = source->rate2;
    target->arrival_rate = source->arrival_rate;
    target->response_time = source->response_time;
    target->stat5 = source->stat5;
    target->saturated = source->saturated;
    target->w = source->w;
    return target;
}

CsNode *LibCopyCpuRecord(CsNode *target, const CsNode *source, int copy_name) {
    if (!target || !source) return target;
    if (copy_name) copyRecordName(source->name, &target->name);
    // The number is copied even when the name is not, so a caller placing the node in the same
    // list has to renumber it, as `nodes_from_template` does.
    target->number = source->number;
    target->cpu_util = source->cpu_util;
    target->rate2 = source->rate2;
    target->arrival_rate = source->arrival_rate;
    target->rate4 = source->rate4;
    target->rate5 = source->rate5;
    // Only the configuration part of the node is assigned, not the whole record.
    static_cast<CsNodeConfig &>(*target) = static_cast<const CsNodeConfig &>(*source);
    // The block's contents are copied into memory the target holds itself, allocated if it has
    // none. A source without a block leaves the target's contents alone.
    if (!target->memory_block)
        target->memory_block = static_cast<double *>(LibValloc(sizeof(double) * CS_MEMORY_BLOCK));
    if (source->memory_block)
        std::memcpy(target->memory_block, source->memory_block, sizeof(double) * CS_MEMORY_BLOCK);
    return target;
}

CsDeviceRecord *copyDeviceInfo(CsDeviceRecord *target, const CsDeviceRecord *source, int copy_name,
                               std::size_t attribute_bytes) {
    if (!target || !source) return target;
    if (copy_name) {
        // As with classes, a borrowed name is let go before copying, so the other record's text is
        // not overwritten.
        if (!target->own_name) target->name = nullptr;
        copyRecordName(source->name, &target->name);
        target->own_name = 1;
    } else {
        if (target->own_name) LibVfree(&target->name);
        target->own_name = 0;
        target->name = source->name;
    }
    target->number = source->number;
    target->device_code = source->device_code;
    std::memcpy(target->stats, source->stats, sizeof target->stats);
    // The attribute block is copied only if a size is given and both records have one. The caller
    // vouches that the size fits both, as nothing here checks it.
    if (attribute_bytes && target->attributes && source->attributes)
        std::memcpy(target->attributes, source->attributes, attribute_bytes);
    return target;
}

// Renames the head of the global list to "MODELED" and stores the figures of `list` in the
// measured tables. The tables are sized from fresh counts, and a null list changes nothing.
int CsCopyModel(CsScenarioList *list, int /*unused*/) {
    if (!list) return 1;
    if (global_list) {
        LibVfree(&global_list->name);
        global_list->name = CsNewName("MODELED", CS_LIST_NAME_ROOM);
    }
    list->node_count = LibCount(list->nodes);
    list->disk_count = LibCount(list->disks);
    list->class_count = LibCount(list->class_defs);
    list->subclass_count = LibCount(list->subclass_defs);

    // The old tables are released before the counts and pointers that describe them are
    // overwritten.
    CsFreeMeasuredStore();
    meas_nodes = list->node_count;
    meas_disks = list->disk_count;
    meas_classes = list->class_count;
    meas_subclasses = list->subclass_count;
    // One row more than there are nodes is allocated. This table is filled from row 0, whereas the
    // class tables below are filled from row 1.
    meas_sys_stat = static_cast<float(*)[6]>(LibValloc(sizeof(float[6]) * static_cast<std::size_t>(meas_nodes + 1)));
    meas_disk_stat = static_cast<float(*)[2]>(LibValloc(sizeof(float[2]) * static_cast<std::size_t>(meas_disks + 1)));
    meas_cpu_cls = copies_rows(meas_nodes + 1, meas_classes + 1);
    meas_resp_cls = copies_rows(meas_nodes + 1, meas_classes + 1);
    meas_thrpt_cls = copies_rows(meas_nodes + 1, meas_classes + 1);
    // Without subclasses the three cubes are not built, which is why the loop that fills them also
    // tests `meas_subclasses`.
    if (meas_subclasses > 0) {
        for (double ****cube : {&meas_cpu_subcls, &meas_resp_subcls, &meas_thrpt_subcls}) {
            *cube = static_cast<double ***>(LibValloc(sizeof(double **) * static_cast<std::size_t>(meas_nodes + 1)));
            // Row 0 gets a table too, although the nodes start at 1.
            for (int j = 0; j <= meas_nodes; ++j) (*cube)[j] = copies_rows(meas_classes + 1, meas_subclasses + 1);
        }
    }

    // Nodes are stored by position in the list, not by number: the first node is row 0 here and
    // row 1 in the class tables.
    int j = 0;
    for (CsNode *node = list->nodes; node; node = node->Next(), ++j) {
        const double rates[6] = {node->cpu_util,       node->arrival_rate,   node->node_io_rate,
                                 node->paging_io_rate, node->soft_fault_rate, node->rate4};
        for (int f = 0; f < 6; ++f) meas_sys_stat[j][f] = static_cast<float>(rates[f]);
    }
    int i = 0;
    for (CsDisk *disk = list->disks; disk; disk = disk->Next(), ++i) {
        meas_disk_stat[i][0] = static_cast<float>(disk->stats[0]);
        meas_disk_stat[i][1] = static_cast<float>(disk->stats[2]);
    }
    // The count restarts at 1 for the class tables, whose column 0 holds the node's own figures.
    j = 1;
    for (CsNode *node = list->nodes; node; node = node->Next(), ++j) {
        meas_cpu_cls[j][0] = node->cpu_util;
        meas_resp_cls[j][0] = node->rate4;
        meas_thrpt_cls[j][0] = node->arrival_rate;
        double s = 0.0, w = 0.0;
        // A class record carries its definition's number, and so does a
        // subclass record: the columns are those numbers, so a node without
        // a record of some definition leaves that column 0 rather than
        // moving the classes after it into the wrong columns.
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            // Classes numbered outside 1 to `meas_classes` would fall outside the table or onto
            // the node's column 0, so they are not stored.
            if (const int k = cls->number; k >= 1 && k <= meas_classes) {
                meas_cpu_cls[j][k] = cls->cpu_util;
                meas_resp_cls[j][k] = cls->response_time;
                meas_thrpt_cls[j][k] = cls->arrival_rate;
                for (CsSubclass *sub = cls->subclasses; sub && meas_subclasses > 0; sub = sub->Next()) {
                    const int l = sub->number;
                    // The same bound holds for subclasses: an unnumbered one has no column and is
                    // left out.
                    if (l < 1 || l > meas_subclasses) continue;
                    meas_cpu_subcls[j][k][l] = sub->cpu_util;
                    meas_resp_subcls[j][k][l] = sub->response_time;
                    meas_thrpt_subcls[j][k][l] = sub->arrival_rate;
                }
            }
            // Classes of type 1 form the node's response time, weighted by arrival rate: 2 per
            // second at 3 and 1 per second at 6 give 12 / 3 = 4. The test stands outside the
            // number check, so a class without a column still counts.
            if (cls->class_def && cls->class_def->class_type == 1) {
                s += cls->arrival_rate;
                w += cls->response_time * cls->arrival_rate;
            }
        }
        // This replaces the `rate4` value stored above, with 0 when no class of type 1 has
        // arrivals.
        meas_resp_cls[j][0] = s > 0.0 ? w / s : 0.0;
    }
    return 1;
}

// Assigning the measured users of a node to class definitions and their
// images to subclass definitions.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cs_classify.h"
#include "cs_model_internal.h"
#include "di_classes.h"
#include "lib_memory.h"
#include "lib_settings.h"
#include "lib_strings.h"

namespace {

// The result is the fold flag handed to each pattern test made for the node.
bool assign_case_insensitive(int os) { return CsIsVms(os) || os == 15; }

// Process entries start at 1, so the highest usable index is the size less one: 50 users with 41
// entries gives 40. An empty table gives -1 and a table with only entry 0 gives 0, and loops
// counting from 1 then do nothing.
int assign_users(const CsNode *node) {
    return std::min(static_cast<int>(node->node_users), static_cast<int>(cdm_procs.size()) - 1);
}

// The pattern test on a copy of one of the process's texts; on a
// case-insensitive node a tested text ends up upper-cased.
bool assign_text(std::string &text, const char *list, bool cut, bool fold) {
    // An absent or empty list sets no condition, so it passes, and the text is neither tested nor
    // changed.
    if (!list || !*list) return true;
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    const int result = assignString(buffer.data(), list, cut ? 1 : 0, fold ? 1 : 0);
    // The buffer is copied back whether or not the pattern matched, so a caller that must keep its
    // original text has to pass a copy.
    text = buffer.data();
    return result != 0;
}

// Weighted cost of one transaction. The working set stays outside the division because it is held,
// not spent per transaction: with a divisor of 4, a weighted sum of 2.0 counts as 0.5, while the
// working set term is added whole.
double assign_load(const CdmProc &p, double divisor) {
    return (p.cpu_time * coef[0] / 1000.0 + p.total_io * coef[1] * 0.028 + p.response_time * coef[2] / 1000.0 +
            p.think_time * coef[3] / 1000.0 + p.page_faults * coef[5]) /
               divisor +
           p.working_set * coef[4];
}

// Passes as soon as one disk the process did I/O to has a matching volume. With a non-empty list,
// a process without I/O to a named volume fails.
bool assign_volumes(const CdmProc &p, const CsNode *node, const char *list, bool fold) {
    if (!list || !*list) return true;
    int j = 1;
    // The position j pairs the node's disk list with io_count, counted from 1. It must advance on
    // skipped disks too, or later counts would be read against the wrong disk.
    for (const CsNodeDisk *d = node->disks; d && j <= node->disk_entry_count; d = d->Next(), ++j) {
        if (static_cast<std::size_t>(j) >= p.io_count.size() || p.io_count[static_cast<std::size_t>(j)] <= 0.0) continue;
        const auto *disk = static_cast<const CsDisk *>(d->link);
        if (!disk || !disk->Disk() || !disk->Disk()->volume[0]) continue;
        std::string volume = disk->Disk()->volume;
        if (assign_text(volume, list, false, fold)) return true;
    }
    return false;
}

// Appends a definition to take the processes no other class claims. The caller must have set
// nclass to the number of definitions first, since the new number is one above it.
CsClassDef *assign_auto_class(CsScenarioList *list, const CsNode *node) {
    ++nclass;
    CsNode *total = list->total_node_record;
    auto *def = static_cast<CsClassDef *>(LibFindAndAllocate(CsHead(&list->class_defs), nclass, LIB_FIND_NUMBER,
                                                             CLASSDEF_RECORD, 0, 0, nullptr));
    LibCreateClass(def);
    if (!def->name[0]) {
        if (node->os_type == 18)
            std::snprintf(def->name, CS_LIST_NAME_ROOM, "HyperVisor");
        else
            std::snprintf(def->name, CS_LIST_NAME_ROOM, "CLASS%d", nclass);
    }
    // A zero limit switches off the load test and type 7 passes the process type test in
    // CsAssignClass, so neither can turn a process away.
    def->load_limit = 0.0;
    def->class_type = 7;
    def->model_type = 16;
    if (total) {
        int made = 0;
        auto *cls = static_cast<CsClass *>(
            LibFindAndAllocate(CsHead(&total->classes), nclass, LIB_FIND_NUMBER, CLASS_RECORD, 0, 0, &made));
        // The class shares the definition's name storage instead of copying it. A class that
        // already existed with a name keeps its own name and link.
        if (made || !cls->name) {
            cls->name = def->name;
            cls->class_def = def;
        }
    }
    list->class_count = LibCount(list->class_defs);
    return def;
}

}  // namespace

int assignPatternList(std::string &text, const char *list, int extension, int fold) {
    return assign_text(text, list, extension != 0, fold != 0) ? 1 : 0;
}

// One matching image is enough. A process without images passes only when the list is empty, and
// an entry with no usable name ends the search as a failure.
int assignImageList(const CdmProc &p, const char *list, int fold) {
    if (!list || !*list) return 1;
    for (std::size_t j = 1; j < p.images.size(); ++j) {
        const int index = p.images[j].image;
        if (index <= 0 || static_cast<std::size_t>(index) >= image_list.size() || image_list[static_cast<std::size_t>(index)].empty())
            return 0;
        std::string name = image_list[static_cast<std::size_t>(index)];
        // Patterns are tested without the file type: "EDIT.EXE" becomes "EDIT". Only the
        // upper-case ending is removed, and a bare ".EXE" stays as it is.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".EXE") == 0) name.resize(name.size() - 4);
        if (assign_text(name, list, true, fold != 0)) return 1;
    }
    return 0;
}

int CsAssignClass(CsNode *node) {
    CsScenarioList *list = global_list;
    if (!node || !list) return 1;
    // Class numbers are positions in the definitions: the count must be theirs.
    nclass = LibCount(list->class_defs);
    const bool fold = assign_case_insensitive(node->os_type);
    int catch_all = 0;
    for (CsClassDef *def = list->class_defs; def && !catch_all; def = def->Next())
        if (LibIsCatchallClass(def, node->os_type)) catch_all = def->number;
    // This must come before the matching loop, because it can raise nclass, which bounds that
    // loop.
    if (!catch_all) catch_all = assign_auto_class(list, node)->number;
    CsClassDef *server = nullptr;
    int server_position = 0, position = 1;
    // If several definitions have type 18, the last one is used.
    for (CsClassDef *def = list->class_defs; def; def = def->Next(), ++position)
        if (def->class_type == 18) server = def, server_position = position;

    std::string node_text = node->name;
    const int users = assign_users(node);
    for (int i = 1; i <= users; ++i) {
        CdmProc &p = cdm_procs[static_cast<std::size_t>(i)];
        if (p.class_number == 0) continue;
        // With CpVtransientLast set, a process marked -2 goes straight to the catch-all class,
        // without any pattern tests.
        if (p.class_number == -2 && CpVtransientLast) {
            p.class_number = catch_all;
            continue;
        }
        double divisor = p.transactions;
        // No transactions means no load per transaction. Either the process keeps its present
        // class number, or the divisor becomes 1 to avoid dividing by zero and the whole load is
        // compared.
        if (divisor <= 0.0) {
            if (CpVtransientLast) continue;
            divisor = 1.0;
        }
        const double load = assign_load(p, divisor);
        // The server class is tried before the others and on its image list alone, so an empty
        // list there takes each process that gets this far.
        if (server && assignImageList(p, server->images, fold)) {
            p.class_number = server_position;
            continue;
        }
        const auto index = static_cast<std::size_t>(i);
        int p_position = 1;
        // The first definition that passes every test wins, so list order is precedence and
        // specific classes must stand before general ones.
        for (CsClassDef *def = list->class_defs; def && p_position <= nclass; def = def->Next(), ++p_position) {
            // Type 17 is kept for the PC clients handled further down.
            if (def->class_type == 17) continue;
            if (!CsIsVms(node->os_type) &&
                (std::strncmp(def->name, "NFSDaemons", 10) == 0 || std::strncmp(def->name, "BlockI/O", 8) == 0))
                continue;
            if (def->class_type != 7 && def->class_type != p.process_type) continue;
            // The limit is exclusive: with a limit of 5, a load of 4.9 passes and 5.0 does not.
            if (def->load_limit > 0.0 && !(load < def->load_limit)) continue;
            bool ok = assign_text(username[index], def->users, false, fold) &&
                      assign_text(account[index], def->accounts, false, fold);
            // On type 15 the procnames list is skipped here because it serves as the image list
            // below.
            ok = ok && (node->os_type == 15 || assign_text(procname[index], def->procnames, false, fold));
            ok = ok && assign_text(p.uid, def->uids, false, fold) && assign_text(p.gid, def->gids, false, fold);
            ok = ok && assign_text(node_text, def->node_names, false, fold);
            if (ok) {
                const char *images = CsIsVms(node->os_type) ? def->images
                                     : node->os_type == 15  ? def->procnames
                                                            : def->commands;
                ok = assignImageList(p, images, fold);
            }
            ok = ok && (!CsIsVms(node->os_type) || assign_volumes(p, node, def->volumes, fold));
            ok = ok && (!def->uics || !*def->uics || assignUICString(uic[index].c_str(), def->uics));
            if (ok) {
                p.class_number = p_position;
                break;
            }
        }
    }
    // A file server's PC clients go to the first Pc_Client class whose user
    // list takes the client's name.
    for (int j = 0; j < pwrk_client_count && static_cast<std::size_t>(j) < pwrk_pc_clients.size(); ++j) {
        PwrkClient &client = pwrk_pc_clients[static_cast<std::size_t>(j)];
        // Cleared first, so a client that no class takes ends with 0.
        client.class_number = 0;
        for (CsClassDef *def = list->class_defs; def; def = def->Next()) {
            if (def->class_type != 17) continue;
            // A copy, so that folding does not alter the client's stored name.
            std::string name = client.name;
            if (assignPatternList(name, def->users, 0, fold ? 1 : 0)) {
                client.class_number = def->number;
                break;
            }
        }
    }
    if (list->subclass_defs) CsAssignSubClass(node);
    return 1;
}

// Gives each process image a subclass number, with nworkload as the fallback. Unlike nclass,
// nworkload is not recounted here, so it must already match the definitions on entry.
int CsAssignSubClass(CsNode *node) {
    CsScenarioList *list = global_list;
    if (!node || !list) return 1;
    CsSubclassDef *last = list->subclass_defs;
    while (last && last->next) last = last->Next();
    // Only the last definition counts as a catch-all, because the search below stops at the first
    // match and an earlier one would hide those after it.
    const bool has_catch_all =
        last && last->image_count > 0 && LibMatchImageString(1, last->image_count, last->images, "*");
    if (!has_catch_all) {
        ++nworkload;
        auto *def = static_cast<CsSubclassDef *>(LibFindAndAllocate(CsHead(&list->subclass_defs), nworkload,
                                                                    LIB_FIND_NUMBER, SUBCLASSDEF_RECORD, 0, 0, nullptr));
        if (!def->name) def->name = static_cast<char *>(LibValloc(CS_LIST_NAME_ROOM));
        std::snprintf(def->name, CS_LIST_NAME_ROOM, "SUBCLASS%d", nworkload);
        def->load_limit = 0.0;
        def->spare = 7;
        if (!def->images) {
            // Image patterns are indexed from 1, so a single pattern needs two pointers, with slot
            // 0 left unused.
            def->images = static_cast<char **>(LibValloc(sizeof(char *) * 2));
            def->image_count = 1;
        }
        char *&pattern = def->images[def->image_count > 0 ? def->image_count : 1];
        if (!pattern) pattern = static_cast<char *>(LibValloc(CS_SELECTION_ROOM));
        std::snprintf(pattern, CS_SELECTION_ROOM, "*");
        list->subclass_count = LibCount(list->subclass_defs);
    }
    const int users = assign_users(node);
    for (int i = 1; i <= users; ++i) {
        CdmProc &p = cdm_procs[static_cast<std::size_t>(i)];
        for (std::size_t j = 1; j < p.images.size(); ++j) {
            CdmImage &image = p.images[j];
            if (image.subclass == -2) {
                image.subclass = nworkload;
                continue;
            }
            // The fallback is stored before the search, so an image with an index out of range or
            // without a match still has a subclass.
            image.subclass = nworkload;
            const int index = image.image;
            if (index <= 0 || static_cast<std::size_t>(index) >= image_list.size()) continue;
            // The first match wins. The image name is passed whole, without the ".EXE" removal
            // done in assignImageList.
            for (CsSubclassDef *def = list->subclass_defs; def; def = def->Next())
                if (def->image_count > 0 && def->images &&
                    LibMatchImageString(1, def->image_count, def->images, image_list[static_cast<std::size_t>(index)].c_str())) {
                    image.subclass = def->number;
                    break;
                }
        }
    }
    return 1;
}

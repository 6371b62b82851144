// Nodes and classes: node expansion from a template or from defaults, node
// and class deletion, the class-definition buffers and the catch-all test.
#include <initializer_list>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "cs_model.h"
#include "cs_model_internal.h"
#include "lib_memory.h"
#include "lib_message.h"

namespace {

// Longest node name, in characters, that a node made from a template keeps.
inline constexpr std::size_t NODES_COPIED_NAME = 32;

// A selection text that is null, empty or the wildcard restricts nothing. The wildcard is a
// parameter because UIC selections use "[*,*]" where the others use "*".
bool nodes_empty_or(const char *text, const char *any) {
    return !text || !*text || std::strcmp(text, any) == 0;
}

// The node's own controller: a server entry named like the node whose disk
// server is a CPU-hosted "VAX" controller.
void nodes_own_controller(CsNode *node) {
    CsDeviceRecord *entry = CsAddEntry<CsNodeServer>(node, &node->servers, nullptr, NODE_SERVER_RECORD,
                                                      node->name, node->os_type, nullptr);
    // The model and host kind are written to the linked server record, not to the node's entry, so
    // anything else linked to that server sees them too.
    if (entry && entry->link) {
        auto *server = static_cast<CsServer *>(entry->link);
        std::snprintf(server->Server()->server_model, sizeof server->Server()->server_model, "%s", "VAX");
        std::snprintf(server->Server()->host_kind, sizeof server->Server()->host_kind, "%s", "CPU");
        server->owner = node;
    }
    LibRenumber(node->servers);
}

// Fills in only figures that are zero or negative, so values taken over from a template survive.
void nodes_default(double &figure, double value) {
    if (figure <= 0.0) figure = value;
}

// Software-server entries of a server class on a node made from a template.
void nodes_server_class_entries(CsNode *node, CsClass *cls) {
    // The class's multiprogramming level decides for its subclasses as well, because the
    // subclasses' own levels are not consulted below.
    const double mpl = cls->w.mpl;
    auto make = [&](const std::string &name, LibStorageRecord **head) {
        int made = 0;
        CsNode *owner = node;
        LibAdd(&cur_list, &owner, nullptr, head, NODE_SSERVER_RECORD, name.c_str(), 0, node->os_type, &made);
        // The count rises only for servers newly created, so a name that already exists is not
        // counted twice.
        if (made) ++nsservers;
    };
    if (!cls->subclasses) {
        if (cls->w.transactions <= 0.0 && mpl > 0.0) cls->w.transactions = 1.0;
        // On `os_type` 2 the entry is made even for an idle class. Elsewhere a positive
        // multiprogramming level is needed.
        if (node->os_type == 2 || mpl > 0.0)
            make(std::string(node->name) + "$" + cls->name, CsHead(&cls->sservers));
        return;
    }
    for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) {
        if (sub->w.transactions <= 0.0 && mpl > 0.0) sub->w.transactions = 1.0;
        // The name joins node, class and subclass, as in "ALPHA$DB:BATCH". On `os_type` 2 the
        // entry hangs from the class, on others from the subclass itself.
        const std::string name = std::string(node->name) + "$" + cls->name + ":" + sub->name;
        if (node->os_type == 2)
            make(name, CsHead(&cls->sservers));
        else if (mpl > 0.0)
            make(name, CsHead(&sub->sservers));
    }
}

void nodes_from_template(CsNode *node, CsNode *templ) {
    std::string name = node->name;
    // The last argument, 0, leaves the new node's own name alone, but the template's number and
    // rates do come across. That is why the rates are zeroed and the node list is renumbered
    // below.
    LibCopyCpuRecord(node, templ, 0);
    // A 40-character name is cut to its first 32 characters here, before it is written back to the
    // record.
    if (name.size() > NODES_COPIED_NAME) name.resize(NODES_COPIED_NAME);
    copyRecordName(name.c_str(), &node->name);
    // The new node takes the template's configuration but none of its load. A user count left
    // above 0 would also make `LibCanDeleteNode` refuse the node.
    node->node_users = 0.0;
    node->process_count = 0;
    std::fill(std::begin(node->adapter_counts), std::end(node->adapter_counts), 0);
    // This has to follow the copy, which has just brought in the template's utilisation and rates.
    node->cpu_util = node->rate2 = node->arrival_rate = node->rate4 = node->rate5 = 0.0;
    LibRenumber(cur_list->nodes);
    nodes_own_controller(node);

    for (CsClass *tc = templ->classes; tc; tc = tc->Next()) {
        // The class usually exists already, since `LibExpandNewNode` adds one record for each
        // definition it walks. The add below covers a template class that was not among them.
        CsClass *cls = CsFind(node->classes, tc->name);
        if (!cls) {
            CsNode *owner = node;
            cls = static_cast<CsClass *>(
                LibAdd(&cur_list, &owner, nullptr, nullptr, CLASS_RECORD, tc->name, 0, node->os_type, nullptr));
            // LibAdd also reaches the nodes after this one; this node's record
            // is the one of that name in its own list.
            cls = CsFind(node->classes, tc->name);
        }
        if (!cls) continue;
        // The class keeps the template's number. `CsCopyModel` uses class numbers as table
        // columns, so the same class must carry the same number on both nodes.
        cls->number = tc->number;
        cls->home_node = node;
        cls->w.user_count = 0.0;
        for (CsSubclassDef *def = cur_list->subclass_defs; def; def = def->Next())
            LibAdd(&cur_list, nullptr, nullptr, CsHead(&tc->subclasses), SUBCLASS_RECORD, def->name, 0, 0, nullptr);
    }
    for (CsNodeSserver *entry = templ->sservers; entry; entry = entry->Next()) {
        const CsSserver *server = static_cast<CsSserver *>(entry->link);
        // The template's entry leads to its server, and the server to the class it is attached to.
        // That class is then looked up by name on the new node, because the pointer itself belongs
        // to another node.
        const auto *serves = server ? static_cast<CsClass *>(server->attach) : nullptr;
        // Without an attached class, or without one of that name here, `cls` is null and the entry
        // is added with no class list given.
        CsClass *cls = serves ? CsFind(node->classes, serves->name) : nullptr;
        CsNode *owner = node;
        CsDeviceRecord *made = static_cast<CsDeviceRecord *>(
            LibAdd(&cur_list, &owner, nullptr, cls ? CsHead(&cls->sservers) : nullptr, NODE_SSERVER_RECORD,
                   entry->name, 0, node->os_type, nullptr));
        if (made) made->number = entry->number;
    }
    // This runs after the template's classes and software servers are in place, so it adds to
    // complete class records.
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
        const int type = cls->class_def ? cls->class_def->model_type : 0;
        if (type == 7 || type == 8 || type == 19) nodes_server_class_entries(node, cls);
    }
}

// Used when no node carries the number `cur_node`, so there is no template: one processor, a fixed
// memory size and page size, and the node's own controller.
void nodes_from_defaults(CsNode *node) {
    std::snprintf(node->os_name, sizeof node->os_name, "%s", "VAX/VMS");
    std::snprintf(node->os_version, sizeof node->os_version, "%s", "V5.5-2");
    node->ncpu = 1;
    node->total_memory = node->paged_memory = 131072.0;
    node->bytes_per_page = 512.0;
    nodes_own_controller(node);
}

// Takes the address of the list head, since deleting the first record changes the head. A name
// that is not found leaves the list and its numbers alone.
void nodes_remove_subclass(CsSubclass **head, const char *name) {
    if (CsSubclass *sub = CsFind(*head, name)) {
        LibDeleteItem(CsHead(head), sub, SUBCLASS_RECORD, 1);
        LibRenumber(*head);
    }
}

// Entries of other nodes, classes and subclasses that stand for a software
// server go before the server does.
void nodes_drop_sserver_entries(CsScenarioList *list, const CsSserver *server) {
    auto drop = [&](CsNodeSserver **head) {
        for (CsNodeSserver *entry = *head; entry;) {
            // The successor is read before the entry is deleted, as the entry's own pointer is
            // gone afterwards.
            CsNodeSserver *next = entry->Next();
            // Entries are matched by the server's address, not by name, so the server record must
            // still exist while this runs.
            if (entry->link == server) LibDeleteItem(CsHead(head), entry, NODE_SSERVER_RECORD, 1);
            entry = next;
        }
    };
    auto walk = [&](CsNode *node) {
        drop(&node->sservers);
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            drop(&cls->sservers);
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) drop(&sub->sservers);
        }
    };
    for (CsNode *node = list->nodes; node; node = node->Next()) walk(node);
    // The total node has entry lists of its own but is held outside `list->nodes`, so it is walked
    // separately.
    if (list->total_node_record) walk(list->total_node_record);
}

}  // namespace

// Adds a node called `name`, or picks up the existing one, and makes it current. The template is
// the node that was current on entry. Returns null without a current list, a name, class
// definitions or a record for the node.
CsNode *LibExpandNewNode(const char *name, int /*unused*/) {
    if (!cur_list || !name) return nullptr;
    // The template has to be fetched now, because `cur_node` is moved to the new node further
    // down.
    CsNode *templ = static_cast<CsNode *>(LibFindRecord(cur_list->nodes, LIB_FIND_NUMBER, cur_node));
    const int os = templ ? templ->os_type : 1;
    if (!cur_list->class_defs) {
        LibMessage("NO_CLASSES");
        return nullptr;
    }
    int made = 0;
    auto *node = static_cast<CsNode *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, CPU_RECORD, name, 0, 1, &made));
    if (!node) return nullptr;
    // Origin and host count change only for a record made by this call, so naming an existing node
    // does not mark it as expanded or alter the count.
    if (made) {
        node->node_origin = CS_NODE_EXPANDED;
        nhosts = LibGetMaxId(cur_list->nodes);
        cur_list->node_count = nhosts;
    }
    // The definitions come from the head of the global list when there is one, while the records
    // are added to the current list.
    CsScenarioList *first = global_list ? global_list : cur_list;
    int i = 1;
    for (CsClassDef *def = first->class_defs; def && i <= nclass; def = def->Next(), ++i) {
        CsNode *owner = node;
        LibAdd(&cur_list, &owner, nullptr, nullptr, CLASS_RECORD, def->name, 0, os, nullptr);
        // The record is looked up by name in this node's own list, because `LibAdd` also reaches
        // other nodes.
        CsClass *cls = CsFind(node->classes, def->name);
        if (!cls) continue;
        // The class must get its device entries before its subclasses do, since each new subclass
        // copies from the class's lists.
        CsEqualizeServers(&cls->servers, node->servers, 1);
        CsEqualizeDisks(&cls->disks, node->disks, 0, 1);
        for (CsSubclassDef *sdef = first->subclass_defs; sdef; sdef = sdef->Next()) {
            int sub_made = 0;
            auto *sub = static_cast<CsSubclass *>(LibAdd(&cur_list, nullptr, nullptr, CsHead(&cls->subclasses),
                                                         SUBCLASS_RECORD, sdef->name, 0, 0, &sub_made));
            // Only a subclass made here gets entries.
            if (sub && sub_made) {
                CsEqualizeServers(&sub->servers, cls->servers, 1);
                CsEqualizeDisks(&sub->disks, cls->disks, 0, 1);
            }
        }
    }
    cur_node = static_cast<std::int16_t>(node->number);
    node->node_users = 0.0;
    // When the template is the node itself there is nothing to copy, and neither branch runs. Just
    // the defaults below are then applied.
    if (templ && templ != node)
        nodes_from_template(node, templ);
    else if (!templ)
        nodes_from_defaults(node);

    // The entry counts are taken after the node's own controller has been added, so they include
    // it. They are the highest entry numbers in use.
    node->server_entry_count = LibGetMaxId(node->servers);
    node->disk_entry_count = LibGetMaxId(node->disks);
    node->disk_counter_b = node->disk_entry_count;
    // The defaults come after the template copy and fill the gaps it left. A template with an
    // elapsed time of 60000 passes that on, while a node with 0 gets 1000.
    nodes_default(node->elapsed_time, 1000.0);
    nodes_default(clu_ave_elapse, 1.0);
    nodes_default(node->memory_block[CS_MEM_FREELIM], 500.0);
    nodes_default(node->memory_block[CS_MEM_MPW_LIMIT], 1000.0);
    nodes_default(node->memory_block[CS_MEM_SCS_MAXMSG], 112.0);
    nodes_default(node->sys_ws, 1000.0);
    nodes_default(node->gwso, 0.5);
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) nodes_default(cls->w.mem_a, 10.0);
    nodes_default(node->mem_b, 25.0);
    nodes_default(node->mem_c, 0.125);
    nodes_default(node->mem_d, 0.02);
    // Set after `elapsed_time` has its default, so it cannot take over a zero.
    node->mem_e = node->elapsed_time;
    node->node_state = CS_NODE_EXPANDED;
    CsSyncAliases(cur_list);
    return node;
}

// Returns 1 only for a node of the current list without users. An unknown name gives 0 silently,
// whereas a node with load also produces a message. Nothing is deleted here.
int LibCanDeleteNode(const char *name) {
    CsNode *node = cur_list ? CsFind(cur_list->nodes, name) : nullptr;
    if (!node) return 0;
    if (node->node_users > 0.0) {
        LibMessage("NODE_HAS_LOAD", node->name, node->node_users);
        return 0;
    }
    return 1;
}

// Deletes a software server of the current list by name and returns 0 if there is none. The
// entries that link to it go first, as they would otherwise point to a deleted record.
int LibDeleteSServer(const char *name) {
    CsSserver *server = cur_list && name ? CsFind(cur_list->sservers, name) : nullptr;
    if (!server) return 0;
    nodes_drop_sserver_entries(cur_list, server);
    LibDeleteItem(CsHead(&cur_list->sservers), server, SSERVER_RECORD, 1);
    // The count is held at 0 or above.
    nsservers = std::max(nsservers - 1, 0);
    LibRenumber(cur_list->sservers);
    return 1;
}

// Deletes the node without asking whether it carries load, which is what `LibCanDeleteNode` tests.
// The record itself goes last, because the steps before it compare owners against its address.
int LibDeleteNode(CsNode *node) {
    if (!node) return 0;
    LibFreeStorage(CsHead(&node->servers), NODE_SERVER_RECORD);
    LibFreeStorage(CsHead(&node->disks), NODE_DISK_RECORD);
    LibFreeStorage(CsHead(&node->sservers), NODE_SSERVER_RECORD);
    if (cur_list) {
        for (CsSserver *server = cur_list->sservers; server;) {
            CsSserver *next = server->Next();
            // Software servers owned by this node go with it, and their entries on other nodes go
            // first.
            if (server->owner == node) {
                nodes_drop_sserver_entries(cur_list, server);
                LibDeleteItem(CsHead(&cur_list->sservers), server, SSERVER_RECORD, 1);
                nsservers = std::max(nsservers - 1, 0);
            }
            server = next;
        }
        if (nsservers == 0)
            LibFreeStorage(CsHead(&cur_list->sservers), SSERVER_RECORD);
        else
            LibRenumber(cur_list->sservers);
        // The node's adapters go with the devices reached through them.
        CsNode *saved = node_ptr;
        while (node->adapters) {
            // The name is copied into a string because the adapter record it comes from is about
            // to be deleted.
            const std::string adapter = CsNameOf(node->adapters);
            if (!LibDeleteAdapter(node, adapter.c_str())) {
                // If `LibDeleteAdapter` refuses, the record is taken off the list directly.
                // Without this the loop would meet the same first adapter again and not end.
                LibDeleteItem(CsHead(&node->adapters), node->adapters, NODE_ADAPTER_RECORD, 1);
            }
        }
        // The saved current node is put back after the adapter deletions, unless it is the node
        // being deleted. Then it becomes null, so that it does not point to a freed record.
        node_ptr = saved == node ? nullptr : saved;
        CsNode *first = cur_list->nodes;
        for (CsServer *server = cur_list->servers; server; server = server->Next())
            if (server->owner == node) server->owner = first;
        // Adapters of the list outlive the node and just lose their owner.
        for (CsAdapter *adapter = cur_list->adapters; adapter; adapter = adapter->Next())
            if (adapter->owner == node) adapter->owner = nullptr;
        // Other nodes' server entries named after this node lose their owner.
        for (CsNode *other = cur_list->nodes; other; other = other->Next())
            for (CsNodeServer *entry = other->servers; entry; entry = entry->Next())
                if (entry->owner == node) entry->owner = nullptr;
    }
    nhosts = std::max(nhosts - 1, 0);
    if (cur_list) cur_list->node_count = nhosts;
    // Flags the changed set of nodes through a global.
    network_change = 1;
    CsFreeNodeRecord(node, true);
    if (cur_list) CsSyncAliases(cur_list);
    return 1;
}

void LibDeleteTotalClass(CsClass **total_class) {
    // The caller's pointer is set to null at the end, so a second call returns here.
    if (!total_class || !*total_class) return;
    CsClass *cls = *total_class;
    // Its disk and server lists are its node's: never freed here.
    cls->disks = nullptr;
    cls->servers = nullptr;
    LibFreeRecord(cls, CLASS_RECORD);
    *total_class = nullptr;
}

CsClassDef *LibCreateClass(CsClassDef *def) {
    if (!def) return def;
    // Allocates just the texts that are still null, so a definition that is already filled keeps
    // its contents and the call can be repeated. Each new buffer has the same size,
    // `CS_SELECTION_ROOM`.
    for (char **text : {&def->name, &def->users, &def->accounts, &def->images, &def->uics, &def->procnames,
                        &def->protocols, &def->uids, &def->gids, &def->commands, &def->volumes, &def->node_names})
        if (!*text) *text = static_cast<char *>(LibValloc(CS_SELECTION_ROOM));
    return def;
}

int LibDeleteClass(CsScenarioList *list, const char *name) {
    CsClassDef *def = list && name ? CsFind(list->class_defs, name) : nullptr;
    if (!def) return 0;
    // The class records share the definition's name: they go first.
    const std::string key = name;
    auto drop = [&](CsNode *node) {
        if (CsClass *cls = CsFind(node->classes, key.c_str())) {
            LibDeleteItem(CsHead(&node->classes), cls, CLASS_RECORD, 1);
            // The remaining classes of the node are renumbered, as is the definition list further
            // down, because `CsCopyModel` matches the two by number.
            LibRenumber(node->classes);
        }
    };
    for (CsNode *node = list->nodes; node; node = node->Next()) drop(node);
    // The total node is not in `list->nodes` and holds class records too.
    if (list->total_node_record) drop(list->total_node_record);
    LibDeleteItem(CsHead(&list->class_defs), def, CLASSDEF_RECORD, 1);
    LibRenumber(list->class_defs);
    list->class_count = LibCount(list->class_defs);
    return 1;
}

// Returns 1 whether or not anything was found. The name is removed below the class definitions,
// the nodes' classes and the total classes before the definition itself goes.
int LibDeleteSubClass(CsScenarioList *list, const char *name) {
    if (!list || !name) return 1;
    // The subclass records share the definition's name: they go first.
    const std::string key = name;
    for (CsClassDef *def = list->class_defs; def; def = def->Next())
        nodes_remove_subclass(&def->subclasses, key.c_str());
    auto strip = [&](CsNode *node) {
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) nodes_remove_subclass(&cls->subclasses, key.c_str());
        // The total class is not in the node's class list, so its subclasses are handled
        // separately.
        if (node->total_class) nodes_remove_subclass(&node->total_class->subclasses, key.c_str());
    };
    for (CsNode *node = list->nodes; node; node = node->Next()) strip(node);
    if (list->total_node_record) strip(list->total_node_record);
    if (CsSubclassDef *def = CsFind(list->subclass_defs, key.c_str())) {
        LibDeleteItem(CsHead(&list->subclass_defs), def, SUBCLASSDEF_RECORD, 1);
        // The workload count is taken from the renumbering of what remains.
        nworkload = LibRenumber(list->subclass_defs);
    }
    return 1;
}

// Tells whether a class takes in whatever no selection restricts. The name exclusions come first
// and outrank an explicit `catch_all` flag.
int LibIsCatchallClass(const CsClassDef *def, int os_type) {
    if (!def || !def->name) return 0;
    // Only the leading characters are compared, so "NFSDaemons2" is excluded just as "NFSDaemons"
    // is.
    if (std::strncmp(def->name, "NFSDaemons", 10) == 0 || std::strncmp(def->name, "BlockI/O", 8) == 0) return 0;
    if (def->catch_all == 1) return 1;
    // Without the flag, only a class of type 7 with no load limit and a model type other than 10
    // or 11 can qualify.
    if (def->class_type != 7 || def->model_type == 10 || def->model_type == 11 || def->load_limit != 0.0) return 0;
    // One real selection is enough to fail: users "*" with empty accounts passes, but images "EDT"
    // does not. The remaining selections depend on the system: UICs in the VMS family, user ids,
    // group ids and commands elsewhere.
    const bool any = nodes_empty_or(def->users, "*") && nodes_empty_or(def->procnames, "*") &&
                     nodes_empty_or(def->accounts, "*") && nodes_empty_or(def->images, "*");
    if (CsIsVms(os_type)) return any && nodes_empty_or(def->uics, "[*,*]") ? 1 : 0;
    return any && nodes_empty_or(def->uids, "*") && nodes_empty_or(def->gids, "*") &&
                   nodes_empty_or(def->commands, "*")
               ? 1
               : 0;
}

double CsDefaultTransactions(double trans, double mpl, int workload_type) {
    // An active workload without transactions gets a tiny count, which keeps it above 0 while
    // adding practically nothing to sums.
    if (trans == 0.0 && mpl > 0.0) trans = 1e-16;
    // The order matters: type 10 with a multiprogramming level of 5 already has 1e-16 and stays
    // there, while with a level of 0 it gets 1.0 here. Other types at level 0 keep 0.
    if ((workload_type == 10 || workload_type == 11) && trans == 0.0) trans = 1.0;
    return trans;
}

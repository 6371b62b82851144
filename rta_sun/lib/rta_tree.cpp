// The metric tree: every sampled metric named by its path below the host's
// root node (Cpu-> Mode Averages->Idle), each leaf tied to the sample
// records that hold its current value.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rta_agent.h"

// Null until CreateMetricRoot succeeds, and null again after RtaDestroyTree. The links below it
// are guarded by tree_mutex. The functions here that neither take the lock nor work on an already
// detached node expect their caller to hold it.
treeNode *Metric_Tree = nullptr;

namespace {

// Longest path CreateTokenList accepts; a longer one is refused whole rather than cut.
constexpr std::size_t kTreeMaxPath = 512;

// The array size is deduced from dest, so text that is too long is cut to N - 1 characters and the
// result is always terminated: 20 characters into a char[16] keep the first 15.
template <std::size_t N>
void tree_copy(char (&dest)[N], std::string_view text) {
    const std::size_t n = std::min(text.size(), N - 1);
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

// Zeroed memory leaves instances null, so until a list is attached the block can be released with
// a plain free; after that it needs FreeMetricDescription.
MetricDescription *tree_new_description(std::string_view name, std::string_view description) {
    auto *desc = static_cast<MetricDescription *>(std::calloc(1, sizeof(MetricDescription)));
    if (!desc) return nullptr;
    tree_copy(desc->name, name);
    tree_copy(desc->description, description);
    return desc;
}

// A counter node's description with one instance.
MetricDescription *tree_counter_description(std::string_view name, const CounterEntry *row, const void *record,
                                            int process, int pid) {
    MetricDescription *desc = tree_new_description(name, row->description);
    if (!desc) {
        RTDCAppendLog("AddMetricCounterNode: malloc failed : description\n");
        return nullptr;
    }
    desc->value_field = row->value_field;
    desc->value_type = row->value_type;
    desc->instance_flag = row->instance_flag;
    desc->kind = row->kind;
    tree_copy(desc->unit, row->unit);
    auto *base = static_cast<MetricBase *>(std::calloc(1, sizeof(MetricBase)));
    // Until the append succeeds, base belongs to this function and is freed separately below;
    // afterwards it goes with the list.
    if (!base || !rta_list::CreateList(&desc->instances) || !rta_list::AppendToList(&desc->instances, base)) {
        RTDCAppendLog("AddMetricCounterNode: malloc failed : base \n");
        std::free(base);
        FreeMetricDescription(desc);
        return nullptr;
    }
    // Only the pointer is stored, so the record has to stay in place for as long as its values are
    // read through this node.
    base->record = record;
    if (process)
        std::snprintf(base->instance, sizeof base->instance, "%d", pid);
    else
        tree_copy(base->instance, name);
    return desc;
}

// Finds a node by path with tree_mutex held. An empty or over-long path
// names nothing (the root is found only when asked for by name).
int tree_search_locked(const char *path, treeNode *root, treeNode **out) {
    // Each node's name is its whole path without the root, so the search grows the name level by
    // level: for "Cpu->Mode Averages->Idle" it looks for "Cpu", then "Cpu->Mode Averages", then
    // the full text. On failure *out is left untouched.
    std::vector<std::string> pieces;
    if (!CreateTokenList(path, pieces) || pieces.empty()) return 0;
    std::string prefix;
    treeNode *current = root;
    for (const std::string &piece : pieces) {
        std::string candidate = prefix + piece;
        // The same cut AddMetricCounterNode makes when it builds names; with a different limit
        // here, long names would no longer match.
        if (candidate.size() > 127) candidate.resize(127);
        treeNode *found = nullptr;
        if (!SearchChildren(candidate.c_str(), current->child, &found)) return 0;
        current = found;
        prefix = candidate + "->";
    }
    *out = current;
    return 1;
}

// Detaches the node together with its subtree and frees nothing. The caller holds tree_mutex.
void tree_unlink(treeNode *node) {
    treeNode *parent = node->parent;
    // A first child is also referenced by its parent, so the parent's pointer must move on to the
    // next sibling.
    if (parent && parent->child == node) {
        parent->child = node->next;
        if (node->next) node->next->previous = nullptr;
    } else {
        if (node->previous) node->previous->next = node->next;
        if (node->next) node->next->previous = node->previous;
    }
    node->next = nullptr;
    node->previous = nullptr;
    node->parent = nullptr;
}

void tree_send_line(treeNode *node, void *argument) {
    const MetricDescription *d = node->desc;
    if (!d) return;
    char line[512];
    // A leaf "Cpu->Idle" described as "idle time", with flag 0, unit "%" and kind 1, becomes
    // "Cpu->Idle::idle time::0,%,1".
    std::snprintf(line, sizeof line, "%s::%s::%d,%s,%d\n", d->name, d->description, d->instance_flag, d->unit,
                  d->kind);
    static_cast<std::string *>(argument)->append(line);
}

}  // namespace

void FreeMetricDescription(MetricDescription *desc) {
    if (!desc) return;
    if (desc->instances) rta_list::DestroyList(desc->instances);   // with every MetricBase
    std::free(desc);
}

// Empty pieces are dropped, so "Cpu->->Idle->" yields "Cpu" and "Idle". Empty text succeeds with
// no pieces, which is why tree_search_locked tests for that itself.
int CreateTokenList(std::string_view text, std::vector<std::string> &pieces) {
    pieces.clear();
    if (text.size() > kTreeMaxPath) return 0;
    std::size_t at = 0;
    // The bound includes text.size() because a trailing "->" leaves at exactly there; substr then
    // gives an empty piece and the loop ends.
    while (at <= text.size()) {
        const std::size_t sep = text.find("->", at);
        const std::string_view piece = text.substr(at, sep == std::string_view::npos ? std::string_view::npos : sep - at);
        if (!piece.empty()) pieces.emplace_back(piece);
        if (sep == std::string_view::npos) break;
        at = sep + 2;
    }
    return 1;
}

// The node takes over desc only on success. On failure the result and *out are null, and the
// caller still has to free desc.
treeNode *CreateNode(MetricDescription *desc, treeNode **out) {
    auto *node = static_cast<treeNode *>(std::calloc(1, sizeof(treeNode)));
    if (!node) RTDCAppendLog("CreateNode: malloc failed treeNode\n");
    else node->desc = desc;
    if (out) *out = node;
    return node;
}

// Inserts at the front in constant time, so siblings are later walked in the reverse of the order
// they were added.
void AddChild(treeNode *node, treeNode *parent) {
    node->parent = parent;
    node->next = parent->child;
    node->previous = nullptr;
    if (parent->child) parent->child->previous = node;
    parent->child = node;
}

// Compares whole path names, not last pieces, and stops at the first node without a description.
// *out is written only on a match, so callers set it to null beforehand.
int SearchChildren(const char *name, treeNode *first, treeNode **out) {
    for (treeNode *n = first; n && n->desc; n = n->next)
        if (std::strcmp(n->desc->name, name) == 0) {
            *out = n;
            return 1;
        }
    return 0;
}

// For callers already holding tree_mutex; SearchDescription1 is the variant that takes it.
int SearchDescriptionLocked(const char *path, treeNode *root, treeNode **out) {
    *out = nullptr;
    return root ? tree_search_locked(path, root, out) : 0;
}

int RemoveNodeLocked(treeNode *node) {
    if (!node) return 1;
    if (node->parent) tree_unlink(node);
    // RemoveTree also frees the siblings that follow its argument. A node without a parent was not
    // unlinked above, so its next pointer has to be cleared here.
    node->next = nullptr;
    RemoveTree(node);
    return 1;
}

int SearchDescription1(const char *path, treeNode *root, treeNode **out, int) {
    *out = nullptr;
    if (!root) return 0;
    std::lock_guard lock(tree_mutex);
    return tree_search_locked(path, root, out);
}

// Returns the existing child if the name is already present, so repeated calls are harmless. The
// name must be the full path, as in "Process->httpd", or later searches will miss the node.
// tree_mutex must be held.
int AddMetricNode(const char *name, treeNode *parent, treeNode **out) {
    *out = nullptr;
    if (!parent) return 0;
    if (SearchChildren(name, parent->child, out)) return 1;
    MetricDescription *desc = tree_new_description(name, name);
    if (!desc) return 0;
    treeNode *node = CreateNode(desc, nullptr);
    if (!node) {
        std::free(desc);
        return 0;
    }
    AddChild(node, parent);
    *out = node;
    return 1;
}

// With parent "Cpu" and path "Mode Averages->Idle", this makes "Cpu->Mode Averages" if absent and
// then "Cpu->Mode Averages->Idle" below it; a later "Mode Averages->User" reuses the middle node.
// A middle node carries the description and record of the row that first needed it. Returns 1 on
// success and 2 on failure.
int AddMetricCounterNode(const CounterEntry *row, treeNode *parent, const void *record, int process, int pid) {
    if (!row || !parent) return 2;
    const std::string_view path = row->path;
    auto make = [&](const std::string &full, treeNode *under) -> treeNode * {
        MetricDescription *desc = tree_counter_description(full, row, record, process, pid);
        if (!desc) return nullptr;
        treeNode *node = CreateNode(desc, nullptr);
        if (!node) {
            // The description already owns an instance list at this point, so a plain free would
            // leak it.
            FreeMetricDescription(desc);
            return nullptr;
        }
        AddChild(node, under);
        return node;
    };
    if (path.find("->") == std::string_view::npos) {
        return make(std::string(parent->desc->name) + "->" + std::string(path), parent) ? 1 : 2;
    }
    std::vector<std::string> pieces;
    if (!CreateTokenList(path, pieces)) return 2;
    treeNode *current = parent;
    for (const std::string &piece : pieces) {
        std::string full = std::string(current->desc->name) + "->" + piece;
        if (full.size() > 127) full.resize(127);
        treeNode *found = nullptr;
        if (SearchChildren(full.c_str(), current->child, &found)) {
            current = found;
            continue;
        }
        current = make(full, current);
        if (!current) return 2;
    }
    return 1;
}

int CreateMetricRoot(const char *host) {
    std::lock_guard lock(tree_mutex);
    // An existing root is kept and host is ignored, so a second call changes nothing.
    if (Metric_Tree) return 1;
    MetricDescription *desc = tree_new_description(host, "Root node");
    if (!desc) {
        RTDCAppendLog("Fallback: malloc failed : metricdescription\n");
        return 0;
    }
    if (!CreateNode(desc, &Metric_Tree)) {
        RTDCAppendLog("Fallback: malloc failed : metrictree\n");
        std::free(desc);
        return 0;
    }
    return 1;
}

int AddCounter(const char *class_name, const CounterEntry *table, const void *record, treeNode *root) {
    if (!root) return 5;
    // Held across the whole table, so no other holder of the lock sees a class with only part of
    // its rows.
    std::lock_guard lock(tree_mutex);
    treeNode *class_node = nullptr;
    if (!AddMetricNode(class_name, root, &class_node)) return 2;
    // A row with id 0 ends the table, and rows whose kind is not 1 get no node. The first failure
    // stops the loop, leaving the nodes already added in place.
    for (const CounterEntry *row = table; row->id != 0; ++row) {
        if (row->kind != 1) continue;
        const int result = AddMetricCounterNode(row, class_node, record, 0, 0);
        if (result != 1) return result;
    }
    return 1;
}

// Processes sharing a name share one subtree, with one instance per pid on each leaf. For "httpd",
// pid 100 builds the nodes with instance "100"; pid 200 then finds "Process->httpd" and appends
// "200" to the existing leaves.
int AddProcessCounter(const char *name, const CounterEntry *table, const void *record, treeNode *root, int pid) {
    if (!root) return 5;
    std::lock_guard lock(tree_mutex);
    treeNode *class_node = nullptr;
    if (!AddMetricNode("Process", root, &class_node)) return 2;
    const std::string process_name = std::string("Process->") + name;
    treeNode *process_node = nullptr;
    if (!SearchChildren(process_name.c_str(), class_node->child, &process_node)) {
        if (!AddMetricNode(process_name.c_str(), class_node, &process_node)) return 2;
        for (const CounterEntry *row = table; row->id != 0; ++row) {
            if (row->kind != 1) continue;
            const int result = AddMetricCounterNode(row, process_node, record, 1, pid);
            if (result != 1) return result;
        }
        return 1;
    }
    char pid_text[16];
    std::snprintf(pid_text, sizeof pid_text, "%d", pid);
    for (const CounterEntry *row = table; row->id != 0; ++row) {
        if (row->kind != 1) continue;
        const std::string leaf_name = process_name + "->" + row->path;
        treeNode *leaf = nullptr;
        if (!tree_search_locked(leaf_name.c_str(), root, &leaf) || !leaf->desc) return 1;
        void *data = nullptr;
        // Finding the pid on a leaf counts as already registered: the call ends with success and
        // the remaining rows are not visited.
        for (int more = rta_list::GetFirstItem(leaf->desc->instances, &data); more && data;
             more = rta_list::GetNextItem(leaf->desc->instances, &data))
            if (std::strcmp(static_cast<MetricBase *>(data)->instance, pid_text) == 0) return 1;
        auto *base = static_cast<MetricBase *>(std::calloc(1, sizeof(MetricBase)));
        if (!base) return 2;
        base->record = record;
        tree_copy(base->instance, pid_text);
        if (!rta_list::AppendToList(&leaf->desc->instances, base)) {
            std::free(base);
            return 2;
        }
    }
    return 1;
}

// Frees the node, its descendants and all siblings after it, without unlinking anything or taking
// the lock. Callers detach the node first unless the whole tree is going.
int RemoveTree(treeNode *node) {
    while (node) {
        // Must be read before the node is freed below.
        treeNode *next = node->next;
        RemoveTree(node->child);
        FreeMetricDescription(node->desc);
        std::free(node);
        node = next;
    }
    return 1;
}

int RemoveNode(treeNode *node) {
    if (!node) return 1;
    if (node->parent) {
        std::lock_guard lock(tree_mutex);
        tree_unlink(node);
    }
    // Once unlinked, the subtree can't be reached from the tree, so it is freed after the lock is
    // released.
    node->next = nullptr;
    RemoveTree(node);
    return 1;
}

void TraverseTree(treeNode *node, TreeVisitor visitor, void *argument) {
    // Iterative over siblings so that a long sibling chain cannot exhaust
    // the stack; children recurse (the tree is a few levels deep).
    for (; node; node = node->next) {
        // Any node without children counts as a leaf, even a root with nothing below it. The
        // visitor must not free the node, because its child and next pointers are read afterwards.
        if (!node->child) visitor(node, argument);
        TraverseTree(node->child, visitor, argument);
    }
}

// The visitor runs with tree_mutex held, so it must not call functions that lock it again, such as
// SearchDescription1 or AddCounter.
void Traverse_Tree_for_leaves(treeNode *node, TreeVisitor visitor, void *argument) {
    std::lock_guard lock(tree_mutex);
    TraverseTree(node, visitor, argument);
}

std::string RtaDescReply() {
    std::string lines;
    Traverse_Tree_for_leaves(Metric_Tree, tree_send_line, &lines);
    return lines;
}

int rtal_desc_action(int fd) {
    if (verbose_flag) RTDCAppendLog("%-18s <HEADER>, sending tag  \n", "NEVURTA-I-TAG:");
    // The lines are made under tree_mutex and written after it is released,
    // so a slow reader never holds up the sampling classes.
    const std::string lines = RtaDescReply();
    if (!RtaWriteAll(fd, "<HEADER>\n")) {
        RTDCAppendLog("%-18s <HEADER>, ERROR sending tag  \n", "NEVURTA-E-SEND:");
        return 0;
    }
    if (verbose_flag) {
        std::size_t at = 0;
        // Relies on the text ending in a newline: otherwise end would be npos, end + 1 would wrap
        // to 0 and the loop would start over.
        while (at < lines.size()) {
            const std::size_t end = lines.find('\n', at);
            RTDCAppendLog("NEVURTA-I-SND_HEADER: %s", lines.substr(at, end - at + 1).c_str());
            at = end + 1;
        }
    }
    // A failure here is only logged; the closing tag is still tried, and its outcome decides the
    // return value.
    if (!RtaWriteAll(fd, lines))
        RTDCAppendLog("NEVURTA-W-SNDFAIL: sendMetricHeader: write socket failed: %s\n", std::strerror(errno));
    if (!RtaWriteAll(fd, "</HEADER>\n")) {
        RTDCAppendLog("%-18s </HEADER>, Error sending tag: %s \n", "NEVURTA-I-TAG:", std::strerror(errno));
        return 0;
    }
    return 1;
}

void RtaDestroyTree() {
    std::lock_guard lock(tree_mutex);
    RemoveTree(Metric_Tree);
    // Cleared under the same lock as the removal, so CreateMetricRoot can build a new tree
    // afterwards.
    Metric_Tree = nullptr;
}

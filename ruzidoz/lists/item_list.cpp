// The list code shared by the collector's and the real-time agent's builds:
// linking, unlinking and the cursor rules live here once; the two public
// faces differ only in allocation, logging and result conventions.
#include "item_list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Keeps doubly linked lists of opaque data, each with one cursor, for two programs that differ in
// hooks, table size and result values. The public functions allocate through their program's hook
// set, then leave the linking to list_append, list_insert and list_unlink. Destroying a list
// releases its data as well, while removing an item leaves the data with the caller. Walks,
// searches and inserts move the cursor stored in the list, so two walks of one list cannot
// overlap. The process tables are arrays of such lists whose slots start null.
ItemList *proc_list[PROC_LIST_SIZE];

namespace rta_list {
// Inside this namespace the name hides the global table, so unqualified code gets the 64 slots
// that match its own PROC_LIST_SIZE.
ItemList *proc_list[PROC_LIST_SIZE];
}

namespace {

void *list_default_alloc(std::size_t size) { return std::calloc(1, size); }
void list_default_release(void *block) { std::free(block); }
void list_default_log(const char *text) { std::fputs(text, stderr); }
void list_quiet_log(const char *) {}

// The defaults fill each member, so the helpers call through a hook set without testing for null.
struct ListHooks {
    void *(*alloc)(std::size_t) = list_default_alloc;
    void (*release)(void *) = list_default_release;
    void (*log)(const char *) = list_default_log;
};

ListHooks collector_hooks;
ListHooks rta_hooks{list_default_alloc, list_default_release, list_quiet_log};

int list_default_pid_of(const void *entry) {
    int pid = 0;
    // The entry is opaque, so the int is copied out bytewise, which needs neither a known type nor
    // alignment, only sizeof(int) readable bytes.
    std::memcpy(&pid, entry, sizeof pid);
    return pid;
}
// One pointer serves both builds: changing it alters the process lookup in the collector's and the
// agent's tables alike.
int (*list_pid_of)(const void *) = list_default_pid_of;

// A null member leaves the hook already in place. Set hooks before lists exist, since a block from
// the old alloc would otherwise go to the new release.
void list_apply_hooks(ListHooks &target, const ItemListHooks &hooks) {
    if (hooks.alloc) target.alloc = hooks.alloc;
    if (hooks.release) target.release = hooks.release;
    if (hooks.log) target.log = hooks.log;
}

void *list_zalloc(const ListHooks &hooks, std::size_t size) {
    void *block = hooks.alloc(size);
    // Clears the block again so that null links and a zero count do not depend on the installed
    // alloc hook.
    if (block) std::memset(block, 0, size);
    return block;
}

// On a null result the data has not been taken over and still belongs to the caller.
ListItem *list_new_item(const ListHooks &hooks, void *data) {
    auto *item = static_cast<ListItem *>(list_zalloc(hooks, sizeof(ListItem)));
    if (item) item->data = data;
    return item;
}

// Releases the data before its node and does no unlinking, so the item must not be reachable from
// a list that stays in use.
void list_free_item(const ListHooks &hooks, ListItem *item) {
    if (!item) return;
    if (item->data) hooks.release(item->data);
    hooks.release(item);
}

void list_destroy_all(const ListHooks &hooks, ItemList *list) {
    for (ListItem *item = list->first; item;) {
        // The successor is read first because the item is released on the next line.
        ListItem *next = item->next;
        list_free_item(hooks, item);
        item = next;
    }
    hooks.release(list);
}

// The cursor moves only when the list was empty; otherwise appending leaves a walk where it was.
void list_append(ItemList *list, ListItem *item) {
    item->previous = list->last;
    item->next = nullptr;
    if (list->last) list->last->next = item;
    else list->first = list->current = item;
    list->last = item;
    ++list->count;
}

// With items A and B and the cursor on B, where 1 gives A, new, B and any other value gives A, B,
// new.
void list_insert(ItemList *list, ListItem *item, int where) {
    ++list->count;
    if (!list->first) {
        item->previous = item->next = nullptr;
        list->first = list->last = list->current = item;
        return;
    }
    ListItem *cursor = list->current;
    if (where == 1) {
        if (!cursor) cursor = list->first;   // no cursor: before the first item
        item->previous = cursor->previous;
        item->next = cursor;
        if (cursor->previous) cursor->previous->next = item;
        else list->first = item;
        cursor->previous = item;
    } else {
        if (!cursor) cursor = list->last;    // no cursor: after the last item
        item->next = cursor->next;
        item->previous = cursor;
        if (cursor->next) cursor->next->previous = item;
        else list->last = item;
        cursor->next = item;
    }
    // The new item becomes the cursor, so repeated inserts after it keep their order, while
    // repeated inserts before it come out reversed.
    list->current = item;
}

// Compares pointers, not contents, and answers the first match when the same pointer was stored
// twice. The cursor stays put.
ListItem *list_find(ItemList *list, const void *data) {
    if (!list) return nullptr;
    for (ListItem *item = list->first; item; item = item->next)
        if (item->data == data) return item;
    return nullptr;
}

// Unlinks the item; a removed cursor falls back to the item before it so
// that the next step of a walk yields the item that followed.
void list_unlink(ItemList *list, ListItem *item) {
    // With A, B, C and the cursor on B, it falls back to A and the next step gives C. If A itself
    // goes, the cursor becomes null and the next step starts at the new first item.
    if (list->current == item) list->current = item->previous;
    if (item->previous) item->previous->next = item->next;
    else list->first = item->next;
    if (item->next) item->next->previous = item->previous;
    else list->last = item->previous;
    item->previous = item->next = nullptr;
}

int list_first(ItemList *list, void **data) {
    if (data) *data = nullptr;
    if (!list || !list->first) return 0;
    list->current = list->first;
    if (data) *data = list->current->data;
    return 1;
}

// Moves the cursor on; the item it landed on, null at the end.
ListItem *list_next(ItemList *list, void **data) {
    if (data) *data = nullptr;
    // At the last item the cursor stays there instead of running off the end. An empty list ends
    // here too, both pointers being null.
    if (!list || list->current == list->last) return nullptr;
    list->current = list->current ? list->current->next : list->first;
    if (!list->current) return nullptr;
    if (data) *data = list->current->data;
    return list->current;
}

// Walks with the bucket's own cursor and leaves it on the match, so a following removal with null
// data takes that entry out.
void *list_from_proc(ItemList *bucket, int pid) {
    void *entry = nullptr;
    if (!list_first(bucket, &entry)) return nullptr;
    do {
        if (entry && list_pid_of(entry) == pid) return entry;
    } while (list_next(bucket, &entry));
    return nullptr;
}

void list_traverse(ItemList *list, ListVisitor visitor, void *argument) {
    if (!list || !visitor) return;
    for (ListItem *item = list->first; item;) {
        // Saved before the call so that the visitor may remove the item it is given; it must not
        // remove the one after it.
        ListItem *next = item->next;
        visitor(item->data, argument);
        item = next;
    }
}

int list_index(int pid, int buckets) {
    // The remainder keeps the sign of pid: -1 with 512 buckets gives -1, which becomes slot 511.
    const int index = pid % buckets;
    return index < 0 ? index + buckets : index;
}

}  // namespace

void ItemListSetHooks(const ItemListHooks &hooks) { list_apply_hooks(collector_hooks, hooks); }

// Passing null brings the default reader back.
void ItemListSetPidOf(int (*pid_of)(const void *)) { list_pid_of = pid_of ? pid_of : list_default_pid_of; }

// ---- The collector's build ---------------------------------------------------

ItemList *CreateList(ItemList **list) {
    auto *head = static_cast<ItemList *>(list_zalloc(collector_hooks, sizeof(ItemList)));
    if (!head) {
        collector_hooks.log("zkdunix : alloc failed zkdu_list:createlist\n");
        return nullptr;
    }
    if (list) *list = head;
    return head;
}

ListItem *CreateItem(void *data) {
    ListItem *item = list_new_item(collector_hooks, data);
    if (!item) collector_hooks.log("zkdunix : alloc failed zkdu_list:create_item\n");
    return item;
}

int DestroyItem(ListItem *item) {
    list_free_item(collector_hooks, item);
    return LIST_OK;
}

void DestroyList(ItemList **list) {
    if (!list || !*list) return;
    list_destroy_all(collector_hooks, *list);
    *list = nullptr;
}

int AppendToList(ItemList **list, void *data) {
    // A null list pointer is created on first use. If the item then fails, the new empty list
    // stays in place and the data stays with the caller.
    if (!list || (!*list && !CreateList(list))) return LIST_NOMEM;
    ListItem *item = CreateItem(data);
    if (!item) return LIST_NOMEM;
    list_append(*list, item);
    return LIST_OK;
}

int InsertInList(ItemList **list, void *data, int where) {
    if (!list || (!*list && !CreateList(list))) return LIST_NOMEM;
    ListItem *item = CreateItem(data);
    if (!item) return LIST_NOMEM;
    list_insert(*list, item, where);
    return LIST_OK;
}

ListItem *FindInList(ItemList *list, void *data) { return list_find(list, data); }

// Releases the node only; its data lives on with the caller. The count is left to RemoveFromList
// in this build.
void RemoveItem(ItemList *list, ListItem *item) {
    if (!list || !item) return;
    list_unlink(list, item);
    collector_hooks.release(item);
}

// Moves the cursor to the match, unlike FindInList; a failed search leaves it alone.
int SearchList(ItemList *list, void *data) {
    ListItem *item = list_find(list, data);
    if (!item) return LIST_NOTFOUND;
    list->current = item;
    return LIST_FOUND;
}

int RemoveFromList(ItemList *list, void *data) {
    if (!list) return LIST_NOTFOUND;
    ListItem *item = data ? list_find(list, data) : list->current;
    if (!item) return LIST_NOTFOUND;
    RemoveItem(list, item);
    --list->count;
    return LIST_OK;
}

void *GetCurrItem(ItemList *list, void **data) {
    void *current = (list && list->current) ? list->current->data : nullptr;
    if (data) *data = current;
    return current;
}

int GetFirstItem(ItemList *list, void **data) { return list_first(list, data); }

// An item stored with null data gives the same answer as the end of the list.
void *GetNextItem(ItemList *list, void **data) {
    ListItem *item = list_next(list, data);
    return item ? item->data : nullptr;
}

void TraverseList(ItemList *list, ListVisitor visitor, void *argument) { list_traverse(list, visitor, argument); }

int GetListCount(ItemList *list) { return list ? list->count : 0; }

int GetIndex(int pid) { return list_index(pid, PROC_LIST_SIZE); }

void *GetFromProcList(ItemList *bucket, int pid) { return list_from_proc(bucket, pid); }

// ---- The real-time agent's build ---------------------------------------------

namespace rta_list {

void SetHooks(const ItemListHooks &hooks) { list_apply_hooks(rta_hooks, hooks); }

int CreateList(ItemList **list) {
    auto *head = static_cast<ItemList *>(list_zalloc(rta_hooks, sizeof(ItemList)));
    if (!head) return 0;
    if (list) *list = head;
    return 1;
}

int CreateItem(void *data, ListItem **item) {
    ListItem *made = list_new_item(rta_hooks, data);
    if (item) *item = made;
    return made ? 1 : 0;
}

int DestroyItem(ListItem *item) {
    if (!item) return 0;
    list_free_item(rta_hooks, item);
    return 1;
}

// Takes the list by value, so the caller has to clear its own pointer afterwards.
int DestroyList(ItemList *list) {
    if (!list) return 0;
    list_destroy_all(rta_hooks, list);
    return 1;
}

int AppendToList(ItemList **list, void *data) {
    // The qualifier is needed: ItemList is a global type, so argument-dependent lookup would also
    // find the global CreateList and make the call ambiguous.
    if (!list || (!*list && !rta_list::CreateList(list))) return 0;
    ListItem *item = nullptr;
    if (!CreateItem(data, &item)) return 0;
    list_append(*list, item);
    return 1;
}

int InsertInList(ItemList **list, void *data, int where) {
    if (!list || (!*list && !rta_list::CreateList(list))) return 0;
    ListItem *item = nullptr;
    if (!CreateItem(data, &item)) return 0;
    list_insert(*list, item, where);
    return 1;
}

int FindInList(ItemList *list, void *data, ListItem **item) {
    ListItem *found = list_find(list, data);
    if (item) *item = found;
    return found ? 1 : 0;
}

void RemoveItem(ItemList *list, ListItem *item) {
    if (!list || !item) return;
    list_unlink(list, item);
    rta_hooks.release(item);
    // The count is lowered here, so RemoveFromList in this build must not lower it again.
    if (list->count > 0) --list->count;
}

int SearchList(ItemList *list, void *data) { return ::SearchList(list, data); }

int RemoveFromList(ItemList *list, void *data) {
    if (!list) return 0;
    ListItem *item = data ? list_find(list, data) : list->current;
    if (!item) return 0;
    rta_list::RemoveItem(list, item);
    return 1;
}

void *GetCurrItem(ItemList *list, void **data) { return ::GetCurrItem(list, data); }

int GetFirstItem(ItemList *list, void **data) { return list_first(list, data); }

// Reports the step itself, so an item with null data still counts as 1.
int GetNextItem(ItemList *list, void **data) { return list_next(list, data) ? 1 : 0; }

void TraverseList(ItemList *list, ListVisitor visitor, void *argument) { list_traverse(list, visitor, argument); }

int GetListCount(ItemList *list) { return list ? list->count : 0; }

// Uses this namespace's 64 slots: pid 700 gives 60 here and 188 in the collector's table.
int GetIndex(int pid) { return list_index(pid, PROC_LIST_SIZE); }

void *GetFromProcList(ItemList *bucket, int pid) { return list_from_proc(bucket, pid); }

}  // namespace rta_list

// Doubly linked lists of opaque data with a cursor, and the process table
// of such lists keyed by process id.
//
// Two builds of the same lists: the collector's (global names, results 0
// done / 1 no memory / 2 found / 3 not found) and the real-time agent's
// (namespace rta_list, results 1 done / 0 not). Each takes its allocation
// and log hooks from its program.
#pragma once

#include <cstddef>

struct ListItem {
    ListItem *previous;
    ListItem *next;
    void *data;
};

struct ItemList {
    ListItem *first;
    ListItem *last;
    ListItem *current;   // the cursor; null when not on an item
    int count;
};

using ListVisitor = void (*)(void *data, void *argument);

// Program hooks. alloc answers a zero-filled block or null; release frees
// blocks from alloc and the data handed to the lists; log reports a failed
// allocation (the collector stamps it into its daily log). Null members
// keep the defaults: calloc, free, standard error.
struct ItemListHooks {
    void *(*alloc)(std::size_t size);
    void (*release)(void *block);
    void (*log)(const char *text);
};
void ItemListSetHooks(const ItemListHooks &hooks);
// The process id of a process-table entry (GetFromProcList); by default the
// int the entry begins with.
void ItemListSetPidOf(int (*pid_of)(const void *entry));

// ---- The collector's lists -------------------------------------------------

inline constexpr int LIST_OK = 0;
inline constexpr int LIST_NOMEM = 1;
inline constexpr int LIST_FOUND = 2;
inline constexpr int LIST_NOTFOUND = 3;

inline constexpr int PROC_LIST_SIZE = 512;
extern ItemList *proc_list[PROC_LIST_SIZE];

ItemList *CreateList(ItemList **list);
ListItem *CreateItem(void *data);
int DestroyItem(ListItem *item);
void DestroyList(ItemList **list);
int AppendToList(ItemList **list, void *data);
// Before the cursor when where is 1, after it otherwise.
int InsertInList(ItemList **list, void *data, int where);
ListItem *FindInList(ItemList *list, void *data);
void RemoveItem(ItemList *list, ListItem *item);
int SearchList(ItemList *list, void *data);
// Removes the item holding data, or the current item when data is null.
int RemoveFromList(ItemList *list, void *data);
void *GetCurrItem(ItemList *list, void **data);
int GetFirstItem(ItemList *list, void **data);
void *GetNextItem(ItemList *list, void **data);
void TraverseList(ItemList *list, ListVisitor visitor, void *argument);
int GetListCount(ItemList *list);
int GetIndex(int pid);
void *GetFromProcList(ItemList *bucket, int pid);

// ---- The real-time agent's lists -------------------------------------------

namespace rta_list {

inline constexpr int PROC_LIST_SIZE = 64;
extern ItemList *proc_list[PROC_LIST_SIZE];

void SetHooks(const ItemListHooks &hooks);

int CreateList(ItemList **list);
int CreateItem(void *data, ListItem **item);
int DestroyItem(ListItem *item);
int DestroyList(ItemList *list);
int AppendToList(ItemList **list, void *data);
int InsertInList(ItemList **list, void *data, int where);
int FindInList(ItemList *list, void *data, ListItem **item);
void RemoveItem(ItemList *list, ListItem *item);
int SearchList(ItemList *list, void *data);
int RemoveFromList(ItemList *list, void *data);
void *GetCurrItem(ItemList *list, void **data);
int GetFirstItem(ItemList *list, void **data);
int GetNextItem(ItemList *list, void **data);
void TraverseList(ItemList *list, ListVisitor visitor, void *argument);
int GetListCount(ItemList *list);
int GetIndex(int pid);
void *GetFromProcList(ItemList *bucket, int pid);

}  // namespace rta_list

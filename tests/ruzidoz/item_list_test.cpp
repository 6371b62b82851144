/*
 * Checks two families of list calls that work on the same ItemList and ListItem: the global ones
 * and those in rta_list, which report results differently. Each list carries one cursor, which
 * walks and searches move and which inserts and removals act on, so the order of calls matters.
 * The tests hand their heap blocks over to the list and let DestroyList release them, but free by
 * hand what they have removed. The allocation hooks and the pid reader are shared by all lists, so
 * a test that changes them puts them back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "item_list.h"

namespace {

// Taken from malloc, not new, because the list releases its data with free.
int *NewInt(int value) {
    int *block = static_cast<int *>(std::malloc(sizeof(int)));
    *block = value;
    return block;
}

// Leaves the cursor on the last item. The empty list has to return early, since the loop reads
// data before it asks for the next item.
std::vector<int> Walk(ItemList *list) {
    std::vector<int> seen;
    void *data = nullptr;
    if (!GetFirstItem(list, &data)) return seen;
    do seen.push_back(*static_cast<int *>(data));
    while (GetNextItem(list, &data));
    return seen;
}

// Follows the previous links and leaves the cursor alone. Compared with Walk, it shows up an item
// linked in one direction only.
std::vector<int> WalkBack(ItemList *list) {
    std::vector<int> seen;
    for (ListItem *item = list->last; item; item = item->previous) seen.push_back(*static_cast<int *>(item->data));
    return seen;
}

TEST(CollectorList, AppendFindAndWalk) {
    ItemList *list = nullptr;
    ASSERT_NE(CreateList(&list), nullptr);
    int *a = NewInt(1), *b = NewInt(2), *c = NewInt(3);
    EXPECT_EQ(AppendToList(&list, a), LIST_OK);
    EXPECT_EQ(list->current, list->first);   // the first item also becomes current
    EXPECT_EQ(FindInList(list, a), list->first);   // a list of one
    AppendToList(&list, b);
    AppendToList(&list, c);
    EXPECT_EQ(GetListCount(list), 3);
    EXPECT_EQ(FindInList(list, c), list->last);   // the last item
    EXPECT_EQ(Walk(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(WalkBack(list), (std::vector<int>{3, 2, 1}));
    // At the end the cursor stays and the answer is null.
    void *data = reinterpret_cast<void *>(1);
    // data starts out non-null, so the check below proves that the call wrote the null.
    EXPECT_EQ(GetNextItem(list, &data), nullptr);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(list->current, list->last);
    // A successful search moves the cursor, which is why the current item is now b.
    EXPECT_EQ(SearchList(list, b), LIST_FOUND);
    EXPECT_EQ(GetCurrItem(list, &data), b);
    int stray = 9;
    // Items are matched by the address of their data, not by the value behind it.
    EXPECT_EQ(SearchList(list, &stray), LIST_NOTFOUND);
    EXPECT_EQ(RemoveFromList(list, &stray), LIST_NOTFOUND);
    EXPECT_EQ(GetListCount(list), 3);
    DestroyList(&list);
    EXPECT_EQ(list, nullptr);
    DestroyList(&list);   // a null list is left alone
}

// Each position is removed in turn, including first and last. With victim 2 the walk must still
// see 1, 2, 3, 4, while the list keeps 1, 3, 4: the step after a removal has to land on the item
// that followed.
TEST(CollectorList, RemovingDuringAWalkNeitherSkipsNorRepeats) {
    for (int victim = 1; victim <= 4; ++victim) {
        ItemList *list = nullptr;
        CreateList(&list);
        for (int i = 1; i <= 4; ++i) AppendToList(&list, NewInt(i));
        std::vector<int> seen;
        void *data = nullptr;
        std::vector<void *> removed;
        // The global GetFirstItem returns an int but GetNextItem a pointer, hence the comparison
        // in the step.
        for (int more = GetFirstItem(list, &data); more; more = GetNextItem(list, &data) != nullptr) {
            const int value = *static_cast<int *>(data);
            seen.push_back(value);
            if (value == victim) {
                EXPECT_EQ(RemoveFromList(list, nullptr), LIST_OK);   // the current item
                removed.push_back(data);
            }
        }
        EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4})) << "victim " << victim;
        std::vector<int> left;
        for (int i = 1; i <= 4; ++i)
            if (i != victim) left.push_back(i);
        EXPECT_EQ(Walk(list), left);
        EXPECT_EQ(WalkBack(list), std::vector<int>(left.rbegin(), left.rend()));
        EXPECT_EQ(GetListCount(list), 3);
        for (void *d : removed) std::free(d);   // removing does not free the data
        DestroyList(&list);
    }
}

TEST(CollectorList, RemovingTheOnlyItemEmptiesTheList) {
    ItemList *list = nullptr;
    int *a = NewInt(5);
    AppendToList(&list, a);   // a missing list is made
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(RemoveFromList(list, a), LIST_OK);
    EXPECT_EQ(list->first, nullptr);
    EXPECT_EQ(list->last, nullptr);
    EXPECT_EQ(list->current, nullptr);
    EXPECT_EQ(GetFirstItem(list, nullptr), 0);
    std::free(a);
    DestroyList(&list);
}

// The last argument picks the side of the cursor: 1 inserts before it, 0 after it. SearchList
// places the cursor first wherever the side matters.
TEST(CollectorList, InsertBesideTheCursor) {
    ItemList *list = nullptr;
    CreateList(&list);
    InsertInList(&list, NewInt(2), 1);            // empty: first, last and current
    InsertInList(&list, NewInt(1), 1);            // before the first: becomes first
    EXPECT_EQ(*static_cast<int *>(list->first->data), 1);
    SearchList(list, list->last->data);
    InsertInList(&list, NewInt(3), 0);            // after the last: becomes last
    EXPECT_EQ(*static_cast<int *>(list->last->data), 3);
    SearchList(list, list->first->next->data);    // on 2
    InsertInList(&list, NewInt(25), 0);
    // Placed again, so the next insert does not depend on where the last one left the cursor.
    SearchList(list, list->first->next->data);    // on 2 again
    InsertInList(&list, NewInt(15), 1);
    EXPECT_EQ(Walk(list), (std::vector<int>{1, 15, 2, 25, 3}));
    EXPECT_EQ(WalkBack(list), (std::vector<int>{3, 25, 2, 15, 1}));
    EXPECT_EQ(GetListCount(list), 5);
    DestroyList(&list);
}

TEST(CollectorList, TraverseAndDestroyItem) {
    ItemList *list = nullptr;
    for (int i = 1; i <= 3; ++i) AppendToList(&list, NewInt(i));
    int sum = 0;
    TraverseList(
        list, [](void *data, void *arg) { *static_cast<int *>(arg) += *static_cast<int *>(data); }, &sum);
    EXPECT_EQ(sum, 6);
    // This item is never linked into the list, so it has to be destroyed on its own.
    ListItem *item = CreateItem(NewInt(7));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(DestroyItem(item), LIST_OK);   // frees the data too (the sanitizer checks the leak)
    DestroyList(&list);
}

// The pid stands first, and GetFromProcList finds it there with no reader set.
struct ProcEntry {
    int pid;
    const char *name;
};

TEST(ProcessTable, BucketsAndLookup) {
    // The buckets match the remainder by 512 here and by 64 in rta_list: 513 and 65 both give 1.
    EXPECT_EQ(GetIndex(513), 1);
    EXPECT_EQ(GetIndex(512), 0);
    EXPECT_EQ(rta_list::GetIndex(65), 1);
    EXPECT_EQ(rta_list::GetIndex(64), 0);
    ItemList *bucket = nullptr;
    // All three leave remainder 1 by 512, so they would share a bucket and the lookup has to
    // compare pids.
    for (int pid : {1, 513, 1025}) {
        auto *entry = static_cast<ProcEntry *>(std::calloc(1, sizeof(ProcEntry)));
        entry->pid = pid;
        AppendToList(&bucket, entry);
    }
    auto *found = static_cast<ProcEntry *>(GetFromProcList(bucket, 513));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->pid, 513);
    EXPECT_EQ(GetCurrItem(bucket, nullptr), found);   // the cursor stays on the entry found
    EXPECT_EQ(GetFromProcList(bucket, 2), nullptr);
    // The reader adds 1, so the entry with pid 1 now answers to 2, which was not found a line
    // earlier.
    ItemListSetPidOf([](const void *e) { return static_cast<const ProcEntry *>(e)->pid + 1; });
    EXPECT_NE(GetFromProcList(bucket, 2), nullptr);
    ItemListSetPidOf(nullptr);
    DestroyList(&bucket);
}

// At namespace scope because the logging lambda that raises it captures nothing.
int failed_logs = 0;

TEST(CollectorList, AllocationFailureIsLoggedAndLeavesTheListAlone) {
    ItemList *list = nullptr;
    AppendToList(&list, NewInt(1));
    ItemListSetHooks({[](std::size_t) -> void * { return nullptr; }, nullptr,
                      [](const char *text) {
                          EXPECT_STREQ(text, "zkdunix : alloc failed zkdu_list:create_item\n");
                          ++failed_logs;
                      }});
    // May live on the stack because both calls fail: the list never takes it, so DestroyList will
    // not try to free it.
    int value = 3;
    EXPECT_EQ(AppendToList(&list, &value), LIST_NOMEM);
    EXPECT_EQ(InsertInList(&list, &value, 1), LIST_NOMEM);
    EXPECT_EQ(failed_logs, 2);
    EXPECT_EQ(GetListCount(list), 1);
    // Put back before DestroyList, which has a real block to release, and for the tests that
    // follow.
    ItemListSetHooks({[](std::size_t size) { return std::calloc(1, size); }, [](void *block) { std::free(block); },
                      [](const char *text) { std::fputs(text, stderr); }});
    DestroyList(&list);
}

// These calls answer 1 or 0 and hand items back through a pointer argument, where the global ones
// return LIST_ codes or pointers.
TEST(RealTimeAgentList, OwnResultConventions) {
    ItemList *list = nullptr;
    ASSERT_EQ(rta_list::CreateList(&list), 1);
    int *a = NewInt(1), *b = NewInt(2);
    EXPECT_EQ(rta_list::AppendToList(&list, a), 1);
    EXPECT_EQ(rta_list::AppendToList(&list, b), 1);
    ListItem *item = nullptr;
    EXPECT_EQ(rta_list::FindInList(list, b, &item), 1);
    EXPECT_EQ(item, list->last);
    int stray = 0;
    EXPECT_EQ(rta_list::FindInList(list, &stray, &item), 0);
    EXPECT_EQ(item, nullptr);
    void *data = nullptr;
    EXPECT_EQ(rta_list::GetFirstItem(list, &data), 1);
    EXPECT_EQ(data, a);
    EXPECT_EQ(rta_list::GetNextItem(list, &data), 1);
    EXPECT_EQ(data, b);
    EXPECT_EQ(rta_list::GetNextItem(list, &data), 0);
    EXPECT_EQ(rta_list::RemoveFromList(list, &stray), 0);
    EXPECT_EQ(rta_list::RemoveFromList(list, a), 1);   // RemoveItem lowers the count itself
    EXPECT_EQ(rta_list::GetListCount(list), 1);
    std::free(a);
    ListItem *empty = nullptr;
    ASSERT_EQ(rta_list::CreateItem(nullptr, &empty), 1);
    EXPECT_EQ(rta_list::DestroyItem(empty), 1);   // no data to free
    EXPECT_EQ(rta_list::DestroyItem(nullptr), 0);
    // Takes the list itself, not its address, so list is not set to null and must not be used
    // afterwards.
    EXPECT_EQ(rta_list::DestroyList(list), 1);
    EXPECT_EQ(rta_list::DestroyList(nullptr), 0);
}

}  // namespace

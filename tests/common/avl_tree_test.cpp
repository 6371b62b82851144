/*
 * Exercises a threaded AVL tree: insertion, lookup, removal, two kinds of walk and deletion, with
 * integer keys except for one test with strings. Small helpers carry node ownership: insert_int
 * allocates and inserts, remove_int removes and frees, and walk lists the keys in order.
 * TreeIsSound is the common check; it works out heights by recursion and compares balance codes,
 * key order and threads with what the shape demands. Further tests use a broken comparator and a
 * failing allocator, and the last runs random operations beside a std::map and compares both after
 * each step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "lib_avltree.h"
#include "lib_memory.h"

namespace {

// Copies the key out with memcpy because the node holds it as untyped bytes. It reads eight bytes,
// so it fits only trees built with integer keys, not the string tree further down.
std::int64_t key_of(const Tnode *node) {
    std::int64_t key = 0;
    std::memcpy(&key, node->key, sizeof key);
    return key;
}

// Checks order, heights against the balance codes and every thread; answers
// the height and appends the nodes in order.
int check_subtree(const Tnode *node, std::vector<const Tnode *> &order, ::testing::AssertionResult &result) {
    // An empty subtree has height 0, so a leaf has height 1.
    if (!node) return 0;
    const int left = check_subtree(node->left, order, result);
    // Appending between the two recursive calls is what makes the list in-order; TreeIsSound
    // relies on that for its key and thread checks.
    order.push_back(node);
    const int right = check_subtree(node->right, order, result);
    // The balance code is the height difference shifted by one: 0 is deeper on the left, 1 even, 2
    // deeper on the right. Heights 2 and 1 want 1 - 2 + 1 = 0. A value outside 0 to 2 breaks the
    // AVL rule, whatever the node stores.
    const std::int64_t want = right - left + 1;
    // A failure does not end the recursion, so height and node list are still completed; when
    // several nodes are wrong, the last one reached overwrites the message.
    if (want < 0 || want > 2 || node->balance != want)
        result = ::testing::AssertionFailure() << "node " << key_of(node) << " heights " << left << "/" << right
                                               << " balance " << node->balance;
    return 1 + (left > right ? left : right);
}

::testing::AssertionResult TreeIsSound(const Tnode *root, int *height = nullptr) {
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    std::vector<const Tnode *> order;
    const int h = check_subtree(root, order, result);
    // Handed out before the result is looked at, so the caller gets the height even when a balance
    // code is wrong.
    if (height) *height = h;
    if (!result) return result;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Tnode *node = order[i];
        // Strictly ascending, so equal neighbours fail too. The last node has no successor to
        // compare with.
        if (i + 1 < order.size() && key_of(node) >= key_of(order[i + 1]))
            return ::testing::AssertionFailure() << "keys out of order at " << key_of(node);
        // A thread leads to the in-order successor, but only from a node without a right child;
        // otherwise it must be null, and so must the last node's. With root 2 and leaves 1 and 3,
        // only node 1 has a thread, and it points to 2.
        const Tnode *want = node->right || i + 1 == order.size() ? nullptr : order[i + 1];
        if (node->thread != want)
            return ::testing::AssertionFailure() << "thread of " << key_of(node) << " wrong";
    }
    return ::testing::AssertionSuccess();
}

// Serves both kinds of walk; the untyped argument must be a vector of 64-bit keys. Answer 7 would
// stop TreeTraverse at the first node, so a result of 1 with this callback means no node was
// visited.
int collect_keys(Tnode *node, void *arg) {
    static_cast<std::vector<std::int64_t> *>(arg)->push_back(key_of(node));
    return 7;   // ignored by the threaded walk
}

std::vector<std::int64_t> walk(Tnode *root) {
    std::vector<std::int64_t> keys;
    BtreeTraverse(&root, collect_keys, &keys);
    return keys;
}

// Allocates and inserts one integer key; answers the insertion's status.
int insert_int(Tnode **root, std::int64_t key, Tnode **made = nullptr) {
    // The node gets its own copy of the key, so the address of a parameter is good enough here.
    Tnode *node = nullptr;
    int status = TnodeAllocate(&node, &key, sizeof key);
    if (status != LIB_TREE_OK) return status;
    int grown = 0;
    status = TnodeInsert(node, root, sizeof key, IntCompare, &grown, nullptr);
    // The tree does not take over a rejected node, so it is freed here. Freeing also nulls the
    // pointer, and that null is what made receives after a failed insertion; after a failed
    // allocation made is not written.
    if (status != LIB_TREE_OK) TnodeDeallocate(&node, nullptr);
    if (made) *made = node;
    return status;
}

int remove_int(Tnode **root, std::int64_t key) {
    int shrunk = 0;
    Tnode *removed = nullptr;
    const int status = TreeNodeRemove(root, &key, sizeof key, IntCompare, &shrunk, &removed);
    if (status == LIB_TREE_OK) {
        // The removed node now belongs to the caller. It must come back without children or
        // thread, because a leftover link would still lead into the live tree.
        EXPECT_EQ(key_of(removed), key);
        EXPECT_EQ(removed->left, nullptr);
        EXPECT_EQ(removed->right, nullptr);
        EXPECT_EQ(removed->thread, nullptr);
        // No release function is passed: the random test keeps plain numbers in the data pointer,
        // which must not be freed.
        TnodeDeallocate(&removed, nullptr);
    } else {
        EXPECT_EQ(removed, nullptr);
    }
    return status;
}

// Without rotations seven ascending keys would form a chain of height 7. Rebalanced, they fill
// three levels exactly, 1 + 2 + 4 nodes, with the middle key 4 at the root.
TEST(AvlTree, AscendingInsertionsBalanceAndWalkInOrder) {
    Tnode *root = nullptr;
    for (std::int64_t k = 1; k <= 7; ++k) ASSERT_EQ(insert_int(&root, k), LIB_TREE_OK);
    int height = 0;
    ASSERT_TRUE(TreeIsSound(root, &height));
    EXPECT_EQ(height, 3);
    EXPECT_EQ(key_of(root), 4);
    EXPECT_EQ(walk(root), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7}));
    TreeDelete(&root, nullptr);
    EXPECT_EQ(root, nullptr);
}

TEST(AvlTree, DuplicateLeavesTreeUnchanged) {
    Tnode *root = nullptr;
    for (std::int64_t k : {5, 3, 8, 1}) ASSERT_EQ(insert_int(&root, k), LIB_TREE_OK);
    // The balance codes in key order serve as a fingerprint of the shape. For keys 1, 3, 5, 8 they
    // are 1, 0, 0, 1: node 3 has only a left child, and root 5 is deeper on the left.
    std::vector<std::int64_t> balances;
    BtreeTraverse(
        &root,
        [](Tnode *n, void *arg) {
            static_cast<std::vector<std::int64_t> *>(arg)->push_back(n->balance);
            return 1;
        },
        &balances);
    Tnode *dup = nullptr;
    std::int64_t key = 3;
    ASSERT_EQ(TnodeAllocate(&dup, &key, sizeof key), LIB_TREE_OK);
    // Starts at 1 so that the 0 expected below must have been written by the insertion.
    int grown = 1;
    EXPECT_EQ(TnodeInsert(dup, &root, sizeof key, IntCompare, &grown, nullptr), LIB_TREE_DUPLICATE);
    EXPECT_EQ(grown, 0);
    std::vector<std::int64_t> after;
    BtreeTraverse(
        &root,
        [](Tnode *n, void *arg) {
            static_cast<std::vector<std::int64_t> *>(arg)->push_back(n->balance);
            return 1;
        },
        &after);
    EXPECT_EQ(after, balances);
    EXPECT_TRUE(TreeIsSound(root));
    TnodeDeallocate(&dup, nullptr);   // the rejected node stays the caller's
    TreeDelete(&root, nullptr);
}

TEST(AvlTree, LookupAndWalksOfEmptyAndSingleTrees) {
    Tnode *root = nullptr;
    Tnode *found = reinterpret_cast<Tnode *>(&root);   // must be cleared
    std::int64_t key = 9;
    EXPECT_EQ(TreeLookup(root, &key, sizeof key, IntCompare, &found), LIB_TREE_ABSENT);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(walk(root), std::vector<std::int64_t>{});
    // collect_keys answers 7, so the 1 shows that the walk of an empty tree ends without a call.
    EXPECT_EQ(TreeTraverse(root, collect_keys), 1);
    EXPECT_EQ(remove_int(&root, 9), LIB_TREE_ABSENT);

    ASSERT_EQ(insert_int(&root, 9), LIB_TREE_OK);
    EXPECT_EQ(walk(root), std::vector<std::int64_t>{9});
    EXPECT_EQ(TreeLookup(root, &key, sizeof key, IntCompare, &found), LIB_TREE_OK);
    EXPECT_EQ(found, root);
    key = 10;
    EXPECT_EQ(TreeLookup(root, &key, sizeof key, IntCompare, &found), LIB_TREE_ABSENT);
    TreeDelete(&root, nullptr);
}

TEST(AvlTree, RemovingTheRootOfThreeNodesPromotesItsPredecessor) {
    Tnode *root = nullptr;
    for (std::int64_t k : {2, 1, 3}) ASSERT_EQ(insert_int(&root, k), LIB_TREE_OK);
    ASSERT_EQ(remove_int(&root, 2), LIB_TREE_OK);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(key_of(root), 1);
    // Key 3 stays in place, so the new root has balance code 1 - 0 + 1 = 2, which TreeIsSound
    // accepts.
    ASSERT_NE(root->right, nullptr);
    EXPECT_EQ(key_of(root->right), 3);
    EXPECT_TRUE(TreeIsSound(root));
    EXPECT_EQ(walk(root), (std::vector<std::int64_t>{1, 3}));
    TreeDelete(&root, nullptr);
}

TEST(AvlTree, DeleteReleasesEveryDataPointerOnce) {
    // Static so that the lambda can count without capturing anything, which keeps it convertible
    // to a plain function pointer. The reset below lets the test run again in the same process.
    static int releases;
    releases = 0;
    auto release = [](void **data) {
        ++releases;
        LibVfree(data);
    };
    Tnode *root = nullptr;
    for (std::int64_t k = 0; k < 50; ++k) {
        Tnode *node = nullptr;
        // 7 and 50 share no factor, so k * 7 % 50 gives each key from 0 to 49 once, in the order
        // 0, 7, 14 and so on, and no insertion meets a duplicate.
        ASSERT_EQ(insert_int(&root, k * 7 % 50, &node), LIB_TREE_OK);
        if (k % 5) node->data = LibValloc(16);   // every fifth node without data
    }
    TreeDelete(&root, release);
    // The 10 nodes with k divisible by 5 have a null data pointer; the release function is
    // expected for the other 40 only.
    EXPECT_EQ(releases, 40);
    EXPECT_EQ(root, nullptr);

    Tnode *single = nullptr;
    std::int64_t key = 1;
    ASSERT_EQ(TnodeAllocate(&single, &key, sizeof key), LIB_TREE_OK);
    single->data = LibValloc(8);
    TnodeDeallocate(&single, release);
    EXPECT_EQ(releases, 41);
    EXPECT_EQ(single, nullptr);
}

TEST(AvlTree, TreeTraverseStopsAtTheFirstOtherAnswer) {
    Tnode *root = nullptr;
    for (std::int64_t k = 1; k <= 10; ++k) ASSERT_EQ(insert_int(&root, k), LIB_TREE_OK);
    struct Seen {
        std::vector<std::int64_t> keys;
    } seen;
    // An answer of 1 tells the walk to go on. At key 4 the callback gives 9, which ends the walk
    // and becomes its result; key 4 is recorded, keys 5 to 10 are not visited.
    const int answer = TreeTraverse(
        root,
        [](Tnode *n, void *arg) {
            auto *s = static_cast<Seen *>(arg);
            s->keys.push_back(key_of(n));
            return key_of(n) == 4 ? 9 : 1;
        },
        &seen);
    EXPECT_EQ(answer, 9);
    EXPECT_EQ(seen.keys, (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(TreeTraverse(root, [](Tnode *, void *) { return 1; }), 1);
    TreeDelete(&root, nullptr);
}

TEST(AvlTree, ComparatorErrorsArePassedBackAndChangeNothing) {
    Tnode *root = nullptr;
    for (std::int64_t k : {10, 5, 15}) ASSERT_EQ(insert_int(&root, k), LIB_TREE_OK);
    // Reports an error instead of an order. The tree must hold nodes here, since an empty one
    // gives nothing to compare.
    const TreeCompare broken = [](const void *, const void *, std::size_t) { return -5; };
    std::int64_t key = 7;
    // Points at a real node beforehand, so the null below proves that a failed lookup clears it.
    Tnode *found = root;
    EXPECT_EQ(TreeLookup(root, &key, sizeof key, broken, &found), -5);
    EXPECT_EQ(found, nullptr);

    Tnode *node = nullptr;
    ASSERT_EQ(TnodeAllocate(&node, &key, sizeof key), LIB_TREE_OK);
    int grown = 0;
    EXPECT_EQ(TnodeInsert(node, &root, sizeof key, broken, &grown, nullptr), -5);
    TnodeDeallocate(&node, nullptr);

    int shrunk = 0;
    Tnode *removed = root;
    // Key 10 is in the tree, so only the comparator's error keeps it from being removed.
    key = 10;
    EXPECT_EQ(TreeNodeRemove(&root, &key, sizeof key, broken, &shrunk, &removed), -5);
    EXPECT_EQ(removed, nullptr);
    EXPECT_EQ(walk(root), (std::vector<std::int64_t>{5, 10, 15}));
    EXPECT_TRUE(TreeIsSound(root));
    TreeDelete(&root, nullptr);
}

// Allocations failing_calloc still grants. Refused calls count it below zero, so it stays
// exhausted until it is set again.
int allocations_left;
void *failing_calloc(std::size_t count, std::size_t size) {
    // The comparison uses the value before the decrement: with 1 left the first call passes and
    // the second gets null, with 0 the first already fails.
    if (allocations_left-- <= 0) return nullptr;
    return std::calloc(count, size);
}

TEST(AvlTree, AllocationFailureAnswersOutOfMemory) {
    for (int succeed : {0, 1}) {   // the node fails, then the key copy
        allocations_left = succeed;
        // The old allocator must be put back for later tests. The checks in between are of the
        // EXPECT kind, which carry on after a failure; an ASSERT would return early and leave the
        // failing one in place.
        const TreeAllocFunction old = TreeSetAllocator(failing_calloc);
        Tnode *node = reinterpret_cast<Tnode *>(&allocations_left);
        std::int64_t key = 3;
        EXPECT_EQ(TnodeAllocate(&node, &key, sizeof key), LIB_TREE_NOMEM) << succeed;
        EXPECT_EQ(node, nullptr);
        TreeSetAllocator(old);
    }
}

TEST(AvlTree, StringKeysCopiedAndOrderedByBytes) {
    Tnode *root = nullptr;
    std::string names[] = {"sshd", "init", "Xorg", "bash", "zsh", "init2"};
    for (std::string &name : names) {
        Tnode *node = nullptr;
        // The size counts the terminating zero, so "init" is stored as 5 bytes and "init2" as 6.
        // The zero sorts below any letter or digit, which puts the shorter name first, and it lets
        // the key be read back as a C string.
        ASSERT_EQ(TnodeAllocate(&node, name.c_str(), name.size() + 1), LIB_TREE_OK);
        int grown = 0;
        ASSERT_EQ(TnodeInsert(node, &root, name.size() + 1, StrCompare, &grown, nullptr), LIB_TREE_OK);
        name = "changed";   // the tree holds its own copy
    }
    std::vector<std::string> seen;
    BtreeTraverse(
        &root,
        [](Tnode *n, void *arg) {
            static_cast<std::vector<std::string> *>(arg)->emplace_back(static_cast<const char *>(n->key));
            return 1;
        },
        &seen);
    // Byte order puts upper case before lower case, hence "Xorg" first.
    EXPECT_EQ(seen, (std::vector<std::string>{"Xorg", "bash", "init", "init2", "sshd", "zsh"}));
    Tnode *found = nullptr;
    EXPECT_EQ(TreeLookup(root, "init2", 6, StrCompare, &found), LIB_TREE_OK);
    EXPECT_STREQ(static_cast<const char *>(found->key), "init2");
    EXPECT_EQ(TreeLookup(root, "ini", 4, StrCompare, &found), LIB_TREE_ABSENT);
    TreeDelete(&root, nullptr);
}

// Random insertions, removals and lookups against std::map, with every
// invariant checked after every step.
TEST(AvlTree, RandomOperationsMatchAnOrderedMap) {
    for (unsigned seed : {1u, 2u, 3u, 42u}) {
        std::mt19937 rng(seed);
        // Range 64 leaves only 129 possible keys, so 4000 steps often meet duplicates and present
        // keys. Seed 42 draws from 4001 keys and lets the tree grow larger.
        const std::int64_t range = seed == 42u ? 2000 : 64;
        std::uniform_int_distribution<std::int64_t> keys(-range, range);
        // Draws 0 to 4 insert, 5 to 8 remove and 9 looks up.
        std::uniform_int_distribution<int> op(0, 9);
        std::map<std::int64_t, std::int64_t> model;
        Tnode *root = nullptr;
        for (int step = 0; step < 4000; ++step) {
            const std::int64_t key = keys(rng);
            const int what = op(rng);
            if (what < 5) {
                Tnode *node = nullptr;
                const int status = insert_int(&root, key, &node);
                // The model still shows the state before this step, since it is updated only after
                // the status has been checked.
                if (model.count(key)) {
                    ASSERT_EQ(status, LIB_TREE_DUPLICATE);
                } else {
                    ASSERT_EQ(status, LIB_TREE_OK);
                    // Keeps a number in the pointer itself, to show that data stays with its key
                    // through rotations and removals. It is no address and must not be
                    // dereferenced.
                    node->data = reinterpret_cast<void *>(static_cast<std::intptr_t>(key * 3));
                    model[key] = key * 3;
                }
            } else if (what < 9) {
                const int status = remove_int(&root, key);
                // erase answers how many entries went, 1 or 0, so one call updates the model and
                // tells which status to expect.
                ASSERT_EQ(status, model.erase(key) ? LIB_TREE_OK : LIB_TREE_ABSENT);
            } else {
                Tnode *found = nullptr;
                const int status = TreeLookup(root, &key, sizeof key, IntCompare, &found);
                auto it = model.find(key);
                ASSERT_EQ(status, it == model.end() ? LIB_TREE_ABSENT : LIB_TREE_OK);
                if (found) {
                    EXPECT_EQ(reinterpret_cast<std::intptr_t>(found->data), it->second);
                }
            }
            int height = 0;
            ASSERT_TRUE(TreeIsSound(root, &height)) << "seed " << seed << " step " << step;
            // AVL height bound: h < 1.4405 log2(n + 2)
            if (!model.empty()) {
                // With 7 keys the bound is 1.4405 * log2(9), about 4.57, so height 4 passes and 5
                // fails.
                ASSERT_LT(height, 1.4405 * std::log2(model.size() + 2.0));
            }
            std::vector<std::int64_t> want;
            for (const auto &[k, v] : model) want.push_back(k);
            ASSERT_EQ(walk(root), want);
        }
        // Drain the tree completely through removals.
        while (!model.empty()) {
            // A random offset into the model picks the key, so removals are not tied to one end of
            // the tree. The entry is erased after the tree's removal because it->first supplies
            // the key.
            const auto it = std::next(model.begin(), static_cast<long>(rng() % model.size()));
            ASSERT_EQ(remove_int(&root, it->first), LIB_TREE_OK);
            model.erase(it);
            ASSERT_TRUE(TreeIsSound(root));
        }
        // Removing the last node must write null through the root pointer; no TreeDelete runs here
        // to do it.
        EXPECT_EQ(root, nullptr);
    }
}

}  // namespace

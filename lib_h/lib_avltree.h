// Height-balanced binary search tree with right threads: a node without a
// right child names its in-order successor, so a whole tree can be walked in
// ascending key order without recursion or a stack. Keys are copied into the
// nodes; each node carries one data pointer for the caller.
#pragma once

#include <cstddef>
#include <cstdint>

// Status codes of the tree functions and of the callers' find-or-create
// functions built on them.
enum : int {
    LIB_TREE_OK = 1,          // found, inserted or done
    LIB_TREE_ABSENT = 2,
    LIB_TREE_DUPLICATE = 3,
    LIB_TREE_NOMEM = 4,
    LIB_TREE_CREATED = 5,     // answered by find-or-create functions
};

// Balance codes kept in Tnode::balance.
enum : std::int64_t {
    LIB_TREE_LEFT_HIGH = 0,
    LIB_TREE_EVEN = 1,
    LIB_TREE_RIGHT_HIGH = 2,
};

struct Tnode {
    Tnode *left;            // smaller keys
    Tnode *right;           // larger keys
    Tnode *thread;          // in-order successor when right is null; else null
    void *key;              // the node's own zero-filled copy of the key
    void *data;             // the caller's data, null at allocation
    std::int64_t balance;   // LIB_TREE_LEFT_HIGH, LIB_TREE_EVEN or LIB_TREE_RIGHT_HIGH
};

// Comparator: -1 when `key` sorts before `node_key`, 0 when equal, 1 after.
// Any other answer stops a lookup, insertion or removal and is passed back.
using TreeCompare = int (*)(const void *key, const void *node_key, std::size_t key_len);
// Called once per node by the walks; BtreeTraverse ignores its answer.
using BtreeVisitor = int (*)(Tnode *node, void *arg);
// Releases a node's data: receives the address of the data pointer and must
// leave it null (LibVfree<void> does).
using TreeRelease = void (*)(void **data);

// 64-bit signed integers (key length 8).
int IntCompare(const void *key, const void *node_key, std::size_t key_len);
// NUL-terminated strings by their bytes (key length: string length plus 1).
int StrCompare(const void *key, const void *node_key, std::size_t key_len);

// A zeroed node holding a copy of key_len bytes of `key`, stored in *node.
// LIB_TREE_OK, or LIB_TREE_NOMEM (and *node null) when an allocation fails.
int TnodeAllocate(Tnode **node, const void *key, std::size_t key_len);

// LIB_TREE_OK with *found the node whose key compares equal; LIB_TREE_ABSENT
// with *found null; any other comparator answer is passed back (*found null).
int TreeLookup(Tnode *root, const void *key, std::size_t key_len, TreeCompare compare, Tnode **found);

// Inserts an allocated node. Callers pass the tree's root link, the address
// of a flag (set when the subtree grew) and a null parent. LIB_TREE_OK;
// LIB_TREE_DUPLICATE when an equal key exists (the tree is unchanged and the
// node stays the caller's); any other comparator answer is passed back.
int TnodeInsert(Tnode *node, Tnode **link, std::size_t key_len, TreeCompare compare, int *grown,
                Tnode *parent);

// Unlinks the node whose key compares equal and hands it back in *removed,
// not freed, with its links cleared. LIB_TREE_OK; LIB_TREE_ABSENT with
// *removed null; any other comparator answer is passed back.
int TreeNodeRemove(Tnode **link, const void *key, std::size_t key_len, TreeCompare compare, int *shrunk,
                   Tnode **removed);

// Calls visitor(node, arg) for every node in ascending key order by
// following the threads; nodes must not be inserted or removed meanwhile.
// Always LIB_TREE_OK.
int BtreeTraverse(Tnode **root, BtreeVisitor visitor, void *arg);

// Recursive in-order walk that stops at the first visitor answer other than
// 1 and passes it back; 1 when every answer was 1 or the tree is empty.
int TreeTraverse(Tnode *root, BtreeVisitor visitor, void *arg = nullptr);

// Frees every node (post-order): the release function gets the address of
// each data pointer that is not null, then the key copy and the node are
// freed. The root pointer is left null.
void TreeDelete(Tnode **root, TreeRelease release);

// Releases one node's data (when still not null), its key copy and the node,
// and clears the link.
void TnodeDeallocate(Tnode **link, TreeRelease release);

// Where nodes and key copies come from: calloc-like (count, size), null on
// failure. Tests install a failing one; null restores the system allocator.
using TreeAllocFunction = void *(*)(std::size_t count, std::size_t size);
TreeAllocFunction TreeSetAllocator(TreeAllocFunction allocator);

// Right-threaded AVL tree. Balancing follows Adelson-Velsky and Landis
// (1962) as told by Wirth, "Algorithms + Data Structures = Programs"
// (1976), section 4.4: insertion and deletion carry a grown/shrunk flag back
// up the path and rotate where a subtree gets two levels out of balance.
// Every rotation keeps the threads: a node that loses its right child
// threads to its new successor, a node that gains one drops its thread.
#include "lib_avltree.h"

#include <cstdlib>
#include <cstring>

namespace {

// Null selects std::calloc. A replacement must hand out zeroed memory that std::free accepts:
// TnodeAllocate sets only the key and the balance of a new node, and nodes and keys are released
// with std::free.
TreeAllocFunction tree_allocator = nullptr;

void *tree_alloc(std::size_t count, std::size_t size) {
    return tree_allocator ? tree_allocator(count, size) : std::calloc(count, size);
}

// Tells an ordering from an error a compare function answers. Any other value ends the operation
// and reaches the caller unchanged.
bool tree_is_status(int answer) { return answer == -1 || answer == 0 || answer == 1; }

// The left side of *link is two levels higher. Answers true when the
// subtree's height decreased.
bool tree_rotate_l_to_r(Tnode **link) {
    Tnode *a = *link;
    Tnode *b = a->left;
    // The inner grandchild is the high one, so one rotation would not level the tree; c rises
    // above both. With a=30, b=10 and c=20, 20 ends on top of 10 and 30.
    if (b->balance == LIB_TREE_RIGHT_HIGH) {
        Tnode *c = b->right;
        a->left = c->right;
        b->right = c->left;
        b->thread = b->right ? nullptr : c;
        c->left = b;
        c->right = a;
        c->thread = nullptr;
        // The balances follow from where c's subtrees went: the left one to b, the right one to a.
        // If c was left high, a received the lower subtree and is now right high, while b is even.
        switch (c->balance) {
        case LIB_TREE_LEFT_HIGH: a->balance = LIB_TREE_RIGHT_HIGH; b->balance = LIB_TREE_EVEN; break;
        case LIB_TREE_EVEN: a->balance = LIB_TREE_EVEN; b->balance = LIB_TREE_EVEN; break;
        default: a->balance = LIB_TREE_EVEN; b->balance = LIB_TREE_LEFT_HIGH; break;
        }
        c->balance = LIB_TREE_EVEN;
        *link = c;
        return true;
    }
    a->left = b->right;
    b->right = a;
    b->thread = nullptr;
    *link = b;
    if (b->balance == LIB_TREE_LEFT_HIGH) {
        a->balance = LIB_TREE_EVEN;
        b->balance = LIB_TREE_EVEN;
        return true;
    }
    // b even: happens only while removing
    a->balance = LIB_TREE_LEFT_HIGH;
    // b keeps a side one level higher, so the subtree is as high as before the removal and the
    // false answer ends rebalancing further up.
    b->balance = LIB_TREE_RIGHT_HIGH;
    return false;
}

// The right side of *link is two levels higher (the mirror of the above).
bool tree_rotate_r_to_l(Tnode **link) {
    Tnode *a = *link;
    Tnode *b = a->right;
    if (b->balance != LIB_TREE_LEFT_HIGH) {
        a->right = b->left;
        // b's left subtree moved under a. If it was empty, a has no right child and its successor
        // is b.
        a->thread = a->right ? nullptr : b;
        b->left = a;
        *link = b;
        if (b->balance == LIB_TREE_RIGHT_HIGH) {
            a->balance = LIB_TREE_EVEN;
            b->balance = LIB_TREE_EVEN;
            return true;
        }
        // b even: happens only while removing
        a->balance = LIB_TREE_RIGHT_HIGH;
        b->balance = LIB_TREE_LEFT_HIGH;
        return false;
    }
    Tnode *c = b->left;
    a->right = c->left;
    a->thread = a->right ? nullptr : c;
    b->left = c->right;
    c->left = a;
    c->right = b;
    c->thread = nullptr;
    switch (c->balance) {
    case LIB_TREE_LEFT_HIGH: a->balance = LIB_TREE_EVEN; b->balance = LIB_TREE_RIGHT_HIGH; break;
    case LIB_TREE_EVEN: a->balance = LIB_TREE_EVEN; b->balance = LIB_TREE_EVEN; break;
    default: a->balance = LIB_TREE_LEFT_HIGH; b->balance = LIB_TREE_EVEN; break;
    }
    c->balance = LIB_TREE_EVEN;
    *link = c;
    return true;
}

// The right side of *link became one level lower; *shrunk says whether the
// whole subtree did.
void tree_check_l_to_r(Tnode **link, int *shrunk) {
    Tnode *a = *link;
    // Left high would now be two levels out, so it rotates. An even node only tips and keeps its
    // height, which stops the climb. A right high node evens out and is one level lower, so the
    // parent must check too.
    switch (a->balance) {
    case LIB_TREE_LEFT_HIGH: *shrunk = tree_rotate_l_to_r(link); break;
    case LIB_TREE_EVEN: a->balance = LIB_TREE_LEFT_HIGH; *shrunk = 0; break;
    default: a->balance = LIB_TREE_EVEN; *shrunk = 1; break;
    }
}

// The left side of *link became one level lower.
void tree_check_r_to_l(Tnode **link, int *shrunk) {
    Tnode *a = *link;
    switch (a->balance) {
    case LIB_TREE_LEFT_HIGH: a->balance = LIB_TREE_EVEN; *shrunk = 1; break;
    case LIB_TREE_EVEN: a->balance = LIB_TREE_RIGHT_HIGH; *shrunk = 0; break;
    default: *shrunk = tree_rotate_r_to_l(link); break;
    }
}

// Cuts the rightmost node out of the subtree at *link into *moved. The node
// left in front of it now precedes the removed node's place, so when it is
// left without a right child it threads to *moved.
void tree_move(Tnode **link, Tnode **moved, int *shrunk) {
    Tnode *a = *link;
    if (a->right) {
        tree_move(&a->right, moved, shrunk);
        if (!a->right) a->thread = *moved;
        if (*shrunk) tree_check_l_to_r(link, shrunk);
        return;
    }
    *moved = a;
    *link = a->left;
    if (a->left) {
        Tnode *last = a->left;
        while (last->right) last = last->right;
        last->thread = a;
    }
    *shrunk = 1;
}

// Descends by key, unlinks the node and rebalances on the way back up, each level acting only if
// *shrunk says its subtree lost a level. The removed node's thread must stay intact until the
// recursion ends, because its parent may still read it. An absent key or a compare error leaves
// the tree unchanged.
int tree_remove(Tnode **link, const void *key, std::size_t key_len, TreeCompare compare, int *shrunk,
                Tnode **removed) {
    Tnode *a = *link;
    if (!a) {
        *shrunk = 0;
        return LIB_TREE_ABSENT;
    }
    const int order = compare(key, a->key, key_len);
    if (!tree_is_status(order)) return order;
    if (order < 0) {
        const int answer = tree_remove(&a->left, key, key_len, compare, shrunk, removed);
        if (answer == LIB_TREE_OK && *shrunk) tree_check_r_to_l(link, shrunk);
        return answer;
    }
    if (order > 0) {
        const int answer = tree_remove(&a->right, key, key_len, compare, shrunk, removed);
        if (answer == LIB_TREE_OK) {
            // A right subtree that was a single node is gone: this node's
            // successor is now the removed node's successor.
            if (!a->right) a->thread = (*removed)->thread;
            if (*shrunk) tree_check_l_to_r(link, shrunk);
        }
        return answer;
    }

    *removed = a;
    if (!a->right) {
        *link = a->left;
        if (a->left) {
            Tnode *last = a->left;
            while (last->right) last = last->right;
            // The rightmost node of the left subtree preceded the removed node, so it inherits
            // that node's successor.
            last->thread = a->thread;
        }
        *shrunk = 1;
    } else if (!a->left) {
        *link = a->right;
        *shrunk = 1;
    } else {
        // With two children, the in-order predecessor is relinked into the place; no key or data
        // is copied, so pointers to the other nodes stay valid.
        Tnode *pred = nullptr;
        tree_move(&a->left, &pred, shrunk);
        // Read a->left only after tree_move, which may have changed it. Removing 20 from above 10
        // and 30 takes out 10, leaves a->left null, and 10 then gets 30 on its right. The
        // inherited even balance becomes right high in the check below.
        pred->left = a->left;
        pred->right = a->right;
        pred->thread = nullptr;
        pred->balance = a->balance;
        *link = pred;
        if (*shrunk) tree_check_r_to_l(link, shrunk);
    }
    return LIB_TREE_OK;
}

// In-order recursion that stops at the first visitor answer other than 1 and returns it; an empty
// tree answers 1. The right link is read after the visit, so the visitor must not free or relink
// the node.
int tree_walk(Tnode *node, BtreeVisitor visitor, void *arg) {
    if (!node) return 1;
    int answer = tree_walk(node->left, visitor, arg);
    if (answer != 1) return answer;
    answer = visitor(node, arg);
    if (answer != 1) return answer;
    return tree_walk(node->right, visitor, arg);
}

// The release function gets the address of the data pointer and is not called for null data. The
// key is the node's own copy and is freed with it.
void tree_free_node(Tnode *node, TreeRelease release) {
    if (node->data && release) release(&node->data);
    std::free(node->key);
    std::free(node);
}

// Children go first because their links are read from the node itself.
void tree_delete(Tnode *node, TreeRelease release) {
    if (!node) return;
    tree_delete(node->left, release);
    tree_delete(node->right, release);
    tree_free_node(node, release);
}

}  // namespace

// Answers the previous allocator so that a caller can put it back.
TreeAllocFunction TreeSetAllocator(TreeAllocFunction allocator) {
    TreeAllocFunction old = tree_allocator;
    tree_allocator = allocator;
    return old;
}

// Reads eight bytes from both keys whatever the key length, so keys must be stored as 64-bit
// integers. Comparing instead of subtracting avoids overflow.
int IntCompare(const void *key, const void *node_key, std::size_t) {
    std::int64_t a = 0, b = 0;
    std::memcpy(&a, key, sizeof a);
    std::memcpy(&b, node_key, sizeof b);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Ignores the length, so the key length given to TnodeAllocate must include the terminating zero.
// strcmp promises only a sign; a raw answer such as 5 would be taken for an error.
int StrCompare(const void *key, const void *node_key, std::size_t) {
    const int order = std::strcmp(static_cast<const char *>(key), static_cast<const char *>(node_key));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int TnodeAllocate(Tnode **node, const void *key, std::size_t key_len) {
    if (!node) return LIB_TREE_NOMEM;
    *node = nullptr;
    auto *fresh = static_cast<Tnode *>(tree_alloc(1, sizeof(Tnode)));
    if (!fresh) return LIB_TREE_NOMEM;
    // An empty key still gets one byte, since an allocator may answer null for a size of zero and
    // that would look like exhausted memory.
    void *copy = tree_alloc(1, key_len ? key_len : 1);
    if (!copy) {
        std::free(fresh);
        return LIB_TREE_NOMEM;
    }
    if (key && key_len) std::memcpy(copy, key, key_len);
    fresh->key = copy;
    fresh->balance = LIB_TREE_EVEN;
    *node = fresh;
    return LIB_TREE_OK;
}

// Threads are kept apart from the right links, so the descent ends at a null child and never
// climbs back up. `found` may be null when only the answer matters.
int TreeLookup(Tnode *root, const void *key, std::size_t key_len, TreeCompare compare, Tnode **found) {
    Tnode *node = root;
    while (node) {
        const int order = compare(key, node->key, key_len);
        if (order == 0) {
            if (found) *found = node;
            return LIB_TREE_OK;
        }
        if (!tree_is_status(order)) {
            if (found) *found = nullptr;
            return order;
        }
        node = order > 0 ? node->right : node->left;
    }
    if (found) *found = nullptr;
    return LIB_TREE_ABSENT;
}

// Links the caller's node itself. On a duplicate or a compare error it stays unlinked and still
// belongs to the caller. `parent` must be the node that holds `link`, or null at the root.
int TnodeInsert(Tnode *node, Tnode **link, std::size_t key_len, TreeCompare compare, int *grown,
                Tnode *parent) {
    int grown_here = 0;
    if (!grown) grown = &grown_here;
    Tnode *a = *link;
    if (!a) {
        node->left = node->right = node->thread = nullptr;
        node->balance = LIB_TREE_EVEN;
        *link = node;
        *grown = 1;
        if (parent) {
            // A right child comes between its parent and the parent's successor, so it takes over
            // the thread: 25 added to the right of 20, which threads to 30, now threads to 30. A
            // left child is followed by its parent.
            if (link == &parent->right) {
                node->thread = parent->thread;
                parent->thread = nullptr;
            } else {
                node->thread = parent;
            }
        }
        return LIB_TREE_OK;
    }
    const int order = compare(node->key, a->key, key_len);
    if (order == 0) {
        *grown = 0;
        return LIB_TREE_DUPLICATE;
    }
    if (!tree_is_status(order)) {
        *grown = 0;
        return order;
    }
    if (order > 0) {
        const int answer = TnodeInsert(node, &a->right, key_len, compare, grown, a);
        if (answer != LIB_TREE_OK) return answer;
        if (*grown) {
            // Only an even node that tips passes the growth on. A rotation restores the height
            // from before the insertion, so nothing above needs a change.
            switch (a->balance) {
            case LIB_TREE_LEFT_HIGH: a->balance = LIB_TREE_EVEN; *grown = 0; break;
            case LIB_TREE_EVEN: a->balance = LIB_TREE_RIGHT_HIGH; break;
            default: tree_rotate_r_to_l(link); *grown = 0; break;
            }
        }
        return answer;
    }
    const int answer = TnodeInsert(node, &a->left, key_len, compare, grown, a);
    if (answer != LIB_TREE_OK) return answer;
    if (*grown) {
        switch (a->balance) {
        // Inserting 30, 20, 10 ends here: 30 is already left high when 20 reports growth, and the
        // rotation puts 20 on top.
        case LIB_TREE_LEFT_HIGH: tree_rotate_l_to_r(link); *grown = 0; break;
        case LIB_TREE_EVEN: a->balance = LIB_TREE_LEFT_HIGH; break;
        default: a->balance = LIB_TREE_EVEN; *grown = 0; break;
        }
    }
    return answer;
}

// Unlinks the node without freeing it; `removed` hands it to the caller, who can release it with
// TnodeDeallocate. It is set to null when nothing was removed.
int TreeNodeRemove(Tnode **link, const void *key, std::size_t key_len, TreeCompare compare, int *shrunk,
                   Tnode **removed) {
    int shrunk_here = 0;
    if (!shrunk) shrunk = &shrunk_here;
    Tnode *gone = nullptr;
    *shrunk = 0;
    const int answer = link ? tree_remove(link, key, key_len, compare, shrunk, &gone) : LIB_TREE_ABSENT;
    if (answer == LIB_TREE_OK) {
        // Cleared only now, since tree_remove needed the old thread while unwinding.
        gone->left = gone->right = gone->thread = nullptr;
        gone->balance = LIB_TREE_EVEN;
    } else {
        gone = nullptr;
    }
    if (removed) *removed = gone;
    return answer;
}

// Walks in order without recursion and ignores the visitor's answers. With 20 above 10 and 30 it
// visits 10, follows its thread to 20, then goes right to 30, which has neither thread nor right
// child and ends the walk.
int BtreeTraverse(Tnode **root, BtreeVisitor visitor, void *arg) {
    Tnode *current = root ? *root : nullptr;
    while (current) {
        while (current->left) current = current->left;
        visitor(current, arg);
        // A thread leads back up to the node whose left subtree just ended.
        while (current->thread) {
            current = current->thread;
            visitor(current, arg);
        }
        current = current->right;
    }
    return LIB_TREE_OK;
}

// Unlike BtreeTraverse, this walk lets the visitor stop it and reports the answer that did.
int TreeTraverse(Tnode *root, BtreeVisitor visitor, void *arg) { return tree_walk(root, visitor, arg); }

void TreeDelete(Tnode **root, TreeRelease release) {
    if (!root) return;
    tree_delete(*root, release);
    *root = nullptr;
}

// Frees this one node and does not touch its children, so it is meant for a node already out of
// the tree.
void TnodeDeallocate(Tnode **link, TreeRelease release) {
    if (!link || !*link) return;
    tree_free_node(*link, release);
    *link = nullptr;
}

// Connections between view objects: the records and the end objects'
// elements, handed out by two pools that grow a block at a time and never
// give memory back (connections are made and broken often while a
// configuration is edited), and the small text routines.
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "view_private.h"

namespace {

// A pool of items of one type: blocks of N items, and a free list on which
// freed items are reused last freed, first.
template <typename Item, std::size_t N>
class ConnectionsPool {
  public:
    Item *Take() {
        if (free_.empty()) Grow();
        Item *item = free_.back();
        free_.pop_back();
        *item = Item{};
        return item;
    }
    void Give(Item *item) {
        *item = Item{};
        free_.push_back(item);
    }
    int blocks() const { return static_cast<int>(blocks_.size()); }
    int free_items() const { return static_cast<int>(free_.size()); }

  private:
    // A new block's items go on the free list from its start, so its last
    // item is handed out first.
    void Grow() {
        auto block = std::make_unique<std::array<Item, N>>();
        free_.reserve(free_.size() + N);
        for (Item &item : *block) free_.push_back(&item);
        blocks_.push_back(std::move(block));
    }

    std::vector<std::unique_ptr<std::array<Item, N>>> blocks_;
    std::vector<Item *> free_;
};

ConnectionsPool<VwConnectionElement, VW_ELEMENTS_PER_BLOCK> &connections_elements() {
    static ConnectionsPool<VwConnectionElement, VW_ELEMENTS_PER_BLOCK> pool;
    return pool;
}

ConnectionsPool<VwConnectionObj, VW_RECORDS_PER_BLOCK> &connections_records() {
    static ConnectionsPool<VwConnectionObj, VW_RECORDS_PER_BLOCK> pool;
    return pool;
}

// Appends a new element naming the connection to the object's list.
void connections_append(VwObject *object, VwConnectionObj *connection) {
    VwConnectionElement *element = connections_elements().Take();
    element->connection = connection;
    VwConnectionElement **tail = &object->connections;
    while (*tail) tail = &(*tail)->next;
    *tail = element;
    ++object->conn_count;
}

bool connections_joins(const VwConnectionObj *c, const VwObject *other) {
    return c && (c->end_a == other || c->end_b == other);
}

}  // namespace

VwConnectionObj *VwAllocateConnectionObj(VwObject *a, VwObject *b) {
    if (!a || !b) return nullptr;
    VwConnectionObj *connection = connections_records().Take();
    connections_append(a, connection);
    connections_append(b, connection);
    connection->end_a = a;
    connection->end_b = b;
    return connection;
}

VwConnectionObj *VwFindConnectionElements(const VwObject *a, const VwObject *b, VwConnectionElement **element_a,
                                          VwConnectionElement **element_b) {
    if (!a || !b) return nullptr;
    for (VwConnectionElement *e = a->connections; e; e = e->next)
        if (connections_joins(e->connection, b)) {
            if (element_a) *element_a = e;
            break;
        }
    for (VwConnectionElement *e = b->connections; e; e = e->next)
        if (connections_joins(e->connection, a)) {
            if (element_b) *element_b = e;
            return e->connection;
        }
    return nullptr;
}

VwConnectionElement *VwFreeConnectionElement(VwConnectionElement *element, VwObject *object) {
    if (!element || !object) return element;
    for (VwConnectionElement **link = &object->connections; *link; link = &(*link)->next)
        if (*link == element) {
            *link = element->next;
            connections_elements().Give(element);
            return element;
        }
    return element;   // not in the list: left alone
}

VwConnectionObj *VwFreeConnectionRecord(VwConnectionObj *record) {
    if (record) connections_records().Give(record);
    return record;
}

int VwAllowMultipleConnection(const VwObject *, const VwObject *) { return 0; }

VwPoolCounts VwConnectionPoolCounts() {
    return VwPoolCounts{connections_elements().blocks(), connections_records().blocks(),
                        connections_elements().free_items(), connections_records().free_items()};
}

char *reverse(char *text) {
    if (!text) return text;
    std::size_t n = 0;
    while (text[n]) ++n;
    for (std::size_t i = 0; i + 1 < n - i; ++i) std::swap(text[i], text[n - 1 - i]);
    return text;
}

void itoa(int value, char *buffer) {
    if (!buffer) return;
    // The magnitude as an unsigned value, so the most negative int has one.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    std::size_t i = 0;
    do {
        buffer[i++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0) buffer[i++] = '-';
    buffer[i] = '\0';
    reverse(buffer);
}

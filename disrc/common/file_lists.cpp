// The flElement list: named values, newest first.
#include <cstring>

#include "lib_files.h"
#include "lib_memory.h"

// Keeps a singly linked list of names with values, in which new elements go to the head and the
// list owns both elements and names.
flElement *flAllocElement() { return static_cast<flElement *>(LibValloc(sizeof(flElement))); }

int flInsertElement(flElement **list, flElement *element) {
    if (!list || !element) return 0;
    element->next = *list;
    *list = element;
    return 1;
}

// Copies the name, so the caller keeps its own.
flElement *flAllocateAndInsertElement(flElement **list, const char *name, std::int64_t value) {
    if (!list || !name || !*name) return nullptr;
    flElement *element = flAllocElement();
    const std::size_t len = std::strlen(name);
    element->name = static_cast<char *>(LibValloc(len + 1));
    std::memcpy(element->name, name, len);
    element->value = value;
    flInsertElement(list, element);
    return element;
}

// With duplicate values, the most recently inserted element is found.
flElement *flFindElement(flElement *list, std::int64_t value) {
    for (flElement *element = list; element; element = element->next)
        if (element->value == value) return element;
    return nullptr;
}

void flFreeList(flElement **list) {
    if (!list) return;
    // The head moves on before its element is freed, leaving the list pointer null at the end.
    while (flElement *element = *list) {
        *list = element->next;
        LibVfree(&element->name);
        LibVfree(&element);
    }
}

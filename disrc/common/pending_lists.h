// Small list helpers the dates, file and binary field code needs until the
// string-list and integer-list functions of the library are available here.
// They follow the same conventions: LibValloc/LibVrealloc memory, a string
// list ends with a null pointer and grows by one slot per addition.
#pragma once

#include <cstdint>
#include <cstring>

#include "lib_memory.h"

namespace lib_pending {

inline int StrListSize(char **list) {
    int n = 0;
    if (list)
        while (list[n]) ++n;
    return n;
}

inline int StrListAdd(char ***list, const char *text) {
    if (!list || !text) return 0;
    const auto n = static_cast<std::size_t>(StrListSize(*list));
    const std::size_t old_bytes = *list ? (n + 1) * sizeof(char *) : 0;
    *list = static_cast<char **>(LibVrealloc(*list, (n + 2) * sizeof(char *), old_bytes));
    const std::size_t len = std::strlen(text);
    auto *copy = static_cast<char *>(LibValloc(len + 1));
    std::memcpy(copy, text, len);
    (*list)[n] = copy;
    (*list)[n + 1] = nullptr;
    return 1;
}

inline void StrListMemFree(char ***list) {
    if (!list || !*list) return;
    for (char **p = *list; *p; ++p) LibVfree(p);
    LibVfree(list);
}

// Removes trailing blanks, tabs, line feeds, vertical tabs, form feeds and
// carriage returns.
inline void StrRemoveTrailBlanks(char *text) {
    if (!text) return;
    std::size_t len = std::strlen(text);
    while (len > 0 && std::strchr(" \t\n\v\f\r", text[len - 1])) --len;
    text[len] = '\0';
}

template <typename T>
T *ListCopy(const T *array, int n) {
    if (!array) return nullptr;
    const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
    auto *copy = static_cast<T *>(LibValloc(LibCheckedMul(count, sizeof(T))));
    if (count) std::memcpy(copy, array, count * sizeof(T));
    return copy;
}

}  // namespace lib_pending

// Rounding to whole numbers and sentinel-ended integer lists.
#include "lib_intlist.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "lib_memory.h"

namespace {

// Grows a list block from old_n to new_n elements, the added ones zeroed.
// A list with no counted elements (a lone sentinel) is replaced by a fresh
// block and the old one released.
template <typename T>
T *intlist_grow(T *block, std::size_t new_n, std::size_t old_n) {
    const std::size_t new_bytes = LibCheckedMul(new_n, sizeof(T));
    if (!block || old_n == 0) {
        T *fresh = static_cast<T *>(LibValloc(new_bytes));
        LibVfree(&block);
        return fresh;
    }
    return static_cast<T *>(LibVrealloc(block, new_bytes, LibCheckedMul(old_n, sizeof(T))));
}

template <typename T>
std::size_t intlist_count(const T *list, T sentinel) {
    std::size_t n = 0;
    if (list)
        while (list[n] != sentinel) ++n;
    return n;
}

template <typename T>
int intlist_add(T **list, T value, T sentinel) {
    if (!list) return 0;
    const std::size_t n = intlist_count(*list, sentinel);
    // A list that exists holds n elements and its sentinel.
    *list = intlist_grow(*list, n + 2, *list ? n + 1 : 0);
    (*list)[n] = value;
    (*list)[n + 1] = sentinel;
    return 1;
}

template <typename T>
T *intlist_copy(const T *array, int n) {
    if (!array || n < 0) return nullptr;
    const std::size_t count = static_cast<std::size_t>(n);
    T *copy = static_cast<T *>(LibValloc(LibCheckedMul(count ? count : 1, sizeof(T))));
    if (count) std::memcpy(copy, array, count * sizeof(T));
    return copy;
}

}  // namespace

double LibNint(double value) { return std::floor(value + 0.5); }

// Rounded in double: in float arithmetic 0.49999997f + 0.5f is already 1.
float LibNintf(float value) { return static_cast<float>(std::floor(static_cast<double>(value) + 0.5)); }

int LibNinti(float value) {
    const double rounded = std::floor(static_cast<double>(value) + 0.5);
    if (std::isnan(rounded)) return 0;
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

int LibIntSign(int value) { return (value > 0) - (value < 0); }

int LibIntListSize(const int *list, int *count, int sentinel) {
    const auto n = static_cast<int>(intlist_count(list, sentinel));
    if (count) *count = n;
    return n;
}

int LibIntListAdd(int **list, int value, int sentinel) { return intlist_add(list, value, sentinel); }

int LibFloatListAdd(float **list, float value, float sentinel) { return intlist_add(list, value, sentinel); }

int LibIntListTerm(int **list, int n) {
    if (!list || !*list || n < 0) return 0;
    const auto count = static_cast<std::size_t>(n);
    *list = intlist_grow(*list, count + 1, count);
    (*list)[count] = LIB_INTLIST_END;
    return 1;
}

int LibIntListFindItem(const int *list, int value) {
    if (!list) return LIB_INTLIST_ABSENT;
    for (int i = 0; list[i] != LIB_INTLIST_END; ++i)
        if (list[i] == value) return i;
    return LIB_INTLIST_ABSENT;
}

void LibIntListFree(int **list) { LibVfree(list); }

int *LibIntListCopy(const int *array, int n) { return intlist_copy(array, n); }

std::int64_t *LibLongListCopy(const std::int64_t *array, int n) { return intlist_copy(array, n); }

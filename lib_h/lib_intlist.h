// Rounding to whole numbers, the sign of an integer, and integer lists: a
// growable array of ints ended by a sentinel element (-9999 as a rule; the
// tabular report's width lists end with 0). A null pointer is the empty list.
#pragma once

#include <cstdint>

// The standard list end, and the answer of a lookup that finds nothing.
inline constexpr int LIB_INTLIST_END = -9999;
inline constexpr int LIB_INTLIST_ABSENT = -8888;

using LibIntList = int *;

// Nearest whole number, halves upward: floor(value + 0.5), so 2.5 gives 3,
// -2.5 gives -2 and -2.7 gives -3.
double LibNint(double value);
float LibNintf(float value);
// As LibNintf, answered as an int; values outside the int range are clamped,
// NaN gives 0.
int LibNinti(float value);

// -1, 0 or 1 by the sign.
int LibIntSign(int value);

// Stores (and answers) the number of elements before the first one equal to
// `sentinel`; 0 for a null list.
int LibIntListSize(const int *list, int *count, int sentinel);

// Appends `value` and writes `sentinel` after it; a null list is allocated.
// The array grows by one element and may move. Answers 1 (0 for a null owner).
int LibIntListAdd(int **list, int value, int sentinel);
int LibFloatListAdd(float **list, float value, float sentinel);

// Grows a list the caller filled with n values to n + 1 elements and writes
// -9999 at index n. 1, or 0 when the list pointer is null or n is negative.
int LibIntListTerm(int **list, int n);

// Index of the first element equal to `value` before the -9999 end; -8888
// when absent or the list is null.
int LibIntListFindItem(const int *list, int value);

// Frees the list and clears the owner's pointer; nothing for a null pointer.
void LibIntListFree(int **list);

// New arrays holding copies of the first n elements; null when the array is
// null or n is negative.
int *LibIntListCopy(const int *array, int n);
std::int64_t *LibLongListCopy(const std::int64_t *array, int n);

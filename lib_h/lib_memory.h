// Zero-filled memory that never comes back null, growable arrays for the
// solver tables, and growable strings whose capacity travels in front of
// the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Zero-filled block; after 6 failed attempts reports "NOALLOC" and ends the
// program with status 1.
void *LibValloc(std::size_t size);

// Grows a block, zero-filling exactly the bytes from old_size to new_size.
// new_size <= old_size with a block answers the block unchanged; a null block
// or an old size of 0 gives a new zero-filled block. After 6 failed attempts
// reports "NOREALLOC" and ends the program with status 1.
void *LibVrealloc(void *block, std::size_t new_size, std::size_t old_size);

// For a batch program that builds megabytes of small records: grows the heap
// by `bytes` at once, asks for that stretch to be backed by huge pages where
// the system gives them on request, and keeps freed memory in the heap
// rather than giving it back. The pages are still made only where touched,
// but one fault then makes 2 MiB instead of 4 KiB. Nothing under the
// sanitizers or on other C libraries.
void LibReserveHeap(std::size_t bytes);

// Multiplies sizes and element counts; an overflow ends the program as an
// allocation failure would.
std::size_t LibCheckedMul(std::size_t a, std::size_t b);

// Frees the block and clears the owner's pointer; accepts a null pointer.
template <typename T>
inline void LibVfree(T **owner) {
    if (owner && *owner) {
        std::free(const_cast<void *>(static_cast<const void *>(*owner)));
        *owner = nullptr;
    }
}

// Row array: grows *rows to new_count row pointers and gives every added row
// a zero-filled block of row_size bytes. Nothing when old_count >= new_count
// and the array exists.
template <typename T>
void LibSalloc(T ***rows, int new_count, std::size_t row_size, int old_count) {
    if (!rows || new_count < 0) return;
    if (*rows && old_count >= new_count) return;
    const std::size_t old_n = (*rows && old_count > 0) ? static_cast<std::size_t>(old_count) : 0;
    const auto new_n = static_cast<std::size_t>(new_count);
    *rows = static_cast<T **>(LibVrealloc(*rows, LibCheckedMul(new_n, sizeof(T *)),
                                          LibCheckedMul(old_n, sizeof(T *))));
    for (std::size_t i = 0; i < new_n; ++i)
        if (!(*rows)[i]) (*rows)[i] = static_cast<T *>(LibValloc(row_size));
}

// Row array of elements: grows to new_rows rows of new_cols elements each,
// growing every old row from old_cols (tails zero-filled) and giving every
// added row a zero-filled block. LibIalloc and LibDalloc behave identically.
template <typename T>
void LibDalloc(T ***rows, int new_rows, int new_cols, int old_rows, int old_cols) {
    if (!rows || new_rows < 0 || new_cols < 0) return;
    const std::size_t nr = static_cast<std::size_t>(new_rows);
    const std::size_t nc = static_cast<std::size_t>(new_cols);
    const std::size_t orows = (*rows && old_rows > 0) ? static_cast<std::size_t>(old_rows) : 0;
    const std::size_t ocols = old_cols > 0 ? static_cast<std::size_t>(old_cols) : 0;
    if (nr > orows || !*rows)
        *rows = static_cast<T **>(LibVrealloc(*rows, LibCheckedMul(nr > orows ? nr : orows, sizeof(T *)),
                                              LibCheckedMul(orows, sizeof(T *))));
    const std::size_t row_bytes = LibCheckedMul(nc, sizeof(T));
    // Every old row grows, also those past a smaller new row count.
    for (std::size_t r = 0; r < (nr > orows ? nr : orows); ++r) {
        if (r < orows && (*rows)[r])
            (*rows)[r] = static_cast<T *>(LibVrealloc((*rows)[r], row_bytes, LibCheckedMul(ocols, sizeof(T))));
        else
            (*rows)[r] = static_cast<T *>(LibValloc(row_bytes));
    }
}

template <typename T>
void LibIalloc(T ***rows, int new_rows, int new_cols, int old_rows, int old_cols) {
    LibDalloc(rows, new_rows, new_cols, old_rows, old_cols);
}

// Flat three-dimensional array: grows *flat from old1*old2*old3 to
// new1*new2*new3 elements (note the interleaved order), stores and answers it.
template <typename T>
T *LibDalloc3(T **flat, int new1, int old1, int new2, int old2, int new3, int old3) {
    auto extent = [](int v) { return v > 0 ? static_cast<std::size_t>(v) : std::size_t{0}; };
    const std::size_t new_n = LibCheckedMul(LibCheckedMul(extent(new1), extent(new2)), extent(new3));
    const std::size_t old_n = LibCheckedMul(LibCheckedMul(extent(old1), extent(old2)), extent(old3));
    *flat = static_cast<T *>(LibVrealloc(*flat, LibCheckedMul(new_n, sizeof(T)), LibCheckedMul(old_n, sizeof(T))));
    return *flat;
}

// Two-level row array: grows every cell (rows x cols of them) from old_depth
// to new_depth elements.
template <typename T>
void LibExpandHt(T ***cells, int rows, int cols, int new_depth, int old_depth) {
    if (!cells || old_depth >= new_depth) return;
    const std::size_t nb = LibCheckedMul(static_cast<std::size_t>(new_depth), sizeof(T));
    const std::size_t ob = old_depth > 0 ? LibCheckedMul(static_cast<std::size_t>(old_depth), sizeof(T)) : 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) cells[r][c] = static_cast<T *>(LibVrealloc(cells[r][c], nb, ob));
}

// Grows every row (rows of them) from old_cols to new_cols elements.
template <typename T>
void LibExpandCol(T **row_array, int rows, int new_cols, int old_cols) {
    if (!row_array || old_cols >= new_cols) return;
    const std::size_t nb = LibCheckedMul(static_cast<std::size_t>(new_cols), sizeof(T));
    const std::size_t ob = old_cols > 0 ? LibCheckedMul(static_cast<std::size_t>(old_cols), sizeof(T)) : 0;
    for (int r = 0; r < rows; ++r) row_array[r] = static_cast<T *>(LibVrealloc(row_array[r], nb, ob));
}

// Growable strings. The handle is the address of the text; the 8 bytes in
// front of it hold the size of the whole block. Always replace a handle with
// the one answered: growing may move the block.
char *LibVStr(std::size_t capacity);             // null when allocation fails
std::size_t LibVStrSize(const char *handle);     // capacity, 0 for null
char *LibVStrExpand(char *handle, std::size_t capacity);
void LibVStrDelete(char *handle);
char *LibVStrCpy(char *handle, const char *source);
char *LibVStrNCpy(char *handle, const char *source, std::size_t n);
char *LibVStrCat(char *handle, const char *text);
char *LibVStrNCat(char *handle, const char *text, std::size_t n);

// How the program ends on a fatal error. Tests may replace it; the default
// calls std::exit. Either way the temporary files of outputs still being
// written are removed first (LibWholeFileRemoveTemporaries).
using LibExitHook = void (*)(int status);
LibExitHook LibSetExitHook(LibExitHook hook);
[[noreturn]] void LibFatalExit(int status);

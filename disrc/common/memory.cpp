// Zero-filled allocation with retries, checked sizes, growable strings.
#include "lib_memory.h"

#include <cstring>
#include <limits>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

#include "lib_message.h"
#include "lib_wholefile.h"

namespace {

// Hands out zero-filled memory and ends the program when there is none, so most callers need no
// null check. Plain blocks come from LibValloc and LibVrealloc, with sizes multiplied by
// LibCheckedMul. The LibVStr family keeps a string's size in a header just before the text, and
// its growing functions may move the string. Fatal paths meet in LibFatalExit, which clears
// temporary files and calls the exit hook first.
constexpr int kAllocAttempts = 6;
constexpr std::size_t kVStrHead = sizeof(std::uint64_t);

LibExitHook exit_hook = nullptr;

// The message argument is an int in the catalogue; sizes beyond it show as -1.
int size_for_message(std::size_t size) {
    return size > static_cast<std::size_t>(std::numeric_limits<int>::max()) ? -1 : static_cast<int>(size);
}

// Valid only for handles made by LibVStr or LibVStrExpand; other pointers have no header in front
// of them.
std::uint64_t *vstr_head(const char *handle) {
    return reinterpret_cast<std::uint64_t *>(const_cast<char *>(handle) - kVStrHead);
}

// Blocks up to a few MiB come from the heap, which is grown by `bytes`
// through one block taken and given back; freed memory stays.
[[maybe_unused]] void memory_reserve_heap(std::size_t bytes) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    constexpr std::size_t kLimit = std::size_t{1} << 30;
    if (bytes < kHuge || bytes > kLimit) return;
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * bytes));
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes + kHuge));
    void *block = std::malloc(bytes);
    if (block) {
        // The whole huge pages of the stretch.
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        // Rounds the start up and the end down to 2 MiB, so the advice stays inside the block: 6
        // MiB at address 3 MiB gives 4 to 8 MiB.
        const std::uintptr_t from = (at + kHuge - 1) & ~(kHuge - 1);
        const std::uintptr_t to = (at + bytes) & ~(kHuge - 1);
        // A 2 MiB block at 3 MiB holds no whole huge page; `from` and `to` are then both 4 MiB and
        // nothing is advised.
        if (to > from) madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
        std::free(block);
    }
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
#else
    (void)bytes;
#endif
}

}  // namespace

void LibReserveHeap(std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    (void)bytes;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
    (void)bytes;
#else
    memory_reserve_heap(bytes);
#endif
#else
    memory_reserve_heap(bytes);
#endif
}

LibExitHook LibSetExitHook(LibExitHook hook) {
    LibExitHook old = exit_hook;
    exit_hook = hook;
    return old;
}

void LibFatalExit(int status) {
    // Output files still being written are left unfinished: their
    // temporary files go, whatever the hook does next.
    LibWholeFileRemoveTemporaries();
    // The hook may leave by unwinding; if it returns, the program still exits, so callers never
    // continue.
    if (exit_hook) exit_hook(status);
    std::exit(status);
}

std::size_t LibCheckedMul(std::size_t a, std::size_t b) {
    std::size_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) {
        // The product does not fit a size, so -1 is shown, as for sizes beyond an int.
        LibMessage("NOALLOC", -1);
        LibFatalExit(1);
    }
    return result;
}

void *LibValloc(std::size_t size) {
    // Size 0 still yields a distinct, non-null block.
    const std::size_t bytes = size ? size : 1;
    for (int attempt = 0; attempt < kAllocAttempts; ++attempt)
        if (void *p = std::calloc(1, bytes)) return p;
    LibMessage("NOALLOC", size_for_message(size));
    LibFatalExit(1);
}

// `old_size` must be the true size of the block, since only the bytes after it are zeroed.
void *LibVrealloc(void *block, std::size_t new_size, std::size_t old_size) {
    // Never shrinks: the block and its contents stay as they are.
    if (block && new_size <= old_size) return block;
    // With `old_size` 0 a non-null `block` is not freed here; its owner has to release it, as
    // intlist_grow does.
    if (!block || old_size == 0) return LibValloc(new_size);
    for (int attempt = 0; attempt < kAllocAttempts; ++attempt) {
        // A failed realloc leaves the old block intact, so trying again is possible.
        if (void *p = std::realloc(block, new_size)) {
            std::memset(static_cast<char *>(p) + old_size, 0, new_size - old_size);
            return p;
        }
    }
    LibMessage("NOREALLOC", size_for_message(new_size));
    LibFatalExit(1);
}

// Unlike LibValloc, returns null on failure. The header stores the total: capacity 10 takes 18
// bytes, stores 18, and LibVStrSize gives back 10. The capacity includes the closing NUL.
char *LibVStr(std::size_t capacity) {
    if (capacity > std::numeric_limits<std::size_t>::max() - kVStrHead) return nullptr;
    void *block = std::calloc(1, capacity + kVStrHead);
    if (!block) return nullptr;
    *static_cast<std::uint64_t *>(block) = capacity + kVStrHead;
    return static_cast<char *>(block) + kVStrHead;
}

std::size_t LibVStrSize(const char *handle) {
    if (!handle) return 0;
    return static_cast<std::size_t>(*vstr_head(handle)) - kVStrHead;
}

// Grows to exactly `capacity`, with no spare room. The old handle may be dead afterwards, so
// callers must keep the returned one.
char *LibVStrExpand(char *handle, std::size_t capacity) {
    if (!handle) {
        char *fresh = LibVStr(capacity);
        if (!fresh) LibFatalExit(1);
        return fresh;
    }
    // Must be read before realloc, which may free the old header; it marks where zeroing starts.
    const std::size_t old_capacity = LibVStrSize(handle);
    if (old_capacity >= capacity) return handle;
    if (capacity > std::numeric_limits<std::size_t>::max() - kVStrHead) LibFatalExit(1);
    void *block = std::realloc(vstr_head(handle), capacity + kVStrHead);
    if (!block) LibFatalExit(1);
    *static_cast<std::uint64_t *>(block) = capacity + kVStrHead;
    char *text = static_cast<char *>(block) + kVStrHead;
    std::memset(text + old_capacity, 0, capacity - old_capacity);
    return text;
}

void LibVStrDelete(char *handle) {
    if (handle) std::free(vstr_head(handle));
}

char *LibVStrCpy(char *handle, const char *source) {
    if (!source) source = "";
    const std::size_t len = std::strlen(source);
    handle = LibVStrExpand(handle, len + 1);
    // memmove, because `source` may be a later part of the same string; such a tail already fits,
    // so the buffer has not moved.
    std::memmove(handle, source, len + 1);
    return handle;
}

// `source` needs no NUL if it has at least `n` characters.
char *LibVStrNCpy(char *handle, const char *source, std::size_t n) {
    if (!source) source = "";
    const std::size_t len = strnlen(source, n);
    handle = LibVStrExpand(handle, len + 1);
    std::memmove(handle, source, len);
    handle[len] = '\0';
    return handle;
}

char *LibVStrCat(char *handle, const char *text) {
    return LibVStrNCat(handle, text, std::numeric_limits<std::size_t>::max());
}

char *LibVStrNCat(char *handle, const char *text, std::size_t n) {
    if (!text) text = "";
    const std::size_t have = handle ? std::strlen(handle) : 0;
    const std::size_t add = strnlen(text, n);
    // The text may lie inside the buffer itself: remember its offset across a move.
    const bool inside = handle && text >= handle && text < handle + LibVStrSize(handle);
    const std::size_t offset = inside ? static_cast<std::size_t>(text - handle) : 0;
    handle = LibVStrExpand(handle, have + add + 1);
    if (inside) text = handle + offset;
    // With "abc" in a buffer of 4 and `text` at its "bc", the buffer grows to 6 and the result is
    // "abcbc". The length was measured first because this copy overwrites the NUL that ended
    // `text`.
    std::memmove(handle + have, text, add);
    handle[have + add] = '\0';
    return handle;
}

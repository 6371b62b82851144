// The data context: creating, listing, recycling and freeing its records.
#include "zkd_context.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZKD_CONTEXT_AVX2 1
#endif

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "lib_memory.h"
#include "lib_message.h"
#include "zkd_format.h"

namespace {

// What a record kind is: its size and where its text buffers hang.
struct ContextKind {
    int kind;
    std::size_t size;
    std::array<std::size_t, 9> texts;
    int textCount;
};

#define CTX_OFF(R, f) offsetof(R, f)

constexpr ContextKind kContextKinds[] = {
    {ZKD_KIND_CFG, sizeof(ZkdCtxCfg),
     {CTX_OFF(ZkdCtxCfg, systemName), CTX_OFF(ZkdCtxCfg, osRelease), CTX_OFF(ZkdCtxCfg, nodeName),
      CTX_OFF(ZkdCtxCfg, hostName), CTX_OFF(ZkdCtxCfg, ipAddress), CTX_OFF(ZkdCtxCfg, spareName),
      CTX_OFF(ZkdCtxCfg, platform), CTX_OFF(ZkdCtxCfg, collectorName), CTX_OFF(ZkdCtxCfg, collectorVersion)},
     9},
    {ZKD_KIND_MAC, sizeof(ZkdCtxMac), {}, 0},
    {ZKD_KIND_DSK, sizeof(ZkdCtxDsk),
     {CTX_OFF(ZkdCtxDsk, diskName), CTX_OFF(ZkdCtxDsk, diskName2), CTX_OFF(ZkdCtxDsk, diskName3),
      CTX_OFF(ZkdCtxDsk, mappedName), CTX_OFF(ZkdCtxDsk, diskName5)},
     5},
    {ZKD_KIND_MET, sizeof(ZkdCtxMet), {}, 0},
    {ZKD_KIND_PROC, sizeof(ZkdCtxProc),
     {CTX_OFF(ZkdCtxProc, command), CTX_OFF(ZkdCtxProc, userName), CTX_OFF(ZkdCtxProc, projectText),
      CTX_OFF(ZkdCtxProc, ttyName)},
     4},
    {ZKD_KIND_DEV, sizeof(ZkdCtxDev), {CTX_OFF(ZkdCtxDev, deviceName), CTX_OFF(ZkdCtxDev, mappedName)}, 2},
    {ZKD_KIND_NET, sizeof(ZkdCtxNet), {}, 0},
    {ZKD_KIND_FS, sizeof(ZkdCtxFileSys), {CTX_OFF(ZkdCtxFileSys, mountPoint), CTX_OFF(ZkdCtxFileSys, fileSystemName)}, 2},
    {ZKD_KIND_NIC, sizeof(ZkdCtxNIC), {CTX_OFF(ZkdCtxNIC, nicName)}, 1},
    {ZKD_KIND_SYSSTAT, sizeof(ZkdCtxSysStat), {}, 0},
    {ZKD_KIND_GUEST, sizeof(ZkdCtxGuest),
     {CTX_OFF(ZkdCtxGuest, guestName), CTX_OFF(ZkdCtxGuest, oldText15), CTX_OFF(ZkdCtxGuest, guestIdText),
      CTX_OFF(ZkdCtxGuest, guestText33)},
     4},
    {ZKD_KIND_HBA, sizeof(ZkdCtxHBA), {CTX_OFF(ZkdCtxHBA, hbaName)}, 1},
    {ZKD_KIND_LPAR, sizeof(ZkdCtxLPAR), {CTX_OFF(ZkdCtxLPAR, lparName)}, 1},
    {ZKD_KIND_VMHOST, sizeof(ZkdCtxVMwareHost), {}, 0},
};

#undef CTX_OFF

// A kind's entry by its number (kinds are small numbers), made once.
constexpr int kContextKindLimit = 32;

constexpr std::array<const ContextKind *, kContextKindLimit> context_kind_table() {
    std::array<const ContextKind *, kContextKindLimit> table{};
    for (const ContextKind &k : kContextKinds)
        if (k.kind >= 0 && k.kind < kContextKindLimit && !table[static_cast<std::size_t>(k.kind)])
            table[static_cast<std::size_t>(k.kind)] = &k;
    return table;
}

constexpr std::array<const ContextKind *, kContextKindLimit> kContextKindOf = context_kind_table();

constexpr bool context_kinds_fit() {
    for (const ContextKind &k : kContextKinds)
        if (k.kind < 0 || k.kind >= kContextKindLimit) return false;
    return true;
}
static_assert(context_kinds_fit(), "every context kind has its place in the table");

const ContextKind *context_kind(int kind) {
    return kind >= 0 && kind < kContextKindLimit ? kContextKindOf[static_cast<std::size_t>(kind)] : nullptr;
}

void context_set_text_at(void *record, std::size_t offset, char *text) {
    std::memcpy(static_cast<unsigned char *>(record) + offset, &text, sizeof text);
}

// A record and its text buffers are one block: the record, then its texts
// one after the other. A recycled record is cleared with one store run over
// the block and keeps nothing of its last use (a process record of the
// reader's free list: see context_recycled_process_avx2).
constexpr std::size_t context_block_size(const ContextKind &k) {
    return k.size + static_cast<std::size_t>(k.textCount) * ZKD_CTX_TEXT_SIZE;
}

void context_link_texts(void *record, const ContextKind &k) {
    char *text = static_cast<char *>(record) + k.size;
    for (int i = 0; i < k.textCount; ++i, text += ZKD_CTX_TEXT_SIZE) context_set_text_at(record, k.texts[i], text);
}

// The place of a kind in kContextKinds.
constexpr std::size_t context_kind_at(int kind) {
    std::size_t at = 0;
    while (kContextKinds[at].kind != kind) ++at;
    return at;
}

// context_link_texts for the kind at `At`, its offsets known to the compiler:
// a process record's texts are linked for every process of every dump.
template <std::size_t At>
void context_link_texts_of(void *record) {
    constexpr const ContextKind &k = kContextKinds[At];
    char *text = static_cast<char *>(record) + k.size;
    for (int i = 0; i < k.textCount; ++i, text += ZKD_CTX_TEXT_SIZE) context_set_text_at(record, k.texts[i], text);
}

template <typename R>
R *context_take(ZkdFreeList<R> *list) {
    if (!list) return nullptr;
    R *first = list->head;
    if (!first) {
        list->tail = nullptr;
        return nullptr;
    }
    list->head = first->next;
    if (!list->head) list->tail = nullptr;
    first->next = nullptr;
    return first;
}

template <typename R>
void context_append(ZkdFreeList<R> *list, R **from) {
    if (!list || !from || !*from) return;
    R *last = *from;
    while (last->next) last = last->next;
    if (list->tail) list->tail->next = *from;
    else list->head = *from;
    list->tail = last;
    *from = nullptr;
}

template <typename R>
void context_free_single(R **slot) {
    zkdFreeCtxRecord(slot, kZkdKindOf<R>);
}

bool context_first_call = true;

// Blocks of records deleted lately, by kind, for the next records of their
// kind: the lists of a context are deleted and made again every interval.
// Process and guest records go to the reader's free lists instead.
constexpr std::size_t kContextPoolLimit = 4096;   // blocks kept of a kind

struct ContextPool {
    std::array<std::vector<void *>, kContextKindLimit> blocks;
    ContextPool() = default;
    ContextPool(const ContextPool &) = delete;
    ContextPool &operator=(const ContextPool &) = delete;
    ~ContextPool() {
        for (std::vector<void *> &kind : blocks)
            for (void *block : kind) LibVfree(&block);
    }
};

thread_local ContextPool context_pool;

constexpr std::size_t kContextProcAt = context_kind_at(ZKD_KIND_PROC);

// A recycled process record is cleared whole in its figures (the record
// itself, the part of its block before the texts) and in each text up to
// the text's first NUL: a block is zero when it is made (or taken from the
// pool) and every writer of a text puts the text and its NUL there, so what
// lies past the NUL is still zero. The block's tail, most of its bytes, is
// then neither read nor written again (of a process record's 20 cache
// lines, its figures and the start of each text, some 8, are touched).
// Bytes past a NUL inside a text (a damaged file's text, or a shorter text
// written over a longer one) can stay: a text is never read past its first
// NUL.
constexpr std::size_t kContextProcFigures = sizeof(ZkdCtxProc);
constexpr std::size_t kContextTextChunk = 32;
constexpr std::size_t kContextTextChunks = ZKD_CTX_TEXT_SIZE / kContextTextChunk;   // the last byte after them
static_assert(kContextProcFigures >= kContextTextChunk, "a process record's figures take at least one store");
static_assert(ZKD_CTX_TEXT_SIZE % kContextTextChunk == 1, "a text buffer is whole chunks and its last byte");

#ifdef ZKD_CONTEXT_AVX2
// A zero 32-byte store.
[[gnu::target("avx2"), gnu::always_inline]] inline void context_zero32(unsigned char *at) {
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(at), _mm256_setzero_si256());
}

// Clears a block of `Size` bytes (at least 32) in 32-byte stores, written
// out one by one: a loop of zero stores g++ makes a `memset` again, whose
// loop of the same stores is twice the instructions.
template <std::size_t Size, std::size_t... I>
[[gnu::target("avx2"), gnu::always_inline]] inline void context_clear_avx2(void *block, std::index_sequence<I...>) {
    static_assert(Size >= 32, "a block of at least one store");
    auto *at = static_cast<unsigned char *>(block);
    (context_zero32(at + 32 * I), ...);
    if constexpr (Size % 32 != 0) context_zero32(at + Size - 32);
}

// Clears a text buffer in 32-byte steps up to the step that holds its first
// NUL (its last byte too when none does).
[[gnu::target("avx2"), gnu::always_inline]] inline void context_clear_text_avx2(unsigned char *text) {
    const __m256i zero = _mm256_setzero_si256();
    for (std::size_t i = 0; i < kContextTextChunks; ++i, text += kContextTextChunk) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(text), zero);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, zero)) != 0) return;
    }
    *text = 0;
}

// zkdRecycledProcess where the processor has AVX2: the figures cleared in
// 32-byte stores, the texts up to their ends.
[[gnu::target("avx2"), gnu::noinline]] ZkdCtxProc *context_recycled_process_avx2(ZkdProcFreeList *procs) {
    ZkdCtxProc *record = context_take(procs);
    if (!record) return nullptr;
    auto *text = reinterpret_cast<unsigned char *>(record) + kContextProcFigures;
    for (int i = 0; i < kContextKinds[kContextProcAt].textCount; ++i, text += ZKD_CTX_TEXT_SIZE)
        context_clear_text_avx2(text);
    context_clear_avx2<kContextProcFigures>(record, std::make_index_sequence<kContextProcFigures / 32>());
    context_link_texts_of<kContextProcAt>(record);
    return record;
}
#endif

// And elsewhere: the figures by `memset`, of a size hidden from the compiler
// (knowing it, g++ clears the block with `rep stos`, whose start-up costs
// more than the call), and each text up to its first NUL.
[[gnu::noinline]] ZkdCtxProc *context_recycled_process(ZkdProcFreeList *procs) {
    ZkdCtxProc *record = context_take(procs);
    if (!record) return nullptr;
    auto *text = reinterpret_cast<char *>(record) + kContextProcFigures;
    for (int i = 0; i < kContextKinds[kContextProcAt].textCount; ++i, text += ZKD_CTX_TEXT_SIZE)
        std::memset(text, 0, std::min<std::size_t>(strnlen(text, ZKD_CTX_TEXT_SIZE) + 1, ZKD_CTX_TEXT_SIZE));
    std::size_t size = kContextProcFigures;
    asm("" : "+r"(size));
    std::memset(record, 0, size);
    context_link_texts_of<kContextProcAt>(record);
    return record;
}

ZkdModelProc *context_new_model_proc() {
    // (sizeof is a whole number of lines, as aligned_alloc asks.)
    void *block = std::aligned_alloc(alignof(ZkdModelProc), sizeof(ZkdModelProc));
    if (!block) {   // as LibValloc reports it
        LibMessage("NOALLOC", static_cast<int>(sizeof(ZkdModelProc)));
        LibFatalExit(1);
    }
    std::memset(block, 0, sizeof(ZkdModelProc));
    return static_cast<ZkdModelProc *>(block);
}

}  // namespace

ZkdModelProc *zkdMakeModelProc() { return context_new_model_proc(); }

void zkdDropModelProcHead(ZkdModelProc **head, ZkdModelProcFreeList *free) {
    if (!head || !*head || !free) return;
    ZkdModelProc *record = *head;
    *head = record->next;
    record->next = nullptr;
    context_append(free, &record);
}

void zkdModelProcFreeListAdd(ZkdDataContext *ctx, ZkdModelProcFreeList *free) {
    if (!ctx || !free) return;
    context_append(free, &ctx->modelProcessList);
    ctx->modelProcessIdTurns = 0;
}

void zkdFreeModelProcList(ZkdModelProc **head) {
    if (!head) return;
    for (ZkdModelProc *r = *head; r;) {
        ZkdModelProc *next = r->next;
        std::free(r);
        r = next;
    }
    *head = nullptr;
}

void zkdFreeModelProcList(ZkdModelProcFreeList *free) {
    if (!free) return;
    zkdFreeModelProcList(&free->head);
    free->tail = nullptr;
}

// A process record of the reader's free list, as zkdNewCtxRecord makes it
// (its figures zero, its texts empty): how the records of every interval but
// the first are made, one for each process of each dump.
ZkdCtxProc *zkdRecycledProcess(ZkdProcFreeList *procs) {
#ifdef ZKD_CONTEXT_AVX2
    if (__builtin_cpu_supports("avx2")) return context_recycled_process_avx2(procs);
#endif
    return context_recycled_process(procs);
}

void *zkdNewCtxRecordOther(int kind, ZkdProcFreeList *procs, ZkdGuestFreeList *guests) {
    const ContextKind *k = context_kind(kind);
    if (!k) return nullptr;
    void *record = nullptr;
    if (kind == ZKD_KIND_GUEST) record = context_take(guests);
    if (!record) {
        if (std::vector<void *> &pool = context_pool.blocks[static_cast<std::size_t>(kind)]; !pool.empty()) {
            record = pool.back();
            pool.pop_back();
        }
    }
    if (record) std::memset(record, 0, context_block_size(*k));
    else record = LibValloc(context_block_size(*k));
    if (kind == ZKD_KIND_PROC) context_link_texts_of<context_kind_at(ZKD_KIND_PROC)>(record);
    else context_link_texts(record, *k);
    return record;
}

void zkdDeleteCtxRecord(void *record, int kind) {
    if (!record || !context_kind(kind)) return;
    // Its texts go with it.
    if (std::vector<void *> &pool = context_pool.blocks[static_cast<std::size_t>(kind)]; pool.size() < kContextPoolLimit) {
        pool.push_back(record);
        return;
    }
    LibVfree(&record);
}

int zkdMemInitDataContext(ZkdDataContext *ctx) {
    if (!ctx) return 0;
    ZkdCtxCtlr *controllers = ctx->controllerList;
    void *buses = ctx->busList;
    ZkdCtxGuest *guests = ctx->guestList, *guestPeaks = ctx->guestPeakList;
    ZkdCtxVMwareHost *hosts = ctx->vmwareHostList;
    const std::time_t start = ctx->intervalStart, end = ctx->intervalEnd;
    const bool forModel = ctx->forModel;
    *ctx = ZkdDataContext{};
    ctx->forModel = forModel;
    ctx->controllerList = controllers;
    ctx->busList = buses;
    ctx->guestList = guests;
    ctx->guestPeakList = guestPeaks;
    ctx->vmwareHostList = hosts;
    ctx->intervalStart = start;
    ctx->intervalEnd = end;
    ctx->gmtOffset = -18000;
    return 0;
}

int zkdMemFreeDataContext(ZkdDataContext *ctx, int all) {
    if (!ctx) return 0;
    if (all) {
        LibVfree(&ctx->nodeName);
        LibVfree(&ctx->dataPath);
        context_free_single(&ctx->config);
        zkdFreeCtxList(&ctx->deviceList, ZKD_KIND_DEV);
    }
    zkdFreeCtxList(&ctx->machineList, ZKD_KIND_MAC);
    zkdFreeCtxList(&ctx->machinePeakList, ZKD_KIND_MAC);
    zkdFreeCtxList(&ctx->cpuList, ZKD_KIND_MAC);
    zkdFreeCtxList(&ctx->cpuPeakList, ZKD_KIND_MAC);
    zkdFreeCtxList(&ctx->diskList, ZKD_KIND_DSK);
    zkdFreeCtxList(&ctx->diskPeakList, ZKD_KIND_DSK);
    zkdFreeCtxList(&ctx->fileSysList, ZKD_KIND_FS);
    zkdFreeCtxList(&ctx->fileSysPeakList, ZKD_KIND_FS);
    zkdFreeCtxList(&ctx->nicList, ZKD_KIND_NIC);
    zkdFreeCtxList(&ctx->nicPeakList, ZKD_KIND_NIC);
    zkdFreeCtxList(&ctx->hbaList, ZKD_KIND_HBA);
    zkdFreeCtxList(&ctx->hbaPeakList, ZKD_KIND_HBA);
    zkdFreeCtxList(&ctx->processList, ZKD_KIND_PROC);
    zkdFreeCtxList(&ctx->processPeakList, ZKD_KIND_PROC);
    zkdFreeModelProcList(&ctx->modelProcessList);
    ctx->modelProcessIdTurns = 0;
    zkdFreeCtxList(&ctx->guestList, ZKD_KIND_GUEST);
    zkdFreeCtxList(&ctx->guestPeakList, ZKD_KIND_GUEST);
    zkdFreeCtxList(&ctx->lparList, ZKD_KIND_LPAR);
    context_free_single(&ctx->metric);
    context_free_single(&ctx->metricPeak);
    context_free_single(&ctx->net);
    context_free_single(&ctx->netPeak);
    context_free_single(&ctx->sysStat);
    context_free_single(&ctx->sysStatPeak);
    return 1;
}

int zkdAllDataCtx(ZkdDataContext *ctx) {
    if (context_first_call) {
        context_first_call = false;
        // A caller that gave the context its buffers keeps them.
        char *node = ctx ? ctx->nodeName : nullptr;
        char *path = ctx ? ctx->dataPath : nullptr;
        zkdMemInitDataContext(ctx);
        if (ctx) {
            ctx->nodeName = node;
            ctx->dataPath = path;
        }
    } else {
        zkdMemFreeDataContext(ctx, 0);
    }
    if (!ctx) return 0;
    if (!ctx->nodeName) ctx->nodeName = static_cast<char *>(LibValloc(ZKD_CTX_NODE_SIZE));
    if (!ctx->dataPath) ctx->dataPath = static_cast<char *>(LibValloc(ZKD_CTX_PATH_SIZE));
    return 1;
}

void zkdResetAllDataCtx() { context_first_call = true; }

ZkdCtxProc *zkdFreeListGetOne_PROC(ZkdProcFreeList *list) { return context_take(list); }

ZkdCtxGuest *zkdFreeListGetOne_VM(ZkdGuestFreeList *list) { return context_take(list); }

int zkdFreeListAdd(ZkdDataContext *ctx, ZkdProcFreeList *list) {
    if (!ctx || !list) return 0;
    context_append(list, &ctx->processList);
    return 1;
}

int zkdFreeListAdd_VM(ZkdDataContext *ctx, ZkdGuestFreeList *list) {
    if (!ctx || !list) return 0;
    context_append(list, &ctx->guestList);
    return 1;
}

int zkdFreeListFree(ZkdProcFreeList *list, int kind) {
    if (list && kind == ZKD_KIND_PROC) {
        zkdFreeCtxList(&list->head, kind);
        list->tail = nullptr;
    }
    return 1;
}

int zkdFreeListFree(ZkdGuestFreeList *list, int kind) {
    if (list && kind == ZKD_KIND_GUEST) {
        zkdFreeCtxList(&list->head, kind);
        list->tail = nullptr;
    }
    return 1;
}

int zkdStoreDataContextDskName(ZkdDataContext *ctx, ZkdCtxDsk *disk) {
    if (!ctx || !disk || !disk->diskName || !disk->mappedName) return 0;
    for (ZkdCtxDev *dev = ctx->deviceList; dev; dev = dev->next) {
        if (!dev->deviceName || std::strcmp(dev->deviceName, disk->diskName) != 0) continue;
        if (!dev->mappedName) return 0;
        zkdCopyCtxText(disk->mappedName, dev->mappedName, std::strlen(dev->mappedName));
        return 1;
    }
    return 0;
}

// Kept out of line: inlined where a text's length is known to be short,
// g++ copies it with `rep movs`, whose start-up costs more than the copy.
[[gnu::noinline]] void zkdCopyCtxText(char *buffer, const char *text, std::size_t length) {
    if (!buffer) return;
    if (!text) {
        buffer[0] = '\0';
        return;
    }
    zkdCopyCtxTextShort(buffer, text, length > ZKD_TEXT_MAX ? ZKD_TEXT_MAX : length);
}

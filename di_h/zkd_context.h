// The data context through which a collector-file reader hands over one
// interval, and the interval records that hang from it.
//
// Values are converted by the readers: counters are per-second rates, times
// seconds or percentages, sizes in the units given. Fields that a platform's
// files do not carry stay 0. Every text field is its own zero-filled 257-byte
// buffer. List records are singly linked through their first field (`next`);
// new records go to the head.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <type_traits>
#include <utility>

inline constexpr int ZKD_CTX_TEXT_SIZE = 257;    // every text field's buffer
inline constexpr int ZKD_CTX_NODE_SIZE = 257;    // ZkdDataContext::nodeName
inline constexpr int ZKD_CTX_PATH_SIZE = 513;    // ZkdDataContext::dataPath
inline constexpr int ZKD_NET_SLOTS = 178;

// Time of a record: seconds since 1970 and a companion value stamping sets to 0.
struct ZkdTimeStamp {
    std::int64_t seconds;
    std::int64_t companion;
};

// Record kinds (zkdAllocateCtxRecord). Other codes create nothing.
enum : int {
    ZKD_KIND_CFG = 0,
    ZKD_KIND_MAC = 1,      // machine and CPU records share the layout
    ZKD_KIND_DSK = 2,
    ZKD_KIND_CTLR = 4,     // creates nothing
    ZKD_KIND_BUS = 5,      // creates nothing
    ZKD_KIND_MET = 6,
    ZKD_KIND_PROC = 15,
    ZKD_KIND_DEV = 16,
    ZKD_KIND_NET = 18,
    ZKD_KIND_FS = 19,
    ZKD_KIND_NIC = 20,
    ZKD_KIND_SYSSTAT = 21,
    ZKD_KIND_GUEST = 22,
    ZKD_KIND_HBA = 23,
    ZKD_KIND_LPAR = 24,
    ZKD_KIND_VMHOST = 25,
};

struct ZkdCtxCfg {
    char *systemName;        // operating-system name
    char *osRelease;         // release and version, joined by a blank
    char *nodeName;          // node name without domain
    char *hostName;          // host name as the name service gives it
    char *ipAddress;
    char *spareName;
    char *platform;          // hardware platform
    std::int32_t cpuCount;
    float memorySize;        // megabytes
    std::int32_t pageSize;   // bytes
    char *collectorName;
    char *collectorVersion;
    float intervalLength;    // seconds; 60 when the file gives 0 or less
    std::int64_t peakRate;
    std::int64_t timeOffset; // recordTime minus intervalLength
    ZkdTimeStamp recordTime;
};

// Machine (one per processor) and CPU (system-wide) records.
struct ZkdCtxMac {
    ZkdCtxMac *next;
    double userTime;
    double niceTime;
    double systemTime;
    double waitTime;
    double idleTime;
    double auxRate3;
    double auxRateSum;
    double dpcTime;
    std::int32_t cpuId;
    float cpuEventRate;
    float systemCallRate;
    float auxRate1;
    float auxRate2;
    ZkdTimeStamp recordTime;
    float readCallRate;
    float writeCallRate;
    float forkCallRate;
    float execCallRate;
    double usedTime;
    float loadAverage1;
    float loadAverage5;
    float loadAverage15;
    float runQueueRate;
    float processSwitchRate;
    float machineAuxValue;
};
using ZkdCtxCpu = ZkdCtxMac;

struct ZkdCtxDsk {
    ZkdCtxDsk *next;
    char *diskName;
    char *diskName2;
    char *diskName3;
    char *diskName5;
    char *mappedName;        // the device list's name for this disk
    float layoutVersion;
    std::int32_t spaceTotal;
    std::int32_t spaceUsed;
    float readRate;
    float readRate2;
    float writeRate;
    float writeRate2;
    float ioRate;
    float readBytesRate;
    float writeBytesRate;
    float bytesRate;
    float responseTime;      // ms per transfer: serviceTime + waitTime
    float busyFraction;      // busy share of the interval
    float queueLength;
    float waitTime;          // ms per transfer
    float serviceTime;       // ms per transfer
    float tru64Disk207;
    float readTimeA;
    float writeTimeA;
    float diskValue8;
    float diskValue9;
    float readTimeB;
    float writeTimeB;
    float diskValue13;
    float diskValue14;
    float diskValue12;
    float diskValue15;
    ZkdTimeStamp recordTime;
};

struct ZkdCtxMet {
    double residentSystemPages;
    double cachePages;
    double sharedMemory;
    double hpuxMetric303;
    double freeMemory;       // pages
    double tru64Metric312;
    double hpuxMetric304;
    double swapUsed;
    double swapFree;
    double processMemory;
    double fileMemory;
    double bufferMemory;
    double cachedMemory;
    float systemCodePages;
    float driverPages;
    float systemCachePages;
    float pagedPoolPages;
    float nonPagedPoolPages;
    float commitLimitPages;
    float committedPages;
    float committedPercent;
    float swapInRate;
    float swapOutRate;
    float pageInRate;
    float pagesInRate;
    float pageOutRate;
    float pagesOutRate;
    float faultRate;
    float cowFaultRate;
    float transitionFaultRate;
    float zfodRate;
    float execFillRate;
    float otherFaultRate;
    float majorFaultRate;
    float protFaultRate;
    float softLockRate;
    float kernelAsFaultRate;
    float hatFaultRate;
    float asFaultRate;
    float cacheFaultRate;
    float pagingRate;
    float logicalReads;
    float logicalWrites;
    float blockReads;
    float blockWrites;
    float rawReads;
    float rawWrites;
    float esxMetric1;
    float esxMetric4;
    float esxMetric2;
    float esxMetric6;
    float esxMetric5;
    float esxMetric7;
    float esxMetric3;
    float swapTotal;
    double vmmSizeMb1, vmmSizeMb3, vmmSizeMb4, vmmSizeMb5, vmmSizeMb6;
    double vmmRate10, vmmRate11, vmmRate12, vmmRate13, vmmRate14, vmmRate15, vmmRate17, vmmRate18, vmmRate16;
    double vmmSizeMb19, vmmSizeMb20, vmmSizeMb21, vmmSizeMb22, vmmSizeMb8, vmmSizeMb9, vmmSizeMb7, vmmSizeMb2;
    double vmmCount23, vmmCount24, vmmCount25, vmmCount26;
    ZkdTimeStamp recordTime;
};

struct ZkdCtxProc {
    ZkdCtxProc *next;        // in its list or in the reader's free list
    char *command;
    char *userName;
    char *projectText;
    char *ttyName;
    std::uint64_t virtualSizeKB;
    std::uint64_t residentSizeKB;
    std::uint64_t dataResidentSize;
    std::uint64_t stackResidentSize;
    std::uint64_t textResidentSize;
    std::int32_t pid;
    std::int32_t parentPid;
    std::int32_t uid;
    std::int32_t gid;
    float systemCallRate;
    float minorFaultRate;
    float majorFaultRate;
    float swapRate;
    float ioCharRate;
    float blockReadRate;
    float blockWriteRate;
    float readBytesRate;
    float writeBytesRate;
    float userCpuSeconds;
    float systemCpuSeconds;
    float trapCpuSeconds;
    float cpuPercent;
    float intervalSeconds;
    // Collectors that say so (0 otherwise): the seconds the process lived in
    // the interval, and whether readBytesRate and writeBytesRate hold the
    // bytes it read from and wrote to storage.
    float livedSeconds;
    std::int32_t storageMeasured;
    // Collectors that say so: when the process started, seconds since the
    // epoch (0 not said); whether it was first seen since the previous dump
    // (1) or at or before it (-1; 0 not said); whether the record is the
    // one of its end (1).
    double startTime;
    std::int32_t newSinceDump;
    std::int32_t endRecord;
    std::int32_t priority;
    ZkdTimeStamp recordTime;
};

// A process record as a read for the analysis model stores it (a context
// with ZkdDataContext::forModel set, from readers that say so: the Solaris
// reader's process records): only what the reduction reads of a process,
// its figures, then its texts in buffers of its own, so that a record is
// the three cache lines its figures and the start of its command take,
// written by the reader and read by the handler, instead of the twenty of
// a ZkdCtxProc. The members are those of ZkdCtxProc of the same names and
// meanings (the reduction reads both through one template); the three
// marks are small, and the user's and terminal's buffers hold what the
// model keeps of them (MergProcRec::user_name and terminal), the command's
// a whole text. Aligned to a cache line.
inline constexpr int ZKD_MODEL_USER_SIZE = 32;
inline constexpr int ZKD_MODEL_TTY_SIZE = 16;
struct alignas(64) ZkdModelProc {
    ZkdModelProc *next;      // in its list or in the reader's free list
    // (Members the collector's process record gives one after the other, as
    // it gives them: the store moves their bytes together.)
    std::uint64_t residentSizeKB;
    std::uint64_t virtualSizeKB;
    double startTime;
    std::int32_t pid;
    std::int32_t uid;
    std::int32_t parentPid;
    std::int32_t gid;
    float userCpuSeconds;
    float systemCpuSeconds;
    float trapCpuSeconds;
    float livedSeconds;
    float intervalSeconds;
    float blockReadRate;
    float blockWriteRate;
    float minorFaultRate;
    float majorFaultRate;
    float swapRate;
    float readBytesRate;
    float writeBytesRate;
    std::int32_t priority;
    std::int8_t storageMeasured;
    std::int8_t newSinceDump;
    std::int8_t endRecord;
    char userName[ZKD_MODEL_USER_SIZE];
    char ttyName[ZKD_MODEL_TTY_SIZE];
    char command[ZKD_CTX_TEXT_SIZE];
};
// (What a recycled record has cleared whole: the figures, before the texts.)
inline constexpr std::size_t ZKD_MODEL_PROC_FIGURES = offsetof(ZkdModelProc, userName);
static_assert(ZKD_MODEL_PROC_FIGURES <= 104 && offsetof(ZkdModelProc, command) <= 152,
              "a model process record's figures, texts but the command and the command's first 40 characters "
              "take three cache lines");

struct ZkdCtxDev {
    ZkdCtxDev *next;
    char *deviceName;
    char *mappedName;
    ZkdTimeStamp recordTime;
};

// Slot k holds the k-th field of the platform's network class.
struct ZkdCtxNet {
    float slots[ZKD_NET_SLOTS];
};

// The HP-UX reader marks the layout of a network record in slot 65, read as
// a 32-bit integer: 1 HP-UX 10.20, 0 HP-UX 11.
inline std::int32_t ZkdNet1020Form(const ZkdCtxNet *net) {
    std::int32_t v;
    std::memcpy(&v, &net->slots[65], sizeof v);
    return v;
}
inline void ZkdSetNet1020Form(ZkdCtxNet *net, std::int32_t v) { std::memcpy(&net->slots[65], &v, sizeof v); }

// Network slot of a collector field in the network record of HP-UX 11,
// HP-UX 10.20 and AIX; -1 where the record keeps no slot for it.
int ZkdNetSlotHpux11(int field);
int ZkdNetSlotHpux1020(int field);
int ZkdNetSlotAix(int field);

struct ZkdCtxFileSys {
    ZkdCtxFileSys *next;
    char *mountPoint;
    char *fileSystemName;
    std::int64_t blockSize;
    std::int64_t totalBlocks;
    std::int64_t availableBlocks;
    std::int64_t freeBlocks;
    std::int64_t totalFiles;
    std::int64_t freeFiles;
    std::int64_t fileSize;
};

struct ZkdCtxNIC {
    ZkdCtxNIC *next;
    char *nicName;
    float inPacketRate;
    float inByteRate;
    float inErrorRate;
    float outPacketRate;
    float outByteRate;
    float outErrorRate;
    float collisionRate;
};

struct ZkdCtxHBA {
    ZkdCtxHBA *next;
    char *hbaName;
    float hbaValue1;   // per second
    float hbaValue2;
    float hbaValue3;
    float hbaValue4;   // per second
    float hbaValue5;
    float hbaValue6;
};

struct ZkdCtxSysStat {
    float cpuUtil;          // percent
    float runQueue;
    float memUtil;          // percent
    float ioRate;
    float pageFaultRate;
    float pageFaultIoRate;
    float processCount;
};

struct ZkdCtxGuest {
    ZkdCtxGuest *next;       // in its list or in the reader's free list
    char *guestName;
    char *oldText15;
    char *guestIdText;
    char *guestText33;
    std::int64_t oldValue1, oldValue6, oldValue7, oldValue8, oldValue9, oldValue10, oldValue11, oldValue13,
        oldValue12, oldValue14;
    float sharedValueA, sharedValueB;
    float oldValue4, oldValue5;
    float intervalSeconds;
    float layoutVersion;
    float value2;
    float value3, value4, value5, value6, value7, value8, value9, value10;
    float value11, value12;
    float value13, value14, value15, value16, value17, value18, value19, value20, value21, value22, value23;
    float value19Net;
    float value24, value25, value26, value27, value28;
    float value47;
    float clearedValue;
    float value29, value30, value31;
    float value34, value35, value36;
    float value37, value38, value39, value40, value41, value42, value43, value44, value45, value46;
    float value48;
    float value49, value50;
    ZkdTimeStamp recordTime;
};

struct ZkdCtxLPAR {
    ZkdCtxLPAR *next;
    char *lparName;
    std::int32_t lparField3, lparField4, lparField5, lparField6;
    std::int32_t lparField3Copy;
    std::int32_t lparField7;
    double lparField11;
    double lparField12;
    float lparField15;
    float lparField8, lparField9, lparField10, lparField16, lparField18, lparField17, lparField19, lparField21,
        lparField20, lparField22;
    float lparField23, lparField24, lparField25;
    float lparField26, lparField27, lparField28, lparField29, lparField30;
    float lparField31;
    float lparRate47, lparRate48, lparRate49;
    float lparField32, lparField33;
    float lparField34, lparField35, lparField36, lparField37, lparField38, lparField39, lparField40, lparField41,
        lparField42, lparField43, lparField44, lparField45, lparField46;
    std::int64_t lparField50;
};

struct ZkdCtxVMwareHost {
    ZkdCtxVMwareHost *next;
    float hostValue1, hostValue2;
    float hostValue3;
    float hostValue37;
    float hostValue4, hostValue5, hostValue6, hostValue7;
    float hostValue8, hostValue9, hostValue10, hostValue11, hostValue12, hostValue13, hostValue14, hostValue15,
        hostValue16;
    float hostValue17, hostValue18, hostValue19, hostValue20, hostValue21, hostValue22, hostValue23, hostValue24;
    float hostValue27, hostValue28, hostValue29, hostValue30, hostValue31, hostValue32;
    float hostValue25;
    float hostRemainder;
    float hostValue35, hostValue36, hostValue33, hostValue34;
    float hostLayoutVersion;
};

// Controller records: no reader keeps any.
struct ZkdCtxCtlr {
    ZkdCtxCtlr *next;
};

struct ZkdDataContext {
    char *nodeName;              // ZKD_CTX_NODE_SIZE buffer
    char *dataPath;              // ZKD_CTX_PATH_SIZE buffer: the file being read
    std::time_t intervalStart;   // before the first read: the period; after: the interval delivered
    std::time_t intervalEnd;
    std::int32_t gmtOffset;      // -18000 after initialisation
    std::int32_t summerTime;
    std::int32_t processorCount;
    // The seconds of each dump the interval delivered holds (their mean when
    // it holds more than one): what its rates are per second of, from the
    // dumps' times (DumpLength). 0 when not known.
    double dumpSeconds;
    ZkdCtxCfg *config;           // kept across intervals
    ZkdCtxMac *machineList, *machinePeakList;
    ZkdCtxCpu *cpuList, *cpuPeakList;
    ZkdCtxDsk *diskList, *diskPeakList;
    ZkdCtxCtlr *controllerList;
    void *busList;
    ZkdCtxMet *metric, *metricPeak;
    ZkdCtxNet *net, *netPeak;
    ZkdCtxFileSys *fileSysList, *fileSysPeakList;
    ZkdCtxDev *deviceList;       // kept across intervals
    ZkdCtxNIC *nicList, *nicPeakList;
    ZkdCtxHBA *hbaList, *hbaPeakList;
    ZkdCtxLPAR *lparList;
    ZkdCtxProc *processList, *processPeakList;
    ZkdCtxGuest *guestList, *guestPeakList;
    ZkdCtxSysStat *sysStat, *sysStatPeak;
    ZkdCtxVMwareHost *vmwareHostList;
    // A read for the model of a reader that stores model process records:
    // the interval's process records in the place of processList (which
    // stays empty), latest first as there. What the reader saw of their
    // ids as it stored them (ZkdNoteModelProcId): ZKD_IDS_NOT_RISING where
    // an id along the list was not above the one before it,
    // ZKD_IDS_NOT_FALLING where one was not below; 0 with the list emptied.
    ZkdModelProc *modelProcessList;
    std::uint8_t modelProcessIdTurns;
    // Read for the analysis model (set by the reduction after it made the
    // context, taken by the reader's open): the fields of the readers' maps
    // marked ZKD_CV_NOT_FOR_MODEL, which nothing of the model reads, are not
    // stored. Kept by zkdMemInitDataContext.
    bool forModel;
};

// A reader's free list of process or guest records.
template <typename R>
struct ZkdFreeList {
    R *head = nullptr;
    R *tail = nullptr;
};
using ZkdProcFreeList = ZkdFreeList<ZkdCtxProc>;
using ZkdGuestFreeList = ZkdFreeList<ZkdCtxGuest>;
using ZkdModelProcFreeList = ZkdFreeList<ZkdModelProc>;

// ---- Records by kind ---------------------------------------------------------

// A new zero-filled record of the kind with its text buffers, or null for a
// kind that creates nothing. Process and guest records come from the free
// list when it holds one, zeroed (values and texts of their last use gone;
// a recycled process record's texts are zero up to where the texts of its
// last use ended, and a text is never read past its first NUL).
// (A process record of the free list, one for each process of each dump
// but the first interval's, is taken by zkdRecycledProcess; the test for it
// is in line.)
void *zkdNewCtxRecordOther(int kind, ZkdProcFreeList *procs, ZkdGuestFreeList *guests);
ZkdCtxProc *zkdRecycledProcess(ZkdProcFreeList *procs);
inline void *zkdNewCtxRecord(int kind, ZkdProcFreeList *procs, ZkdGuestFreeList *guests) {
    if (kind == ZKD_KIND_PROC && procs && procs->head) return zkdRecycledProcess(procs);
    return zkdNewCtxRecordOther(kind, procs, guests);
}
// Frees a record of the kind and its text buffers. (A record and its text
// buffers are one allocation: a text buffer is never freed or replaced on
// its own.)
void zkdDeleteCtxRecord(void *record, int kind);
// The kind of a record type, so that a slot's type and a kind can be checked.
template <typename R> inline constexpr int kZkdKindOf = -1;
template <> inline constexpr int kZkdKindOf<ZkdCtxCfg> = ZKD_KIND_CFG;
template <> inline constexpr int kZkdKindOf<ZkdCtxMac> = ZKD_KIND_MAC;
template <> inline constexpr int kZkdKindOf<ZkdCtxDsk> = ZKD_KIND_DSK;
template <> inline constexpr int kZkdKindOf<ZkdCtxMet> = ZKD_KIND_MET;
template <> inline constexpr int kZkdKindOf<ZkdCtxProc> = ZKD_KIND_PROC;
template <> inline constexpr int kZkdKindOf<ZkdCtxDev> = ZKD_KIND_DEV;
template <> inline constexpr int kZkdKindOf<ZkdCtxNet> = ZKD_KIND_NET;
template <> inline constexpr int kZkdKindOf<ZkdCtxFileSys> = ZKD_KIND_FS;
template <> inline constexpr int kZkdKindOf<ZkdCtxNIC> = ZKD_KIND_NIC;
template <> inline constexpr int kZkdKindOf<ZkdCtxSysStat> = ZKD_KIND_SYSSTAT;
template <> inline constexpr int kZkdKindOf<ZkdCtxGuest> = ZKD_KIND_GUEST;
template <> inline constexpr int kZkdKindOf<ZkdCtxHBA> = ZKD_KIND_HBA;
template <> inline constexpr int kZkdKindOf<ZkdCtxLPAR> = ZKD_KIND_LPAR;
template <> inline constexpr int kZkdKindOf<ZkdCtxVMwareHost> = ZKD_KIND_VMHOST;

// Creates a record of the kind into an empty slot. 0 when the slot already
// holds a record (left untouched); 1 otherwise, the slot staying empty for a
// kind that creates nothing (or that is not the slot's record type).
template <typename R>
int zkdAllocateCtxRecord(R **slot, int kind, ZkdProcFreeList *procs = nullptr, ZkdGuestFreeList *guests = nullptr) {
    if (!slot || *slot) return 0;
    if (kind == kZkdKindOf<R>) *slot = static_cast<R *>(zkdNewCtxRecord(kind, procs, guests));
    return 1;
}

// Creates a record as zkdAllocateCtxRecord does and pushes it at the head of
// the list; the record, or null (a null list address, or a kind that creates
// nothing).
template <typename R>
R *zkdAllocateIntoCtxList(ZkdProcFreeList *procs, ZkdGuestFreeList *guests, R **head, int kind) {
    if (!head) return nullptr;
    R *record = nullptr;
    zkdAllocateCtxRecord(&record, kind, procs, guests);
    if (!record) return nullptr;
    record->next = *head;
    *head = record;
    return record;
}

// Mode 0 pushes the record at the head and answers it (null for a null
// record). Mode 1 unlinks the head record without freeing it; answers null.
template <typename R>
R *zkdAddContextAtHeader(R **head, int mode, R *record) {
    if (!head) return nullptr;
    if (mode == 0) {
        if (!record) return nullptr;
        record->next = *head;
        *head = record;
        return record;
    }
    if (mode == 1 && *head) {
        R *first = *head;
        *head = first->next;
        first->next = nullptr;
    }
    return nullptr;
}

// Frees the record in the slot with its texts and empties the slot. 0 for an
// empty slot.
template <typename R>
int zkdFreeCtxRecord(R **slot, int kind) {
    if (!slot || !*slot) return 0;
    if (kind == kZkdKindOf<R> && kind != ZKD_KIND_VMHOST) {
        zkdDeleteCtxRecord(*slot, kind);
        *slot = nullptr;
    }
    return 1;
}

// Frees every record of the list and empties it. 0 for a null address.
template <typename R>
int zkdFreeCtxList(R **head, int kind) {
    if (!head) return 0;
    for (R *r = *head; r;) {
        R *next = r->next;
        zkdDeleteCtxRecord(r, kind);
        r = next;
    }
    *head = nullptr;
    return 1;
}

// Counts the list into *count; mode 1 detaches the last record, mode 0
// appends the record at the end. Answers the last record before the change.
template <typename R>
R *zkdFindDataContext(R **head, int mode, R *record, int *count) {
    if (!head) return nullptr;
    int n = 0;
    R *last = nullptr, *before = nullptr;
    for (R *r = *head; r; r = r->next) {
        before = last;
        last = r;
        ++n;
    }
    if (count) *count = n;
    if (mode == 1 && last) {
        if (before) before->next = nullptr;
        else *head = nullptr;
    } else if (mode == 0 && record) {
        record->next = nullptr;
        if (last) last->next = record;
        else *head = record;
    }
    return last;
}

// ---- Model process records ----------------------------------------------------

enum : std::uint8_t { ZKD_IDS_NOT_RISING = 1, ZKD_IDS_NOT_FALLING = 2 };

// Notes the id of the record just put at the head of the context's model
// process list against the one after it.
inline void ZkdNoteModelProcId(ZkdDataContext *ctx, const ZkdModelProc *head) {
    if (!head->next) return;
    const std::int32_t pid = head->pid, after = head->next->pid;
    ctx->modelProcessIdTurns |= static_cast<std::uint8_t>((after > pid ? 0 : ZKD_IDS_NOT_RISING) |
                                                          (after < pid ? 0 : ZKD_IDS_NOT_FALLING));
}
// Whether the ids of the context's model process list only rise or only
// fall along it, as DiReduceIdsOneWay would find by walking it.
inline bool ZkdModelProcIdsOneWay(const ZkdDataContext *ctx) {
    return ctx->modelProcessIdTurns != (ZKD_IDS_NOT_RISING | ZKD_IDS_NOT_FALLING);
}

// A new model process record, zero to its end (a block of its own, aligned
// to a cache line).
ZkdModelProc *zkdMakeModelProc();

// A recycled model process record has its figures cleared (the record's
// first two lines, which the store writes next) and each text emptied by its
// first byte. Nothing but the reduction reads a model process record, and it
// reads a text as a C string only: bytes past a text's first NUL, of this
// use or of an earlier one, are never read, so they need not be zero (unlike
// a ZkdCtxProc's, whose texts come back zero to their ends). Every writer of
// a text puts its NUL after it. (The figures in 16-byte moves of zero: of a
// size it knows, g++ makes a `memset` a `rep stos`, whose start-up costs
// more than the stores.)
template <std::size_t... I>
inline void zkdClearModelProcFigures(ZkdModelProc *record, std::index_sequence<I...>) {
    struct Zero16 {
        std::uint64_t low, high;
    };
    constexpr Zero16 zero{};
    auto *at = reinterpret_cast<unsigned char *>(record);
    (std::memcpy(at + 16 * I, &zero, sizeof zero), ...);
    if constexpr (ZKD_MODEL_PROC_FIGURES % 16 != 0) std::memcpy(at + ZKD_MODEL_PROC_FIGURES - 16, &zero, sizeof zero);
}

// A model process record pushed at the head of the list: from the free list
// when it holds one, else a new block. Its figures are zero and its texts
// empty: a recycled record's each ended at its first byte (nothing reads a
// model record's text past its first NUL, so what lies there may be left
// of an earlier use). (In line: the store takes one for every process
// record of a read for the model.)
inline ZkdModelProc *zkdNewModelProcIn(ZkdModelProcFreeList *free, ZkdModelProc **head) {
    ZkdModelProc *record = free ? free->head : nullptr;
    if (record) {
        free->head = record->next;
        if (!free->head) free->tail = nullptr;
        zkdClearModelProcFigures(record, std::make_index_sequence<ZKD_MODEL_PROC_FIGURES / 16>());
        record->userName[0] = record->ttyName[0] = record->command[0] = '\0';
    } else {
        if (free) free->tail = nullptr;
        record = zkdMakeModelProc();
    }
    record->next = *head;
    *head = record;
    return record;
}
// Unlinks the head of the list and gives it back to the free list.
void zkdDropModelProcHead(ZkdModelProc **head, ZkdModelProcFreeList *free);
// Moves the context's model process records to the end of the free list.
void zkdModelProcFreeListAdd(ZkdDataContext *ctx, ZkdModelProcFreeList *free);
// Frees every record of the list (a context's or a free list's) and empties it.
void zkdFreeModelProcList(ZkdModelProc **head);
void zkdFreeModelProcList(ZkdModelProcFreeList *free);

// ---- Contexts ----------------------------------------------------------------

// Clears the context's names (without freeing), records and lists (except the
// controller, bus, guest and host lists and the interval); gmtOffset -18000.
// Answers 0.
int zkdMemInitDataContext(ZkdDataContext *ctx);
// Frees the interval records; with `all` also the names, the configuration
// and the device list. 0 for null, else 1.
int zkdMemFreeDataContext(ZkdDataContext *ctx, int all);
// Readers call it when they open a series: the first call in the program
// initialises the context, later calls free its interval records; then the
// context gets its name and path buffers (buffers the caller gave, of
// ZKD_CTX_NODE_SIZE and ZKD_CTX_PATH_SIZE bytes, are kept). 1, or 0 for null.
int zkdAllDataCtx(ZkdDataContext *ctx);
// Forgets the first call of zkdAllDataCtx (tests).
void zkdResetAllDataCtx();

// ---- Free lists --------------------------------------------------------------

ZkdCtxProc *zkdFreeListGetOne_PROC(ZkdProcFreeList *list);
ZkdCtxGuest *zkdFreeListGetOne_VM(ZkdGuestFreeList *list);
// Move the context's whole process (guest) list to the end of the free list.
int zkdFreeListAdd(ZkdDataContext *ctx, ZkdProcFreeList *list);
int zkdFreeListAdd_VM(ZkdDataContext *ctx, ZkdGuestFreeList *list);
// Frees every record of a free list of kind 15 (processes) or 22 (guests)
// and empties it; other kinds do nothing. Always 1.
int zkdFreeListFree(ZkdProcFreeList *list, int kind);
int zkdFreeListFree(ZkdGuestFreeList *list, int kind);

// Copies the mapped name of the device named like the disk into the disk's
// mappedName: 1, or 0 when there is none.
int zkdStoreDataContextDskName(ZkdDataContext *ctx, ZkdCtxDsk *disk);

// Copies at most 255 characters of a text of the given
// length into a record's text buffer and ends it.
void zkdCopyCtxText(char *buffer, const char *text, std::size_t length);

// Copies n characters (n at most ZKD_TEXT_MAX, text not null) into a text
// buffer and ends it: the copy zkdCopyCtxText makes, for callers whose
// length comes from the record (unknown to the compiler, so no `rep movs`).
// Up to 32 characters are two overlapping moves of a fixed width.
inline void zkdCopyCtxTextShort(char *buffer, const char *text, std::size_t n) {
    const auto two = [&](auto width) {
        constexpr std::size_t w = decltype(width)::value;
        std::memcpy(buffer, text, w);
        std::memcpy(buffer + n - w, text + n - w, w);
    };
    if (n > 32) std::memcpy(buffer, text, n);
    else if (n >= 16) two(std::integral_constant<std::size_t, 16>{});
    else if (n >= 8) two(std::integral_constant<std::size_t, 8>{});
    else if (n >= 4) two(std::integral_constant<std::size_t, 4>{});
    else if (n > 0) {
        buffer[0] = text[0];
        buffer[n / 2] = text[n / 2];
        buffer[n - 1] = text[n - 1];
    }
    buffer[n] = '\0';
}

// The sample records of the Solaris collector: one plain record per class,
// laid out so that the `place` of every row of the Solaris field tables
// (zkd_writer.h) points at its field. A class fills its sample and hands it
// to WriteDataRecord with its table.
//
// The HP-UX and AIX tables describe the MeasureWare converter's samples,
// which are plain byte blocks laid out by the table itself (ZkdSampleSize,
// ZkdSamplePut* in zkd_writer.h).
#pragma once

#include <cstdint>

// Version record (99): field 1.
struct VersionSample_UNIX {
    char version[64];
};

// Configuration (5), fields in table order.
struct ConfigSample_SUN {
    char version[10];          // 501
    char collectorName[50];    // 502
    std::int64_t memoryKB;     // 503
    std::int32_t cpuCount;     // 505
    char platform[50];         // 504
    char nodeName[50];         // 506
    std::int32_t gmtOffset;    // 507
    char osName[50];           // 508
    char osRelease[50];        // 509
    char hostName[50];         // 510
    char ipAddress[50];        // 511
    std::int32_t summerTime;   // 512
    std::int32_t scanRate;     // 513: scan interval x 100 (ms)
    std::int32_t dumpRate;     // 514: recording interval, seconds
    std::int32_t peakRate;     // 515: peak interval x 100 (ms)
};

// Interval (7).
struct IntervalSample_SUN {
    std::int32_t time;         // 701: dump time, seconds since 1970
};

// One processor (6, peak twin 23).
struct MachineSample_SUN {
    std::int32_t cpuId;            // 601
    std::int32_t state;            // 602
    char fpuTypes[32];             // 603 (width 30)
    char processorType[32];        // 604 (width 30)
    std::int64_t idle;             // 607
    std::int64_t user;             // 605
    std::int64_t system;           // 606
    std::int64_t wait;             // 613
    std::int64_t readCalls;        // 608
    std::int64_t writeCalls;       // 609
    std::int64_t forks;            // 610
    std::int64_t execs;            // 611
    std::int64_t systemCalls;      // 612
    std::int32_t clockMhz;         // 614
};

// System-wide CPU counters (1, peak twin 17).
struct CpuSample_SUN {
    std::int64_t idle;             // 103
    std::int64_t user;             // 101
    std::int64_t system;           // 102
    std::int64_t field109;         // 109
    std::int64_t readCalls;        // 104
    std::int64_t writeCalls;       // 105
    std::int64_t forks;            // 106
    std::int64_t execs;            // 107
    std::int64_t systemCalls;      // 108
    std::int64_t runQueue;         // 110
    std::int64_t processSwitches;  // 111
    std::int64_t load1;            // 112 (hundredths)
    std::int64_t load5;            // 113
    std::int64_t load15;           // 114
    std::int64_t spare;            // no field
};

// Memory, paging and I/O totals (3, peak twin 19).
struct MetricSample_SUN {
    std::int32_t swapUsed;         // 301
    std::int32_t swapFree;         // 302
    std::int64_t counters[36];     // 303 to 338, by id - 303
    std::int64_t swapOut;          // 340
    std::int64_t swapIn;           // 339
    std::int64_t freeMemory;       // 341
};

// One disk (2, peak twin 18).
struct DiskSample_SUN {
    char name[256];                // 201 (width 255)
    std::int64_t bytesRead;        // 202
    std::int64_t bytesWritten;     // 203
    std::int32_t reads;            // 204
    std::int32_t writes;           // 205
    std::int64_t waitTime;         // 206
    std::int64_t waitLenTime;      // 207
    std::int64_t waitLastUpdate;   // 208
    std::int64_t runTime;          // 209
    std::int64_t runLenTime;       // 210
    std::int64_t runLastUpdate;    // 211
    std::int32_t waitCount;        // 212
    std::int32_t runCount;         // 213
};

// One process (4, peak twin 21). The collector keeps its own bookkeeping
// after this record.
struct ProcessSample_SUN {
    std::int32_t status;           // 401
    std::int32_t pid;              // 402
    std::int32_t euid;             // 403
    std::int32_t egid;             // 404
    std::int32_t gid;              // 405
    std::int32_t ppid;             // 406
    std::int32_t spare;            // 409
    std::int32_t scans;            // 422
    std::int32_t priority;         // 423
    std::uint64_t userCpuNs;       // 410
    std::uint64_t systemCpuNs;     // 411
    std::uint64_t trapCpuNs;       // 412
    std::uint64_t minorFaults;     // 416
    std::uint64_t majorFaults;     // 417
    std::uint64_t ioChars;         // 418
    std::uint64_t systemCalls;     // 419
    std::uint64_t swaps;           // 420
    std::uint64_t outBlocks;       // 414
    std::uint64_t inBlocks;        // 413
    std::uint64_t residentKB;      // 425
    std::uint64_t imageKB;         // 426
    // Written by the collector only (ProcessClassMeasured_SUN):
    std::int64_t livedUs;          // 427: microseconds lived in the interval; 0 not known
    std::uint64_t readBytes;       // 428: bytes read from storage in the interval
    std::uint64_t writtenBytes;    // 429: bytes written to storage in the interval
    std::int64_t startUs;          // 430: when the process started, microseconds since the epoch; 0 not known
    std::int32_t firstSeen;        // no field
    char command[256];             // 415 (width 255)
    char user[256];                // 421 (width 255)
};

// Network protocol counters (8, peak twin 22): 122 words, by field id:
// words 0-31 hold 852-883, 32-64 hold 888-920, 65-115 hold 801-851,
// 116-118 hold 884-886, 120 holds 887; 119 and 121 are no field.
struct NetSample_SUN {
    std::int32_t words[122];
};

// Word of NetSample_SUN that holds a field id (801 to 920), -1 for others.
constexpr int ZkdNetSunWord(int fieldId) {
    if (fieldId >= 852 && fieldId <= 883) return fieldId - 852;
    if (fieldId >= 888 && fieldId <= 920) return 32 + fieldId - 888;
    if (fieldId >= 801 && fieldId <= 851) return 65 + fieldId - 801;
    if (fieldId >= 884 && fieldId <= 886) return 116 + fieldId - 884;
    if (fieldId == 887) return 120;
    return -1;
}

// One mounted file system (12, peak twin 24).
struct FsSample_SUN {
    char first[64];                // 1201, the mount point
    char second[64];               // 1202, the mounted resource
    std::int64_t values[7];        // 1203 to 1209
};

// One network interface (15, peak twin 25).
struct NICSample_UNIX {
    char name[256];                // 1501 (width 32)
    std::int64_t values[7];        // 1502 to 1508
};

// One host bus adapter (13, peak twin 29).
struct HBASample_UNIX {
    char name[256];                // 1 (width 128)
    std::int64_t values[6];        // 2 to 7
};

// System statistics (16, peak twin 26).
struct SysStatSample {
    std::int64_t values[8];        // 1 to 8
};

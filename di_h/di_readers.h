// The collector-file readers as the driver's reductions see them: the
// operations of each platform row (zkd_platform.h), by row id, made from the
// row's reader when the readers are registered; a platform without a reader
// has an empty entry, and its files are refused.
#pragma once

#include <cstdint>
#include <ctime>

#include "di_cmdline.h"
#include "di_model.h"
#include "zkd_platform.h"

struct ZkdDataContext;

struct DiReaderOps {
    const char *platform;   // for messages
    // Checks that the file holds its basic data (mode 1): 0 or a negative
    // code when it does not.
    int (*get_file_data_all)(const char *path, int mode, std::tm *start, std::tm *end);
    // A zero-filled context for the file series and the period (seconds).
    ZkdDataContext *(*create)(const char *path, std::int64_t start, std::int64_t end);
    int (*open)(ZkdDataContext *context);    // files of the period; 0 or less: none
    int (*read)(ZkdDataContext *context);    // above 0 while an interval was read
    int (*close)(ZkdDataContext *context);   // accepts null
    void (*destroy)(ZkdDataContext *context);
    // Adds the interval the context holds to the model without the
    // reduction's distribution (tools that need only the node); may be null.
    void (*interval)(ZkdDataContext *context, DiIntervalTotals *totals);
    // Start of the interval the context holds (seconds), for the progress
    // dialog; may be null.
    std::int64_t (*current_time)(ZkdDataContext *context);
    // When it points at a set flag, the reader's disk figures are already
    // per interval (Tru64 V5.0), not per second; may be null.
    const int *per_interval_disks;
};

inline constexpr int DI_READER_COUNT = ZKD_PLATFORM_MAX;
extern DiReaderOps di_readers[DI_READER_COUNT];

// Fills di_readers from the platform rows present, and registers the
// reductions and the MERG writer where no other is registered.
void DiRegisterReaders();
// The reader library's part of it: one entry per platform row with a reader.
void DiRegisterBuiltReaders();

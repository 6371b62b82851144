// The classes the collector samples at every dump, in their dump order, and
// the scans the tick runs between dumps. A metric class joins the collector
// by filling in its entry of the tables in zkdu_classes.cpp.
#pragma once

#include <span>

#include "zkdu_start.h"

struct ZkduClass {
    const char *name;
    int dc_cmdline::*enabled;   // the setting that switches the class on
    const char *verbose_line;   // logged (stamped) before the sampler with verbose logging; null for none
    int (*sample)();            // one dump of the class; null while the class is not built
};

// The classes of a dump after the interval record, in dump order.
std::span<const ZkduClass> ZkduDumpClasses();

using ZkduScan = void (*)();
// The process scan (every scan interval) and the peak scanners (every peak
// interval, in order). Null entries are skipped.
ZkduScan ZkduProcessScan();
std::span<const ZkduScan> ZkduPeakScanners();

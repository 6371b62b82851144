// Collector data files of the Linux and Tru64 collectors for tests: the class
// layouts of each collector version and the head of a file (version record,
// header and scale records, configuration record). Both write little-endian.
//
//   vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
//   vtest::LinuxHead(f, {.version = "P730"});
//   f.Data(vtest::LinuxLayout(9, 730, false), {{901, t0}});
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "zkd_fixture.h"

namespace vtest {

// ---- Linux -------------------------------------------------------------------

// The layout of a Linux class (data record type, peak twins included) as a
// collector of `version` (300, 720 or 730) writes it, with 8-byte counters
// when `is64`.
ZkdClassLayout LinuxLayout(int type, int version, bool is64);

struct LinuxHeadOptions {
    std::string version = "P730";          // configuration field 505
    std::string versionRecord = "P730";    // text of the version record; empty: none
    int layoutVersion = 730;               // the layouts written (300, 720, 730)
    bool is64 = false;
    std::string node = "lnode";
    int gmtOffset = 0;
    int summerTime = 0;
    int interval = 60;                     // 513
    int cpuCount = 2;
    std::int32_t memoryKB = 2097152;       // 501
};

// Version record, header and scale records of every class of the version,
// then the configuration record.
void LinuxHead(ZkdFileBuilder &file, const LinuxHeadOptions &options = {});

// ---- Tru64 -------------------------------------------------------------------

// The layout of a Tru64 class as a collector of `version` writes it (730,
// 720, 530 for V530/P300, 510 for V505 to V520).
ZkdClassLayout Tru64Layout(int type, int version);

struct Tru64HeadOptions {
    std::string version = "P720";          // 505
    int layoutVersion = 720;
    std::string node = "tnode";
    std::string systemName = "OSF1";
    std::string release = "V5.1";
    int gmtOffset = 0;
    int summerTime = 0;
    int interval = 60;                     // 513
    int cpuCount = 4;
};

// Header and scale records of every class of the version, then the
// configuration record.
void Tru64Head(ZkdFileBuilder &file, const Tru64HeadOptions &options = {});

// ---- Files ---------------------------------------------------------------------

// A file of the collector: its head for the options, then `count` interval
// records (type 9) `step` seconds apart from `first`, each followed by what
// `dump` writes for dump i.
ZkdFileBuilder LinuxDumps(const LinuxHeadOptions &options, std::time_t first, int count, const ZkdDumpBody &dump,
                          int step = 60);
ZkdFileBuilder Tru64Dumps(const Tru64HeadOptions &options, std::time_t first, int count, const ZkdDumpBody &dump,
                          int step = 60);

}  // namespace vtest

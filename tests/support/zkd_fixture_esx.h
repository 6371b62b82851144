// ESX collector files for tests: the ESX record numbering and field layouts.
//
//   vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
//   vtest::EsxHead(f, {.version = "P930", .node = "esx1"});
//   f.Data(vtest::EsxLayout(2), {{1, t0}});
//   f.Data(vtest::EsxLayout(4), {{1, 0}, {2, 6000}, {3, 0}});
#pragma once

#include <string>

#include "zkd_fixture.h"

namespace vtest {

// The layout of an ESX class by its data record type (peak types give their
// class's fields) for the collector version: "P930", "P920", "P910" or
// "P820" (also "P730").
ZkdClassLayout EsxLayout(int type, const std::string &version = "P930");

struct EsxHeadOptions {
    std::string version = "P930";      // configuration field 5
    std::string versionRecord = "";    // the version record's text; empty: the same as `version`
    std::string node = "esx";
    std::string system = "VMkernel";   // field 8
    int cpuCount = 4;
    int gmtOffset = 0;
    int summerTime = 0;
    int interval = 60;                 // field 13
    int peakRate = 0;                  // field 14
    std::int64_t memory = 65536;
    bool withVersionRecord = true;
};

// Version record, header and scale records of every class of the version's
// set, and the configuration record.
void EsxHead(ZkdFileBuilder &file, const EsxHeadOptions &options = {});

}  // namespace vtest

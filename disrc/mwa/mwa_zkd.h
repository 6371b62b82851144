// What a writer family of the MeasureWare conversion puts where: the record
// types and field tables of its platform's collector file, and for every
// value taken from a MeasureWare record the field id it goes to (0: the
// family does not write it).
#pragma once

#include <cstdio>
#include <string>

#include "mwa_convert.h"
#include "zkd_writer.h"

struct MwaClassRef {
    int type; // data record type; header 100x, scale 10x
    const ClassFieldDef *table;
};

struct MwaFamily {
    int platform;        // MWA_PLATFORM_*
    const char *prefix;  // collector file prefix
    const char *version; // collector data version text (501)
    // Classes in the order the heading writes them.
    MwaClassRef config, interval, machine, cpu, metric, disk, process, network, fs;

    // Configuration.
    bool cutTexts; // 502 and 509-511 end at their first blank
    int cfgCpus, cfgNode, cfgGmt, cfgOs, cfgRelease, cfgVersion;
    int cfgFlag; // the value of 512
    // Machine: processor, user, system and idle time (scale 100), a flag field
    // set to 1.
    int macCpu, macUser, macSystem, macIdle, macFlag;
    bool unsignedTimes; // products go to unsigned fields (negative ones give 0)
    // CPU: gbl_66.
    int cpuRunQueue;
    // Metric.
    int metPageSizeId, pageSize, metMemory, met26, met27, met19, met20, met23, met24, met43, met45, met47, metFaults;
    // Disk.
    bool dskStripStar; // a final '*' of the name goes
    int dsk1213, dsk17, dsk19, dsk09, dsk13;
    // Process.
    int prc05, prc06, prc09, prc08, prc12, prc18, prc15, prc37, prc39, prc40, prc07, prc11;
    double prcCpuFactor;  // prc_18 and prc_15 are multiplied by it
    double prc37PageSize; // prc_37 / this * 1024; 0: written as it is
    // Network.
    int net05, net06, net07;
    // File system: mount point, device, block size, free share.
    int fsMount, fsDevice, fsBlock, fsFree;
};

// Why a configuration record asks for what no real machine has or a
// collector file cannot hold (a processor count past MWA_MAX_PROCESSORS,
// each of which gets a machine record every interval without processor
// lines, or a memory the file's field cannot carry); empty when it does not.
std::string MwaConfigRefusal(const MWA_CONFIG_RECORD &config);

// The heading and one interval of a family. 1 when every record was written.
int MwaWriteHeading(const MwaFamily &family, MWA_CONTEXT *ctx, FILE *out);
int MwaWriteInterval(const MwaFamily &family, MWA_CONTEXT *ctx, FILE *out);

const MwaFamily &mwa_family_hpux();
const MwaFamily &mwa_family_sun();
const MwaFamily &mwa_family_aix();

// The HP-UX family: files of the P720_64 layout.
#include "mwa_zkd.h"

#include <string>

#include "zkd_platform.h"

// Describes the HP-UX collector file as one table of field ids, built once on first use. The
// heading and interval writers below hand this table to the common code, which does all the
// writing.
const MwaFamily &mwa_family_hpux() {
    static const MwaFamily family = [] {
        MwaFamily f{};
        f.platform = MWA_PLATFORM_HPUX;
        // The prefix is a pointer into this string, so the string has to last as long as the
        // family.
        static const std::string stem = ZkdPlatformStem(*ZkdPlatformByMwaCode(f.platform));
        f.prefix = stem.c_str();
        f.version = "P720_64";
        f.config = {5, ConfigClass_HPUX};
        f.interval = {6, IntervalClass_HPUX};
        f.machine = {8, MachineClass_HPUX};
        f.cpu = {1, CPUClass_HPUX};
        f.metric = {3, MetricClass_HPUX};
        f.disk = {2, DiskClass_HPUX};
        f.process = {4, ProcessClass_HPUX};
        // Type 11 gives this class header 1100 and scale 110.
        f.network = {11, NetClass_HPUX11};
        f.fs = {9, FsStatClass_HPUX};
        f.cutTexts = false;
        f.cfgCpus = 506, f.cfgNode = 507, f.cfgGmt = 508, f.cfgOs = 509, f.cfgRelease = 510, f.cfgVersion = 511;
        f.cfgFlag = 0;
        // Idle comes before user and system in the numbering here, unlike on AIX, so ids cannot be
        // copied between the families.
        f.macCpu = 801, f.macUser = 803, f.macSystem = 805, f.macIdle = 802, f.macFlag = 812;
        // Only this family sets the field, so gbl_66 is written for HP-UX alone.
        f.cpuRunQueue = 113;
        f.metPageSizeId = 305, f.pageSize = 4096, f.metMemory = 301;
        f.met26 = 314, f.met27 = 315, f.met19 = 316, f.met20 = 317, f.met23 = 322, f.met24 = 323;
        f.met43 = 304, f.met45 = 307, f.met47 = 327, f.metFaults = 326;
        f.dsk1213 = 202, f.dsk17 = 203, f.dsk19 = 207;
        f.prc05 = 402, f.prc06 = 403, f.prc09 = 404, f.prc08 = 405, f.prc12 = 416, f.prc18 = 406, f.prc15 = 407;
        f.prc37 = 408, f.prc39 = 409, f.prc40 = 410, f.prc07 = 417, f.prc11 = 418;
        // A nonzero page size turns on the conversion of prc_37, which here comes to a quarter of
        // its value.
        f.prcCpuFactor = 1, f.prc37PageSize = 4096;
        f.net05 = 1003, f.net06 = 1009, f.net07 = 1005;
        f.fsMount = 901, f.fsDevice = 902, f.fsBlock = 903, f.fsFree = 905;
        return f;
    }();
    return family;
}

int writeZKDHeaderAndConfigFromMWA_HPUX(MWA_CONTEXT *ctx, FILE *out) {
    return MwaWriteHeading(mwa_family_hpux(), ctx, out);
}
int writeZKDIntervalDataFromMWA_HPUX(MWA_CONTEXT *ctx, FILE *out) {
    return MwaWriteInterval(mwa_family_hpux(), ctx, out);
}

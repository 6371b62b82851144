// The Solaris family: files of the P720 layout.
#include "mwa_zkd.h"

#include <string>

#include "zkd_platform.h"

const MwaFamily &mwa_family_sun() {
    static const MwaFamily family = [] {
        MwaFamily f{};
        f.platform = MWA_PLATFORM_SUN;
        static const std::string stem = ZkdPlatformStem(*ZkdPlatformByMwaCode(f.platform));
        f.prefix = stem.c_str();
        f.version = "P720";
        f.config = {5, ConfigClass_SUN};
        f.interval = {7, IntervalClass_SUN};
        f.machine = {6, MachineClass_SUN};
        f.cpu = {1, CPUClass_SUN};
        f.metric = {3, MetricClass_SUN};
        f.disk = {2, DiskClass_SUN};
        f.process = {4, ProcessClass_SUN};
        f.network = {8, NetClass_SUN};
        f.fs = {12, FsStatClass_SUN};
        f.cutTexts = true;
        f.cfgCpus = 505, f.cfgNode = 506, f.cfgGmt = 507, f.cfgOs = 508, f.cfgRelease = 509, f.cfgVersion = 510;
        f.cfgFlag = 1;
        f.macCpu = 601, f.macUser = 605, f.macSystem = 606, f.macIdle = 607, f.macFlag = 614;
        f.unsignedTimes = true;
        f.metPageSizeId = 303, f.pageSize = 8192, f.metMemory = 341;
        f.met26 = 304, f.met27 = 305, f.met19 = 306, f.met20 = 307, f.met23 = 308, f.met24 = 309;
        f.met47 = 332, f.metFaults = 331;
        f.dskStripStar = true;
        f.dsk19 = 212, f.dsk09 = 204, f.dsk13 = 205;
        f.prc05 = 402, f.prc06 = 403, f.prc09 = 404, f.prc08 = 406, f.prc12 = 423, f.prc18 = 410, f.prc15 = 411;
        f.prc37 = 425, f.prc39 = 416, f.prc40 = 417, f.prc07 = 415, f.prc11 = 421;
        // The resident size goes as the kilobytes the export gives: the
        // Solaris collector file carries field 425 in KB, and its reader
        // takes it so (in 8 KB pages it would read an eighth of the size).
        f.prcCpuFactor = 1e9, f.prc37PageSize = 0;
        f.net05 = 854, f.net06 = 861, f.net07 = 856;
        f.fsMount = 1201, f.fsDevice = 1202, f.fsBlock = 1203, f.fsFree = 1205;
        return f;
    }();
    return family;
}

int writeZKDHeaderAndConfigFromMWA_SUN(MWA_CONTEXT *ctx, FILE *out) {
    return MwaWriteHeading(mwa_family_sun(), ctx, out);
}
int writeZKDIntervalDataFromMWA_SUN(MWA_CONTEXT *ctx, FILE *out) {
    return MwaWriteInterval(mwa_family_sun(), ctx, out);
}

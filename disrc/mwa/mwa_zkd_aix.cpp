// The AIX family: files of the P720_64 layout.
#include "mwa_zkd.h"

#include <string>

#include "zkd_platform.h"

// Describes the AIX collector file as one table of field ids, built on the first call and shared
// by reference afterwards. The two writers below only pass it to the common heading and interval
// code.
const MwaFamily &mwa_family_aix() {
    static const MwaFamily family = [] {
        // Zeroes every id, so fields not named below, such as macFlag, met43 and prc06, are
        // skipped when records are written.
        MwaFamily f{};
        f.platform = MWA_PLATFORM_AIX;
        // Static because f.prefix points into it after the lambda has returned. The lookup is
        // dereferenced at once, so the platform must be known to it.
        static const std::string stem = ZkdPlatformStem(*ZkdPlatformByMwaCode(f.platform));
        f.prefix = stem.c_str();
        f.version = "P720_64";
        f.config = {5, ConfigClass_AIX};
        f.interval = {6, IntervalClass_AIX};
        f.machine = {8, MachineClass_AIX};
        f.cpu = {1, CPUClass_AIX};
        f.metric = {3, MetricClass_AIX};
        f.disk = {2, DiskClass_AIX};
        f.process = {4, ProcessClass_AIX};
        f.network = {7, NetClass_AIX};
        f.fs = {9, FsStatClass_AIX};
        f.cutTexts = true;
        f.cfgCpus = 506, f.cfgNode = 507, f.cfgGmt = 508, f.cfgOs = 509, f.cfgRelease = 510, f.cfgVersion = 511;
        f.cfgFlag = 1;
        f.macCpu = 801, f.macUser = 802, f.macSystem = 803, f.macIdle = 804;
        f.metPageSizeId = 310, f.pageSize = 4096, f.metMemory = 301;
        f.met26 = 311, f.met27 = 312, f.met19 = 313, f.met20 = 314, f.met23 = 315, f.met24 = 316;
        f.met45 = 305, f.metFaults = 306;
        // The only disk value this family writes besides the name.
        f.dsk09 = 202;
        f.prc05 = 402, f.prc08 = 405, f.prc12 = 418, f.prc18 = 407, f.prc15 = 408;
        f.prc37 = 414, f.prc39 = 411, f.prc40 = 412, f.prc07 = 420, f.prc11 = 419;
        // Page size 0 makes the process converter write prc_37 unchanged.
        f.prcCpuFactor = 1, f.prc37PageSize = 0;
        f.net05 = 767, f.net06 = 777, f.net07 = 779;
        f.fsMount = 901, f.fsDevice = 902, f.fsBlock = 903, f.fsFree = 905;
        return f;
    }();
    return family;
}

int writeZKDHeaderAndConfigFromMWA_AIX(MWA_CONTEXT *ctx, FILE *out) {
    return MwaWriteHeading(mwa_family_aix(), ctx, out);
}
int writeZKDIntervalDataFromMWA_AIX(MWA_CONTEXT *ctx, FILE *out) {
    return MwaWriteInterval(mwa_family_aix(), ctx, out);
}

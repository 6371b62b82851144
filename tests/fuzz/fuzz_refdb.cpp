// A reference database through the device, disk and CPU loaders: the input
// becomes the SCSI, disk and Solaris CPU databases of a scratch install root.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "di_refdb.h"
#include "fuzz_common.h"
#include "lib_codes.h"
#include "lib_root.h"

// Points the library at a scratch root once per process, then writes the same input bytes to three
// databases and runs their loaders in turn. The loaders share one try block, so an Exit from one
// skips the rest.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    vfuzz::Quiet();
    static const bool rooted = [] {
        std::filesystem::create_directories(vfuzz::Scratch() + "/root/db");
        setenv("VANTREL_LIBRARY", (vfuzz::Scratch() + "/root").c_str(), 1);
        LibResetRootCache();
        return true;
    }();
    (void)rooted;
    for (const char *name : {"root/db/vantrel_scsi.dba", "root/db/vantrel_disk.dba", "root/db/vantrel_sunsolariscpu.dba"})
        vfuzz::WriteInput(name, data, size);
    try {
        DevModelEntry *table = nullptr;
        std::int64_t count = 0;
        CsReadDevData(" scsi ", &table, &count);
        LibDevTableFree(&table, &count);
        // Reset before loading too, because an Exit during an earlier input skips the reset below.
        CsResetDiskDb();
        // The bound is inclusive: a no_disks_indb of 2 reads indexes 0, 1 and 2, and none goes
        // past 63.
        if (CsCreateDiskDbList() == 1)
            for (int i = 0; i <= no_disks_indb && i < 64; ++i) CsGetDiskRecord(i);
        CsResetDiskDb();
        const int os = LibEncodeOSName("SUNSOLARIS");
        CsResetCpuDb();
        if (CsCreateCpuList(os) == 1)
            for (int i = 0; i < 8; ++i) CsLoadCpuData(os, i);
        CsResetCpuDb();
    } catch (const vfuzz::Exit &) {
    }
    return 0;
}

// The analysis model's global records and their reset.
#include <cstring>

#include "di_driver.h"
#include "di_model.h"
#include "lib_memory.h"

MergFidRec merg_fid_rec;
MergHostRec merg_host_rec;
MergDcRec merg_dc[DI_MAX_DC];
MergCpuRec merg_cpu_rec[DI_MAX_CPUS];
MergAdapterRec merg_adapter[DI_MAX_ADAPTERS];
double net_rpt[DI_NET_SLOTS];
DiIntervalTotals systotals;
MergIpcRec merg_IPC_rec;
MergOsiSessionRec merg_OSI_session_rec;
MergOsiTransportRec merg_OSI_transport_rec;
MergOsiNetworkRec merg_OSI_network_rec;
MergOsiDataLinkRec merg_OSI_data_link_rec;

Tnode *root = nullptr;
Tnode *disk_root = nullptr;
Tnode *server_root = nullptr;
Tnode *diskset_root = nullptr;
Tnode *sorted_root = nullptr;
Tnode *sorted_disk = nullptr;
Tnode *uid_root = nullptr;
Tnode *gid_root = nullptr;
Tnode *image_root = nullptr;

namespace {

void storage_free_data(void **data) { LibVfree(data); }

// The per-disk tree's nodes point into the process's blocks.
void storage_forget_ppd(void **data) { *data = nullptr; }

}  // namespace

// A process record owns its tree of per-process-per-disk records, the blocks
// that hold them, its index and its image records (which have the process
// record's layout).
void DiFreeProcessRecord(void **data) {
    auto *process = static_cast<MergProcRec *>(*data);
    if (process) {
        DiDropPerDiskFigures(process);
        TreeDelete(&process->ppd_root, storage_forget_ppd);
        while (MergPpdBlock *block = process->ppd_blocks) {
            process->ppd_blocks = block->next;
            LibVfree(&block);
        }
        LibVfree(&process->ppd_by_disk);
        TreeDelete(&process->image_root, DiFreeProcessRecord);
    }
    LibVfree(data);
}

void initDI() {
    di_platform = nullptr;
    merg_fid_rec = MergFidRec{};
    merg_host_rec = MergHostRec{};
    systotals = DiIntervalTotals{};
    for (MergDcRec &dc : merg_dc) dc = MergDcRec{};
    for (MergCpuRec &cpu : merg_cpu_rec) cpu = MergCpuRec{};
    merg_IPC_rec = MergIpcRec{};
    merg_OSI_session_rec = MergOsiSessionRec{};
    merg_OSI_transport_rec = MergOsiTransportRec{};
    merg_OSI_network_rec = MergOsiNetworkRec{};
    merg_OSI_data_link_rec = MergOsiDataLinkRec{};
    merg_fid_rec.fid_format = DI_FID_FORMAT;
}

// Frees every tree of the model with its records. The adapter table and the
// fixed records are left to initDI.
void DiFreeModelTrees() {
    DiFreeSortedTrees();   // before root: sorted_root may alias it
    TreeDelete(&root, DiFreeProcessRecord);
    TreeDelete(&disk_root, storage_free_data);
    TreeDelete(&server_root, storage_free_data);
    TreeDelete(&diskset_root, storage_free_data);
    TreeDelete(&uid_root, storage_free_data);
    TreeDelete(&gid_root, storage_free_data);
    TreeDelete(&image_root, storage_free_data);
}

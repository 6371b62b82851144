// The per-node name tables, the per-user process records and the image-name
// list of the node being loaded.
#include <initializer_list>
#include <algorithm>

#include "cs_measured.h"

// Holds the shared tables that loading a node's measurements fills. CsAlloc sizes the process
// tables for one node and replaces what the previous node left, so it has to run before they are
// indexed.
std::vector<std::string> node_list, merg_list, clas_list, node_name;
std::string nevu_fname;
double coef[6] = {};

std::vector<CdmProc> cdm_procs;
std::vector<std::string> username, account, uic, procname;
int max_user = 0, max_disk = 0;
std::vector<std::string> image_list;
int swapper_num = 0;
std::vector<PwrkClient> pwrk_pc_clients;
int pwrk_client_count = 0;
long long pwrk_xfer_size = 0;
double pwrk_cache[3] = {};
std::string current_domain = "Global";

// Grows the table to reach the node and reads a negative number as 0. A later call that grows the
// table makes earlier references invalid.
std::string &CsNodeEntry(std::vector<std::string> &table, int node) {
    const auto index = static_cast<std::size_t>(std::max(node, 0));
    if (table.size() <= index) table.resize(index + 1);
    return table[index];
}

// The two extra places leave room for indexes that start at 1: 10 processes give 12 records. Null
// or negative counts give 2.
int CsAlloc(CsNode *node) {
    if (!global_list) LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
    if (!global_list) return 0;
    const int users = std::max(node ? node->process_count : 0, 0) + 2;
    const int disks = std::max(node ? node->disk_entry_count : 0, 0) + 2;
    CdmProc blank{};
    // Marks a process as not yet assigned to a class, since 0 could be a class number.
    blank.class_number = -1;
    for (auto *array : {&blank.io_count, &blank.pf_count, &blank.io_size, &blank.pf_size, &blank.reads})
        array->assign(static_cast<std::size_t>(disks), 0.0);
    cdm_procs.assign(static_cast<std::size_t>(users), blank);
    for (auto *texts : {&username, &account, &uic, &procname}) texts->assign(static_cast<std::size_t>(users), {});
    max_user = users;
    max_disk = disks;
    return 1;
}

// Releases the process records' storage; the text tables are emptied but may keep their capacity.
void CsFreeCdmProcRecords() {
    cdm_procs.clear();
    cdm_procs.shrink_to_fit();
    for (auto *texts : {&username, &account, &uic, &procname}) texts->clear();
    max_user = max_disk = 0;
}

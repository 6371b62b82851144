// The measured data of the node being loaded: the per-node name tables of
// the session, the per-user process records, the image-name list, and the
// MERG reader that fills them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "cs_model.h"

// --- Per-node tables (indexed by node number from 1; they grow as needed) ---

extern std::vector<std::string> node_list;   // node names; an empty entry ends the list
extern std::vector<std::string> merg_list;   // MERG file names
extern std::vector<std::string> clas_list;   // class file names
extern std::vector<std::string> node_name;   // node names as classified
extern std::string nevu_fname;                // central-server output name of a batch run
extern double coef[6];                        // cpu, io, resp, think, ws, pf

// The entry of a table for a node number, grown to hold it.
std::string &CsNodeEntry(std::vector<std::string> &table, int node);

// --- Per-user process records ----------------------------------------------------

struct CdmImage {
    int image;      // number in image_list
    int spare;
    int subclass;   // subclass number, 0 none
};

struct CdmProc {
    int process_number;    // negated for a transient process
    int process_type;      // 1 Unix-like, OpenVMS the file's, 6 own automatic class
    int class_number;      // -1 unassigned, 0 no load, -2 transient, else the class
    double response_time, think_time, cpu_time;
    double working_set, private_pages, global_pages;
    double active_time;
    std::vector<double> io_count, pf_count, io_size, pf_size, reads;   // by disk number; [0] totals
    double page_faults, transactions, total_io, total_pf_io, cache_hits, cache_misses;
    int base_priority, priority;
    std::vector<CdmImage> images;   // entries from 1; [0] unused
    int start_time;
    std::string uid, gid, command;
    double system_time, user_time;   // ms
};

extern std::vector<CdmProc> cdm_procs;            // by user number
extern std::vector<std::string> username, account, uic, procname;
extern int max_user, max_disk;
extern std::vector<std::string> image_list;       // [0] holds the count as text
extern int swapper_num;

// The client table of an OpenVMS file server (records 31 to 33 of the MERG
// file of the node being loaded), by client number.
struct PwrkClient {
    std::string name;                         // at most 32 characters
    std::array<long long, 17> counters{};     // fields 803 to 819
    int class_number = 0;                     // the Pc_Client definition taking it, 0 none
};
extern std::vector<PwrkClient> pwrk_pc_clients;
extern int pwrk_client_count;                  // field 834
extern long long pwrk_xfer_size;               // field 845
extern double pwrk_cache[3];                   // fields 831 to 833

// The OpenVMS domain whose name heads shadow-set names; one beginning with
// "Global" adds nothing.
extern std::string current_domain;

// Makes sure the first scenario list is "MEASURED", then sizes the per-user
// records for the node's process count + 2 users with disk arrays of its
// disk count + 2, every class number -1. 1, or 0 when the list cannot be made.
int CsAlloc(CsNode *node);
void CsFreeCdmProcRecords();

// --- MERG reader -------------------------------------------------------------------

// Header check: marker 10, major at least 5 (and at most 5), minor at least
// 0. 1 with the numbers and the node name (at most 127 characters) stored.
int readVersion(const char *path, int *major, int *minor, char *work, char *name, int *marker);
// The header's node name into `name` (at least 128 bytes). 1, or 0.
int LibReadCDMNodename(const char *path, char *name);
// Loads one node's MERG file into the measured list. The file is read and
// checked whole before anything changes: on failure (its message given) the
// scenario is as it was. 1 or 0.
int CsReadCdm(const char *path, int pass_on);
// Reads an open file from its start: the full read (flag 0) or the image
// pass (flag 1), which applies the file's image records to the node named
// `node` (null: the current node). 1 or 0.
int CsReadMerg(FILE *file, int pass_on, int image_pass, const char *node = nullptr);
const char *GetNodeNameInMemory();
// The process count (file counters, field 111) of a MERG file that reads
// without damage, or -1; reports nothing.
int CsMergUserCount(const char *path);

// Reader state of the last file.
extern int nprocrecs, old_ver, config_desc_exists;
extern CsNode *measnode;
extern CsServer *measserver;
extern CsDisk *measdisk;
extern CsClassDef *measclass;

// Resets the measured tables and the reader's state (tests).
void CsMeasuredReset();

// The current node's MERG file (its merg_list entry with the ".merg"
// suffix), with the node name of its header; a node of that name already
// loaded becomes the current node. 1, or 0 after a message.
int LibGetMergFile(std::string &path, std::string &node, int &number);
// The current node's class file (its clas_list entry, ".clas" added unless
// the name ends in it); 0 with a message when a base model exists or the
// file cannot be read.
int LibGetClasFile(std::string &path);

// Starting, stopping and checking the collector, the real-time agent and
// the companion agent, and the collector's growth watchdog.
#pragma once

#include <string>

#include "rta_start.h"
#include "zkdu_start.h"
#include "nevu_start.h"

// Collector.
int StartDC_UNIX(const char *peer, int dump, int peak_ms, int retain, nevu_cmdline *cmd);
int StopDC_UNIX(nevu_cmdline *cmd);
int CheckDC_UNIX();
int compare_dc_settings(dc_cmdline *dc, int dump, int peak_ms, int retain);
int nevu_read_dc_lockfile(const char *path, dc_lock_record *record);
void nevu_determine_dc_version();

// Growth watchdog: 1 fine or not due, 0 not checkable, -1 not growing.
int check_dc_datafile_size();
int get_last_dc_filesize();
int save_last_dc_filesize();
void nevu_delete_existing_filesize_tempfile();

// Real-time agent.
int StartRTA_UNIX(const char *peer, int process, int port, int scan, nevu_cmdline *cmd);
int StopRTA_UNIX(const char *root);
int CheckRTA_UNIX();
int compare_rta_settings(rta_cmdline *rta, int port, int process, int scan);

// Companion agent under GRUBEL_LIBRARY (or the default root).
int StartGRUBEL_UNIX(const char *root);
int StopGRUBEL_UNIX(const char *root);
int CheckGRUBEL_UNIX();

// The fixed paths of the older collector and MeasureWare, below the
// platform layer's root ("/" on a real system).
std::string agent_system_path(const char *absolute);

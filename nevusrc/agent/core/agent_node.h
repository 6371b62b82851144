// Node questions and orders (version, free space, configuration report,
// collector status, start and stop of a node), the ESX collector's settings
// file and the system configuration report.
#pragma once

#include <string>

#include "agent_dispatch.h"
#include "rta_start.h"
#include "zkdu_start.h"

// ---- ESX collector settings ------------------------------------------------------

inline constexpr int ESX_TEXT_SIZE = 1024;

struct dc_esx_cmdline {
    int scan_rate, write_rate, peak_rate, retain, verbose;
    int collect_all;
    int cpu, disk, process, memory, network, filesys, nic, hba, lpar, processor;
    int augment_process, augment_network;
    int priority, map_disknames, append;
    char hostname[256];
    char host_ip[64];
    char install_dir[ESX_TEXT_SIZE];
    char data_dir[ESX_TEXT_SIZE];
    char log_dir[ESX_TEXT_SIZE];
    char settings_file[ESX_TEXT_SIZE];
    char classpath[2048];
    char javahome[512];
    char username[64];
    char password[64];   // in clear
    int install_dir_given, data_dir_given, log_dir_given, classpath_given, javahome_given, username_given,
        password_given;
};

int dc_parse_startup_file_esx(dc_esx_cmdline *cmd);
int dc_write_settings_file_esx(dc_esx_cmdline *cmd);
int compare_dc_settings_esx(dc_esx_cmdline *cmd, int dump, int peak_ms, int retain);
// The password scramble of the ESX settings file (a rotation within the
// printable characters from the blank to the tilde).
int encode(const char *password, char *output);
void decode(char *text);

// ---- Configuration report --------------------------------------------------------

// Writes the report to `file` (the tmp directory's nevu_sysconf_<host>.dat
// when null). 1 written; 0 it could not be.
int nevu_getconfig(nevu_cmdline *cmd, const char *host, dc_cmdline *dc, rta_cmdline *rta, const char *file);
// The first line "hostid" prints, its line end removed.
void GetSN(std::string &out);
// MeasureWare's version, or "not found".
void get_mwa_version(std::string &out);

// ---- Node requests ---------------------------------------------------------------

int process_getversion_request(AgentRequest &r);
int process_getrelease_request(AgentRequest &r);
int process_getos_request(AgentRequest &r);
int process_getdiskspace_request(AgentRequest &r);
int process_config_request(AgentRequest &r);
int process_config_node_request(AgentRequest &r);
int process_dcstatus_node_request(AgentRequest &r);
int process_dcstop_node_request(AgentRequest &r);
int process_dcstart_node_request(AgentRequest &r);

// 1 with the free kilobytes of the path's file system; 0 when the path
// cannot be examined (it is never created).
int get_diskspace_free_kb(const char *path, long *kilobytes);
int nevu_dc_status(const char *lockfile, const char *host, const char *os, int verbose);
int nevu_dc_start(const std::string &program, int verbose);
int nevu_dc_stop(const char *lockfile, const char *process, int verbose);
int check_free_total(const char *path, float *free_kb, float *percent_free, float *used);
int get_ave_data_file_size(const nevu_cmdline *cmd, int *average_mb);

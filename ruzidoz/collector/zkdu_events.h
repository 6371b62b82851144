// Event definitions read from the real-time agent's definition file, the
// exception records that carry an alert's timing from dump to dump, the
// checks run at every dump and the alert sent to the real-time agent.
#pragma once

#include <sys/statvfs.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "item_list.h"
#include "zkdu_start.h"

struct evntdef_record {
    char exp_name[512];
    char object[512];
    char instance[512];
    char counter[512];
    char kind[32];
    char unit[32];
    char state[12];
    char condition[12];
    float limit;
    float measured_value;
    float unit_factor;
    float alerted_seconds;
    std::int32_t sent;
    std::int32_t duration;     // seconds the condition must last
    std::int32_t countdown;    // seconds counted towards the alert
    std::int32_t last_dump;    // exception records: dump of the last occurrence
    std::int32_t percent;
    std::int32_t updown;
    std::int32_t service;
    std::int32_t file;
    std::int32_t mapped_drive;
    std::int32_t missing;
};

inline constexpr int EVENT_MAX_EXCEPTIONS = 512;
inline constexpr int EVENT_MAX_MAPDRIVES = 512;

extern ItemList *Evntdef_list;
extern ItemList *EventList;
extern std::time_t eventdef_file_mtime;
extern int have_mapdrives;

// Path of the definition file: <settings>/eventdef_<host>.dat.
std::string event_definition_path(const dc_cmdline *cmd);

void event_load_evntdef(dc_cmdline *cmd);
int event_reload_evntdef_file(dc_cmdline *cmd);
int event_load_evntdef_file(dc_cmdline *cmd);
int event_add_evntdef(const char *exp_name, const char *object, const char *counter, const char *instance,
                      const char *condition, float limit, int duration, const char *unit, const char *kind,
                      const char *state);
evntdef_record *event_get_exception(const evntdef_record *def);
evntdef_record *event_add_exception(const evntdef_record *def, int dump);
int event_delete_exception(evntdef_record *record);
// Drops every definition and exception (tests and the end of the program).
void event_reset();

// Checks (dump number, dump time).
int event_checkEvents(int dump, std::time_t now);
int event_check_updown_state(evntdef_record *def, int dump, std::time_t now);
int event_check_service_state(evntdef_record *def, int dump, std::time_t now);
int event_check_file_state(evntdef_record *def, int dump, std::time_t now);
int event_CheckMapDrives(evntdef_record *def, int dump, std::time_t now);
// The matches the file-system and process classes call while they measure.
int Event_MatchFSAndSendExceptions(const char *mount_point, const struct statvfs *fs, int dump, std::time_t now);
// `value` is the process's share of the machine's CPU (0 to 1); a rule in
// "%" compares it as a percentage.
int Event_MatchMatricAndSendExceptions(const char *process_name, double value, int dump, std::time_t now);
// One occurrence of a definition's condition; 0 when no exception record
// could be had.
int event_occured(evntdef_record *def, int dump, std::time_t now, const char *state);

// 1 online, 0 offline/disabled/maintenance, -1 unknown or missing, -2 the
// status program could not be run (or the name was refused).
int GetServiceStatus(const char *name);
// The status program: <install root>/bin/svcs when present, else
// /usr/bin/svcs.
std::string event_svcs_program();
// Seconds the status program may take before it is ended and the state
// counts as unknown (10 unless set).
void EventSetSvcsTimeout(int seconds);
int event_EnumerateMapDrives();
// 1 a file system is mounted exactly there; -1 none; 0 the mount table
// cannot be read.
int event_FindLogicalDisk(const char *name);

// One entry of the mount table.
struct ZkduMount {
    std::string special;
    std::string mount_point;
    std::string fstype;
};
// The mount table (<root>/etc/mnttab, else <root>/proc/self/mounts of the
// platform layer's root); false when neither can be read.
bool ZkduReadMountTable(std::vector<ZkduMount> &mounts);

// The alert line of an exception record and its definition.
std::string event_alert_line(const evntdef_record *record, const evntdef_record *def, std::time_t start,
                             const char *state);

// Sending to the real-time agent on 127.0.0.1, at the port of RTA_PORT~ in
// the agent's settings file of this install root (default 2101).
inline constexpr const char *EVENT_RTA_ADDRESS = "127.0.0.1";
inline constexpr const char *EVENT_RTA_PORT = "2101";
int event_rta_port();
int event_send_alert_To_rta(const char *alert);
int CreateRTconnect(const char *address, int port);
int SendData(int sock, const char *text, int flags);

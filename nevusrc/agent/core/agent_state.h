// The agent process's state: its settings records and the values the
// request handlers share. Each request child works on its own copy.
#pragma once

#include "nevu_start.h"
#include "rta_start.h"
#include "zkdu_start.h"

extern nevu_cmdline nevu_cmd;
extern dc_cmdline dc_cmd;
extern rta_cmdline rta_cmd;

struct AgentState {
    int detailed_logging = 0;       // the verbose flag, or NEVU_DEBUG seen
    int commandCount = 59;          // paces the status log lines
    int message_repeat = 60;
    int zkdAge = 14;                // data-file retention after a summary
    int os_id = 4;
    int dc_interval = 300;          // collector dump interval, s
    int dc_peak_interval = 0;       // collector peak interval, ms
    int dc_version = 0;             // collector generation, 0 unknown
};
extern AgentState agent;

// Clears the state to its start values.
void agent_state_reset();

// Whether the peer may talk to the agent (the registered server list) or
// change settings (the settings server list). An empty list, or the
// default that no administrator wrote, admits 127.0.0.1 only.
bool agent_peer_registered(const char *peer);
bool agent_peer_settings(const char *peer);
// 1 when the peer text equals an entry of the comma-separated list, or the
// list is exactly "0.0.0.0".
int validateConsole(const char *peer, const char *list);

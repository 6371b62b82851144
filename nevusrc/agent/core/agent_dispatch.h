// Serving one admitted connection: the request is read, dispatched on its
// opcode (or, for extended requests, on its tag) and answered.
#pragma once

#include "agent_wire.h"
#include "nevu_start.h"

// One request being served.
struct AgentRequest {
    int sock = -1;
    const char *peer = "";
    nevu_cmdline *cmd = nullptr;
    int pid = 0;                                      // 0 in the inline mode
    unsigned char in[AGENT_BUFFER_SIZE] = {};         // InBuffer
    unsigned char out[AGENT_BUFFER_SIZE] = {};        // OutBuffer
    char tag[AGENT_TAG_SIZE + 1] = {};                // extended requests
    char payload[AGENT_PAYLOAD_SIZE + 1] = {};
    int length = 0;
    // Values the dispatcher decoded for the handler.
    int dump = 0, peak_ms = 0;                        // opcode 3
    int rta_process = 0, rta_port = 0, rta_scan = 0;  // opcode 9
    int mode = 0;                                     // opcodes 8 (0) and 13 (1)
};

using AgentHandler = int (*)(AgentRequest &request);

// The work behind the requests. Every entry has a default that answers as
// a missing program or file does; the agent's control, transfer and node
// code fills the table at start (agent_register_services).
struct AgentServices {
    // Opcodes. The control entries answer a status (3, 4, 5).
    AgentHandler perf_request;      // 1: summary file
    AgentHandler start_dc;          // 3: dump and peak in request.in
    AgentHandler stop_dc;           // 4
    AgentHandler check_dc;          // 6: sets the collector intervals
    AgentHandler rawdata;           // 8 (mode 0), 13 (mode 1)
    AgentHandler start_rta;         // 9
    AgentHandler stop_rta;          // 10
    AgentHandler check_rta;         // 6
    AgentHandler config_request;    // 15
    AgentHandler start_grubel;      // 18
    AgentHandler stop_grubel;       // 19
    AgentHandler check_grubel;      // 20
    // Extended tags.
    AgentHandler merg;
    AgentHandler appdata;
    AgentHandler perf_node;
    AgentHandler config_node;
    AgentHandler getversion;
    AgentHandler getrelease;
    AgentHandler getos;
    AgentHandler diskspace;
    AgentHandler update;
    AgentHandler dcstatus_node;
    AgentHandler dcstop_node;
    AgentHandler dcstart_node;
    // After a summary for a settings server: old data files purged.
    AgentHandler purge_after_summary;
};
extern AgentServices agent_services;
// Puts the defaults back.
void agent_services_reset();

// Serves the connection; the result code (27 ends the serving process).
int process_request(int sock, const char *peer, nevu_cmdline *cmd, int pid);

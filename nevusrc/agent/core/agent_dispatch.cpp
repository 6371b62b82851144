// process_request: reading, opcode and tag dispatch, the simple replies.
#include "agent_dispatch.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "agent_log.h"
#include "agent_state.h"

namespace {

// Takes one connection from its fixed-size request to a reply and a result code. process_request
// reads the request under a deadline, decodes the opcode and runs the matching row of kOpcodes;
// for opcode 254, op_extended reads a length and a payload as well and makes a second lookup, by
// tag text, in kTags. The real work sits behind the global agent_services table, which starts as a
// copy of kDefaultServices and can be refilled by other code. One AgentRequest carries the socket,
// the buffers and the decoded values through these steps, so a value has to be stored in it before
// its handler is called.
int dispatch_not_installed(AgentRequest &) { return AGENT_NOT_INSTALLED; }
// The 0 counts as success in op_extended, so a tag left on this default gets its first status
// reply and nothing else.
int dispatch_nothing(AgentRequest &) { return 0; }
int dispatch_no_raw(AgentRequest &) { return AGENT_ERR_NORAW; }   // nothing is sent

// Each entry is set because the callers call through the pointers without a null check; a handler
// added to AgentServices needs a default here too. The casts make the lambdas return int, as
// AgentHandler requires.
const AgentServices kDefaultServices = {
    .perf_request = [](AgentRequest &) { return static_cast<int>(AGENT_ERR_NORAW); },
    .start_dc = dispatch_not_installed,
    .stop_dc = dispatch_not_installed,
    .check_dc = dispatch_not_installed,
    .rawdata = dispatch_no_raw,
    .start_rta = dispatch_not_installed,
    .stop_rta = dispatch_not_installed,
    .check_rta = dispatch_not_installed,
    .config_request = [](AgentRequest &r) { return send_ascii_file(r.sock, r.cmd, "", r.out, AGENT_BUFFER_SIZE); },
    .start_grubel = dispatch_not_installed,
    .stop_grubel = dispatch_not_installed,
    .check_grubel = dispatch_not_installed,
    .merg = [](AgentRequest &) { return static_cast<int>(AGENT_ERR_NOMERG); },
    .appdata = [](AgentRequest &) { return static_cast<int>(AGENT_ERR_OPEN); },
    .perf_node = [](AgentRequest &) { return static_cast<int>(AGENT_ERR_NOPERF); },
    .config_node = [](AgentRequest &) { return static_cast<int>(AGENT_ERR_OPEN); },
    .getversion = dispatch_nothing,
    .getrelease = dispatch_nothing,
    .getos = dispatch_nothing,
    .diskspace = dispatch_nothing,
    .update = dispatch_nothing,
    .dcstatus_node = dispatch_nothing,
    .dcstop_node = dispatch_nothing,
    .dcstart_node = dispatch_nothing,
    .purge_after_summary = dispatch_nothing,
};

int verbose_log() { return agent.detailed_logging; }

// Used when a read fails with ETIME, which is how an expired deadline shows. It only logs: the
// caller still has to return without serving the request.
void dispatch_log_slow(const AgentRequest &r) {
    agent_log("W-SLOW_REQ", "%s did not send a whole request within %d s, connection closed", r.peer,
              r.cmd->request_timeout);
}

void send_startstop(AgentRequest &r, int status) {
    const int n = Packet_CreateSTARTSTOP(r.out, status);
    Socket_writen(r.sock, r.out, n);
}

// ---- Opcodes ---------------------------------------------------------------------

int op_perf(AgentRequest &r) {
    // Stored in the shared agent state before perf_request runs, so the handler can use it.
    // Packet_CheckOPCODE serves here as the reader of a two-byte field, not of an opcode.
    agent.zkdAge = Packet_CheckOPCODE(r.in + 38);
    const int result = agent_services.perf_request(r);
    if (result != 0) {
        // A failed handler leaves the reply to this point: its code goes to the peer in an ERR
        // packet and is also the result.
        const int n = Packet_CreateERR(r.out, result);
        Socket_writen(r.sock, r.out, n);
        if (result == AGENT_ERR_NORAW)
            agent_log("E-PERF", "Problem sending .PERF :  %s\n", "zkd data file not found.");
        else
            agent_log("E-PERF", "Problem sending .PERF :  %d\n", result);
        return result;
    }
    // Old files are purged only after the summary request succeeded and only for a peer that
    // agent_peer_settings accepts. The purge's own result does not change the 0 returned.
    if (agent_peer_settings(r.peer)) agent_services.purge_after_summary(r);
    return 0;
}

// The receiver acknowledges with value 9 before it reads the file. It reuses r.in for the file's
// header and r.out for the acknowledgement, so the request's own bytes must not be needed
// afterwards. Success sends no further reply.
int op_memory(AgentRequest &r) {
    const int result =
        receive_ascii_file(r.sock, r.cmd, r.cmd->memory_file, r.peer, r.in, r.out, 1, 9);
    if (result != 0) {
        // Saved first, because building and sending the reply can change errno before it is
        // logged.
        const int error = errno;
        const int n = Packet_CreateERR(r.out, result);
        Socket_writen(r.sock, r.out, n);
        agent_log("E-MEMF", "Problem receiving .MEMORY :  %d %s\n", error, std::strerror(error));
    }
    return result;
}

// A start, stop or status request of one program: the request's log line,
// the work, the outcome's log line and the STARTSTOP reply.
struct ControlStep {
    // Null together with request when the caller has already written its own request line.
    const char *code;             // of the request line
    const char *request;          // "... request from %s"
    // A pointer to member, looked up in agent_services at the moment of the call, so a refilled
    // table takes effect without touching the steps.
    AgentHandler AgentServices::*work;
    const char *outcome_code;
    int expected;                 // the status the work is meant to reach
    const char *reached;          // logged when it did
    const char *missed;           // otherwise; may hold one %d for the status
    int result;                   // -1: the status
};

// Logs, works, logs the outcome and replies, in that order. When stop_dc answers
// AGENT_NOT_RUNNING, "Data Collector stopped" is logged; with another status the line shows its
// number. In both cases the peer gets the status itself and the result is 24, since a fixed result
// does not depend on the outcome.
int control_step(AgentRequest &r, const ControlStep &step) {
    if (step.request) agent_log(step.code, step.request, r.peer);
    const int status = (agent_services.*step.work)(r);
    // The missed text is itself the format, so a literal percent sign in it must be doubled. A
    // text without %d is fine: the surplus argument is ignored.
    if (status == step.expected) agent_log(step.outcome_code, "%s", step.reached);
    else agent_log(step.outcome_code, step.missed, status);
    send_startstop(r, status);
    return step.result < 0 ? status : step.result;
}

// The interval fields are brought into range before the handler sees them. A dump interval above
// 60000 becomes 120, while 0 passes through. The peak arrives in seconds and is kept in
// milliseconds: 5 gives 5000, 60 gives 60000, and 61 gives 61000, which is out of range and
// becomes 0.
int op_start_dc(AgentRequest &r) {
    int dump = Packet_CheckOPCODE(r.in + 2);
    if (dump < 0 || dump > 60000) dump = 120;
    int peak = Packet_CheckOPCODE(r.in + 4) * 1000;
    if (peak < 0 || peak > 60000) peak = 0;
    r.dump = dump;
    r.peak_ms = peak;
    agent_log("I-DC_START", "Start DC request from %s:    dump interval %d  peak interval %d", r.peer, dump, peak);
    // No request line here, because the one above already shows the intervals. The result is 23
    // whether or not the collector started; the peer learns the outcome from the status.
    return control_step(r, {nullptr, nullptr, &AgentServices::start_dc, "I-DC_START", AGENT_RUNNING,
                            "Data Collector started", "Data Collector not started", 23});
}

int op_stop_dc(AgentRequest &r) {
    return control_step(r, {"I-REQ_DC_STOP", "Stop Data Collector request from %s", &AgentServices::stop_dc,
                            "I-DC_STOP", AGENT_NOT_RUNNING, "Data Collector stopped",
                            "Data Collector NOT stopped - Code %d", 24});
}

// The status lines of one program, logged on the paced requests only.
void log_program_status(const char *code, int status, const char *up, const char *down, const char *missing,
                        const char *unknown) {
    // Up and down are left out under detailed logging, where op_status writes a line with the
    // numbers instead. Missing and unknown programs are logged either way.
    switch (status) {
    case AGENT_RUNNING:
        if (!verbose_log()) agent_log(code, "%s", up);
        break;
    case AGENT_NOT_RUNNING:
        if (!verbose_log()) agent_log(code, "%s", down);
        break;
    case AGENT_NOT_INSTALLED: agent_log(code, "%s", missing); break;
    case 99: agent_log(code, "%s", unknown); break;
    default: agent_log(code, "Unknown code (%d)", status); break;
    }
}

int op_status(AgentRequest &r) {
    // Only the logging is paced. Both checks below run on each request, because the reply needs
    // their statuses. The counter is read here, not advanced.
    const bool paced = agent.commandCount >= agent.message_repeat;
    // Must come before the reply is built: check_dc is the entry that sets the collector intervals
    // sent below.
    const int dc = agent_services.check_dc(r);
    if (paced)
        log_program_status("I_DC_STAT", dc, "Data Collector Up", "Data Collector Down", "Data Collector not found!",
                           "Data Collector Status Unknown");
    const int rta = agent_services.check_rta(r);
    if (paced)
        log_program_status("I-RTA_STAT", rta, "NEVUrta UP", "NEVUrta DOWN", "NEVUrta not found",
                           "NEVUrta status unknown");
    // The peak interval goes out in whole seconds by integer division: 1500 becomes 1 and 500
    // becomes 0.
    const int n = Packet_CreateDCSTAT(r.out, dc, agent.dc_interval, rta, agent.dc_peak_interval / 1000);
    if (verbose_log())
        agent_log("I-NEVU_DCSTAT_DETAIL", "returned:  dc_stat: %d  dc_interval: %d  dc_peak_interval: %d  rta_stat:%d\n",
                  dc, agent.dc_interval, agent.dc_peak_interval / 1000, rta);
    Socket_writen(r.sock, r.out, n);
    return 26;
}

// Opcodes 8 and 13 share one handler and differ only in mode. process_request leaves the deadline
// running for both, so the handler starts with it still in force.
int op_rawdata(AgentRequest &r, int mode) {
    r.mode = mode;
    return agent_services.rawdata(r);
}

int op_start_rta(AgentRequest &r) {
    agent_log("I-RTA_START", "Start NEVUrta request from %s", r.peer);
    // A two-byte field at offset 2, then longer ones at 4 and 8. They are stored in the request
    // before control_step runs, because start_rta receives nothing but the request.
    r.rta_process = Packet_CheckOPCODE(r.in + 2);
    r.rta_port = Packet_CheckLONG(r.in + 4);
    r.rta_scan = Packet_CheckLONG(r.in + 8);
    agent_log("I-RTA_START", "Start NEVUrta, Process: %d  Port: %d   ScanRate: %d", r.rta_process, r.rta_port,
              r.rta_scan);
    return control_step(r, {nullptr, nullptr, &AgentServices::start_rta, "I-RTA_START", AGENT_RUNNING,
                            "nevurta started", "nevurta NOT started", 28});
}

int op_stop_rta(AgentRequest &r) {
    return control_step(r, {"I-RTA_STOP", "Stop NEVUrta request from %s", &AgentServices::stop_rta, "I-RTA_STOP",
                            AGENT_NOT_RUNNING, "NEVUrta stopped", "NEVUrta Not stopped - Code %d", 29});
}

// The version stands twice, as text in the log line and as 6, 0 in the packet; the two must be
// changed together.
int op_version(AgentRequest &r) {
    agent_log("I-VERS", "sending version to server 6.0 \n");
    const int n = Packet_CreateVERS(r.out, 6, 0);
    Socket_writen(r.sock, r.out, n);
    return 30;
}

// On 0 nothing more is sent from here. On failure the handler's code follows in an ERR packet and
// is returned.
int op_config(AgentRequest &r) {
    agent_log("I-PERF", "Request CONFIG file.");
    const int result = agent_services.config_request(r);
    if (result != 0) {
        const int n = Packet_CreateERR(r.out, result);
        Socket_writen(r.sock, r.out, n);
        agent_log("E-CONFIG", "Problem sending .dat :  %s\n", agent_error_text(result));
    }
    return result;
}

int op_os(AgentRequest &r) {
    agent_log("I-VERS", "sending os ID \n");
    const int n = Packet_CreateOS(r.out, agent.os_id);
    Socket_writen(r.sock, r.out, n);
    return 30;
}

// The -1 makes the handler's status the result, unlike the collector requests with their fixed
// numbers.
int op_start_grubel(AgentRequest &r) {
    return control_step(r, {"I-GRUBEL_START", "Start Grubel request from %s", &AgentServices::start_grubel,
                            "I-GRUBEL_START", AGENT_RUNNING, "grubelagent started", "grubelagent NOT started", -1});
}

int op_stop_grubel(AgentRequest &r) {
    return control_step(r, {"I-GRUBEL_STOP", "Stop GRUBEL request from %s", &AgentServices::stop_grubel,
                            "I-GRUBEL_STOP", AGENT_NOT_RUNNING, "GRUBEL stopped", "GRUBEL Not stopped - Code %d", -1});
}

// Does not use control_step, since a status query has no expected outcome. A status other than
// running or not running is logged as not found, but the peer still gets the exact value.
int op_check_grubel(AgentRequest &r) {
    agent_log("I-GRUBEL_STATUS", "Status GRUBEL request from %s", r.peer);
    const int status = agent_services.check_grubel(r);
    agent_log("I-GRUBEL_STATUS", "%s",
              status == AGENT_NOT_RUNNING ? "GRUBEL stopped" : status == AGENT_RUNNING ? "GRUBEL Started"
                                                                                       : "GRUBEL NOT FOUND");
    send_startstop(r, status);
    return status;
}

// ---- Extended requests ---------------------------------------------------------------

// How a tag's handler failure is answered.
enum class TagFailure { None, IntStatus, PerfNode };

// What op_extended needs to recognise a tag and answer it. With TagFailure::None a nonzero result
// is not reported separately; it takes the same way out as success.
struct TagRow {
    const char *text;
    int first_reply;                  // status packet sent first; -1 none
    AgentHandler AgentServices::*handler;
    TagFailure failure;
    // Read only for TagFailure::IntStatus, so the other rows may leave it null.
    const char *label;                // for socketsend_int_status
    int success;                      // the result on success; -1 the handler's
};

// Searched from the top with strstr, so the first row whose text occurs anywhere in the tag wins:
// "PERF_NODE" also takes "<PERF_NODE>". A text that is contained in another row's text must stand
// below that row.
const TagRow kTags[] = {
    {"<MERG>", -1, &AgentServices::merg, TagFailure::IntStatus, "<MERG>", 0},
    {"<APPDATA>", -1, &AgentServices::appdata, TagFailure::IntStatus, "<APPDATA>", 0},
    {"PERF_NODE", -1, &AgentServices::perf_node, TagFailure::PerfNode, nullptr, 30},
    {"SYSCONFIG_NODE", 0, &AgentServices::config_node, TagFailure::IntStatus, "<SYSCONFIG_NODE>", 30},
    {"GET_AGENT_VERSION", 0, &AgentServices::getversion, TagFailure::None, nullptr, -1},
    {"GET_AGENT_RELEASE", 0, &AgentServices::getrelease, TagFailure::None, nullptr, -1},
    {"GET_AGENT_OS", 0, &AgentServices::getos, TagFailure::None, nullptr, -1},
    {"<DISKSPACE>", 0, &AgentServices::diskspace, TagFailure::None, nullptr, -1},
    {"<UPDATE_DATA>", 0, &AgentServices::update, TagFailure::None, nullptr, -1},
    {"DCSTAT_NODE", 0, &AgentServices::dcstatus_node, TagFailure::None, nullptr, 30},
    {"DCSTOP_NODE", 0, &AgentServices::dcstop_node, TagFailure::None, nullptr, 30},
    {"DCSTART_NODE", 0, &AgentServices::dcstart_node, TagFailure::None, nullptr, 30},
    {"MEMORY_NODE", 20, nullptr, TagFailure::None, nullptr, 30},
};

// The tag lies in the fixed request; a two-byte length and that many payload bytes follow on the
// socket. A failed read ends with 30 and no reply to the peer.
int op_extended(AgentRequest &r) {
    Packet_CheckString(r.in + 2, r.tag, AGENT_TAG_SIZE);
    agent_log("I-REQ_EXTEND", "Extended Request %s  from %s", r.tag, r.peer);
    unsigned char size[2];
    const int sized = Socket_readn(r.sock, size, 2, verbose_log());
    if (sized != 2) {
        // errno means something only after a negative count. A short count of 0 or 1 is a
        // different failure and gets just the general line.
        if (sized < 0 && errno == ETIME) dispatch_log_slow(r);
        agent_log("W-BADPACKET", "Failed to read extended packet length");
        return 30;
    }
    const int length = Packet_CheckOPCODE(size);
    // Checked before the read, because the payload buffer holds AGENT_PAYLOAD_SIZE bytes and one
    // more. That extra byte keeps its initial zero, so a payload of exactly the limit is still
    // terminated.
    if (length > AGENT_PAYLOAD_SIZE) {
        agent_log("I-BADPACKET", "Failed to read packet: length read %d of  %d \n", 0, length);
        return 30;
    }
    // With no payload the second read is skipped and r.payload stays an empty string.
    r.length = length > 0 ? length : 0;
    if (r.length > 0) {
        const int got = Socket_readn(r.sock, r.payload, r.length, verbose_log());
        if (got != r.length) {
            if (got < 0 && errno == ETIME) dispatch_log_slow(r);
            agent_log("I-BADPACKET", "Failed to read packet: length read %d of  %d \n", got, r.length);
            return 30;
        }
    }
    // The request is complete here, so the deadline must not run on into the handler's work and
    // its replies.
    agent_wire_set_deadline(0);
    for (const TagRow &row : kTags) {
        if (!std::strstr(r.tag, row.text)) continue;
        // Sent ahead of the handler, so the peer has its status before the work begins. Rows with
        // -1 leave the first bytes to the handler.
        if (row.first_reply >= 0) socketsend_char_status(r.sock, row.first_reply);
        // MEMORY_NODE has no handler: its status 20 is the whole answer.
        if (!row.handler) return row.success;
        const int result = (agent_services.*row.handler)(r);
        if (result != 0) {
            switch (row.failure) {
            case TagFailure::IntStatus: socketsend_int_status(r.sock, result, row.label, 1); return result;
            case TagFailure::PerfNode: {
                const int n = Packet_CreateERR(r.out, result);
                Socket_writen(r.sock, r.out, n);
                agent_log("E-PERFNODE", "Problem sending .PERF :  %s\n", agent_error_text(result));
                return result;
            }
            case TagFailure::None: break;
            }
        }
        // Reached on success and also after a failure marked None. If the handler returned 5,
        // DCSTAT_NODE still yields 30, whereas GET_AGENT_OS yields 5.
        return row.success < 0 ? result : row.success;
    }
    // The payload has been read by now, so an unknown tag is answered with status 8 on a stream
    // that is past the request.
    socketsend_char_status(r.sock, 8);
    agent_log("W-UKNTAG", "unknown extended request, %s", r.tag);
    return 30;
}

struct OpcodeRow {
    int opcode;
    int (*serve)(AgentRequest &r);
};

// Opcodes 5 and 7 do no work and send nothing; their value is the result code alone, and the 27 of
// opcode 7 ends the serving process. Numbers that are not listed end in process_request's
// unknown-code line.
const OpcodeRow kOpcodes[] = {
    {1, op_perf},
    {2, op_memory},
    {3, op_start_dc},
    {4, op_stop_dc},
    {5, [](AgentRequest &) { return 25; }},
    {6, op_status},
    {7, [](AgentRequest &) { return 27; }},
    {8, [](AgentRequest &r) { return op_rawdata(r, 0); }},
    {9, op_start_rta},
    {10, op_stop_rta},
    {13, [](AgentRequest &r) { return op_rawdata(r, 1); }},
    {14, op_version},
    {15, op_config},
    {16, op_os},
    {18, op_start_grubel},
    {19, op_stop_grubel},
    {20, op_check_grubel},
    {254, op_extended},
};

}  // namespace

AgentServices agent_services = kDefaultServices;

// Replaces the whole table, so handlers registered earlier are dropped together.
void agent_services_reset() { agent_services = kDefaultServices; }

int process_request(int sock, const char *peer, nevu_cmdline *cmd, int pid) {
    // Built afresh for each connection with zeroed buffers, so no tag, payload or decoded value is
    // left over from an earlier request. Handlers must not keep pointers into it, as it ends with
    // this call.
    AgentRequest r;
    r.sock = sock;
    r.peer = peer;
    r.cmd = cmd;
    r.pid = pid;
    // The whole request within the limit, however the peer spreads its
    // bytes: a peer that trickles them does not hold a request child.
    agent_wire_set_deadline(cmd->request_timeout);
    const int got = Socket_readn_nonblock(sock, r.in, AGENT_REQUEST_SIZE, verbose_log());
    if (got != AGENT_REQUEST_SIZE) {
        // A request cut short is not served.
        if (got < 0 && errno == ETIME) dispatch_log_slow(r);
        else if (got < 0) agent_log("E-READ", "Request read error:  %s\n", std::strerror(errno));
        else agent_log("E-READ", "Request read error:  %s\n", "connection closed before the whole request");
        // The deadline is not tied to a socket, so it is lifted on this path too; otherwise it
        // would still be set for later reads in the same process.
        agent_wire_set_deadline(0);
        return 1;
    }
    const int opcode = Packet_CheckOPCODE(r.in);
    // Extended and raw-data requests bring more; theirs ends once it is in.
    if (opcode != 254 && opcode != 8 && opcode != 13) agent_wire_set_deadline(0);
    if (verbose_log()) agent_log("I-READ", "Check packet type... pid: %d  opcode: %d", pid, opcode);
    for (const OpcodeRow &row : kOpcodes)
        if (row.opcode == opcode) return row.serve(r);
    agent_log("E-UNKNOWN_CODE", "Unknown code from server, %s   code %d", peer, opcode);
    // An unknown opcode is only logged; the peer gets no reply.
    return 30;
}

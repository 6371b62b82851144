// Summary and MERG requests: the request's texts checked against their
// forms, the program run with separate arguments, its result sent back.
#include "agent_summary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "agent_control.h"
#include "agent_log.h"
#include "agent_purge.h"
#include "agent_run.h"
#include "agent_state.h"
#include "zkd_platform.h"

namespace {

constexpr int kTimeWidth = 18;

bool summary_exists(const std::string &path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The summary or MERG file's stamp: yesterday with -remote, else the
// request's start.
std::string summary_stamp(const nevu_cmdline *cmd, const char *start) {
    char stamp[32] = {};
    if (cmd->remote) formatFileNameTime(stamp);
    else formatFileTime(start, stamp);
    return stamp;
}

// The workload memory file must be there (11 otherwise).
bool summary_memory_present(const nevu_cmdline *cmd, const char *find_code, const char *found_code, bool log_missing) {
    if (cmd->verbose) agent_log(find_code, "Find  %s...", cmd->memory_file);
    if (!summary_exists(cmd->memory_file)) {
        if (log_missing) agent_log("E-PERF_MEM", "Not found %s", cmd->memory_file);
        return false;
    }
    if (log_missing || cmd->verbose) agent_log(found_code, "Found %s", cmd->memory_file);
    return true;
}

// Sends a produced file and removes it (and its companions) unless kept.
int summary_send(AgentRequest &r, const std::string &path, const char *del_code, const char *del_text,
                 const char *keep_text, bool log_delete) {
    const int result = send_ascii_file(r.sock, r.cmd, path.c_str(), r.out, AGENT_BUFFER_SIZE);
    if (r.cmd->keep_perf) {
        if (r.cmd->verbose && keep_text) agent_log("I-PERF_KEEP", keep_text, path.c_str());
    } else {
        if (log_delete || r.cmd->verbose) agent_log(del_code, del_text, path.c_str());
        ::unlink(path.c_str());
    }
    return result;
}

void summary_log_run(const char *code, const char *returned_code, const std::vector<std::string> &argv, int ran,
                     const std::string &output, int verbose) {
    agent_log(code, "%s", agent_command_text(argv).c_str());
    if (ran && verbose == 1) agent_log(returned_code, "run returned,  %s", output.c_str());
}

}  // namespace

bool agent_time_text_ok(const char *t) {
    if (std::strlen(t) != 17) return false;
    static const char kForm[] = "99-AAA-9999:99:99";
    for (int i = 0; i < 17; ++i) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        switch (kForm[i]) {
        case '9':
            if (!std::isdigit(c)) return false;
            break;
        case 'A':
            if (!std::isalpha(c)) return false;
            break;
        default:
            if (c != static_cast<unsigned char>(kForm[i])) return false;
        }
    }
    return true;
}

bool agent_host_text_ok(const char *text) {
    if (!text[0]) return false;
    for (const char *p = text; *p; ++p)
        if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '.' && *p != '-' && *p != '_') return false;
    return true;
}

void formatDataFileTime(const char *t, char *out, int upper) {
    out[0] = t[7], out[1] = t[8], out[2] = t[9], out[3] = t[10];
    out[4] = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(t[3]))
                                     : std::tolower(static_cast<unsigned char>(t[3])));
    out[5] = static_cast<char>(std::tolower(static_cast<unsigned char>(t[4])));
    out[6] = static_cast<char>(std::tolower(static_cast<unsigned char>(t[5])));
    out[7] = t[0], out[8] = t[1], out[9] = '\0';
}

void formatFileTime(const char *t, char *out) {
    const char layout[] = {7, 8, 9, 10, 3, 4, 5, 0, 1};
    int n = 0;
    for (char at : layout) out[n++] = t[static_cast<int>(at)];
    out[n++] = '_';
    for (int at : {12, 13, 15, 16}) out[n++] = t[at];
    out[n] = '\0';
}

void formatFileNameTime(char *out) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_mday -= 1;
    local.tm_isdst = -1;
    const std::time_t yesterday = std::mktime(&local);
    localtime_r(&yesterday, &local);
    std::strftime(out, 16, "%Y%b%d", &local);
}

std::string agent_data_file_name(const char *host, const char *date, const char *os) {
    const std::string tail = std::string(host) + "_" + date;
    if (std::strstr(os, "VMS")) return tail + ".pmd";
    // The platform row the central server's OS text names: our own
    // collector's for none or for Solaris on x86, else the first row whose
    // display name the text holds, else the Tru64 row.
    const ZkdPlatform *row = nullptr;
    if (!os[0] || std::strstr(os, "Solaris x86")) row = ZkdOwnCollectorPlatform();
    for (int i = 0; !row && ZkdPlatformAt(i); ++i) {
        const ZkdPlatform &candidate = *ZkdPlatformAt(i);
        if (candidate.reader.open && candidate.name && std::strstr(os, candidate.name)) row = &candidate;
    }
    if (!row) row = ZkdPlatformById(ZKD_PLATFORM_TRU64);
    return ZkdPlatformStem(*row) + "_" + tail + ".zkd-1";
}

int create_perf_file(nevu_cmdline *cmd, const char *peer, const char *host, const char *os, const char *start,
                     const char *end, std::string &perf_path) {
    char date[16];
    formatDataFileTime(start, date, 1);
    const std::string stamp = summary_stamp(cmd, start);
    if (cmd->verbose) {
        agent_log("I-PERF_VAL", "Start time  %s", start);
        agent_log("I-PERF_VAL", "End time %s", end);
    }
    perf_path = cmd->remote ? std::string(cmd->remote_dir) + "/" + host + "_" + stamp + ".perf"
                            : std::string(cmd->tmp_dir) + "/" + host + "_" + stamp + "_" + peer + ".perf";
    const std::string data = std::string(cmd->data_dir) + "/" + agent_data_file_name(host, date, os);
    agent_log("I-PERF_ZKDFILE", "Data file: %s", data.c_str());
    if (!summary_exists(data)) {
        agent_log("E-PERF_ZKD_NOT_FND", "Data file not found: %s", data.c_str());
        return AGENT_ERR_NORAW;
    }
    std::vector<std::string> argv{std::string(cmd->bin_dir) + "/nevuperf", "-zkdunix", data, "-begin", start,
                                  "-end", end, "-perf", perf_path};
    if (cmd->root_given) argv.insert(argv.end(), {"-rootdir", cmd->install_dir});
    std::string output;
    const int ran = RunCommand(argv, output);
    summary_log_run("I-PERF_COMMAND", "I-PERF_RET", argv, ran, output, cmd->verbose);
    return ran ? 0 : AGENT_ERR_IMAGE;
}

int create_merg_file(nevu_cmdline *cmd, const char *peer, const char *start, const char *end, std::string &merg_path,
                     std::string &report_path) {
    char date[16];
    formatDataFileTime(start, date, 1);
    const std::string stamp = summary_stamp(cmd, start);
    if (cmd->verbose) {
        agent_log("I-MERG_VAL", "Start time  %s", start);
        agent_log("I-MERG_VAL", "End time %s", end);
    }
    const std::string host = cmd->hostname;
    const std::string dir = cmd->remote ? cmd->remote_dir : cmd->tmp_dir;
    merg_path = cmd->remote ? dir + "/" + host + "_" + stamp + ".merg"
                            : dir + "/" + host + "_" + stamp + "_" + peer + ".merg";
    report_path = dir + "/" + host + "_" + stamp + ".proc";
    const std::string data = std::string(cmd->data_dir) + "/" + agent_data_file_name(host.c_str(), date, "");
    const std::string analyzer = std::string(cmd->bin_dir) + "/tezo_rivovav";
    if (cmd->verbose) agent_log("I-MERG", "Data file %s", data.c_str());
    if (!summary_exists(data)) {
        if (cmd->verbose) agent_log("I-ZKDNOTFND", "Data file not found, %s", data.c_str());
        return AGENT_ERR_NORAW;
    }
    if (!summary_exists(analyzer)) {
        if (cmd->verbose) agent_log("I-IMGNOTFND", "%s not found", analyzer.c_str());
        return AGENT_ERR_NOANALYZER;
    }
    std::vector<std::string> argv{analyzer, "-zkdunix", data,      "-begin", start,      "-end",
                                  end,      "-merg",    merg_path, "-report", report_path};
    if (cmd->root_given) argv.insert(argv.end(), {"-rootdir", cmd->install_dir});
    std::string output;
    const int ran = RunCommand(argv, output);
    summary_log_run("I-MERG_COMMAND", "I-MERG_RETURNED", argv, ran, output, cmd->verbose);
    return 0;
}

int process_perf_request(AgentRequest &r) {
    nevu_cmdline *cmd = r.cmd;
    agent_log("I-REQ_PERF", "PERF request from %s", r.peer);
    char start[kTimeWidth + 1], end[kTimeWidth + 1];
    Packet_CheckString(r.in + 2, start, kTimeWidth);
    Packet_CheckString(r.in + 20, end, kTimeWidth);
    agent.zkdAge = Packet_CheckOPCODE(r.in + 38);
    agent_log("I-RCV_VALUE", "Received purge value %d", agent.zkdAge);
    if (!agent_time_text_ok(start) || !agent_time_text_ok(end)) return AGENT_ERR_BADPACKET;
    if (cmd->verbose) agent_log("I-VAL", "Validate %s: to %s", r.peer, cmd->settings_server);
    if (agent_peer_settings(r.peer)) {
        dc_adjust_path_settings(&dc_cmd, cmd->install_dir);
        dc_parse_startup_file(&dc_cmd);
        if (compare_dc_settings(&dc_cmd, dc_cmd.write_rate, dc_cmd.peak_rate, agent.zkdAge) == 1)
            agent_log("I-DC_SAVE", "Data collector settings saved.");
    }
    if (!summary_memory_present(cmd, "I-PERF_FINDMEM", "I-PERF_FOUNDMEM", true)) return AGENT_ERR_NOMEMORY;
    std::string perf;
    if (const int made = create_perf_file(cmd, r.peer, cmd->hostname, "", start, end, perf); made != 0) return made;
    return summary_send(r, perf, "I-PERF_DEL", "Delete .PERF  %s", "Keep .PERF  %s", false);
}

int process_perf_node_request(AgentRequest &r) {
    nevu_cmdline *cmd = r.cmd;
    agent_log("I-REQ_PERF_NODE", "PERF NODE request from %s", r.peer);
    const auto *payload = reinterpret_cast<const unsigned char *>(r.payload);
    char start[kTimeWidth + 1], end[kTimeWidth + 1], host[33], os[33] = {};
    Packet_CheckString(payload, start, kTimeWidth);
    Packet_CheckString(payload + 18, end, kTimeWidth);
    Packet_CheckString(payload + 38, host, 32);
    if (!agent_time_text_ok(start)) {
        agent_log("W-PERFNODE", "Failed to read start_time from packet");
        return AGENT_ERR_BADPACKET;
    }
    if (!agent_time_text_ok(end)) {
        agent_log("W-PERFNODE_BADPACKET", "Failed to read end_time from packet");
        return AGENT_ERR_BADPACKET;
    }
    if (!agent_host_text_ok(host)) {
        agent_log("W-PERFNODE_BADPACKET", "Failed to read hostname from packet");
        return AGENT_ERR_BADPACKET;
    }
    if (r.length > 70 + 32) {
        agent_log("W-PERFNODE_BADPACKET", "Failed to read os from packet");
        return AGENT_ERR_BADPACKET;
    }
    if (r.length > 70) Packet_CheckString(payload + 70, os, r.length - 70);
    agent.zkdAge = Packet_CheckOPCODE(payload + 36);
    if (cmd->verbose) {
        agent_log("I-PERF_VAL", "host : %s", host);
        agent_log("I-PERF_VAL", "OS : %s", os);
        agent_log("I-PERF_VAL", "start : %s", start);
        agent_log("I-PERF_VAL", "end : %s", end);
        agent_log("I-PERF_VAL", "retain : %d", agent.zkdAge);
    }
    agent_log("I-RCV_VALUE", "Received purge value %d", agent.zkdAge);
    if (!summary_memory_present(cmd, "I-PERF_FINDMEM", "I-PERF_FOUNDMEM", true)) return AGENT_ERR_NOMEMORY;
    std::string perf;
    if (const int made = create_perf_file(cmd, r.peer, host, os, start, end, perf); made != 0) return made;
    const int result = summary_send(r, perf, "I-PERF_DEL", "Delete .PERF  %s", "Keep .PERF  %s", false);
    if (cmd->verbose)
        agent_log("I-PERF_KEEP", "Purging data files for %s (os %s)  from %s older then %d days\n", host, os,
                  cmd->data_dir, agent.zkdAge);
    if (std::strstr(os, "ESX")) purge_data_file1(cmd->data_dir, host, "wqhv", ".zkd", agent.zkdAge, cmd->verbose);
    else purge_data_file(cmd->data_dir, host, ".zkd", agent.zkdAge, cmd->verbose);
    return result;
}

int process_merg_request(AgentRequest &r) {
    nevu_cmdline *cmd = r.cmd;
    agent_log("I-REQ_MERG", "MERG request from %s", r.peer);
    const auto *payload = reinterpret_cast<const unsigned char *>(r.payload);
    char start[kTimeWidth + 1], end[kTimeWidth + 1];
    Packet_CheckString(payload, start, kTimeWidth);
    Packet_CheckString(payload + 18, end, kTimeWidth);
    if (!agent_time_text_ok(start)) {
        agent_log("I-MERG", "Failed to read start_time from packet");
        return AGENT_ERR_BADPACKET;
    }
    if (!agent_time_text_ok(end)) {
        agent_log("I-MERG_BADPACKET", "Failed to read end_time from packet");
        return AGENT_ERR_BADPACKET;
    }
    if (cmd->verbose) {
        agent_log("I-MERG_VAL", "start : %s", start);
        agent_log("I-MERG_VAL", "end : %s", end);
    }
    if (!summary_memory_present(cmd, "I-MERG_FINDMEM", "I-MEM_FOUNDMEM", false)) return AGENT_ERR_NOMEMORY;
    std::string merg, report;
    if (const int made = create_merg_file(cmd, r.peer, start, end, merg, report); made != 0) return made;
    const int result = summary_send(r, merg, "I-MERG_DEL", "Delete .MERG  %s", nullptr, true);
    if (!cmd->keep_perf) {
        agent_log("I-PROC_DEL", "Delete .PROC  %s", report.c_str());
        ::unlink(report.c_str());
    }
    return result;
}

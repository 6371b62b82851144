// Summary and MERG requests: the request's texts checked against their
// forms, the program run with separate arguments, its result sent back.
#include "agent_summary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <initializer_list>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "agent_control.h"
#include "agent_files.h"
#include "agent_log.h"
#include "agent_purge.h"
#include "agent_run.h"
#include "agent_state.h"
#include "zkd_platform.h"

namespace {

// Width of a time field in the packets, one more than the 17 characters agent_time_text_ok
// accepts. Buffers add one more byte for the terminator.
constexpr int kTimeWidth = 18;

// True for anything stat can reach, a directory included. Every stat failure counts as absent, a
// path that may not be searched as well as a missing one.
bool summary_exists(const std::string &path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The summary or MERG file's stamp: yesterday with -remote, else the
// request's start.
std::string summary_stamp(const nevu_cmdline *cmd, const char *start) {
    // Both formatters fit: formatFileNameTime writes at most 16 bytes and formatFileTime exactly
    // 15. A start of 21-FEB-2012:08:30 gives "2012FEB21_0830"; the -remote form has no clock part.
    char stamp[32] = {};
    if (cmd->remote) formatFileNameTime(stamp);
    else formatFileTime(start, stamp);
    return stamp;
}

// The workload memory file must be there (11 otherwise).
bool summary_memory_present(const nevu_cmdline *cmd, const char *find_code, const char *found_code, bool log_missing) {
    // The PERF handlers pass log_missing as true, so both outcomes are logged at any verbosity.
    // MERG passes false: a missing file is then reported only by the returned error, a found one
    // only with verbose.
    if (cmd->verbose) agent_log(find_code, "Find  %s...", cmd->memory_file);
    if (!summary_exists(cmd->memory_file)) {
        if (log_missing) agent_log("E-PERF_MEM", "Not found %s", cmd->memory_file);
        return false;
    }
    if (log_missing || cmd->verbose) agent_log(found_code, "Found %s", cmd->memory_file);
    return true;
}

// Sends a request's product from its work file, then keeps it under its
// published name (keep flag) or removes it.
int summary_send(AgentRequest &r, const AgentProduct &file, const char *del_code, const char *del_text,
                 const char *keep_text, bool log_delete) {
    // The work file is dealt with whatever the transfer returned, so a failed send leaves none
    // behind; the caller still gets the transfer's result.
    const int result = send_ascii_file(r.sock, r.cmd, file.work.c_str(), r.out, AGENT_BUFFER_SIZE);
    if (r.cmd->keep_perf) {
        if (r.cmd->verbose && keep_text) agent_log("I-PERF_KEEP", keep_text, file.published.c_str());
    } else if (log_delete || r.cmd->verbose) {
        agent_log(del_code, del_text, file.published.c_str());
    }
    agent_work_file_done(file.work, file.published, r.cmd->keep_perf != 0);
    return result;
}

// The command line is logged for each run, the program's output only when it was started and
// verbose is exactly 1.
void summary_log_run(const char *code, const char *returned_code, const std::vector<std::string> &argv, int ran,
                     const std::string &output, int verbose) {
    agent_log(code, "%s", agent_command_text(argv).c_str());
    if (ran && verbose == 1) agent_log(returned_code, "run returned,  %s", output.c_str());
}

// Runs a program that writes a product into `file`'s work file. 0 when it
// ended with status 0 and wrote something; otherwise the failure is logged
// (the program, its status, the start of its output), the work files are
// removed and the answer is "Image run failed" (16), before anything is
// sent.
int summary_run(const std::vector<std::string> &argv, const char *code, const char *returned_code,
                const char *failed_code, int verbose, std::initializer_list<const AgentProduct *> files) {
    std::string output;
    const int status = agent_run_checked(argv, output);
    summary_log_run(code, returned_code, argv, status >= 0, output, verbose);
    struct stat info {};
    // Only the first file of the list decides success, so the product to be sent must come first
    // and the list must not be empty. The others matter only for the clean-up below.
    const AgentProduct &product = **files.begin();
    // The size is tested, not just existence, because a program can end with status 0 and leave an
    // empty file.
    const bool wrote = ::stat(product.work.c_str(), &info) == 0 && info.st_size > 0;
    if (status == 0 && wrote) return 0;
    // A negative status means the program never started, so there is no exit status or output to
    // show. Status 0 reaches the last branch only when the product is missing or empty.
    if (status < 0)
        agent_log(failed_code, "%s could not be started", argv[0].c_str());
    else if (status != 0)
        agent_log(failed_code, "%s failed, exit status %d: %s", argv[0].c_str(), status, output.c_str());
    else
        agent_log(failed_code, "%s wrote no %s", argv[0].c_str(), product.published.c_str());
    // Passing false removes each listed work file, including those whose content was not checked.
    // After a success they stay, and the caller must finish them.
    for (const AgentProduct *f : files) agent_work_file_done(f->work, f->published, false);
    return AGENT_ERR_IMAGE;
}

// The work file of a product; false (logged) when none can be made.
bool summary_work_file(AgentProduct &file) {
    if (agent_work_file(file.published, file.work)) return true;
    // strerror reads the errno left by agent_work_file, so no other call should come between the
    // two.
    agent_log("E-OPEN", "Unable to create a file beside %s : %s", file.published.c_str(), std::strerror(errno));
    return false;
}

}  // namespace

// Checks the shape only: 9 stands for a digit, A for a letter of either case, anything else for
// itself. "21-FEB-2012:08:30" passes, and so would a day of 99. The formatters below read fixed
// positions up to t[16], so a text must pass here before it reaches them. The length is tested
// first, which keeps the loop inside the text.
bool agent_time_text_ok(const char *t) {
    if (std::strlen(t) != 17) return false;
    static const char kForm[] = "99-AAA-9999:99:99";
    for (int i = 0; i < 17; ++i) {
        // The ctype functions are undefined for negative values, which a plain char from the
        // packet could have.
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

// The host becomes part of data and product file names. A slash is refused, so the text cannot add
// a directory level to those paths; an empty text is refused too.
bool agent_host_text_ok(const char *text) {
    if (!text[0]) return false;
    for (const char *p = text; *p; ++p)
        if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '.' && *p != '-' && *p != '_') return false;
    return true;
}

// Reorders a checked time text by position: year at 7 to 10, month at 3 to 5, day at 0 and 1.
// "21-FEB-2012:08:30" gives "2012Feb21" with upper set and "2012feb21" without, whatever case the
// month was sent in. The output needs 10 bytes.
void formatDataFileTime(const char *t, char *out, int upper) {
    out[0] = t[7], out[1] = t[8], out[2] = t[9], out[3] = t[10];
    out[4] = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(t[3]))
                                     : std::tolower(static_cast<unsigned char>(t[3])));
    out[5] = static_cast<char>(std::tolower(static_cast<unsigned char>(t[4])));
    out[6] = static_cast<char>(std::tolower(static_cast<unsigned char>(t[5])));
    out[7] = t[0], out[8] = t[1], out[9] = '\0';
}

// Unlike formatDataFileTime, this copies the month's letters unchanged: "21-FEB-2012:08:30" gives
// "2012FEB21_0830". The clock's colons at 11 and 14 are skipped. The output needs 15 bytes, and
// the text must have passed agent_time_text_ok.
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
    // On the first of a month this gives day 0, which mktime turns into the last day of the month
    // before: 1 March 2012 becomes 29 February.
    local.tm_mday -= 1;
    // Lets mktime work out daylight saving for yesterday itself. Keeping today's flag could shift
    // the time by an hour across a clock change and, near midnight, give the wrong date.
    local.tm_isdst = -1;
    const std::time_t yesterday = std::mktime(&local);
    localtime_r(&yesterday, &local);
    // The caller's buffer must hold 16 bytes. The month name follows the process's locale.
    std::strftime(out, 16, "%Y%b%d", &local);
}

std::string agent_data_file_name(const char *host, const char *date, const char *os) {
    const std::string tail = std::string(host) + "_" + date;
    // VMS names carry no platform stem: host "alpha1" and date "2012Feb21" give
    // "alpha1_2012Feb21.pmd".
    if (std::strstr(os, "VMS")) return tail + ".pmd";
    // The platform row the central server's OS text names: our own
    // collector's for none or for Solaris on x86, else the first row whose
    // display name the text holds, else the Tru64 row.
    const ZkdPlatform *row = nullptr;
    if (!os[0] || std::strstr(os, "Solaris x86")) row = ZkdOwnCollectorPlatform();
    // The search is skipped when the own collector's row is already chosen, and it stops at the
    // first match or at the table's end. Table order therefore decides when the text holds more
    // than one display name.
    for (int i = 0; !row && ZkdPlatformAt(i); ++i) {
        const ZkdPlatform &candidate = *ZkdPlatformAt(i);
        // Rows without a reader or a display name are passed over, so they cannot be chosen by
        // text.
        if (candidate.reader.open && candidate.name && std::strstr(os, candidate.name)) row = &candidate;
    }
    if (!row) row = ZkdPlatformById(ZKD_PLATFORM_TRU64);
    return ZkdPlatformStem(*row) + "_" + tail + ".zkd-1";
}

// The data file is picked by the start's day alone; the end time is only handed to nevuperf. Both
// texts must already have the checked form. On 0 the caller owns perf.work and must finish it with
// agent_work_file_done.
int create_perf_file(nevu_cmdline *cmd, const char *peer, const char *host, const char *os, const char *start,
                     const char *end, AgentProduct &perf) {
    char date[16];
    formatDataFileTime(start, date, 1);
    const std::string stamp = summary_stamp(cmd, start);
    if (cmd->verbose) {
        agent_log("I-PERF_VAL", "Start time  %s", start);
        agent_log("I-PERF_VAL", "End time %s", end);
    }
    perf = AgentProduct{};
    // The peer is part of the name in tmp_dir, which keeps products for different servers apart.
    // The -remote name leaves it out and carries yesterday's date.
    perf.published = cmd->remote ? std::string(cmd->remote_dir) + "/" + host + "_" + stamp + ".perf"
                                 : std::string(cmd->tmp_dir) + "/" + host + "_" + stamp + "_" + peer + ".perf";
    const std::string data = std::string(cmd->data_dir) + "/" + agent_data_file_name(host, date, os);
    agent_log("I-PERF_ZKDFILE", "Data file: %s", data.c_str());
    // Checked before the work file is made, so this return leaves nothing to remove.
    if (!summary_exists(data)) {
        agent_log("E-PERF_ZKD_NOT_FND", "Data file not found: %s", data.c_str());
        return AGENT_ERR_NORAW;
    }
    if (!summary_work_file(perf)) return AGENT_ERR_IMAGE;
    // Each value is an argument of its own, so the request's texts are not joined into one command
    // string here. The program writes to the work path, not to the published name.
    std::vector<std::string> argv{std::string(cmd->bin_dir) + "/nevuperf", "-zkdunix", data, "-begin", start,
                                  "-end", end, "-perf", perf.work};
    if (cmd->root_given) argv.insert(argv.end(), {"-rootdir", cmd->install_dir});
    return summary_run(argv, "I-PERF_COMMAND", "I-PERF_RET", "E-PERF_RUN", cmd->verbose, {&perf});
}

// Makes two products in one analyzer run: the .merg that is sent and a .proc report. On 0 the
// caller must finish both work files; on an error neither is left behind.
int create_merg_file(nevu_cmdline *cmd, const char *peer, const char *start, const char *end, AgentProduct &merg,
                     AgentProduct &report) {
    char date[16];
    formatDataFileTime(start, date, 1);
    const std::string stamp = summary_stamp(cmd, start);
    if (cmd->verbose) {
        agent_log("I-MERG_VAL", "Start time  %s", start);
        agent_log("I-MERG_VAL", "End time %s", end);
    }
    const std::string host = cmd->hostname;
    const std::string dir = cmd->remote ? cmd->remote_dir : cmd->tmp_dir;
    merg = AgentProduct{};
    report = AgentProduct{};
    merg.published = cmd->remote ? dir + "/" + host + "_" + stamp + ".merg"
                                 : dir + "/" + host + "_" + stamp + "_" + peer + ".merg";
    report.published = dir + "/" + host + "_" + stamp + ".proc";
    // The empty operating-system text selects this machine's own collector row, since MERG covers
    // the local host only.
    const std::string data = std::string(cmd->data_dir) + "/" + agent_data_file_name(host.c_str(), date, "");
    const std::string analyzer = std::string(cmd->bin_dir) + "/tezo_rivovav";
    if (cmd->verbose) agent_log("I-MERG", "Data file %s", data.c_str());
    if (!summary_exists(data)) {
        if (cmd->verbose) agent_log("I-ZKDNOTFND", "Data file not found, %s", data.c_str());
        return AGENT_ERR_NORAW;
    }
    // A missing analyzer has an error of its own, separate from a failed run, and is found before
    // any work file exists.
    if (!summary_exists(analyzer)) {
        if (cmd->verbose) agent_log("I-IMGNOTFND", "%s not found", analyzer.c_str());
        return AGENT_ERR_NOANALYZER;
    }
    if (!summary_work_file(merg)) return AGENT_ERR_IMAGE;
    if (!summary_work_file(report)) {
        // summary_run, which removes work files after a failure, is not reached on this path, so
        // the first file has to be released here.
        agent_work_file_done(merg.work, merg.published, false);
        return AGENT_ERR_IMAGE;
    }
    std::vector<std::string> argv{analyzer, "-zkdunix", data,      "-begin", start,       "-end",
                                  end,      "-merg",    merg.work, "-report", report.work};
    if (cmd->root_given) argv.insert(argv.end(), {"-rootdir", cmd->install_dir});
    // The .merg comes first because summary_run judges the run by the first file; an empty .proc
    // does not fail the request.
    return summary_run(argv, "I-MERG_COMMAND", "I-MERG_RETURNED", "E-MERG_RUN", cmd->verbose, {&merg, &report});
}

// Reads its fields at fixed places in the raw packet: the start at 2, the end at 2 + 18 = 20 and
// the retention at 20 + 18 = 38.
int process_perf_request(AgentRequest &r) {
    nevu_cmdline *cmd = r.cmd;
    agent_log("I-REQ_PERF", "PERF request from %s", r.peer);
    char start[kTimeWidth + 1], end[kTimeWidth + 1];
    Packet_CheckString(r.in + 2, start, kTimeWidth);
    Packet_CheckString(r.in + 20, end, kTimeWidth);
    // Kept in the shared state so that the purge registered as purge_after_summary can use it. It
    // is stored before the times are checked.
    agent.zkdAge = Packet_CheckOPCODE(r.in + 38);
    agent_log("I-RCV_VALUE", "Received purge value %d", agent.zkdAge);
    if (!agent_time_text_ok(start) || !agent_time_text_ok(end)) return AGENT_ERR_BADPACKET;
    if (cmd->verbose) agent_log("I-VAL", "Validate %s: to %s", r.peer, cmd->settings_server);
    if (!summary_memory_present(cmd, "I-PERF_FINDMEM", "I-PERF_FOUNDMEM", true)) return AGENT_ERR_NOMEMORY;
    AgentProduct perf;
    if (const int made = create_perf_file(cmd, r.peer, cmd->hostname, "", start, end, perf); made != 0) return made;
    const int result = summary_send(r, perf, "I-PERF_DEL", "Delete .PERF  %s", "Keep .PERF  %s", false);
    // The retention the settings server sends becomes the collector's only
    // when its summary was delivered: a failed request changes no setting.
    if (result == 0 && agent_peer_settings(r.peer)) {
        dc_adjust_path_settings(&dc_cmd, cmd->install_dir);
        dc_parse_startup_file(&dc_cmd);
        // The settings are read afresh just above and the record's own two rates are passed back,
        // so only the retention can differ from what the record holds.
        if (compare_dc_settings(&dc_cmd, dc_cmd.write_rate, dc_cmd.peak_rate, agent.zkdAge) == 1)
            agent_log("I-DC_SAVE", "Data collector settings saved.");
    }
    return result;
}

// Like process_perf_request, but for a host and system named in the payload: start at 0, end at
// 18, retention at 36, host at 38 and an optional system text from 70. It purges that host's data
// files itself and does not change the collector's settings.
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
    // The system text may have at most 32 bytes, which is what os holds beside its terminator. A
    // length of 75 gives a 5-byte text; 70 or less leaves os empty, and agent_data_file_name then
    // takes the own collector's row.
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
    AgentProduct perf;
    if (const int made = create_perf_file(cmd, r.peer, host, os, start, end, perf); made != 0) return made;
    const int result = summary_send(r, perf, "I-PERF_DEL", "Delete .PERF  %s", "Keep .PERF  %s", false);
    if (cmd->verbose)
        agent_log("I-PERF_KEEP", "Purging data files for %s (os %s)  from %s older then %d days\n", host, os,
                  cmd->data_dir, agent.zkdAge);
    // Runs once a summary was made, even if sending it failed, because result is not tested. It
    // uses the retention just received and the host from the payload.
    if (std::strstr(os, "ESX")) purge_data_file1(cmd->data_dir, host, "wqhv", ".zkd", agent.zkdAge, cmd->verbose);
    else purge_data_file(cmd->data_dir, host, ".zkd", agent.zkdAge, cmd->verbose);
    return result;
}

// The payload holds only the two times, so agent.zkdAge stays as it was and nothing is purged
// here.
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
    AgentProduct merg, report;
    if (const int made = create_merg_file(cmd, r.peer, start, end, merg, report); made != 0) return made;
    // No keep text is passed, so a kept .merg is not logged, while a removed one is logged at any
    // verbosity.
    const int result = summary_send(r, merg, "I-MERG_DEL", "Delete .MERG  %s", nullptr, true);
    if (!cmd->keep_perf) agent_log("I-PROC_DEL", "Delete .PROC  %s", report.published.c_str());
    // The report is never sent, and summary_send finished only the .merg. It is therefore kept or
    // removed here under the same flag, also after a failed transfer.
    agent_work_file_done(report.work, report.published, cmd->keep_perf != 0);
    return result;
}

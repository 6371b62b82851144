// The daily log and the block file transfers.
#include "agent_log.h"

#include "lib_wholefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "agent_state.h"
#include "agent_wire.h"
#include "daemon_rules.h"

// Writes the agent's daily log and moves whole files over a socket. agent_log formats a message
// and passes it to write_to_log, which stamps it and appends it to the file named in the global
// logfile; get_log_file_name_unix builds a new name when logfile_yday shows that the day has
// changed. send_ascii_file and receive_ascii_file use the same framing: an 8-byte header with the
// number of full blocks and the size of a last, shorter one, then the data. Both log their
// failures through the same log and return a nonzero code.
char logfile[AGENT_LOGFILE_SIZE] = {};
// -1 matches no day of the year, so the first call builds a name.
int logfile_yday = -1;

namespace {

// Null until agent_set_log_purge is called, and then no purge takes place.
AgentLogPurgeHook log_purge_hook = nullptr;

struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// "<time>,  NEVUAGENT-<code>,<pad>  " of a stamped line.
std::string log_stamped_head(const char *code) {
    char stamp[64];
    gettimestamp(stamp);
    const std::string field = std::string(code) + ",";
    char head[160];
    // The code and its comma are padded to 13 characters so that the texts line up: "I-SENT," is 7
    // long and gets 6 blanks. A longer code is not cut, it only pushes its text to the right.
    std::snprintf(head, sizeof head, "%s,  %s-%-13s  ", stamp, "NEVUAGENT", field.c_str());
    return head;
}

// Passed to daemon_log_append, which calls it when the log rolls over. The two lines are built as
// plain text because agent_log would lead back into daemon_log_append.
DaemonLogRoll log_roll_note(const std::string &path, const std::string &old_path, long long size, long long limit) {
    const std::string head = log_stamped_head("I-LOGROLL");
    return {head + "Log reached " + std::to_string(size) + " bytes (limit " + std::to_string(limit) +
                "), continued in " + path + "\n",
            head + "Log rolled over at " + std::to_string(limit) + " bytes, earlier lines are in " + old_path + "\n"};
}

}  // namespace

void agent_set_log_purge(AgentLogPurgeHook hook) { log_purge_hook = hook; }

// The size of the buffer is not known here; the caller must provide room for the time text and its
// terminator.
char *gettimestamp(char *buffer) {
    const std::string now = daemon_ctime(std::time(nullptr));
    std::memcpy(buffer, now.c_str(), now.size() + 1);
    return buffer;
}

// Returns the bytes of the line including its head and newline, or 0 when it could not be
// appended. Without stamped, the code is not used.
int write_to_log(const char *code, const char *text, int stamped) {
    std::string line = stamped ? log_stamped_head(code) : std::string();
    line += text;
    line += '\n';
    // The agent and its request children append to the one file, each line
    // in one write under the file's lock; past its limit the log rolls over.
    const long long limit = static_cast<long long>(nevu_cmd.log_limit_kb) * 1024;
    if (!daemon_log_append(logfile, line, limit, log_roll_note)) {
        // Goes to standard output, since a message through agent_log would fail in the same way.
        if (nevu_cmd.verbose) std::printf("NEVUAGENT-E-OPEN: Unable to open log %s, %s\n", logfile, std::strerror(errno));
        return 0;
    }
    return static_cast<int>(line.size());
}

// Messages are cut at 2047 characters. write_to_log adds the newline, so a format that ends in one
// leaves an empty line after it.
int agent_log(const char *code, const char *format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return write_to_log(code, text, 1);
}

int write_log_header(const nevu_cmdline *cmd, const char *path) {
    (void)path;   // the log in use is the one named
    write_to_log("", "", 0);
    write_to_log("", "NEVUagent - the measured server's agent", 0);
    char build[128];
    std::snprintf(build, sizeof build, "Build: %s (%s)", DAEMON_VERSION, DAEMON_BUILD_DATE);
    write_to_log("", build, 0);
    write_to_log("", "", 0);
    agent_log("I-LOGNAME", "%s", logfile);
    agent_log("I-LIBRARY", "%s", cmd->install_dir);
    agent_log("I-DATA", "%s", cmd->data_dir);
    agent_log("I-LOG", "%s", cmd->verbose == 1 ? "Detailed Logging is ON" : "Detailed Logging is OFF");
    // Remote operation ends the header here, so the server and keep lines below belong to the
    // other mode only.
    if (cmd->remote) {
        agent_log("I_REMOTE", "Remote Operation : On");
        agent_log("I_REMOTE", "Remote Data : %s", cmd->remote_dir);
        agent_log("I_REMOTE", "Remote Schedule : %02d:%02d", cmd->remote_hour, cmd->remote_minute);
        agent_log("I_REMOTE", "Remote retain : %d days\n", cmd->retain_days);
        return 1;
    }
    agent_log("I_SERVER", "Registered NEVUServer : %s", nevu_server_list_text(cmd->nevuserver, cmd->nevuserver_given));
    if (cmd->verbose == 1)
        agent_log("I-SERVER", "NEVUServer Controlling Settings: %s",
                  nevu_server_list_text(cmd->settings_server, cmd->settings_server_given));
    agent_log("I_KEEPPERF", "%s", cmd->keep_perf == 1 ? "Keep Perf Files : On\n" : "Keep Perf Files : Off\n");
    return 1;
}

// Returns 1 when a new name was built and 0 when the day is unchanged, in which case name is not
// touched.
int get_log_file_name_unix(const char *host, char *name) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    if (local.tm_yday == logfile_yday) return 0;
    char date[32];
    std::strftime(date, sizeof date, "%Y%b%d", &local);
    const std::string path = std::string(nevu_cmd.log_dir) + "/nevu_" + host + "_" + date + ".log";
    if (!daemon_copy(name, AGENT_LOGFILE_SIZE, path)) name[0] = '\0';   // too long: no log
    // Set even when the path was too long, so the attempt is not repeated until the day changes.
    logfile_yday = local.tm_yday;
    // Runs once per change of day, after the new name is in place.
    if (log_purge_hook) log_purge_hook(nevu_cmd.log_dir, host);
    return 1;
}

// -1 means that the file could not be examined, which keeps it apart from an empty file with size
// 0.
long long GetFileSizeByName(const char *path) {
    struct stat info {};
    if (::stat(path, &info) != 0) return -1;
    return static_cast<long long>(info.st_size);
}

// Counts by reading from the current position to the end, so it gives the full size only for a
// file just opened. The rewind lets the caller read the contents afterwards.
long long GetFileSizeByFP(FILE *file) {
    long long count = 0;
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) count += static_cast<long long>(n);
    std::rewind(file);
    return count;
}

// Returns 0 when sent, 1 when the file could not be opened or read, and 2 when the socket took
// less than it was given. The block buffer is the caller's and must hold block_size bytes.
int send_ascii_file(int sock, const nevu_cmdline *cmd, const char *path, unsigned char *block, int block_size) {
    unsigned char header[8];
    FileHandle file(std::fopen(path, "rbe"));
    if (!file) {
        agent_log("W-OPEN", "Unable to open %s , %s", path, std::strerror(errno));
        // The peer waits for a header in any case, so a file that cannot be opened is announced as
        // one with no data.
        Packet_CreateINF(header, 0, 0);
        if (Socket_writen(sock, header, 8) != 8) agent_log("E-SENDFILE", "Error returning header packet...");
        return 1;
    }
    long long size = GetFileSizeByName(path);
    if (size < 0) size = GetFileSizeByFP(file.get());
    int blocks = 0, last = 0;
    // The loops below take blocks as full ones and last as the remainder: with a block size of
    // 1000, 2 blocks and a last of 500 stand for 2500 bytes.
    agent_block_split(size, block_size, blocks, last);
    if (cmd->verbose)
        agent_log("I-SENDFILE", "File Size: %lld  (Buffer Size: %d  Blocks: %d  Last Block Size: %d)", size,
                  block_size, blocks, last);
    Packet_CreateINF(header, blocks, last);
    if (Socket_writen(sock, header, 8) != 8) agent_log("E-SENDFILE", "Error returning header packet...");
    long long sent = 0;
    for (int b = 1; b <= blocks; ++b) {
        std::memset(block, 0, static_cast<std::size_t>(block_size));
        // The size was taken before reading, so a file that has shrunk since then ends here with a
        // short read, after its header has gone out.
        if (std::fread(block, 1, static_cast<std::size_t>(block_size), file.get()) !=
            static_cast<std::size_t>(block_size)) {
            agent_log("E-READ", "File read error on block %d,  %s,  %s", b, path, std::strerror(errno));
            return 1;
        }
        const int wrote = Socket_writen(sock, block, block_size);
        if (wrote != block_size) {
            agent_log("E-SEND", "Error sending packet %d of %d,  %d of %d bytes, (sent %lld)", b, blocks, wrote,
                      block_size, sent);
            return 2;
        }
        sent += wrote;
    }
    if (last > 0) {
        std::memset(block, 0, static_cast<std::size_t>(block_size));
        if (std::fread(block, 1, static_cast<std::size_t>(last), file.get()) != static_cast<std::size_t>(last)) {
            agent_log("E-READ", "Error reading file last packet, %s , %s", path, std::strerror(errno));
            return 1;
        }
        const int wrote = Socket_writen(sock, block, last);
        if (wrote != last) {
            agent_log("E-SEND", "Error sending last packet %d,  %d of %d bytes, sent %lld bytes", blocks, wrote,
                      block_size, sent);
            return 2;
        }
        sent += wrote;
    }
    agent_log("I-SENT", "File (%s) transfered. (%lld of %lld bytes)", path, sent, size);
    return 0;
}

int receive_ascii_file(int sock, const nevu_cmdline *cmd, const char *path, const char *peer, unsigned char *header,
                       unsigned char *reply, int ack, int ack_value) {
    agent_log("I-REQ_RCV", "Receive File request from %s, %s", peer, path);
    // Received beside the target, which it replaces only when complete.
    LibWholeFile out;
    if (!out.Open(path, 0644)) {
        agent_log("E-OPEN", "Unable to open %s : %s", path, out.error_text());
        return AGENT_ERR_OPEN;
    }
    // Comes after Open, so the peer is told to go ahead only when there is somewhere to write. The
    // reply buffer must hold AGENT_BUFFER_SIZE bytes, as all of it is cleared.
    if (ack == 1) {
        std::memset(reply, 0, AGENT_BUFFER_SIZE);
        Packet_CreateMEMACK(reply, ack_value);
        Socket_writen(sock, reply, 10);
    }
    const int verbose = cmd->verbose;
    // From here on an early return skips Commit, so the existing target stays as it was.
    if (Socket_readn(sock, header, 8, verbose) != 8) return AGENT_ERR_READ;
    const int blocks = Packet_CheckLONG(header + 2);
    const int last = Packet_CheckOPCODE(header + 6);
    // last is later used as a read length into block, so it must stay below the buffer's size; a
    // full block belongs in the block count instead.
    if (blocks < 0 || last < 0 || last >= AGENT_BUFFER_SIZE) return AGENT_ERR_READ;
    // A file the size of a request is bounded; a larger one is refused
    // before a byte of it is written.
    if (static_cast<long long>(blocks) * AGENT_BUFFER_SIZE + last > AGENT_RECEIVE_MOST_BYTES) {
        agent_log("E-RCV_SIZE", "Refused %s from %s: %lld bytes announced, at most %lld", path, peer,
                  static_cast<long long>(blocks) * AGENT_BUFFER_SIZE + last, AGENT_RECEIVE_MOST_BYTES);
        return AGENT_ERR_BADPACKET;
    }
    unsigned char block[AGENT_BUFFER_SIZE];
    auto write_block = [&](int count) {
        if (out.Write(std::string_view(reinterpret_cast<const char *>(block), static_cast<std::size_t>(count))))
            return true;
        agent_log("E-WRITE", "Write to file %s failed : %s", path, out.error_text());
        return false;
    };
    for (int b = 0; b < blocks; ++b) {
        // Full blocks are AGENT_BUFFER_SIZE long, so the sending side has to use the same size.
        if (Socket_readn(sock, block, AGENT_BUFFER_SIZE, verbose) != AGENT_BUFFER_SIZE) return AGENT_ERR_READ;
        if (!write_block(AGENT_BUFFER_SIZE)) return AGENT_ERR_WRITE;
    }
    if (last > 0) {
        if (Socket_readn(sock, block, last, verbose) != last) return AGENT_ERR_READ;
        if (!write_block(last)) return AGENT_ERR_WRITE;
    }
    // Puts the received file in the target's place, and so comes after the last byte is written.
    if (!out.Commit()) {
        agent_log("E-WRITE", "Write to file %s failed : %s", path, out.error_text());
        return AGENT_ERR_WRITE;
    }
    agent_log("I-RECVD", "Received:  %s   %lld bytes\n", path,
              static_cast<long long>(blocks) * AGENT_BUFFER_SIZE + last);
    return 0;
}

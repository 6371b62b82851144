// Packets, socket reads and writes, the listening socket.
#include "agent_wire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "agent_log.h"
#include "daemon_rules.h"

namespace {

// A connection that sends nothing for the idle limit is given up: steps of
// 2 seconds, as many as the limit holds.
int wire_step_ms = 2000;
// The divisor is the default step in seconds, so the two must change together: an idle limit of 60
// gives 30 steps.
int wire_tries = DAEMON_IDLE_SECONDS / 2;
// Meaningful only while wire_has_deadline is true. The steady clock keeps a change of the system
// time from moving it.
std::chrono::steady_clock::time_point wire_deadline{};
bool wire_has_deadline = false;

// Milliseconds to wait for the next piece: a step, or less when the
// request's deadline comes first; -1 when it has passed.
int wire_wait_ms() {
    if (!wire_has_deadline) return wire_step_ms;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(wire_deadline - std::chrono::steady_clock::now()).count();
    // The cast drops fractions, so less than a millisecond left already counts as passed. With 700
    // ms left the wait is 700 instead of the full 2000.
    if (left <= 0) return -1;
    return left < wire_step_ms ? static_cast<int>(left) : wire_step_ms;
}

// Keeps the low 16 bits, so a value must fit the field: 70000 would travel as 4464. The copy by
// memcpy allows any alignment.
void wire_put16(unsigned char *at, int value) {
    const auto v = static_cast<std::int16_t>(value);
    std::memcpy(at, &v, sizeof v);
}
// Callers place this field at offset 2 in some packets, where a direct 32-bit store could be
// misaligned.
void wire_put32(unsigned char *at, int value) {
    const auto v = static_cast<std::int32_t>(value);
    std::memcpy(at, &v, sizeof v);
}

// Reads exactly `count` bytes: a receive that finds nothing waits for the
// socket to become readable, one step at a time.
int wire_read(int sock, void *buffer, int count, int log) {
    auto *out = static_cast<unsigned char *>(buffer);
    int got = 0;
    int failures = 0;
    while (got < count) {
        // MSG_DONTWAIT keeps recv from blocking, so the waiting happens in poll, where the step
        // and the deadline bound it.
        const ssize_t n = recv(sock, out + got, static_cast<std::size_t>(count - got), MSG_DONTWAIT);
        if (n > 0) {
            got += static_cast<int>(n);
            // A received piece starts the count anew: the limit is on silence between pieces, not
            // on the whole transfer.
            failures = 0;
            continue;
        }
        if (n == 0) return got;   // the peer closed the connection
        if (errno == EINTR) continue;
        // Saved at once, because the logging below may change errno.
        const int error = errno;
        ++failures;
        if (log)
            agent_log("E-SOCKR", "recv failed,  ntrys: %d   errno: %d:  err: %s\n", failures, error,
                      std::strerror(error));
        // Errors other than "nothing there yet" end the read at once. With 30 tries there are 30
        // waits, and the 31st empty receive gives up.
        if ((error != EAGAIN && error != EWOULDBLOCK) || failures > wire_tries) return -1;
        const int wait_ms = wire_wait_ms();
        if (wait_ms < 0) {
            // Lets the caller tell a passed deadline from other failures.
            errno = ETIME;
            return -1;
        }
        pollfd wait{sock, POLLIN, 0};
        // The result is not needed: after data, a hang-up or a timeout, the next recv finds out
        // which it was.
        poll(&wait, 1, wait_ms);
    }
    return got;
}

}  // namespace

// The deadline is shared by the readers of the whole process, not tied to a socket, so it must be
// ended before transfers that may take longer. A negative value ends it as 0 does.
void agent_wire_set_deadline(int seconds) {
    wire_has_deadline = seconds > 0;
    if (wire_has_deadline) wire_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
}

// Both values hold for the whole process and stay until set again; a running deadline is not
// touched.
void agent_wire_set_wait(int step_ms, int tries) {
    wire_step_ms = step_ms;
    wire_tries = tries;
}

// The value is signed: two bytes of 0xff read as -1. The copy allows a field at an odd address.
int Packet_CheckOPCODE(const unsigned char *at) {
    std::int16_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

int Packet_CheckLONG(const unsigned char *at) {
    std::int32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Copies the full width even past a zero byte, so source must have that many readable bytes.
void Packet_CheckString(const unsigned char *source, char *dest, int width) {
    std::memset(dest, 0, static_cast<std::size_t>(width) + 1);
    std::memcpy(dest, source, static_cast<std::size_t>(width));
}

void Packet_CreateShort(unsigned char *buffer, int value) { wire_put16(buffer, value); }

// The three fields fill bytes 0 to 5; the last two stay zero.
int Packet_CreateVERS(unsigned char *buffer, int major, int minor) {
    std::memset(buffer, 0, 8);
    wire_put16(buffer, 10);
    wire_put16(buffer + 2, major);
    wire_put16(buffer + 4, minor);
    return 8;
}

// Carries no packet type: the four bytes are the id itself.
int Packet_CreateOS(unsigned char *buffer, int os_id) {
    std::memset(buffer, 0, 4);
    wire_put32(buffer, os_id);
    return 4;
}

// Written byte by byte to get the high byte first on any host: 300 gives 0, 9, 1, 44, followed by
// six zeros.
int Packet_CreateMEMACK(unsigned char *buffer, int value) {
    std::memset(buffer, 0, 10);
    buffer[0] = 0;
    buffer[1] = 9;
    buffer[2] = static_cast<unsigned char>((value >> 8) & 0xff);
    buffer[3] = static_cast<unsigned char>(value & 0xff);
    return 10;
}

int Packet_CreateERR(unsigned char *buffer, int code) { return Packet_CreateERR2(buffer, code, 0); }

int Packet_CreateERR2(unsigned char *buffer, int code, int second) {
    std::memset(buffer, 0, 8);
    wire_put16(buffer, 5);
    wire_put16(buffer + 2, code);
    wire_put16(buffer + 4, second);
    return 8;
}

// Five 16-bit fields fill the packet exactly, so each value must fit 16 signed bits.
int Packet_CreateDCSTAT(unsigned char *buffer, int dc_status, int dc_interval, int rta_status, int dc_peak_seconds) {
    std::memset(buffer, 0, 10);
    wire_put16(buffer, 11);
    wire_put16(buffer + 2, dc_status);
    wire_put16(buffer + 4, dc_interval);
    wire_put16(buffer + 6, rta_status);
    wire_put16(buffer + 8, dc_peak_seconds);
    return 10;
}

int Packet_CreateSTARTSTOP(unsigned char *buffer, int status) {
    std::memset(buffer, 0, 4);
    wire_put16(buffer, 8);
    wire_put16(buffer + 2, status);
    return 4;
}

// Takes the pair that agent_block_split computes; the block count is 32 bits wide and starts at
// offset 2.
int Packet_CreateINF(unsigned char *buffer, int blocks, int last_size) {
    std::memset(buffer, 0, 8);
    wire_put16(buffer, 6);
    wire_put32(buffer + 2, blocks);
    wire_put16(buffer + 6, last_size);
    return 8;
}

// A negative length counts as 0, and a room below the 8-byte header returns 0 with the buffer
// untouched. With room 20 and length 30, 12 bytes of text are kept and 20 is returned. No
// terminator is added; the reader goes by the length field.
int Packet_CreateString(unsigned char *buffer, std::size_t room, const char *text, int length) {
    if (length < 0) length = 0;
    if (room < 8) return 0;
    if (static_cast<std::size_t>(length) > room - 8) length = static_cast<int>(room - 8);
    std::memset(buffer, 0, 8);
    wire_put16(buffer, 12);
    wire_put16(buffer + 2, length);
    if (length > 0) std::memcpy(buffer + 8, text, static_cast<std::size_t>(length));
    return 8 + length;
}

// Begins like the INF packet and adds the length of the name; the name itself is not put into the
// buffer.
int CreateZkdData(unsigned char *buffer, int kind, int blocks, int last_size, int name_length) {
    std::memset(buffer, 0, 10);
    wire_put16(buffer, kind);
    wire_put32(buffer + 2, blocks);
    wire_put16(buffer + 6, last_size);
    wire_put16(buffer + 8, name_length);
    return 10;
}

// Counts full blocks only: 1000 bytes in blocks of 522 give 1 and 478, while 1044 bytes give 2 and
// 0. A last size of 0 therefore means there is no partial block. The block size must not be 0.
void agent_block_split(long long size, int block_size, int &blocks, int &last_size) {
    if (size < 0) size = 0;
    blocks = static_cast<int>(size / block_size);
    last_size = static_cast<int>(size % block_size);
}

int socketsend_char_status(int sock, int value) {
    unsigned char packet[8] = {};
    wire_put16(packet, value);
    return Socket_writen(sock, packet, 8) == 8 ? 1 : 0;
}

// The 1 says nothing about the sending; a failed write is logged by Socket_writen.
int socketsend_int_status(int sock, int code, const char *label, int log) {
    unsigned char packet[8];
    Packet_CreateERR(packet, code);
    Socket_writen(sock, packet, 8);
    if (log) agent_log("E-SEND", "Problem sending request for %s,  %s\n", label, agent_error_text(code));
    return 1;
}

int Socket_readn(int sock, void *buffer, int count, int log) { return wire_read(sock, buffer, count, log); }

// Waits just as Socket_readn does, whatever the name suggests: both go through wire_read.
int Socket_readn_nonblock(int sock, void *buffer, int count, int log) { return wire_read(sock, buffer, count, log); }

int Socket_writen(int sock, const void *buffer, int count) {
    const auto *in = static_cast<const unsigned char *>(buffer);
    int left = count;
    while (left > 0) {
        // send may take part of the data, so each round goes on at count - left. MSG_NOSIGNAL
        // turns a closed peer into an error return instead of a SIGPIPE that would end the
        // process.
        const ssize_t n = send(sock, in + (count - left), static_cast<std::size_t>(left), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            agent_log("E-WRITE", "write to socket failed %s\n", std::strerror(errno));
            return static_cast<int>(n);
        }
        left -= static_cast<int>(n);
    }
    return count;
}

// The socket is returned bound; calling listen on it is left to the caller, who also owns and
// closes it.
int Socket_Create(int port) {
    agent_log("I-SOCK", "Creating socket port %d", port);
    const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        // The text is fetched before the logging, which may change errno.
        const char *why = std::strerror(errno);
        agent_log("E-SOCKET", "error socket() call failed:  %s", why);
        std::fprintf(stderr, "%s-E-SOCKERR: ERROR creating socket: %s\n", "NEVU", why);
        std::fprintf(stderr, "%s-E-NOTSTARTED: %s agent not started\n", "NEVU", "NEVU");
        return -1;
    }
    const int on = 1;
    // Lets a restarted agent bind while old connections on the port still linger. A failure of
    // either option is logged and the start goes on.
    if (setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        agent_log("E-SOCKOPT", "Error setting socket option (SO_REUSEADDR) %s", std::strerror(errno));
    if (setsockopt(sock, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0)
        agent_log("E-SOCKOPT", "Error setting socket option (SO_KEEPALIVE): %s", std::strerror(errno));
    agent_log("I-BINDING", "Binding local socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // The range is tested before bind because the 16-bit cast would turn 65537 into port 1, and
    // port 0 would let the system choose one.
    if (port < 1 || port > 65535 || bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        char text[256];
        std::snprintf(text, sizeof text, "Error binding socket (port %d) : %s\n", port,
                      port < 1 || port > 65535 ? "not a port number" : std::strerror(errno));
        agent_log("E-BIND", "%s", text);
        std::fprintf(stderr, "NEVU-E-SOCK:  %s", text);
        std::fprintf(stderr, "%s-E-NOTSTARTED: NEVU Agent not started\n", "NEVU");
        close(sock);
        return -1;
    }
    return sock;
}

// Returns string literals, so the caller must not free them and may keep the pointer.
// AGENT_ERR_OPEN has no case and gets the default text.
const char *agent_error_text(int code) {
    switch (code) {
    case AGENT_ERR_READ: return "Read Error";
    case AGENT_ERR_SEND: return "Send Error";
    case AGENT_ERR_WRITE: return "Write Error";
    case AGENT_ERR_BADPACKET: return "Bad packet received";
    case AGENT_ERR_UNREGISTERED: return "Unregistered server";
    case AGENT_ERR_NOMEMORY: return ".Memory file not found";
    case AGENT_ERR_NORAW: return "RAW data file not found";
    case AGENT_ERR_NOANALYZER: return "tezo_rivovav not installed";
    case AGENT_ERR_NOPERF: return ".PERF file not found";
    case AGENT_ERR_NOMERG: return ".MERG file not found";
    case AGENT_ERR_IMAGE: return "Image run failed";
    case AGENT_ERR_BUSY: return "Agent busy";
    case AGENT_ERR_COMPRESSION: return "Compression failed";
    default: return "Unknown code";
    }
}

// The caller's buffer must hold the longest text, 26 characters and the terminator.
void MapErrorStatus(char *text, int code) { std::strcpy(text, agent_error_text(code)); }

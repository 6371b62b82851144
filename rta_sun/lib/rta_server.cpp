// The request server: the listening socket, the accept loop with its peer
// check, one detached thread per connection, the tag lines and their
// handlers, and the start and stop of streaming.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "daemon_rules.h"
#include "nevu_start.h"
#include "rta_agent.h"
#include "rta_requests.h"

namespace {

RtaPeers server_peers;
bool sampler_running = false;   // guarded by pass_mutex
std::atomic<int> server_idle_seconds{DAEMON_IDLE_SECONDS};
std::atomic<int> server_request_seconds{DAEMON_REQUEST_SECONDS};

constexpr uint32_t kLoopback = 0x7f000001;   // 127.0.0.1, host order

// Requests one peer may have open at once, so that no single peer (a local
// account on 127.0.0.1 included) can hold every thread and descriptor of
// the agent.
constexpr int kPeerConnections = 16;
// Lines without a tag a connection may send before it is closed.
constexpr int kUntaggedLines = 64;

using ServerClock = std::chrono::steady_clock;

// Where a connection is: still sending its request, being served, or
// answered and waiting for the peer to close.
enum class ServerPhase { kReceiving, kWorking, kLingering };

// One connection as its peer's count sees it.
struct PeerConn {
    int fd = -1;
    uint32_t address = 0;   // host order
    ServerPhase phase = ServerPhase::kReceiving;
    ServerClock::time_point since{};   // when the phase began
    std::atomic<bool> evicted{false};
};

std::mutex peers_mutex;
// The connections each peer has open; guarded by peers_mutex. A
// connection is listed from its accept until its thread lets it go, which
// happens before its descriptor is closed or handed on, so the descriptor
// of a listed connection is always its own.
std::map<uint32_t, std::vector<PeerConn *>> peer_conns;
std::map<uint32_t, long> peer_turned;   // refusals and evictions per peer, for the log

// The connection to give way when a peer is at its count: one answered and
// waiting for its peer to close, else the one that has been sending its
// request longest. None while all of them are being served.
PeerConn *peer_victim(const std::vector<PeerConn *> &open) {
    PeerConn *victim = nullptr;
    for (PeerConn *c : open) {
        if (c->phase == ServerPhase::kWorking) continue;
        if (!victim || (c->phase == ServerPhase::kLingering && victim->phase != ServerPhase::kLingering) ||
            (c->phase == victim->phase && c->since < victim->since))
            victim = c;
    }
    return victim;
}

// Counts the connection against its peer. A peer at its count makes room:
// the connection chosen by peer_victim is closed for reading (its thread
// sees the end and lets it go), so a peer that trickles its requests, or
// leaves answered connections open, never shuts out the requests that
// follow (the collector's events from 127.0.0.1 among them). False when
// every open request of the peer is being served.
bool peer_take(PeerConn &conn, const char *dotted) {
    std::lock_guard lock(peers_mutex);
    std::vector<PeerConn *> &open = peer_conns[conn.address];
    if (static_cast<int>(open.size()) >= kPeerConnections) {
        PeerConn *victim = peer_victim(open);
        const long turned = ++peer_turned[conn.address];
        // Said once, then once in a hundred, while the peer stays full.
        if (turned % 100 == 1) {
            if (victim)
                RTDCAppendLog("NEVURTA-W-PEER:     %s has %d requests open, the %s closed (%ld so far)\n", dotted,
                              kPeerConnections,
                              victim->phase == ServerPhase::kLingering ? "oldest answered one" : "oldest unfinished one",
                              turned);
            else
                RTDCAppendLog("NEVURTA-W-PEER:     %s has %d requests open, connection closed (%ld so far)\n", dotted,
                              kPeerConnections, turned);
        }
        if (!victim) return false;
        victim->evicted = true;
        ::shutdown(victim->fd, SHUT_RD);
        std::erase(open, victim);
    } else if (open.empty()) {
        peer_turned.erase(conn.address);
    }
    conn.since = ServerClock::now();
    open.push_back(&conn);
    return true;
}

void peer_phase(PeerConn &conn, ServerPhase phase) {
    std::lock_guard lock(peers_mutex);
    conn.phase = phase;
    conn.since = ServerClock::now();
}

// The connection no longer counts against its peer; its descriptor may be
// closed or handed on after this.
void peer_leave(PeerConn &conn) {
    std::lock_guard lock(peers_mutex);
    const auto it = peer_conns.find(conn.address);
    if (it == peer_conns.end()) return;
    std::erase(it->second, &conn);
    if (it->second.empty()) peer_conns.erase(it);
}

struct Connection {
    char peer[RTA_PEER_TEXT];
    PeerConn conn;
    ServerClock::time_point accepted;
};

// One request being served: its connection, its line reader and its tag
// line.
struct ServerRequest {
    RtaLineReader &in;
    Connection &c;
    const std::string &tag_line;
    int fd() const { return c.conn.fd; }
    const char *peer() const { return c.peer; }
};

// Waits before the next accept when no descriptor is left for a connection:
// the pending ones stay queued instead of being taken in a loop that uses
// the processor. Longer while it lasts, at most a second; a stop signal ends
// the wait.
void server_accept_backoff(int error, int &delay_ms, const sigset_t &wait_mask) {
    if (error != EMFILE && error != ENFILE && error != ENOBUFS && error != ENOMEM) {
        delay_ms = 0;
        return;
    }
    if (delay_ms == 0) RTDCAppendLog("NEVURTA-W-ACCEPT:   accept failed: %s, waiting\n", std::strerror(error));
    delay_ms = delay_ms == 0 ? 50 : std::min(delay_ms * 2, 1000);
    const timespec pause{delay_ms / 1000, (delay_ms % 1000) * 1000000L};
    ppoll(nullptr, 0, &pause, &wait_mask);
}

// After the answer: the connection stays open until its peer closes it, for
// `seconds` at most (so that the peer reads the whole answer before the
// close), without counting as a request in progress: a peer that has gone
// frees its place at once, and a peer at its count may take this one's.
void server_linger(Connection &c, int seconds) {
    peer_phase(c.conn, ServerPhase::kLingering);
    const auto end = ServerClock::now() + std::chrono::seconds(seconds);
    char drain[512];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - ServerClock::now()).count();
        if (left <= 0 || c.conn.evicted) break;
        pollfd wait{c.conn.fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const ssize_t n = ::recv(c.conn.fd, drain, sizeof drain, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
    }
}

// Ends a connection: it leaves its peer's count, then its descriptor is
// closed.
void server_close(Connection &c) {
    peer_leave(c.conn);
    ::close(c.conn.fd);
}

int server_leading_int(const std::string &line) { return static_cast<int>(std::strtol(line.c_str(), nullptr, 10)); }

// Whether a request's lines were cut short by the connection's own limits
// (the request deadline, idle or size limit, or its place given to another
// request of its peer): what arrived of it is not used.
bool server_cut_short(const RtaLineReader &in) { return in.error() != 0; }

// Whether the client was closed for being too slow or for another request
// of its own: it is not waited for.
bool server_too_slow(const RtaLineReader &in) {
    const int error = in.error();
    return error == ETIME || error == ETIMEDOUT || error == ECONNABORTED;
}

}  // namespace

void RtaLogCutShort(const RtaLineReader &in, const char *peer, const char *tag) {
    const int error = in.error();
    if (error == ETIME)
        RTDCAppendLog("NEVURTA-W-REQ:      %s did not send a whole %s request within %d s, connection closed\n",
                      peer, tag, server_request_seconds.load());
    else if (error == ECONNABORTED)
        RTDCAppendLog("NEVURTA-W-REQ:      %s %s request closed to make room for another of its requests\n", peer,
                      tag);
    else if (error == ETIMEDOUT)
        RTDCAppendLog("NEVURTA-W-REQ:      %s sent nothing for %d s during a %s request, connection closed\n", peer,
                      server_idle_seconds.load(), tag);
    else if (error != EMSGSIZE)
        RTDCAppendLog("NEVURTA-W-REQ:      %s %s request cut short: %s\n", peer, tag, std::strerror(error));
}

namespace {

// Starts the sampling thread with pass_mutex held: a header pass first
// (which fills the metric tree), then the thread. 1 started, 0 not.
int server_start_sampler_locked() {
    if (sampler_running) return 0;
    setup_snapshot(1);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread{};
    const int error = pthread_create(&thread, &attr, CollectAndTransmit, nullptr);
    pthread_attr_destroy(&attr);
    if (error != 0) {
        RTDCAppendLog("CollectAndTransmit thread failed: %s\n", std::strerror(error));
        return 0;
    }
    sampler_running = true;
    if (verbose_flag)
        RTDCAppendLog("%-20s Created CollectandTransmit thread... (thread: %ld)\n", "NEVURTA-I-THREAD:",
                      static_cast<long>(thread));
    return 1;
}

void server_ensure_sampler() {
    std::lock_guard pass(pass_mutex);
    server_start_sampler_locked();
}

// 1 the stream started; 0 it was taken over by a running sampler, or the
// request was not whole (the connection is then not taken).
int handle_data_request(ServerRequest &r) {
    std::string line;
    if (!r.in.ReadLine(line, 256) && server_cut_short(r.in)) {
        RtaLogCutShort(r.in, r.peer(), "<DATA>");
        return -1;
    }
    const int rate = server_leading_int(line);
    scan_intvl = rate;
    if (verbose_flag) RTDCAppendLog("%-20s <DATA> tag from %s, rate: %d\n", "NEVURTA-I-TAG:", r.peer(), rate);
    // The connection becomes the data connection: it no longer counts as a
    // request of its peer.
    peer_leave(r.c.conn);
    std::lock_guard pass(pass_mutex);
    set_data_startup_flags(r.fd());
    start_rtdc = 1;
    if (sampler_running) {
        setup_snapshot(1);
        return 0;
    }
    return server_start_sampler_locked();
}

int handle_interval_request(ServerRequest &r) {
    RTDCAppendLog("%-20s <INTERVAL> tag \n", "NEVURTA-I-TAG:");
    std::string line;
    if (!r.in.ReadLine(line, 256) && server_cut_short(r.in)) {
        RtaLogCutShort(r.in, r.peer(), "<INTERVAL>");
        return 0;
    }
    scan_intvl = server_leading_int(line);
    if (verbose_flag) RTDCAppendLog("%-20s <INTERVAL> %d\n", "NEVURTA-I-TAG:", scan_intvl.load());
    return 1;
}

int handle_alert_interval_request(ServerRequest &r) {
    RTDCAppendLog("%-20s <ALERT_INTERVAL> tag\n", "NEVURTA-I-TAG:");
    // The last number of the request is taken once the request is whole.
    int interval = -1;
    std::string line;
    while (r.in.ReadLine(line, 256) && line.find("</ALERT_INTERVAL>") == std::string::npos) {
        const int n = server_leading_int(line);
        interval = (n >= 1 && n <= 20000) ? n : 120;
    }
    if (server_cut_short(r.in)) {
        RtaLogCutShort(r.in, r.peer(), "<ALERT_INTERVAL>");
        return 0;
    }
    if (interval > 0) {
        rtal_intvl = interval;
        if (verbose_flag) RTDCAppendLog("%-20s <ALERT_INTERVAL> now %d\n", "NEVURTA-I-INTVL:", rtal_intvl.load());
    }
    rtal_expdef_check_defs(r.fd(), 1);
    return 1;
}

int handle_expdef_request(ServerRequest &r) {
    if (verbose_flag) RTDCAppendLog("%-20s <EXPDEF> tag \n", "NEVURTA-I-TAG:");
    start_rtal = 1;
    server_ensure_sampler();
    if (!rtal_expdef_action(r.in, r.peer())) {
        if (server_cut_short(r.in) && r.in.error() != EMSGSIZE) {
            RtaLogCutShort(r.in, r.peer(), "<EXPDEF>");
            return 0;
        }
        // Refused: the protocol's answer that asks the server for its
        // definitions (a set the agent takes). The rest of the request stays
        // unread; the answer ends the stream so that it arrives whole.
        RtaWriteAll(r.fd(), "<GETEXP>\n");
        ::shutdown(r.fd(), SHUT_WR);
        return 0;
    }
    log_expdef_taken(r.peer(), r.in.consumed());
    log_expdef_list(verbose_flag);
    return 0;
}

int handle_desc_request(ServerRequest &r) {
    RTDCAppendLog("%-20s <DESC> tag \n", "NEVURTA-I-TAG:");
    start_rtal = 1;
    rtal_counter = rtal_intvl.load();
    server_ensure_sampler();
    rtal_desc_action(r.fd());
    return 1;
}

int handle_getalerts_request(ServerRequest &r) {
    if (verbose_flag) RTDCAppendLog("%-20s <GETALERTS> tag \n", "NEVURTA-I-TAG:");
    rtal_expdef_check_defs(r.fd(), 0);
    log_expdef_list(verbose_flag);
    log_alert_list(verbose_flag);
    if (verbose_flag) RTDCAppendLog("Call rtal_getalert_action() \n");
    rtal_getalert_action(r.fd(), r.peer());
    if (verbose_flag) RTDCAppendLog("%-20s <GETALERTS> DONE \n", "NEVURTA-I-TAG:");
    return 1;
}

int handle_event_getalerts_request(ServerRequest &r) {
    if (verbose_flag) {
        RTDCAppendLog("%-20s <EVENT_GET_ALERTS> tag \n", "NEVURTA-I-TAG:");
        RTDCAppendLog("Call rtal_getalert_action() \n");
    }
    rtal_event_getalert_action(r.fd(), r.peer());
    if (verbose_flag) RTDCAppendLog("%-20s <GETALERTS> DONE \n", "NEVURTA-I-TAG:");
    return 1;
}

// How a tag's connection ends after its handler: left open as the data
// connection, closed at once, or closed once its peer has closed it
// (after `linger` seconds at most).
enum class ServerEnd { kOpen, kAtOnce, kLinger };

struct ServerTag {
    const char *tag;
    bool alerts;   // served only while the alerts setting is on
    bool body;     // lines after the tag belong to the request (read by its handler)
    ServerEnd end;
    int linger;    // seconds, for kLinger
    int (*handler)(ServerRequest &r);
};

// The tags in the order they are looked for in a line: "<EVENT_DEF>" before
// "<EVENT>", "<ALERT_INTERVAL>" after "<INTERVAL>" only because a line
// holding it does not hold "<INTERVAL>".
const ServerTag kServerTags[] = {
    {"<DATA>", false, true, ServerEnd::kOpen, 0, handle_data_request},
    {"<INTERVAL>", false, true, ServerEnd::kAtOnce, 0, handle_interval_request},
    {"<ALERT_INTERVAL>", true, true, ServerEnd::kLinger, 2, handle_alert_interval_request},
    {"<EXPDEF>", true, true, ServerEnd::kLinger, 1, handle_expdef_request},
    {"<EVENT_DEF>", false, true, ServerEnd::kLinger, 1,
     [](ServerRequest &r) { return handle_event_def_request(r.in, r.fd(), r.tag_line, r.peer()); }},
    {"<EVENT>", false, true, ServerEnd::kLinger, 1,
     [](ServerRequest &r) {
         // Events come from the collector on this host only.
         if (r.c.conn.address != kLoopback) {
             RTDCAppendLog("NEVURTA-W-EVENT:    <EVENT> from %s refused: not the local host\n", r.peer());
             return 0;
         }
         return handle_event_request(r.in, r.fd(), r.peer());
     }},
    {"<DESC>", false, false, ServerEnd::kLinger, 5, handle_desc_request},
    {"<EVENT_GET_ALERTS>", true, false, ServerEnd::kLinger, 1, handle_event_getalerts_request},
    {"<GETALERTS>", true, false, ServerEnd::kLinger, 1, handle_getalerts_request},
};

void *ProcessRequest(void *argument) {
    const std::unique_ptr<Connection> c(static_cast<Connection *>(argument));
    if (rta_settings) get_log_file_name_unix(rta_settings->hostname, nullptr);
    RtaLineReader in(c->conn.fd);
    in.SetCancel(&c->conn.evicted);
    // A whole request within the limit from the accept, however the client
    // spreads its bytes; after an "EXIT" line the next request has as long.
    const auto request_limit = std::chrono::seconds(server_request_seconds.load());
    in.SetDeadline(c->accepted + request_limit);
    std::string line;
    for (int untagged = 0;; ++untagged) {
        if (untagged >= kUntaggedLines) {
            RTDCAppendLog("NEVURTA-W-REQ:      %s sent %d lines without a request, connection closed\n", c->peer,
                          untagged);
            server_close(*c);
            return nullptr;
        }
        if (!in.ReadLine(line, 256)) {
            if (in.error() == ETIME || in.error() == ECONNABORTED)
                RtaLogCutShort(in, c->peer, "");
            else
                RTDCAppendLog("NEVURTA-E-SOCKREAD: Unable to read file socket: %s\n",
                              in.error() ? std::strerror(in.error()) : "end of file");
            server_close(*c);
            return nullptr;
        }
        RTDCAppendLog("NEVURTA-I-REQDET: request: %s,  %s", c->peer, line.c_str());
        const ServerTag *found = nullptr;
        for (const ServerTag &t : kServerTags)
            if (line.find(t.tag) != std::string::npos) {
                found = &t;
                break;
            }
        if (found) {
            if (found->alerts && !(rta_settings && rta_settings->alerts)) {
                server_linger(*c, 1);
                server_close(*c);
                return nullptr;
            }
            // A request without lines after its tag is whole: it is being
            // served and keeps its place. One that brings lines may still
            // give way while they arrive.
            if (!found->body) peer_phase(c->conn, ServerPhase::kWorking);
            ServerRequest request{in, *c, line};
            const int result = found->handler(request);
            if (found->end == ServerEnd::kOpen && result >= 0) return nullptr;   // the data connection now
            if (found->end == ServerEnd::kLinger && !server_too_slow(in)) server_linger(*c, found->linger);
            server_close(*c);
            return nullptr;
        }
        if (line.find("EXIT") != std::string::npos) {
            exit_recieved = 1;
            in.SetDeadline(ServerClock::now() + request_limit);
        }
    }
}

}  // namespace

RtaLineReader::RtaLineReader(int fd) : fd_(fd) {}

void RtaLineReader::SetDeadline(std::chrono::steady_clock::time_point deadline) {
    deadline_ = deadline;
    has_deadline_ = true;
}

bool RtaLineReader::ReadLine(std::string &line, std::size_t room) {
    line.clear();
    if (error_ != 0) return false;
    const std::size_t most = room > 1 ? room - 1 : 1;
    while (line.size() < most) {
        if (consumed_ >= RTA_REQUEST_BYTES) {
            error_ = EMSGSIZE;
            return false;
        }
        if (at_ == end_) {
            // Closed for reading by the server: what the peer still sends
            // is not taken.
            if (cancel_ && cancel_->load()) {
                error_ = ECONNABORTED;
                return false;
            }
            // The wait ends at the idle limit, or earlier at the request's
            // deadline.
            long long wait_ms = server_idle_seconds.load() * 1000LL;
            bool deadline_first = false;
            if (has_deadline_) {
                const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                           deadline_ - std::chrono::steady_clock::now())
                                           .count();
                if (left <= wait_ms) {
                    wait_ms = std::max(left, 0LL);
                    deadline_first = true;
                }
            }
            pollfd wait{fd_, POLLIN, 0};
            int ready = 0;
            do ready = ::poll(&wait, 1, static_cast<int>(wait_ms));
            while (ready < 0 && errno == EINTR);
            if (ready == 0) {
                error_ = deadline_first ? ETIME : ETIMEDOUT;
                return false;
            }
            ssize_t n = 0;
            do n = ::recv(fd_, buffer_, sizeof buffer_, MSG_DONTWAIT);
            while (n < 0 && errno == EINTR);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n <= 0) {
                // Closed for reading by the server itself: not the client's
                // end of the request.
                if (cancel_ && cancel_->load()) error_ = ECONNABORTED;
                else error_ = n < 0 ? errno : 0;
                return error_ == 0 && !line.empty();
            }
            at_ = 0;
            end_ = static_cast<std::size_t>(n);
        }
        const char c = buffer_[at_++];
        ++consumed_;
        line.push_back(c);
        if (c == '\n') break;
    }
    return true;
}

void RtaSetIdleLimit(int seconds) { server_idle_seconds = seconds > 0 ? seconds : DAEMON_IDLE_SECONDS; }

void RtaSetRequestLimit(int seconds) {
    server_request_seconds = seconds > 0 ? seconds : DAEMON_REQUEST_SECONDS;
}

int RtaRequestLimit() { return server_request_seconds.load(); }

int RtaPeerRequestLimit() { return kPeerConnections; }

int RtaIdleLimit() { return server_idle_seconds.load(); }

void RtaSetPeers(const RtaPeers &peers) { server_peers = peers; }

RtaPeers RtaParsePeers(std::string_view list) {
    RtaPeers peers;
    std::size_t at = 0;
    while (at < list.size()) {
        const std::size_t end = list.find_first_of(", ;\t\r\n", at);
        const std::string word(list.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        at = end == std::string_view::npos ? list.size() : end + 1;
        in_addr address{};
        if (word.empty() || inet_pton(AF_INET, word.c_str(), &address) != 1) continue;
        if (address.s_addr == htonl(INADDR_ANY))
            peers.any = true;
        else
            peers.addresses.push_back(address.s_addr);
    }
    return peers;
}

RtaPeers RtaLoadPeers(const rta_cmdline &cmd, std::string *list) {
    nevu_cmdline agent{};
    nevu_init_command_line(&agent);
    nevu_adjust_path_settings(&agent, cmd.install_dir);
    // Only a list the administrator wrote counts: without one, loopback only.
    agent.nevuserver[0] = '\0';
    nevu_parse_startup_file(&agent);
    if (list) *list = agent.nevuserver;
    return RtaParsePeers(agent.nevuserver);
}

bool RtaPeerAdmitted(const RtaPeers &peers, uint32_t address) {
    if (address == htonl(kLoopback) || peers.any) return true;
    for (uint32_t a : peers.addresses)
        if (a == address) return true;
    return false;
}

int CreateISrvrSocket(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        RTDCAppendLog("E-SOCK: opening data socket , %s\n", std::strerror(errno));
        return -1;
    }
    int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0)
        RTDCAppendLog("E-SOCKOPT Error setting socket option (SO_REUSEADDR) %s\n", std::strerror(errno));
    if (setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) < 0)
        RTDCAppendLog("E-SOCKOPT, Error setting socket option (SO_KEEPALIVE): %s", std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) < 0) {
        const int error = errno;
        RTDCAppendLog("ERROR: binding socket to  port %d\n", port);
        ::close(fd);
        errno = error;
        return -1;
    }
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) < 0) {
        const int error = errno;
        RTDCAppendLog("ERROR:  getting rta Server socket name\n");
        ::close(fd);
        errno = error;
        return -1;
    }
    RTDCAppendLog("Waiting for connection request on port # %d\n", ntohs(address.sin_port));
    ::listen(fd, daemon_listen_backlog());
    return fd;
}

void Fallback() {
    if (verbose_flag) {
        RTDCAppendLog("Fallback: Entered...\n");
        RTDCAppendLog("Fallback:  malloc  for MetricDescription\n");
    }
    if (!CreateMetricRoot(rta_settings->hostname)) Terminate(0);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    std::size_t stack = 0;
    pthread_attr_getstacksize(&attr, &stack);
    if (stack < 819200) pthread_attr_setstacksize(&attr, 819200);
    // SIGINT and SIGTERM are blocked everywhere but in this wait, where
    // their handlers only set the stop flag.
    sigset_t wait_mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &wait_mask);
    sigdelset(&wait_mask, SIGINT);
    sigdelset(&wait_mask, SIGTERM);
    int backoff_ms = 0;
    for (;;) {
        if (RtaStopRequested()) Terminate(SIGINT);
        if (verbose_flag) RTDCAppendLog("NEVURTA-I-WAIT:     Wait for data...\n");
        pollfd p{data_sock.load(), POLLIN, 0};
        if (ppoll(&p, 1, nullptr, &wait_mask) <= 0) continue;
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(data_sock, reinterpret_cast<sockaddr *>(&peer), &length, SOCK_CLOEXEC);
        if (fd < 0) {
            server_accept_backoff(errno, backoff_ms, wait_mask);
            continue;
        }
        backoff_ms = 0;
        auto conn = std::make_unique<Connection>();
        conn->accepted = ServerClock::now();
        conn->conn.fd = fd;
        conn->conn.address = ntohl(peer.sin_addr.s_addr);
        char dotted[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &peer.sin_addr, dotted, sizeof dotted);
        std::snprintf(conn->peer, sizeof conn->peer, " %s", dotted);
        if (verbose_flag) RTDCAppendLog("NEVURTA-I-REQ:     Request from %s\n", dotted);
        if (!RtaPeerAdmitted(server_peers, peer.sin_addr.s_addr)) {
            RTDCAppendLog("NEVURTA-W-PEER:     %s is not a registered server, connection closed\n", dotted);
            ::close(fd);
            continue;
        }
        if (!peer_take(conn->conn, dotted)) {
            ::close(fd);
            continue;
        }
        // A peer that stops reading a reply (or the data stream) holds its
        // writer for the idle limit at most.
        const timeval idle{server_idle_seconds.load(), 0};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &idle, sizeof idle);
        pthread_t thread{};
        const int error = pthread_create(&thread, &attr, ProcessRequest, conn.get());
        if (error != 0) {
            RTDCAppendLog("NEVURTA-E-THREAD:  Create ProcessRequest thread failed : %s\n", std::strerror(error));
            server_close(*conn);
            continue;
        }
        conn.release();   // the thread owns it now
    }
}

int set_data_startup_flags(int fd) {
    const int old = ctrl_sock.exchange(fd);
    if (old > 0 && old != fd) ::close(old);
    PacketNumber = 1;
    Offset = 0;
    exit_recieved = 0;
    return 1;
}

int handle_rtmonitor_startup(int) {
    std::lock_guard pass(pass_mutex);
    return server_start_sampler_locked();
}

int handle_rtmonitor_shutdown() {
    RTDCAppendLog("RTS opted to stop getting data from RTC\n");
    start_rtdc = 0;
    scan_intvl = rtal_intvl.load();
    const int old = ctrl_sock.exchange(0);
    if (old > 0) ::close(old);
    exit_recieved = 0;
    RTDCAppendLog("RTDC stop complete, waiting for connection...\n");
    return 1;
}

void RtaSamplerStopLocked() { sampler_running = false; }

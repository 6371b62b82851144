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

constexpr uint32_t kLoopback = 0x7f000001;   // 127.0.0.1, host order

// Requests one peer may have open at once; more are closed at once, so no
// single peer (a local account on 127.0.0.1 included) can hold every thread
// and descriptor of the agent.
constexpr int kPeerConnections = 16;
// Lines without a tag a connection may send before it is closed.
constexpr int kUntaggedLines = 64;

std::mutex peers_mutex;
std::map<uint32_t, int> peer_open;      // requests open per peer; guarded by peers_mutex
std::map<uint32_t, long> peer_refused;  // refusals per peer, for the log; guarded by peers_mutex

// One request counted against its peer from the accept to its thread's end.
class PeerSlot {
  public:
    explicit PeerSlot(uint32_t address) : address_(address) {}
    PeerSlot(const PeerSlot &) = delete;
    PeerSlot &operator=(const PeerSlot &) = delete;
    ~PeerSlot() {
        std::lock_guard lock(peers_mutex);
        if (--peer_open[address_] <= 0) peer_open.erase(address_);
    }
    // Takes a slot of the peer; false (and how often that happened) when
    // it has none left.
    static bool Take(uint32_t address, long &refusals) {
        std::lock_guard lock(peers_mutex);
        int &open = peer_open[address];
        if (open >= kPeerConnections) {
            refusals = ++peer_refused[address];
            return false;
        }
        ++open;
        peer_refused.erase(address);
        return true;
    }

  private:
    uint32_t address_;
};

struct Connection {
    int fd;
    char peer[RTA_PEER_TEXT];
    uint32_t address;   // host order
    std::unique_ptr<PeerSlot> slot;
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

void server_pause(int seconds) { std::this_thread::sleep_for(std::chrono::seconds(seconds)); }

int server_leading_int(const std::string &line) { return static_cast<int>(std::strtol(line.c_str(), nullptr, 10)); }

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

int handle_data_request(RtaLineReader &in, int fd, const char *peer) {
    std::string line;
    in.ReadLine(line, 256);
    const int rate = server_leading_int(line);
    scan_intvl = rate;
    if (verbose_flag) RTDCAppendLog("%-20s <DATA> tag from %s, rate: %d\n", "NEVURTA-I-TAG:", peer, rate);
    std::lock_guard pass(pass_mutex);
    set_data_startup_flags(fd);
    start_rtdc = 1;
    if (sampler_running) {
        setup_snapshot(1);
        return 0;
    }
    return server_start_sampler_locked();
}

int handle_interval_request(RtaLineReader &in, int fd, const char *) {
    RTDCAppendLog("%-20s <INTERVAL> tag \n", "NEVURTA-I-TAG:");
    std::string line;
    in.ReadLine(line, 256);
    scan_intvl = server_leading_int(line);
    if (verbose_flag) RTDCAppendLog("%-20s <INTERVAL> %d\n", "NEVURTA-I-TAG:", scan_intvl.load());
    ::close(fd);
    return 1;
}

int handle_alert_interval_request(RtaLineReader &in, int fd, const char *) {
    RTDCAppendLog("%-20s <ALERT_INTERVAL> tag\n", "NEVURTA-I-TAG:");
    std::string line;
    while (in.ReadLine(line, 256) && line.find("</ALERT_INTERVAL>") == std::string::npos) {
        const int n = server_leading_int(line);
        rtal_intvl = (n >= 1 && n <= 20000) ? n : 120;
        if (verbose_flag) RTDCAppendLog("%-20s <ALERT_INTERVAL> now %d\n", "NEVURTA-I-INTVL:", rtal_intvl.load());
    }
    rtal_expdef_check_defs(fd, 1);
    server_pause(2);
    ::close(fd);
    return 1;
}

int handle_expdef_request(RtaLineReader &in, int fd, const char *peer) {
    if (verbose_flag) RTDCAppendLog("%-20s <EXPDEF> tag \n", "NEVURTA-I-TAG:");
    start_rtal = 1;
    server_ensure_sampler();
    if (!rtal_expdef_action(in, peer)) {
        // Refused: the protocol's answer that asks the server for its
        // definitions (a set the agent takes). The rest of the request stays
        // unread; the answer ends the stream so that it arrives whole.
        RtaWriteAll(fd, "<GETEXP>\n");
        ::shutdown(fd, SHUT_WR);
        return 0;
    }
    log_expdef_list(1);
    return 0;
}

int handle_desc_request(RtaLineReader &, int fd, const char *) {
    RTDCAppendLog("%-20s <DESC> tag \n", "NEVURTA-I-TAG:");
    start_rtal = 1;
    rtal_counter = rtal_intvl.load();
    server_ensure_sampler();
    rtal_desc_action(fd);
    server_pause(5);
    ::close(fd);
    return 1;
}

int handle_getalerts_request(RtaLineReader &, int fd, const char *peer) {
    if (verbose_flag) RTDCAppendLog("%-20s <GETALERTS> tag \n", "NEVURTA-I-TAG:");
    rtal_expdef_check_defs(fd, 0);
    log_expdef_list(verbose_flag);
    log_alert_list(verbose_flag);
    if (verbose_flag) RTDCAppendLog("Call rtal_getalert_action() \n");
    rtal_getalert_action(fd, peer);
    if (verbose_flag) RTDCAppendLog("%-20s <GETALERTS> DONE \n", "NEVURTA-I-TAG:");
    return 1;
}

int handle_event_getalerts_request(RtaLineReader &, int fd, const char *peer) {
    if (verbose_flag) {
        RTDCAppendLog("%-20s <EVENT_GET_ALERTS> tag \n", "NEVURTA-I-TAG:");
        RTDCAppendLog("Call rtal_getalert_action() \n");
    }
    rtal_event_getalert_action(fd, peer);
    if (verbose_flag) RTDCAppendLog("%-20s <GETALERTS> DONE \n", "NEVURTA-I-TAG:");
    return 1;
}

// How a tag's connection ends after its handler.
enum class ServerEnd { kOpen, kByHandler, kAfterSecond };

struct ServerTag {
    const char *tag;
    bool alerts;   // served only while the alerts setting is on
    ServerEnd end;
    int (*handler)(RtaLineReader &in, int fd, const char *peer, const std::string &tag_line, uint32_t address);
};

// The tags in the order they are looked for in a line: "<EVENT_DEF>" before
// "<EVENT>", "<ALERT_INTERVAL>" after "<INTERVAL>" only because a line
// holding it does not hold "<INTERVAL>".
const ServerTag kServerTags[] = {
    {"<DATA>", false, ServerEnd::kOpen,
     [](RtaLineReader &in, int fd, const char *peer, const std::string &, uint32_t) {
         return handle_data_request(in, fd, peer);
     }},
    {"<INTERVAL>", false, ServerEnd::kByHandler,
     [](RtaLineReader &in, int fd, const char *peer, const std::string &, uint32_t) {
         return handle_interval_request(in, fd, peer);
     }},
    {"<ALERT_INTERVAL>", true, ServerEnd::kByHandler,
     [](RtaLineReader &in, int fd, const char *peer, const std::string &, uint32_t) {
         return handle_alert_interval_request(in, fd, peer);
     }},
    {"<EXPDEF>", true, ServerEnd::kAfterSecond,
     [](RtaLineReader &in, int fd, const char *peer, const std::string &, uint32_t) {
         return handle_expdef_request(in, fd, peer);
     }},
    {"<EVENT_DEF>", false, ServerEnd::kAfterSecond,
     [](RtaLineReader &in, int fd, const char *peer, const std::string &tag_line, uint32_t) {
         return handle_event_def_request(in, fd, tag_line, peer);
     }},
    {"<EVENT>", false, ServerEnd::kAfterSecond,
     [](RtaLineReader &in, int fd, const char *peer, const std::string &, uint32_t address) {
         // Events come from the collector on this host only.
         if (address != kLoopback) {
             RTDCAppendLog("NEVURTA-W-EVENT:    <EVENT> from %s refused: not the local host\n", peer);
             return 0;
         }
         return handle_event_request(in, fd, peer);
     }},
    {"<DESC>", false, ServerEnd::kByHandler,
     [](RtaLineReader &in, int fd, const char *peer, const std::string &, uint32_t) {
         return handle_desc_request(in, fd, peer);
     }},
    {"<EVENT_GET_ALERTS>", true, ServerEnd::kAfterSecond,
     [](RtaLineReader &in, int fd, const char *peer, const std::string &, uint32_t) {
         return handle_event_getalerts_request(in, fd, peer);
     }},
    {"<GETALERTS>", true, ServerEnd::kAfterSecond,
     [](RtaLineReader &in, int fd, const char *peer, const std::string &, uint32_t) {
         return handle_getalerts_request(in, fd, peer);
     }},
};

void *ProcessRequest(void *argument) {
    const std::unique_ptr<Connection> conn(static_cast<Connection *>(argument));
    if (rta_settings) get_log_file_name_unix(rta_settings->hostname, nullptr);
    RtaLineReader in(conn->fd);
    std::string line;
    for (int untagged = 0;; ++untagged) {
        if (untagged >= kUntaggedLines) {
            RTDCAppendLog("NEVURTA-W-REQ:      %s sent %d lines without a request, connection closed\n", conn->peer,
                          untagged);
            ::close(conn->fd);
            return nullptr;
        }
        if (!in.ReadLine(line, 256)) {
            RTDCAppendLog("NEVURTA-E-SOCKREAD: Unable to read file socket: %s\n",
                          in.error() ? std::strerror(in.error()) : "end of file");
            ::close(conn->fd);
            return nullptr;
        }
        RTDCAppendLog("NEVURTA-I-REQDET: request: %s,  %s", conn->peer, line.c_str());
        const ServerTag *found = nullptr;
        for (const ServerTag &t : kServerTags)
            if (line.find(t.tag) != std::string::npos) {
                found = &t;
                break;
            }
        if (found) {
            if (found->alerts && !(rta_settings && rta_settings->alerts)) {
                server_pause(1);
                ::close(conn->fd);
                return nullptr;
            }
            found->handler(in, conn->fd, conn->peer, line, conn->address);
            if (found->end == ServerEnd::kAfterSecond) {
                server_pause(1);
                ::close(conn->fd);
            }
            return nullptr;
        }
        if (line.find("EXIT") != std::string::npos) exit_recieved = 1;
    }
}

}  // namespace

RtaLineReader::RtaLineReader(int fd) : fd_(fd) {}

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
            pollfd wait{fd_, POLLIN, 0};
            int ready = 0;
            do ready = ::poll(&wait, 1, server_idle_seconds.load() * 1000);
            while (ready < 0 && errno == EINTR);
            if (ready == 0) {
                error_ = ETIMEDOUT;
                return !line.empty();
            }
            ssize_t n = 0;
            do n = ::recv(fd_, buffer_, sizeof buffer_, 0);
            while (n < 0 && errno == EINTR);
            if (n <= 0) {
                error_ = n < 0 ? errno : 0;
                return !line.empty();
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

RtaPeers RtaLoadPeers(const rta_cmdline &cmd) {
    nevu_cmdline agent{};
    nevu_init_command_line(&agent);
    nevu_adjust_path_settings(&agent, cmd.install_dir);
    // Only a list the administrator wrote counts: without one, loopback only.
    agent.nevuserver[0] = '\0';
    nevu_parse_startup_file(&agent);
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
        conn->fd = fd;
        conn->address = ntohl(peer.sin_addr.s_addr);
        char dotted[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &peer.sin_addr, dotted, sizeof dotted);
        std::snprintf(conn->peer, sizeof conn->peer, " %s", dotted);
        if (verbose_flag) RTDCAppendLog("NEVURTA-I-REQ:     Request from %s\n", dotted);
        if (!RtaPeerAdmitted(server_peers, peer.sin_addr.s_addr)) {
            RTDCAppendLog("NEVURTA-W-PEER:     %s is not a registered server, connection closed\n", dotted);
            ::close(fd);
            continue;
        }
        long refusals = 0;
        if (!PeerSlot::Take(conn->address, refusals)) {
            // Said once, then once in a hundred, while the peer stays full.
            if (refusals % 100 == 1)
                RTDCAppendLog("NEVURTA-W-PEER:     %s has %d requests open, connection closed (%ld so far)\n",
                              dotted, kPeerConnections, refusals);
            ::close(fd);
            continue;
        }
        conn->slot = std::make_unique<PeerSlot>(conn->address);
        // A peer that stops reading a reply (or the data stream) holds its
        // writer for the idle limit at most.
        const timeval idle{server_idle_seconds.load(), 0};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &idle, sizeof idle);
        pthread_t thread{};
        const int error = pthread_create(&thread, &attr, ProcessRequest, conn.get());
        if (error != 0) {
            RTDCAppendLog("NEVURTA-E-THREAD:  Create ProcessRequest thread failed : %s\n", std::strerror(error));
            ::close(fd);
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

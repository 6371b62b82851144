// What the request handlers share: the line reader of a connection and the
// alert and event requests.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

// Room of a client text: a blank, a dotted IPv4 address and the NUL.
inline constexpr int RTA_PEER_TEXT = 17;

// The most a request may bring (its tag line and every line after it), and
// the alert definitions one client may keep. A request past either is
// refused.
inline constexpr std::size_t RTA_REQUEST_BYTES = 256 * 1024;
inline constexpr std::size_t RTA_DEFINITIONS_PER_CLIENT = 4096;

// Lines of a connection, read through a small buffer. A line longer than
// the room arrives in pieces. A connection that sends nothing for the idle
// limit, that has not sent everything by its deadline, or that sends more
// than RTA_REQUEST_BYTES in all, fails (error() says ETIMEDOUT, ETIME or
// EMSGSIZE; ECONNABORTED when the server closed it for reading and set the
// cancel flag). A failed read hands out nothing of a line cut short; the
// end of the stream hands out a last line without its line end.
class RtaLineReader {
  public:
    explicit RtaLineReader(int fd);
    // The next line with its line end (the last may lack one), at most
    // room - 1 characters; false at the end of the stream or on an error.
    bool ReadLine(std::string &line, std::size_t room);
    // 0 after the end of the stream (or while none came), else the error.
    int error() const { return error_; }
    // Bytes handed out so far.
    std::size_t consumed() const { return consumed_; }
    // When the whole request must have arrived.
    void SetDeadline(std::chrono::steady_clock::time_point deadline);
    // A flag the server sets before it closes the connection for reading.
    void SetCancel(const std::atomic<bool> *flag) { cancel_ = flag; }

  private:
    int fd_;
    int error_ = 0;
    char buffer_[512];
    std::size_t at_ = 0, end_ = 0;
    std::size_t consumed_ = 0;
    std::chrono::steady_clock::time_point deadline_{};
    bool has_deadline_ = false;
    const std::atomic<bool> *cancel_ = nullptr;
};

// How long a connection may send nothing before it is closed (the
// IDLE_TIMEOUT~ setting, DAEMON_IDLE_SECONDS by default).
void RtaSetIdleLimit(int seconds);
int RtaIdleLimit();
// Says in the log why a request's lines were cut short (nothing for the
// size limit, which its handler says).
void RtaLogCutShort(const RtaLineReader &in, const char *peer, const char *tag);
// How long a client has to send a whole request, from its connect (the
// REQUEST_TIMEOUT~ setting, DAEMON_REQUEST_SECONDS by default).
void RtaSetRequestLimit(int seconds);
int RtaRequestLimit();
// Requests one peer may have open at once.
int RtaPeerRequestLimit();

// Reads the definitions of one <EXPDEF> request and puts them in place of
// the client's earlier ones. False when the request was refused (longer than
// RTA_REQUEST_BYTES, or more than RTA_DEFINITIONS_PER_CLIENT definitions):
// the client's earlier definitions then stay as they were.
bool rtal_expdef_action(RtaLineReader &in, const char *client);
// The whole definition list, when `log` (the verbose setting) asks.
void log_expdef_list(int log);
// One line for a request's definitions taken: how many the client keeps
// now and the request's size, never the definitions themselves.
void log_expdef_taken(const char *client, std::size_t request_bytes);
void log_alert_list(int log);
int handle_event_def_request(RtaLineReader &in, int fd, const std::string &tag_line, const char *client);
int handle_event_request(RtaLineReader &in, int fd, const char *client);

// The sampling thread ends (a failed send); pass_mutex is held.
void RtaSamplerStopLocked();

// The event store (tests).
int RtaEventCount();
void RtaResetEvents();
// "<settings>/eventdef_<host>.dat" of the running agent.
std::string RtaEventDefPath();

// What the request handlers share: the line reader of a connection and the
// alert and event requests.
#pragma once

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
// limit, or more than RTA_REQUEST_BYTES in all, ends as if it had closed
// (error() says ETIMEDOUT or EMSGSIZE).
class RtaLineReader {
  public:
    explicit RtaLineReader(int fd);
    // The next line with its line end (the last may lack one), at most
    // room - 1 characters; false at the end of the stream or on an error.
    bool ReadLine(std::string &line, std::size_t room);
    int error() const { return error_; }
    // Bytes handed out so far.
    std::size_t consumed() const { return consumed_; }

  private:
    int fd_;
    int error_ = 0;
    char buffer_[512];
    std::size_t at_ = 0, end_ = 0;
    std::size_t consumed_ = 0;
};

// How long a connection may send nothing before it is closed (the
// IDLE_TIMEOUT~ setting, DAEMON_IDLE_SECONDS by default).
void RtaSetIdleLimit(int seconds);
int RtaIdleLimit();

// Reads the definitions of one <EXPDEF> request and puts them in place of
// the client's earlier ones. False when the request was refused (longer than
// RTA_REQUEST_BYTES, or more than RTA_DEFINITIONS_PER_CLIENT definitions):
// the client's earlier definitions then stay as they were.
bool rtal_expdef_action(RtaLineReader &in, const char *client);
void log_expdef_list(int log);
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

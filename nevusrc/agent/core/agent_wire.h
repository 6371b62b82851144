// The agent's wire protocol: the 40-byte request, the reply packets, the
// socket readers and writer, the listening socket and the error texts.
// Every multi-byte field travels in the host's byte order, except MEMACK,
// whose two fields go high byte first.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int AGENT_BUFFER_SIZE = 522;    // InBuffer, OutBuffer, file blocks
inline constexpr int AGENT_REQUEST_SIZE = 40;
inline constexpr int AGENT_TAG_SIZE = 37;        // bytes 2-38 of an extended request
inline constexpr int AGENT_PAYLOAD_SIZE = 2048;  // most an extended request carries
inline constexpr long long AGENT_RECEIVE_MOST_BYTES = 64LL << 20;   // most a file sent to the agent holds

// Status codes of STARTSTOP and DCSTAT.
inline constexpr int AGENT_RUNNING = 3;
inline constexpr int AGENT_NOT_RUNNING = 4;
inline constexpr int AGENT_NOT_INSTALLED = 5;

// Error codes with a text (MapErrorStatus).
enum AgentError : int {
    AGENT_ERR_READ = 1,
    AGENT_ERR_SEND = 2,
    AGENT_ERR_WRITE = 3,
    AGENT_ERR_OPEN = 4,   // no text of its own
    AGENT_ERR_BADPACKET = 9,
    AGENT_ERR_UNREGISTERED = 10,
    AGENT_ERR_NOMEMORY = 11,
    AGENT_ERR_NORAW = 12,
    AGENT_ERR_NOANALYZER = 13,
    AGENT_ERR_NOPERF = 14,
    AGENT_ERR_NOMERG = 15,
    AGENT_ERR_IMAGE = 16,
    AGENT_ERR_BUSY = 17,   // every request child in use: try again later
    AGENT_ERR_COMPRESSION = 19,
};

// Field readers of a request buffer.
int Packet_CheckOPCODE(const unsigned char *at);   // 16-bit
int Packet_CheckLONG(const unsigned char *at);     // 32-bit
// Clears `dest` over width + 1 bytes and copies `width` bytes of `source`,
// so a field filled to its last byte still reads as a terminated text.
void Packet_CheckString(const unsigned char *source, char *dest, int width);

// Reply builders: each clears its packet and fills it; the byte counts to
// send are in the comments.
void Packet_CreateShort(unsigned char *buffer, int value);
int Packet_CreateVERS(unsigned char *buffer, int major, int minor);               // 8
int Packet_CreateOS(unsigned char *buffer, int os_id);                            // 4
int Packet_CreateMEMACK(unsigned char *buffer, int value);                        // 10
int Packet_CreateERR(unsigned char *buffer, int code);                            // 8
int Packet_CreateERR2(unsigned char *buffer, int code, int second);               // 8
int Packet_CreateDCSTAT(unsigned char *buffer, int dc_status, int dc_interval, int rta_status,
                        int dc_peak_seconds);                                      // 10
int Packet_CreateSTARTSTOP(unsigned char *buffer, int status);                    // 4
int Packet_CreateINF(unsigned char *buffer, int blocks, int last_size);           // 8
// 8 + the text's length; the text is cut to what the buffer of `room`
// bytes holds.
int Packet_CreateString(unsigned char *buffer, std::size_t room, const char *text, int length);
// The raw data header: kind 3 a file follows, 4 the end.
int CreateZkdData(unsigned char *buffer, int kind, int blocks, int last_size, int name_length);   // 10

// The blocks and the last block's size of a file of `size` bytes.
void agent_block_split(long long size, int block_size, int &blocks, int &last_size);

// Sends the 8-byte status packet; 1 when all of it went out.
int socketsend_char_status(int sock, int value);
// Sends an ERR packet with the code; with `log` logs "E-SEND". Returns 1.
int socketsend_int_status(int sock, int code, const char *label, int log);

// Reads exactly `count` bytes, waiting for each piece in steps of 2 seconds
// and giving up after 30 steps without a byte (an idle minute). The count read, short of
// `count` when the peer closed the connection; -1 on failure.
int Socket_readn(int sock, void *buffer, int count, int log);
int Socket_readn_nonblock(int sock, void *buffer, int count, int log);
// Writes the whole buffer; the count, or the failing write's result.
int Socket_writen(int sock, const void *buffer, int count);
// The listening socket on every local address and the port; -1 (said).
int Socket_Create(int port);

// The code's text; "Unknown code" for a code without one.
void MapErrorStatus(char *text, int code);
const char *agent_error_text(int code);

// A deadline for the whole request (its 40 bytes and what belongs to it):
// from the call on, the readers fail (errno ETIME) once `seconds` have
// passed, however the peer spreads its bytes. 0 ends the deadline (the
// request is in; transfers that follow keep only the idle rule).
void agent_wire_set_deadline(int seconds);

// The waits of the readers, for tests: the step in milliseconds and the
// number of empty steps before a read gives up.
void agent_wire_set_wait(int step_ms, int tries);

// Header lines, data lines, metric ids and the text packets the agent
// streams on its data connection.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "rta_agent.h"
#include "rta_classes.h"

// Turns sampled records into the text packets of the data connection. A counter table describes a
// record row by row: the header functions number the rows and buffer one line per row that has
// one, the data function buffers "id=value" lines under the same ids, the packet function joins
// both buffers into one framed text, and the send function writes it to the socket. A table's
// headers must therefore be buffered before its data, or the data lines carry ids that no header
// announced. The id counter and the packet number are globals that run on from packet to packet.
RtdcBuffers rtdc_buffers;
int PacketNumber = 1;
// The last id given out. The first one is 1, because an id of 0 marks the end row of a table.
int Offset = 0;
int counter_added = 0;
double TotalCpuTime = 0;

namespace {

constexpr int kPacketProcFields = 18;   // rows of the process table with its end row

// Reads a value at a byte offset in the record. The copy avoids an unaligned or wrongly typed
// access through a cast pointer; T must have the width of the record's field, since sizeof T bytes
// are read whatever the field is.
template <typename T>
T packet_field(const void *record, int field) {
    T value{};
    std::memcpy(&value, static_cast<const char *>(record) + field, sizeof value);
    return value;
}

// The header value of a key row in its type's format; false for a type
// that carries none.
bool packet_header_value(const CounterEntry &row, const void *record, char *out, std::size_t room) {
    switch (row.value_type) {
    case RT_KEY_INT:
    case RT_INT_KEY:
        std::snprintf(out, room, "%d", packet_field<int32_t>(record, row.value_field));
        return true;
    case RT_KEY_STRING:
    case RT_STRING_KEY:
        std::snprintf(out, room, "%s", static_cast<const char *>(record) + row.value_field);
        return true;
    case RT_KEY_HEX:
    case RT_HEX_KEY:
        std::snprintf(out, room, "%08X", packet_field<uint32_t>(record, row.value_field));
        return true;
    case RT_KEY_DOUBLE:
    case RT_DOUBLE_KEY:
        std::snprintf(out, room, "%g", packet_field<double>(record, row.value_field));
        return true;
    case RT_KEY_LONG:
        // The field is read as 64 bits, so a record must hold an int64_t here even where long is
        // narrower. RT_LONG data rows need the same.
        std::snprintf(out, room, "%ld", static_cast<long>(packet_field<int64_t>(record, row.value_field)));
        return true;
    default:
        return false;
    }
}

// The data line of one row; false for a type without one.
bool packet_data_line(const CounterEntry &row, const void *record, char *out, std::size_t room) {
    const int id = row.id;
    const int f = row.value_field;
    switch (row.value_type) {
    case RT_INT:
    case RT_INT_KEY:
        std::snprintf(out, room, "%d=%d\n", id, packet_field<int32_t>(record, f));
        return true;
    case RT_LONG:
        std::snprintf(out, room, "%d=%ld\n", id, static_cast<long>(packet_field<int64_t>(record, f)));
        return true;
    case RT_LONGLONG:
        std::snprintf(out, room, "%d=%lld\n", id, static_cast<long long>(packet_field<int64_t>(record, f)));
        return true;
    case RT_STRING:
    case RT_STRING_KEY:
        std::snprintf(out, room, "%d=%s\n", id, static_cast<const char *>(record) + f);
        return true;
    case RT_DOUBLE:
    case RT_DOUBLE_KEY:
        std::snprintf(out, room, "%d=%.2lf\n", id, packet_field<double>(record, f));
        return true;
    case RT_FLOAT:
        std::snprintf(out, room, "%d=%.2f\n", id, static_cast<double>(packet_field<float>(record, f)));
        return true;
    case RT_HEX:
    case RT_HEX_KEY:
        std::snprintf(out, room, "%d=%08X\n", id, packet_field<uint32_t>(record, f));
        return true;
    case RT_SHORT:
        std::snprintf(out, room, "%d=%d\n", id, static_cast<int>(packet_field<int16_t>(record, f)));
        return true;
    default:
        return false;
    }
}

// A line formatted into its room; a longer one is cut to the room.
__attribute__((format(printf, 3, 4))) void packet_format(char *line, std::size_t room, const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, room, format, args);
    va_end(args);
}

// Refuses a line once the buffer holds RTDC_MAX_LINES and leaves the total as it was. The total
// counts one byte more than the text of each line, so it is never below the length of the joined
// lines.
bool packet_store(std::vector<std::string> &lines, long &total, std::string line) {
    if (static_cast<int>(lines.size()) >= RTDC_MAX_LINES) return false;
    total += static_cast<long>(line.size()) + 1;
    lines.push_back(std::move(line));
    return true;
}

}  // namespace

// Lines and lengths must be emptied together, as packet_store only adds to both. Offset and
// PacketNumber are not touched, so numbering goes on.
void RtdcBuffers::Clear() {
    headers.clear();
    data.clear();
    header_len = 0;
    data_len = 0;
}

// Ids run from 1 to RTDC_MAX_LINES - 1; after that each call returns -1 and Offset stays. As -1 is
// not 0, a row given it is not taken for the end row.
int rtdc_genids() {
    if (Offset + 1 < RTDC_MAX_LINES) return ++Offset;
    return -1;
}

// Needs a nonzero id in each live row beforehand, since the loop stops at the first 0. Each call
// overwrites the old ids with new ones.
void rtdc_FillIds(CounterEntry *table) {
    for (CounterEntry *row = table; row->id != 0; ++row) row->id = rtdc_genids();
}

// Ids are computed from the pid, not drawn from Offset, so a process keeps its ids whenever its
// table is filled again. Pid 100, row 3 gives 65536 + 1800 + 3 = 67339. Pids stay apart as long as
// a table has no more than kPacketProcFields rows.
int rtdc_ProcessGenids(int pid, int row) { return 65536 + pid * kPacketProcFields + row; }

void rtdc_ProcessFillIds(CounterEntry *table, int pid) {
    for (int i = 0; table[i].id != 0; ++i) table[i].id = rtdc_ProcessGenids(pid, i + 1);
}

int rtdc_buffer_headers(RtdcBuffers &buffers, const void *record, CounterEntry *table, const char *class_name) {
    rtdc_FillIds(table);
    int added = 0;
    // A row of kind 1 gets a header without a value. A row of kind 0 needs a key type and carries
    // its value at the end; other rows get no header but have still used up an id.
    for (const CounterEntry *row = table; row->id != 0; ++row) {
        const char *sep = row->instance_flag ? "~^1~^->" : "->";
        char line[256];
        if (row->kind == 1) {
            packet_format(line, sizeof line, "%s%s%s::%d::%s::%d,%s,%d\n", class_name, sep, row->path, row->id,
                          row->description, row->instance_flag, row->unit, row->kind);
        } else {
            char value[160];
            if (row->kind != 0 || !packet_header_value(*row, record, value, sizeof value)) continue;
            packet_format(line, sizeof line, "%s%s%s::%d::%s::%d,%s,%d,%s\n", class_name, sep, row->path, row->id,
                          row->description, row->instance_flag, row->unit, row->kind, value);
        }
        if (packet_store(buffers.headers, buffers.header_len, line)) ++added;
    }
    // Counts the lines really stored, so rows refused by a full buffer are left out.
    return added;
}

int rtdc_buffer_process_headers(RtdcBuffers &buffers, CounterEntry *table, const void *record, int pid,
                                const char *name) {
    // After a failed send has set exit_recieved, nothing is buffered and the table keeps its
    // former ids.
    if (exit_recieved) return 0;
    rtdc_ProcessFillIds(table, pid);
    for (const CounterEntry *row = table; row->id != 0; ++row) {
        const char *sep = row->instance_flag ? "~^1~^->" : "->";
        char line[2048];
        if (row->kind == 1) {
            // The process name and pid become a level of the path, so two processes of one image
            // stay apart: "Process->name  (100)->path" for a row without the instance flag.
            std::snprintf(line, sizeof line, "%s%s%s  (%d)->%s::%d::%s::%d,%s,%d\n", "Process", sep, name, pid,
                          row->path, row->id, row->description, row->instance_flag, row->unit, row->kind);
        } else {
            char value[256];
            if (row->kind != 0 || !packet_header_value(*row, record, value, sizeof value)) continue;
            std::snprintf(line, sizeof line, "%s%s%s  (%d)->%s::%d::%s::%d,%s,%d,%s\n", "Process", sep, name, pid,
                          row->path, row->id, row->description, row->instance_flag, row->unit, row->kind, value);
        }
        packet_store(buffers.headers, buffers.header_len, line);
    }
    return 1;
}

// Joins all rows of one record into a single text, which takes one entry of the buffer. Returns
// its length plus 1, so a record without data lines still gives 1, and 0 means the buffer was
// full.
int rtdc_buffer_data(RtdcBuffers &buffers, const void *record, const CounterEntry *table) {
    std::string text;
    int index = 0;
    for (const CounterEntry *row = table; row->id != 0; ++row, ++index) {
        char line[512];
        if (!packet_data_line(*row, record, line, sizeof line)) {
            const int t = row->value_type;
            // Key types without a data line are expected here, as their value went out with the
            // header; other types are logged.
            if (!((t >= RT_KEY_INT && t <= RT_NONE) || t == RT_KEY_LONG))
                RTDCAppendLog("Unknown type in meta data %d, m[%d].id = %d\n", row->value_type, index, row->id);
            continue;
        }
        // Drops a row that would take the text past 2047 bytes but goes on, so a later, shorter
        // one may still fit: at 2040 bytes a line of 10 is left out and one of 7 is taken.
        if (text.size() + std::strlen(line) > 2047) continue;
        text += line;
    }
    // Taken before the text is moved away.
    const int stored = static_cast<int>(text.size()) + 1;
    if (!packet_store(buffers.data, buffers.data_len, std::move(text))) return 0;
    return stored;
}

int rtdc_packetize_data(const std::vector<std::string> *headers, const std::vector<std::string> &data,
                        std::string &packet, std::size_t hint) {
    // Numbers run from 1 to 1000000000 and start again at 1.
    if (PacketNumber > 1000000000) PacketNumber = 1;
    char stamp[96];
    TimeString(time(nullptr), stamp, sizeof stamp);
    std::string body;
    try {
        body.reserve(hint);
        packet.reserve(hint + 32);
    } catch (const std::bad_alloc &) {
        // Leaves before PacketNumber is raised, so a packet that was not built leaves no gap in
        // the numbers.
        return 0;
    }
    body += "<START>\n<PACKET>\n";
    body += std::to_string(PacketNumber);
    body += "\n</PACKET>\n<TIME>\n";
    body += stamp;
    body += "\n</TIME>\n<INTERVAL>\n";
    body += std::to_string(scan_intvl.load());
    body += "\n</INTERVAL>\n<HEADER>\n";
    if (!headers || headers->empty())
        body += " </HEADER>\n";
    else {
        for (const std::string &line : *headers) body += line;
        body += "</HEADER>\n";
    }
    body += "<DATA>\n";
    if (data.empty())
        body += " </DATA>\n";
    else {
        for (const std::string &text : data) body += text;
        body += "</DATA>\n";
    }
    body += "</START>\n";
    char head[48];
    // The size covers the body from <START> to the newline after </START>, not this line itself.
    // It has at least six digits, so 345 bytes give 000345; the body must be complete before it is
    // measured.
    std::snprintf(head, sizeof head, " \nBUFFERSIZE=%06zu\n", body.size());
    packet = head;
    packet += body;
    ++PacketNumber;
    return 1;
}

// Goes on after a partial send from the first unsent byte and repeats a call interrupted by a
// signal. MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
// end the process. On false, part of the text may already have gone out.
bool RtaWriteAll(int fd, std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const ssize_t n = ::send(fd, text.data() + at, text.size() - at, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

int rtdc_send_packet(int fd, const std::string &packet, int) {
    const std::size_t len = packet.size();
    if (len <= 8192) {
        ssize_t status = ::send(fd, packet.data(), len, MSG_NOSIGNAL);
        while (status < 0 && errno == EINTR) status = ::send(fd, packet.data(), len, MSG_NOSIGNAL);
        // A packet of up to 8192 bytes goes out in one call, and a short count is treated like an
        // error: the rest is not sent and collection is stopped through the three flags below.
        if (status != static_cast<ssize_t>(len)) {
            // Kept at once, since the logging calls below can change errno.
            const int error = errno;
            RTDCAppendLog("WriteSocket failed, errno (%d) : len = %zu , status = %zd , %s \n", error, len, status,
                          std::strerror(error));
            RTDCAppendLog("WriteSocket: DataSize:  %zu,  DataSent: %zd\n", len, status < 0 ? 0 : status);
            RTDCAppendLog("WriteSocket: client probably exited, decrement start_rtdc...\n");
            start_rtdc = 0;
            exit_recieved = 1;
            collect_started = 0;
            return 0;
        }
    } else {
        std::size_t at = 0;
        while (at < len) {
            const std::size_t piece = std::min<std::size_t>(1024, len - at);
            const ssize_t n = ::send(fd, packet.data() + at, piece, MSG_NOSIGNAL);
            // EAGAIN: the server read nothing for the send limit; it has gone.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                start_rtdc = 0;
                break;
            }
            at += static_cast<std::size_t>(n);
        }
    }
    // The server's acknowledgements are drained, never read; a bounded
    // amount per packet.
    char drain[512];
    // Takes at most 8 * 512 = 4096 bytes. MSG_DONTWAIT ends the loop at once when nothing is
    // waiting, so a silent server does not hold up the sampling.
    for (int i = 0; i < 8 && ::recv(fd, drain, sizeof drain, MSG_DONTWAIT) > 0; ++i) {
    }
    return 1;
}

namespace {

std::vector<CounterEntry> packet_instance_table(const CounterEntry *table, const char *format, auto instance) {
    std::vector<CounterEntry> copy;
    for (const CounterEntry *row = table;; ++row) {
        copy.push_back(*row);
        // The end row is copied before the loop stops, so the copy can be walked like any other
        // table; its path is left unchanged.
        if (row->id == 0) break;
        CounterEntry &c = copy.back();
        char path[sizeof c.path];
        // The format must take the instance first and the row's path second, with %s or %d to
        // match the instance's type. A longer result is cut to the room of the path.
        std::snprintf(path, sizeof path, format, instance, row->path);
        std::memcpy(c.path, path, sizeof path);
    }
    return copy;
}

}  // namespace

std::vector<CounterEntry> RtaInstanceTable(const CounterEntry *table, const char *format, const char *instance) {
    return packet_instance_table(table, format, instance);
}

std::vector<CounterEntry> RtaInstanceTable(const CounterEntry *table, const char *format, int instance) {
    return packet_instance_table(table, format, instance);
}

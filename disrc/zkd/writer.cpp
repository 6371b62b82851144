// The record writer: builds one header, scale or data record in a bounded
// buffer and writes it whole, or leaves the file as it was.
#include "zkd_writer.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// One setting for all files. A record copies it when construction starts, so a change takes effect
// from the next record.
ZkdByteOrder writer_order = ZkdHostByteOrder();
// Holds the text of the latest failure until a record is written successfully, which clears it.
std::string writer_last_error;

// A record under construction. Appends fail once the record would pass the
// buffer; the record is then refused as a whole.
class WriterRecord {
  public:
    explicit WriterRecord(ZkdByteOrder order) : order_(order) {}

    bool Put32(std::uint32_t v) {
        if (!Room(4)) return false;
        ZkdStore32(&bytes_[used_], v, order_);
        used_ += 4;
        return true;
    }
    bool Put64(std::uint64_t v) {
        if (!Room(8)) return false;
        ZkdStore64(&bytes_[used_], v, order_);
        used_ += 8;
        return true;
    }
    // The length goes into a single byte ahead of the characters, with no terminator: "ab" takes
    // three bytes. The caller must keep the length within what one byte can hold.
    bool PutText(const char *text, std::size_t length) {
        if (!Room(1 + length)) return false;
        bytes_[used_++] = static_cast<unsigned char>(length);
        std::memcpy(&bytes_[used_], text, length);
        used_ += length;
        return true;
    }
    // Length and type into the head; the record's bytes.
    const unsigned char *Finish(int type) {
        // The length can be filled in only now that all fields are appended. It counts the head
        // too, because used_ starts behind it: three 32-bit values give ZKD_RECORD_HEAD + 12.
        ZkdStore32(&bytes_[0], static_cast<std::uint32_t>(used_), order_);
        ZkdStore32(&bytes_[4], static_cast<std::uint32_t>(type), order_);
        return bytes_.data();
    }
    std::size_t size() const { return used_; }
    bool overflowed() const { return overflow_; }

  private:
    // Once set, the overflow flag stays set. Otherwise a short field could still fit after a
    // longer one was refused, and the record would lack a field in the middle. This also lets
    // callers ignore the result of each Put.
    bool Room(std::size_t n) {
        if (overflow_ || used_ + n > bytes_.size()) overflow_ = true;
        return !overflow_;
    }
    ZkdByteOrder order_;
    std::array<unsigned char, ZKD_WRITER_RECORD_MAX> bytes_{};
    std::size_t used_ = ZKD_RECORD_HEAD;
    bool overflow_ = false;
};

std::string writer_format(const char *format, const char *detail) {
    char text[512];
    std::snprintf(text, sizeof text, format, detail);
    return text;
}

// Where the next record starts on disk. The stream must hold nothing unwritten.
off_t writer_record_start(FILE *file) {
    const int fd = fileno(file);
    const int flags = fd >= 0 ? fcntl(fd, F_GETFL) : -1;
    // In append mode the system writes at the end of the file whatever position the stream
    // reports, so the file size is the true start.
    if (flags >= 0 && (flags & O_APPEND)) {
        struct stat st {};
        return fstat(fd, &st) == 0 ? st.st_size : -1;
    }
    return ftello(file);
}

// Writes the record in one write. On failure drops what the stream still
// holds, cuts the file back to the record's start and answers 0.
int writer_emit(WriterRecord &record, int type, FILE *file, const char *fail_format) {
    if (!file) {
        writer_last_error = writer_format(fail_format, std::strerror(EBADF));
        return 0;
    }
    // Tested before the file is touched, so an oversized record needs no undoing.
    if (record.overflowed()) {
        char detail[96];
        std::snprintf(detail, sizeof detail, "record of type %d is larger than %d bytes", type, ZKD_WRITER_RECORD_MAX);
        writer_last_error = writer_format(fail_format, detail);
        return 0;
    }
    const unsigned char *bytes = record.Finish(type);
    // Sends out what earlier calls left in the buffer, so that the start measured next lies behind
    // those bytes and a cut back to it removes this record alone.
    if (std::fflush(file) != 0) {
        writer_last_error = writer_format(fail_format, std::strerror(errno));
        __fpurge(file);
        std::clearerr(file);
        return 0;
    }
    const off_t start = writer_record_start(file);
    // fwrite may only fill the stream's buffer. The flush brings out a full disk or similar error
    // here, while the start of the record is still known.
    if (std::fwrite(bytes, 1, record.size(), file) == record.size() && std::fflush(file) == 0) {
        writer_last_error.clear();
        return 1;
    }
    // The errno text is taken before the cleanup calls, which may change errno.
    writer_last_error = writer_format(fail_format, std::strerror(errno));
    // The purge must come before fseeko, which would otherwise try to write the buffered rest of
    // the record again.
    __fpurge(file);
    std::clearerr(file);
    if (start >= 0) {
        // Part of the record may have reached the disk already; cutting it off keeps the file
        // ending on a whole record.
        if (ftruncate(fileno(file), start) != 0) { /* the failure is already reported */ }
        // Moves the position back with the cut, or the next record would be written beyond the new
        // end and leave a hole.
        fseeko(file, start, SEEK_SET);
    }
    return 0;
}

// Header and scale records walk the same table in the same order, so the nth scale belongs to the
// nth field id. A fieldId of 0 ends the table, and a null table gives a record with just its head.
int writer_list_record(int type, const ClassFieldDef *table, FILE *file, bool scales, const char *fail_format) {
    WriterRecord record(writer_order);
    for (const ClassFieldDef *row = table; row && row->fieldId != 0; ++row)
        record.Put32(static_cast<std::uint32_t>(scales ? row->scale : row->fieldId));
    return writer_emit(record, type, file, fail_format);
}

// Copies the bytes because a field's place in the sample need not be aligned for T.
template <typename T>
T writer_load(const unsigned char *at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// double * scale truncated toward zero; out-of-range values are held at the
// int64 limits and NaN gives 0.
std::int64_t writer_real(double value, int scale) {
    // For example 12.34 with scale 10 becomes 123, and -12.39 becomes -123.
    const double v = std::trunc(value * static_cast<double>(scale));
    if (std::isnan(v)) return 0;
    // The bound is 2 to the power 63, which a double holds exactly, while the largest int64 would
    // be rounded up to it. Hence >= rather than >: converting this value itself would already be
    // undefined.
    if (v >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

// The first row wins if an id occurs twice. Id 0 cannot be found, as it marks the end.
const ClassFieldDef *writer_find_row(const ClassFieldDef *table, int fieldId) {
    for (const ClassFieldDef *row = table; row && row->fieldId != 0; ++row)
        if (row->fieldId == fieldId) return row;
    return nullptr;
}

// Size of the field in the sample in memory, not in the record: text takes its full width here but
// a length byte and its characters on disk.
std::size_t writer_field_bytes(const ClassFieldDef &row) {
    switch (row.typeCode) {
    case ZKD_TYPE_INT32: return 4;
    case ZKD_TYPE_LONG: return sizeof(long);
    case ZKD_TYPE_REAL: return sizeof(double);
    case ZKD_TYPE_TEXT: return row.width > 0 ? static_cast<std::size_t>(row.width) : 0;
    case ZKD_TYPE_INT64: return 8;
    default: return 0;
    }
}

}  // namespace

// Answers the order that was in force, so a caller can put it back after writing one file.
ZkdByteOrder ZkdSetWriteByteOrder(ZkdByteOrder order) {
    const ZkdByteOrder old = writer_order;
    writer_order = order;
    return old;
}

ZkdByteOrder ZkdSetWriteByteOrderForPath(const char *path) { return ZkdSetWriteByteOrder(ZkdByteOrderOfPath(path)); }

ZkdByteOrder ZkdGetWriteByteOrder() { return writer_order; }

const char *ZkdWriterLastError() { return writer_last_error.c_str(); }

int WriteHeaderBinRecord(int type, const ClassFieldDef *table, std::time_t, FILE *file) {
    return writer_list_record(type, table, file, false, "WriteHeader: fwrite failed: %s\n");
}

int WriteScaleBinRecord(int type, const ClassFieldDef *table, std::time_t, FILE *file) {
    return writer_list_record(type, table, file, true, "WriteScaleRecord: fwrite failed: %s\n");
}

// Fields go out in table order, not in order of their place in the sample. A null sample gives a
// record with only its head.
int WriteDataBinRecord(int type, const void *sample, const ClassFieldDef *table, std::time_t, FILE *file, int) {
    WriterRecord record(writer_order);
    const auto *base = static_cast<const unsigned char *>(sample);
    for (const ClassFieldDef *row = table; base && row && row->fieldId != 0; ++row) {
        const unsigned char *at = base + row->place;
        switch (row->typeCode) {
        case ZKD_TYPE_INT32: record.Put32(writer_load<std::uint32_t>(at)); break;
        case ZKD_TYPE_LONG:
            // The record follows the size of long in this build: 8 bytes where long has 8,
            // otherwise 4.
            if constexpr (sizeof(long) == 8) record.Put64(static_cast<std::uint64_t>(writer_load<long>(at)));
            else record.Put32(static_cast<std::uint32_t>(writer_load<long>(at)));
            break;
        case ZKD_TYPE_REAL:
            // Reals are stored as scaled 64-bit integers, so a reader needs the scale record of
            // the same table to get the value back.
            record.Put64(static_cast<std::uint64_t>(writer_real(writer_load<double>(at), row->scale)));
            break;
        case ZKD_TYPE_TEXT: {
            const char *text = reinterpret_cast<const char *>(at);
            const std::size_t room = row->width > 0 ? static_cast<std::size_t>(row->width) : 0;
            // Text that fills its field may have no terminator, so the search stops at the field's
            // width. "root" in a field of 16 gives five bytes in the record.
            std::size_t length = strnlen(text, room);
            if (length > ZKD_TEXT_MAX) length = ZKD_TEXT_MAX;
            record.PutText(text, length);
            break;
        }
        case ZKD_TYPE_INT64: record.Put64(writer_load<std::uint64_t>(at)); break;
        default: std::printf("WriteDataBinRecord: unknown type %d\n", row->typeCode); break;
        }
    }
    return writer_emit(record, type, file, "WriteHeader: fwrite failed: %s\n");
}

int WriteHeaderRecord(int type, const ClassFieldDef *table, std::time_t stamp, FILE *file) {
    return WriteHeaderBinRecord(type, table, stamp, file);
}

int WriteScaleRecord(int type, const ClassFieldDef *table, std::time_t stamp, FILE *file) {
    return WriteScaleBinRecord(type, table, stamp, file);
}

int WriteDataRecord(int type, const void *sample, const ClassFieldDef *table, std::time_t stamp, FILE *file,
                    int spare) {
    return WriteDataBinRecord(type, sample, table, stamp, file, spare);
}

int write_header_entry(FILE *file, std::time_t stamp, int type, const ClassFieldDef *table) {
    WriteHeaderRecord(type, table, stamp, file);
    return 1;
}

int write_scale_entry(FILE *file, std::time_t stamp, int type, const ClassFieldDef *table) {
    WriteScaleRecord(type, table, stamp, file);
    return 1;
}

int ZkdFieldCount(const ClassFieldDef *table) {
    int n = 0;
    for (const ClassFieldDef *row = table; row && row->fieldId != 0; ++row) ++n;
    return n;
}

// Takes the furthest end over all rows, since they need not be sorted by place. An int32 at 0 and
// a real at 8 give 16; no padding is added behind the last field.
std::size_t ZkdSampleSize(const ClassFieldDef *table) {
    std::size_t end = 0;
    for (const ClassFieldDef *row = table; row && row->fieldId != 0; ++row)
        if (row->place >= 0) end = std::max(end, static_cast<std::size_t>(row->place) + writer_field_bytes(*row));
    return end;
}

// Stores by the type in the table and answers 0 for real and text fields. The sample must have at
// least ZkdSampleSize bytes, which cannot be checked here.
int ZkdSamplePutInt(void *sample, const ClassFieldDef *table, int fieldId, std::int64_t value) {
    const ClassFieldDef *row = writer_find_row(table, fieldId);
    if (!sample || !row || row->place < 0) return 0;
    unsigned char *at = static_cast<unsigned char *>(sample) + row->place;
    switch (row->typeCode) {
    case ZKD_TYPE_INT32: {
        const auto v = static_cast<std::int32_t>(value);
        std::memcpy(at, &v, sizeof v);
        return 1;
    }
    case ZKD_TYPE_LONG: {
        const auto v = static_cast<long>(value);
        std::memcpy(at, &v, sizeof v);
        return 1;
    }
    case ZKD_TYPE_INT64: std::memcpy(at, &value, sizeof value); return 1;
    default: return 0;
    }
}

int ZkdSamplePutReal(void *sample, const ClassFieldDef *table, int fieldId, double value) {
    const ClassFieldDef *row = writer_find_row(table, fieldId);
    if (!sample || !row || row->place < 0 || row->typeCode != ZKD_TYPE_REAL) return 0;
    // Stored unscaled; the scale is applied when the data record is written.
    std::memcpy(static_cast<unsigned char *>(sample) + row->place, &value, sizeof value);
    return 1;
}

int ZkdSamplePutText(void *sample, const ClassFieldDef *table, int fieldId, const char *text) {
    const ClassFieldDef *row = writer_find_row(table, fieldId);
    if (!sample || !row || row->place < 0 || row->typeCode != ZKD_TYPE_TEXT || row->width < 1) return 0;
    char *at = reinterpret_cast<char *>(static_cast<unsigned char *>(sample) + row->place);
    const std::size_t room = static_cast<std::size_t>(row->width);
    // Leaves one byte for the terminator: a width of 8 takes at most 7 characters. A null text
    // stores an empty string.
    const std::size_t n = text ? strnlen(text, room - 1) : 0;
    // Clears the whole field first, so no end of a longer earlier text stays behind the new one.
    std::memset(at, 0, room);
    if (n) std::memcpy(at, text, n);
    return 1;
}

// The collector data file: framing, encodings, byte order and the result
// codes that every writer and reader of `.zkd-<n>` files shares.
//
// A file is a run of records:
//   bytes 0-3  int32 length of the whole record (these 4 bytes and the type included)
//   bytes 4-7  int32 record type
//   bytes 8..  payload
// For a class c of a platform: 100*c is its header record (one int32 field id
// per field), 10*c its scale record (one int32 scale per field) and c its data
// records (one value per field, in the header's order). 99 is the version
// record (one length-prefixed text).
#pragma once

#include <cstdint>
#include <cstring>

// Byte order of the numbers in a file. It belongs to the file-name prefix,
// as the platform table (zkd_platform.h) gives it.
enum ZkdByteOrder : int { ZKD_BIG_ENDIAN = 0, ZKD_LITTLE_ENDIAN = 1 };

// The order of a file: its platform row's (zkd_platform.h), found by the
// prefix of its base name (the path's directories play no part). A null path
// gives little-endian.
ZkdByteOrder ZkdByteOrderOfPath(const char *path);

// The order of the machine running the program.
ZkdByteOrder ZkdHostByteOrder();

// 1 on a big-endian machine, 0 on a little-endian one.
int test_byte_order();

// Record framing.
inline constexpr int ZKD_RECORD_HEAD = 8;
inline constexpr int ZKD_VERSION_RECORD = 99;
inline constexpr int ZKD_TABLE_END = -9999;   // ends the readers' tables and int lists
inline constexpr int ZKD_NOT_FOUND = -8888;   // answer of a lookup that finds nothing
inline constexpr int ZKD_TEXT_MAX = 255;      // longest text a field carries

// Field encodings (`ClassFieldDef::typeCode`).
enum : int {
    ZKD_TYPE_INT32 = 0,   // 4 bytes
    ZKD_TYPE_LONG = 1,    // the writer's long: 8 bytes from a 64-bit program
    ZKD_TYPE_REAL = 2,    // double * scale, truncated to int64
    ZKD_TYPE_TEXT = 3,    // length byte n, then n characters
    ZKD_TYPE_INT64 = 4,   // 8 bytes
};

// One field of a writer's record layout: five 32-bit integers. A table of them
// ends with an all-zero row.
struct ClassFieldDef {
    std::int32_t fieldId;    // 0 ends the table
    std::int32_t scale;      // written to the scale record; applied to type 2 values
    std::int32_t place;      // byte offset of the value in the writer's sample record
    std::int32_t typeCode;   // ZKD_TYPE_*
    std::int32_t width;      // text buffer size in the sample (longest text one less); 1 for numbers
};

// Reader result codes.
enum : int {
    ZKD_OK = 1,
    ZKD_END = -1,                   // end of the file or of the file list
    ZKD_ERR_VERSION = -1201,        // unsupported collector version
    ZKD_ERR_NOOPEN = -1202,         // file cannot be opened, or none open for a window read
    ZKD_ERR_NOPATH = -1203,         // no file path given
    ZKD_ERR_UNSUPPORTED = -1204,    // unsupported data
    ZKD_ERR_BASIC = -1205,          // basic data missing
    ZKD_ERR_OUTSIDE = -1206,        // data before the window, or next file after the period
    ZKD_ERR_NO_CLASS = -1207,       // no record of a class in the interval
    ZKD_ERR_DAMAGED = -1208,        // the file lies about its records (length, field, text)
    ZKD_HEAD_ONLY = -1209,          // the file holds its head records only (no dump yet): not an error
};

// Numbers in a given byte order. The readers decode every field through these.
inline std::uint32_t ZkdLoad32(const unsigned char *p, ZkdByteOrder order) {
    if (order == ZKD_BIG_ENDIAN)
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

inline std::uint64_t ZkdLoad64(const unsigned char *p, ZkdByteOrder order) {
    const std::uint64_t a = ZkdLoad32(p, order), b = ZkdLoad32(p + 4, order);
    return order == ZKD_BIG_ENDIAN ? (a << 32) | b : (b << 32) | a;
}

inline void ZkdStore32(unsigned char *p, std::uint32_t v, ZkdByteOrder order) {
    for (int i = 0; i < 4; ++i) {
        const int shift = order == ZKD_BIG_ENDIAN ? 24 - 8 * i : 8 * i;
        p[i] = static_cast<unsigned char>(v >> shift);
    }
}

inline void ZkdStore64(unsigned char *p, std::uint64_t v, ZkdByteOrder order) {
    for (int i = 0; i < 8; ++i) {
        const int shift = order == ZKD_BIG_ENDIAN ? 56 - 8 * i : 8 * i;
        p[i] = static_cast<unsigned char>(v >> shift);
    }
}

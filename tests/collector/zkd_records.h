// Splits a little-endian collector data file into its records.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"

struct ZkdRawRecord {
    int type;
    std::string payload;
    std::int32_t Int(std::size_t at) const {
        std::int32_t v = 0;
        if (at + 4 <= payload.size()) std::memcpy(&v, payload.data() + at, 4);
        return v;
    }
    std::int64_t Int64(std::size_t at) const {
        std::int64_t v = 0;
        if (at + 8 <= payload.size()) std::memcpy(&v, payload.data() + at, 8);
        return v;
    }
};

// Whole records only; a cut record at the end is left out.
inline std::vector<ZkdRawRecord> ReadZkdRecords(const std::string &path) {
    const std::string bytes = vtest::ReadFile(path);
    std::vector<ZkdRawRecord> records;
    std::size_t at = 0;
    while (at + 8 <= bytes.size()) {
        std::int32_t length = 0, type = 0;
        std::memcpy(&length, bytes.data() + at, 4);
        std::memcpy(&type, bytes.data() + at + 4, 4);
        if (length < 8 || at + static_cast<std::size_t>(length) > bytes.size()) break;
        records.push_back({type, bytes.substr(at + 8, static_cast<std::size_t>(length) - 8)});
        at += static_cast<std::size_t>(length);
    }
    return records;
}

inline std::vector<int> ZkdTypes(const std::vector<ZkdRawRecord> &records) {
    std::vector<int> types;
    for (const auto &r : records) types.push_back(r.type);
    return types;
}

// Types of the head of every file: version, headers, scales, configuration.
inline std::vector<int> ZkdHeadTypes() {
    return {99,   500,  100,  200,  300,  400,  600,  700, 800, 1200, 1500, 1300, 1600, 1700, 1800,
            1900, 2100, 2300, 2200, 2400, 2500, 2600, 2900, 50,  10,   20,   30,   40,   60,   70,
            80,   120,  150,  130,  160,  170,  180,  190, 210, 230,  220,  240,  250,  290,  260, 5};
}

// The configuration record's last three fields: scan, dump and peak rates.
inline std::vector<int> ZkdConfigRates(const ZkdRawRecord &config) {
    const std::size_t n = config.payload.size();
    return {config.Int(n - 12), config.Int(n - 8), config.Int(n - 4)};
}

// The disk name and the counters of a disk record (type 2).
struct DiskFields {
    std::string name;
    std::int64_t bytes_read = 0, bytes_written = 0, run_time = 0;
    std::int32_t reads = 0, writes = 0, run_count = 0;
};

inline DiskFields ParseDisk(const ZkdRawRecord &r) {
    DiskFields f;
    const auto n = static_cast<unsigned char>(r.payload[0]);
    f.name = r.payload.substr(1, n);
    const std::size_t at = 1 + n;
    f.bytes_read = r.Int64(at);
    f.bytes_written = r.Int64(at + 8);
    f.reads = r.Int(at + 16);
    f.writes = r.Int(at + 20);
    f.run_time = r.Int64(at + 24 + 24);
    f.run_count = r.Int(at + 24 + 48 + 4);
    return f;
}

// The fields of a process record (type 4) the tests look at.
struct ProcFields {
    std::string user, command;
    std::int32_t status = 0, pid = 0, scans = 0;
    std::int64_t user_ns = 0, system_ns = 0, minor = 0, resident = 0;
    std::int64_t in_blocks = 0, out_blocks = 0, lived_us = 0, read_bytes = 0, written_bytes = 0, start_us = 0;
};

inline ProcFields ParseProcess(const ZkdRawRecord &r) {
    ProcFields f;
    std::size_t at = 0;
    for (std::string *text : {&f.user, &f.command}) {
        const auto n = static_cast<unsigned char>(r.payload[at]);
        *text = r.payload.substr(at + 1, n);
        at += 1 + n;
    }
    f.status = r.Int(at);
    f.pid = r.Int(at + 4);
    f.scans = r.Int(at + 32);
    const std::size_t counters = at + 36;   // 410 on, eight bytes each
    f.user_ns = r.Int64(counters);
    f.system_ns = r.Int64(counters + 8);
    f.minor = r.Int64(counters + 40);
    f.resident = r.Int64(counters + 80);
    f.in_blocks = r.Int64(counters + 24);
    f.out_blocks = r.Int64(counters + 32);
    f.lived_us = r.Int64(counters + 96);   // 427 to 429 after the image size
    f.read_bytes = r.Int64(counters + 104);
    f.written_bytes = r.Int64(counters + 112);
    f.start_us = r.Int64(counters + 120);   // 430, the process's start
    return f;
}

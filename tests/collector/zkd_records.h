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

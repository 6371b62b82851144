// One model of a device reference table (adapters of each bus kind, bridges,
// routers and switches). Tables are numbered from 1; entry 0 is the default
// model "UNKNOWN".
#pragma once

#include <cstdint>

inline constexpr int DEV_MODEL_TEXT_SIZE = 64;

struct DevModelEntry {
    char name[DEV_MODEL_TEXT_SIZE];     // descriptive name (NAME key)
    char model[DEV_MODEL_TEXT_SIZE];    // model name
    char vendor[DEV_MODEL_TEXT_SIZE];   // vendor
    double bandwidth;
    double channel_bw;
    std::int32_t channels;
    std::int32_t number;                // record number; 0 marks a free slot
    double latency;
    std::int32_t cut_through;           // 1 or 0
    std::int32_t kind;                  // 1 BROUTER, 2 BRIDGE, 3 ROUTER, 0 not given
};

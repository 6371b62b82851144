// Helpers of the record-family tests: a data context filled by hand, a
// summary context of a few slots, and the lines a writer prints.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "perf_context.h"
#include "perf_records.h"
#include "zkd_context.h"

namespace perftest {

// A data context that owns the records a test adds.
class DataContext {
  public:
    DataContext() = default;
    ~DataContext() {
        zkdMemFreeDataContext(&d, 1);
        zkdFreeCtxList(&d.vmwareHostList, ZKD_KIND_VMHOST);
    }
    DataContext(const DataContext &) = delete;
    DataContext &operator=(const DataContext &) = delete;

    // Configuration with a page size of 1 MB (so pages count as MB) and the
    // memory size given.
    ZkdCtxCfg &config(float memory_mb, std::int32_t page_size = 1048576) {
        zkdAllocateCtxRecord(&d.config, ZKD_KIND_CFG);
        d.config->memorySize = memory_mb;
        d.config->pageSize = page_size;
        return *d.config;
    }
    ZkdCtxMet &metric() {
        zkdAllocateCtxRecord(&d.metric, ZKD_KIND_MET);
        return *d.metric;
    }
    ZkdCtxNet &net() {
        zkdAllocateCtxRecord(&d.net, ZKD_KIND_NET);
        return *d.net;
    }
    // The network record's value of slot k.
    void set_net(int slot, float value) { net().slots[slot] = value; }
    ZkdCtxDsk &disk(const char *name) {
        auto *r = zkdAllocateIntoCtxList(nullptr, nullptr, &d.diskList, ZKD_KIND_DSK);
        zkdCopyCtxText(r->diskName, name, std::strlen(name));
        return *r;
    }
    ZkdCtxGuest &guest(const char *name, float layout = 910) {
        auto *r = zkdAllocateIntoCtxList(nullptr, nullptr, &d.guestList, ZKD_KIND_GUEST);
        zkdCopyCtxText(r->guestName, name, std::strlen(name));
        r->layoutVersion = layout;
        return *r;
    }
    ZkdCtxVMwareHost &host() {
        auto *r = zkdAllocateIntoCtxList(nullptr, nullptr, &d.vmwareHostList, ZKD_KIND_VMHOST);
        return *r;
    }
    ZkdCtxLPAR &lpar(const char *name) {
        auto *r = zkdAllocateIntoCtxList(nullptr, nullptr, &d.lparList, ZKD_KIND_LPAR);
        zkdCopyCtxText(r->lparName, name, std::strlen(name));
        return *r;
    }
    // An adapter record: frames and words received, error frames, frames
    // and words sent, dumped frames (per second where the reader divides).
    ZkdCtxHBA &hba(const char *name, std::initializer_list<float> values) {
        auto *r = zkdAllocateIntoCtxList(nullptr, nullptr, &d.hbaList, ZKD_KIND_HBA);
        zkdCopyCtxText(r->hbaName, name, std::strlen(name));
        float *fields[] = {&r->hbaValue1, &r->hbaValue2, &r->hbaValue3, &r->hbaValue4, &r->hbaValue5, &r->hbaValue6};
        int k = 0;
        for (float v : values)
            if (k < 6) *fields[k++] = v;
        return *r;
    }
    ZkdCtxProc &process(const char *command) {
        auto *r = zkdAllocateIntoCtxList(nullptr, nullptr, &d.processList, ZKD_KIND_PROC);
        zkdCopyCtxText(r->command, command, std::strlen(command));
        return *r;
    }

    ZkdDataContext d{};
};

// A summary context of the platform with `slots` slots and `cpus` processors.
class Summary {
  public:
    explicit Summary(int platform, int slots = 3, int cpus = 2) {
        c.platform = platform;
        PerfCreateContext(&c, slots, 0, cpus);
    }
    ~Summary() { PerfCloseContext(&c); }
    Summary(const Summary &) = delete;
    Summary &operator=(const Summary &) = delete;

    PerfSummaryContext c;
};

// What the writer prints.
inline std::string Capture(const std::function<void(FILE *)> &write) {
    char *buffer = nullptr;
    std::size_t size = 0;
    FILE *file = open_memstream(&buffer, &size);
    write(file);
    std::fclose(file);
    std::string text(buffer ? buffer : "", size);
    std::free(buffer);
    return text;
}

// A record line from hand-computed values: "code~v1~v2...\n" with the
// conversion given for one value (e.g. "%0.3f").
inline std::string Line(int code, const char *conv, std::initializer_list<double> values) {
    std::string line = std::to_string(code);
    char piece[128];
    for (double v : values) {
        std::snprintf(piece, sizeof piece, conv, v);
        line += "~";
        line += piece;
    }
    return line + "\n";
}

}  // namespace perftest

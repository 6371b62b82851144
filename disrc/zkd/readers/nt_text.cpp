// The Windows NT collector text file reader: lines split at '~', a header,
// optional meta and configuration sections, then per interval an interval
// mark followed by the values of a few performance objects. Each read
// delivers the lines between two interval marks into the data context.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib_dates.h"
#include "lib_files.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_strings.h"
#include "zkd_reader.h"

namespace zkd_nt {

constexpr std::size_t kLineMax = 2047;
constexpr std::size_t kNodeMax = 256;
constexpr std::size_t kInstanceMax = 255;
constexpr int kFallbackInterval = 60;   // seconds, for a header without a usable interval

struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};

struct StrList {
    char **list = nullptr;
    ~StrList() { LibStrListMemFree(&list); }
};

struct State {
    std::unique_ptr<FILE, FileCloser> file;
    std::string line;
    std::vector<std::string_view> fields;
    int objectIndex = -1;
    double objectCount = 0;
    std::vector<int> counters;
    std::string instanceName;
    double instanceCount = 0;
    int samples = 1;
    bool linesInInterval = false;   // lines read since the last interval mark
    std::string reading;            // the file being read
    std::string tornPath;           // the last torn tail reported
    long long tornAt = -1;
    bool tornInterval = false;      // the interval being read lost its last line
    long long lineAt = 0;           // offset of the line read last

    // Basic data of the file opened last.
    std::string node;
    std::string path;
    int intervalLength = kFallbackInterval;
    std::time_t startTime = 0;
    int summerTime = 0;
    bool haveHeader = false;
    std::tm tmtemp{};
    std::time_t nextInterval = 0;

    double tcpPrev[4] = {0, 0, 0, 0};   // active, passive, failed, reset

    std::vector<std::string> files;
    std::size_t index = 0;
    bool finished = false;
    int finalAnswer = ZKD_END;
    bool ctxMemAlloc = true;
    ZkdProcFreeList procFree;
};

State &St() {
    static State s;
    return s;
}

// ---- Lines and fields ------------------------------------------------------------

// A last line without its line end: the collector is still writing it, or
// was stopped while writing it. The file ends before that line, with a
// warning (once for a file and offset). A torn value line leaves its interval
// incomplete; a torn interval mark ends the whole interval before it.
void TornTail(long long at) {
    State &s = St();
    s.file.reset();
    const std::string_view torn(s.line);
    s.tornInterval = !(torn == "1" || torn.starts_with("1~"));
    if (s.reading == s.tornPath && at == s.tornAt) return;
    s.tornPath = s.reading;
    s.tornAt = at;
    LibMessage("ZKD_TORN_TAIL", s.reading.c_str(), std::to_string(at).c_str());
}

// The next line with a visible character into St().line, split into fields;
// -1 at the end of the file (which is then closed).
int ReadLine() {
    State &s = St();
    if (!s.file) return ZKD_END;
    for (;;) {
        s.line.clear();
        const long long at = ftello(s.file.get());
        s.lineAt = at;
        int c;
        bool any = false;
        while ((c = std::fgetc(s.file.get())) != EOF && c != '\n') {
            any = true;
            if (s.line.size() < kLineMax) s.line.push_back(static_cast<char>(c));   // the rest of a long line is dropped
        }
        if (c == EOF && !any) {
            s.file.reset();
            return ZKD_END;
        }
        if (c == EOF) {
            TornTail(at);
            return ZKD_END;
        }
        if (!s.line.empty() && s.line.back() == '\r') s.line.pop_back();
        bool visible = false;
        for (char &ch : s.line) {
            const auto u = static_cast<unsigned char>(ch);
            if (!std::isprint(u)) ch = ' ';
            else if (ch != ' ') visible = true;
        }
        if (!visible) continue;
        s.fields.clear();
        std::string_view rest(s.line);
        for (;;) {
            const std::size_t at = rest.find('~');
            s.fields.push_back(rest.substr(0, at));
            if (at == std::string_view::npos) break;
            rest.remove_prefix(at + 1);
        }
        return 1;
    }
}

std::string_view Field(std::size_t i) {
    const State &s = St();
    return i < s.fields.size() ? s.fields[i] : std::string_view();
}

// A whole number: leading blanks, sign and digits; 0 when there are none or
// the field is missing.
long long Whole(std::size_t i) {
    const std::string text(Field(i));
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return errno == ERANGE ? 0 : v;
}

int WholeInt(std::size_t i) {
    return static_cast<int>(std::clamp<long long>(Whole(i), -2147483647LL - 1, 2147483647LL));
}

// The whole number of field i less `by`, within an int.
int WholeIntLess(std::size_t i, int by) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(WholeInt(i)) - by, -2147483647LL - 1,
                                                  2147483647LL));
}

// A counter value; 0 for a missing or empty field or one that is no number.
double Value(std::size_t i) {
    const std::string text(Field(i));
    const float v = std::strtof(text.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

bool Kind(std::string_view kind) { return Field(0) == kind; }

// v divided by a count; 0 when the count is not above 0.
double Per(double v, double c) { return c > 0 ? v / c : 0.0; }

void CopyText(char *buffer, std::string_view text) {
    if (buffer) zkdCopyCtxText(buffer, text.data(), text.size());
}

// ---- Times -------------------------------------------------------------------------

// The interval mark's time on the header's date.
std::time_t MarkTime() {
    State &s = St();
    std::tm t = s.tmtemp;
    t.tm_hour = WholeInt(2);
    t.tm_min = WholeInt(3);
    t.tm_sec = WholeInt(4);
    t.tm_isdst = s.summerTime;
    return std::mktime(&t);
}

void SetInterval(ZkdDataContext *ctx, std::time_t end) {
    ctx->intervalEnd = end;
    ctx->intervalStart = end - St().intervalLength;
}

// ---- Configuration -------------------------------------------------------------------

void StoreCfg(ZkdDataContext *ctx) {
    zkdAllocateCtxRecord(&ctx->config, ZKD_KIND_CFG);
    ZkdCtxCfg *c = ctx->config;
    if (!c) return;
    CopyText(c->systemName, Field(2));
    CopyText(c->osRelease, Field(3));
    CopyText(c->nodeName, Field(1));
    CopyText(c->platform, Field(6));
    c->cpuCount = WholeInt(9);
    int mb = WholeInt(10);
    if (mb == 1023) mb = 1024;
    else if (mb == 511) mb = 512;
    c->memorySize = static_cast<float>(mb);
    c->pageSize = 4096;
    c->intervalLength = static_cast<float>(St().intervalLength);
}

// Passes over lines up to the one whose first field is `end`; -1 when the
// file ends first. Configuration lines are stored when a context is given.
int Section(const char *end, ZkdDataContext *ctx) {
    while (ReadLine() == 1) {
        if (Kind(end)) return 1;
        if (ctx && (Kind("7") || Kind("<SYS>"))) StoreCfg(ctx);
    }
    return ZKD_END;
}

void Header() {
    State &s = St();
    std::tm t{};
    t.tm_year = WholeIntLess(7, 1900);
    t.tm_mon = WholeIntLess(8, 1);
    t.tm_mday = WholeInt(9);
    t.tm_hour = WholeInt(10);
    t.tm_min = WholeInt(11);
    t.tm_sec = 0;
    s.summerTime = WholeInt(12) ? 1 : 0;
    t.tm_isdst = s.summerTime;
    s.tmtemp = t;
    std::tm copy = t;
    s.startTime = std::mktime(&copy);
    s.node = std::string(Field(3).substr(0, kNodeMax));
    const int length = WholeInt(4);
    s.intervalLength = length > 0 ? length : kFallbackInterval;
    const int sampleSeconds = WholeInt(5) / 1000;
    const int samples = sampleSeconds > 0 ? s.intervalLength / sampleSeconds : 0;
    s.samples = samples > 0 ? samples : 1;
    s.haveHeader = true;
}

// ---- Values ---------------------------------------------------------------------------

struct MetRule {
    int counter;
    float ZkdCtxMet::*f32;
    double ZkdCtxMet::*f64;
    bool pages;   // bytes to 4096-byte pages
};

const MetRule kMetRules[] = {
    {24, nullptr, &ZkdCtxMet::freeMemory, true},
    {26, &ZkdCtxMet::committedPages, nullptr, true},
    {28, &ZkdCtxMet::faultRate, nullptr, false},
    {30, &ZkdCtxMet::commitLimitPages, nullptr, true},
    {32, &ZkdCtxMet::cowFaultRate, nullptr, false},
    {34, &ZkdCtxMet::transitionFaultRate, nullptr, false},
    {36, &ZkdCtxMet::cacheFaultRate, nullptr, false},
    {38, &ZkdCtxMet::zfodRate, nullptr, false},
    {40, &ZkdCtxMet::pagingRate, nullptr, false},
    {42, &ZkdCtxMet::pageInRate, nullptr, false},
    {48, &ZkdCtxMet::pagesOutRate, nullptr, false},
    {50, &ZkdCtxMet::pageOutRate, nullptr, false},
    {56, &ZkdCtxMet::pagedPoolPages, nullptr, true},
    {58, &ZkdCtxMet::nonPagedPoolPages, nullptr, true},
    {66, nullptr, &ZkdCtxMet::residentSystemPages, true},
    {70, &ZkdCtxMet::systemCodePages, nullptr, true},
    {74, &ZkdCtxMet::driverPages, nullptr, true},
    {76, &ZkdCtxMet::systemCachePages, nullptr, true},
    {818, nullptr, &ZkdCtxMet::cachePages, true},
    {822, &ZkdCtxMet::pagesInRate, nullptr, false},
};

void StoreMet(ZkdDataContext *ctx) {
    const State &s = St();
    zkdAllocateCtxRecord(&ctx->metric, ZKD_KIND_MET);
    ZkdCtxMet *m = ctx->metric;
    if (!m) return;
    const double c = s.objectCount;
    for (std::size_t i = 0; i < s.counters.size(); ++i) {
        const int counter = s.counters[i];
        const double v = Per(Value(i + 1), c);
        if (counter == 1406) {
            m->committedPercent = static_cast<float>(v);
            if (v == 0 && m->commitLimitPages > 0)
                m->committedPercent = m->committedPages / m->commitLimitPages * 100;
            continue;
        }
        for (const MetRule &r : kMetRules) {
            if (r.counter != counter) continue;
            const double out = r.pages ? v / 4096 : v;
            if (r.f32) m->*r.f32 = static_cast<float>(out);
            else m->*r.f64 = out;
            break;
        }
    }
    m->residentSystemPages += m->systemCodePages + m->driverPages + m->systemCachePages;
}

// A value cut to a whole number and divided by a whole count.
std::int64_t WholePer(double v, double c) {
    const auto n = static_cast<std::int64_t>(c);
    if (n <= 0 || !(v > -9.2e18 && v < 9.2e18)) return 0;
    return static_cast<std::int64_t>(v) / n;
}

std::uint64_t BytesPer(double v, double c) {
    const auto n = static_cast<std::uint64_t>(c > 0 ? c : 0);
    if (n == 0 || !(v > 0 && v < 1.8e19)) return 0;
    return static_cast<std::uint64_t>(v) / n;
}

void StoreProc(ZkdDataContext *ctx) {
    State &s = St();
    if (s.instanceName == "_Total") return;
    ZkdCtxProc *p = zkdAllocateIntoCtxList(&s.procFree, nullptr, &ctx->processList, ZKD_KIND_PROC);
    if (!p) return;
    CopyText(p->command, s.instanceName);
    const double c = s.instanceCount;
    if (!(c > 0)) return;
    for (std::size_t i = 0; i < s.counters.size(); ++i) {
        const double v = Value(i + 1);
        switch (s.counters[i]) {
        case 6: p->cpuPercent = static_cast<float>(v / c); break;
        case 28: p->minorFaultRate = static_cast<float>(v / c); break;
        case 142: p->userCpuSeconds = static_cast<float>(v / c); break;
        case 144: p->systemCpuSeconds = static_cast<float>(v / c); break;
        case 174: p->virtualSizeKB = BytesPer(v, c); break;
        case 180: p->residentSizeKB = BytesPer(v, c); break;
        case 682: p->priority = static_cast<std::int32_t>(std::clamp<std::int64_t>(WholePer(v, c), INT32_MIN, INT32_MAX)); break;
        case 684: {
            const double seconds = c * s.intervalLength / s.samples;
            p->intervalSeconds = static_cast<float>(std::min<double>(seconds, s.intervalLength));
            break;
        }
        case 784: p->pid = static_cast<std::int32_t>(std::clamp<std::int64_t>(WholePer(v, c), INT32_MIN, INT32_MAX)); break;
        case 1412: p->blockReadRate = static_cast<float>(v / c); break;
        case 1414: p->blockWriteRate = static_cast<float>(v / c); break;
        case 1420: p->readBytesRate = static_cast<float>(v / c); break;
        case 1422: p->writeBytesRate = static_cast<float>(v / c); break;
        default: break;
        }
    }
}

// "DISK" and the instance name with blanks as '-' and no ':' ('0 C:' gives
// 'DISK0-C').
std::string DiskName(std::string_view instance) {
    std::string name = "DISK";
    for (char ch : instance) {
        if (ch == ':') continue;
        name.push_back(ch == ' ' ? '-' : ch);
    }
    return name;
}

void StoreDsk(ZkdDataContext *ctx) {
    State &s = St();
    if (s.instanceName == "_Total") return;
    ZkdCtxDsk *d = zkdAllocateIntoCtxList(&s.procFree, nullptr, &ctx->diskList, ZKD_KIND_DSK);
    if (!d) return;
    CopyText(d->diskName, DiskName(s.instanceName));
    const double c = s.instanceCount;
    for (std::size_t i = 0; i < s.counters.size(); ++i) {
        const double v = Per(Value(i + 1), c);
        switch (s.counters[i]) {
        case 214: d->readRate = static_cast<float>(v); break;
        case 216: d->writeRate = static_cast<float>(v); break;
        case 220: d->readBytesRate = static_cast<float>(v); break;
        case 222: d->writeBytesRate = static_cast<float>(v); break;
        case 1400: d->queueLength = static_cast<float>(v / 10000000); break;
        // Idle time: busy is what is left; nothing is known without samples.
        case 1482: d->busyFraction = c > 0 ? static_cast<float>(1 - v / 100) : 0.0f; break;
        default: break;
        }
    }
    d->ioRate = d->readRate + d->writeRate;
    d->bytesRate = d->readBytesRate + d->writeBytesRate;
    if (d->ioRate > 0) {
        d->serviceTime = d->busyFraction * 1000 / d->ioRate;
        d->waitTime = d->queueLength * 1000 / d->ioRate;
    } else {
        d->serviceTime = 0;
        d->waitTime = 0;
    }
    zkdStoreDataContextDskName(ctx, d);
}

void StoreMac(ZkdDataContext *ctx) {
    State &s = St();
    ZkdCtxMac *m = zkdAllocateIntoCtxList(&s.procFree, nullptr, &ctx->machineList, ZKD_KIND_MAC);
    if (!m) return;
    m->cpuId = static_cast<std::int32_t>(std::clamp<long long>(std::atoll(s.instanceName.c_str()), INT32_MIN, INT32_MAX));
    const double c = s.instanceCount;
    for (std::size_t i = 0; i < s.counters.size(); ++i) {
        const double v = Per(Value(i + 1), c);
        switch (s.counters[i]) {
        case 6: m->idleTime = c > 0 ? 100 - v : 0.0; break;
        case 142: m->userTime = v; break;
        case 144: m->systemTime = v; break;
        case 696: m->dpcTime = v; break;
        case 698: m->auxRateSum = v; break;
        default: break;
        }
    }
}

constexpr int kIpCounters[] = {438, 446, 552, 554, 556, 558, 560, 562, 442, 566, 568, 570, 572, 574, 576, 578, 580};
constexpr int kTcpCounters[] = {640, 642, 644, 646, 648, 650, 652, 654, 656};
constexpr int kUdpCounters[] = {438, 446, 664, 666, 442};

template <std::size_t N>
void StoreNet(ZkdDataContext *ctx, const int (&counters)[N], int firstSlot, bool tcp) {
    State &s = St();
    zkdAllocateCtxRecord(&ctx->net, ZKD_KIND_NET);
    ZkdCtxNet *n = ctx->net;
    if (!n) return;
    for (std::size_t i = 0; i < s.counters.size(); ++i) {
        for (std::size_t k = 0; k < N; ++k) {
            if (counters[k] != s.counters[i]) continue;
            double x = Per(Value(i + 1), s.objectCount);
            // Connections opened, failed and reset are counted from start-up:
            // the slot takes the increase since the last value line.
            if (tcp && counters[k] >= 644 && counters[k] <= 650) {
                double &prev = s.tcpPrev[(counters[k] - 644) / 2];
                const double increase = prev == 0 ? 0 : x - prev;
                prev = x;
                x = increase;
            }
            n->slots[firstSlot + static_cast<int>(k)] = static_cast<float>(x);
            break;
        }
    }
}

void ProcessValues(ZkdDataContext *ctx) {
    switch (St().objectIndex) {
    case 4: StoreMet(ctx); break;
    case 230: StoreProc(ctx); break;
    case 234: StoreDsk(ctx); break;
    case 238: StoreMac(ctx); break;
    case 546: StoreNet(ctx, kIpCounters, 0, false); break;
    case 638: StoreNet(ctx, kTcpCounters, 17, true); break;
    case 658: StoreNet(ctx, kUdpCounters, 26, false); break;
    default: break;
    }
}

// A line of no kind the format knows between interval marks: the file is
// damaged; the series fails with the file and the line's offset.
int Damaged() {
    State &s = St();
    const std::string detail = "a line of an unknown kind (offset " + std::to_string(s.lineAt) + ")";
    LibMessage("ZKD_DAMAGED", s.reading.c_str(), detail.c_str());
    return ZKD_ERR_DAMAGED;
}

// The lines up to the next interval mark: 1 at the mark, -1 at the end of
// the file, ZKD_ERR_DAMAGED at a line of an unknown kind.
int GetCtxDataAll(ZkdDataContext *ctx) {
    State &s = St();
    s.linesInInterval = false;
    while (ReadLine() == 1) {
        if (Kind("1")) {
            SetInterval(ctx, s.nextInterval);
            s.nextInterval = MarkTime();
            return 1;
        }
        s.linesInInterval = true;
        if (Kind("2")) {
            s.objectIndex = WholeInt(1);
            const double count = s.fields.size() < 3 ? s.samples : static_cast<double>(Whole(2));
            s.objectCount = count < 0 ? 1 : count;
        } else if (Kind("5")) {
            s.counters.clear();
            for (std::size_t i = 1; i < s.fields.size(); ++i) s.counters.push_back(WholeInt(i));
        } else if (Kind("4")) {
            s.instanceName = std::string(Field(1).substr(0, kInstanceMax));
            s.instanceCount = static_cast<double>(Whole(2));
        } else if (Kind("6")) {
            ProcessValues(ctx);
        } else if (Kind("3")) {
            s.objectIndex = -1;
            s.instanceName.clear();
        } else if (!Kind("9")) {
            return Damaged();
        }
    }
    SetInterval(ctx, s.nextInterval);
    return ZKD_END;
}

// Passes over the lines up to the next interval mark: 1, or -1 at the end.
int SkipCtxDataAll(ZkdDataContext *ctx) {
    State &s = St();
    while (ReadLine() == 1) {
        if (!Kind("1")) continue;
        s.nextInterval = MarkTime();
        SetInterval(ctx, s.nextInterval);
        return 1;
    }
    return ZKD_END;
}

// ---- File list ---------------------------------------------------------------------------

int GetFilesDataContext(ZkdDataContext *ctx) {
    State &s = St();
    s.files.clear();
    s.index = 0;
    std::tm first{}, last{};
    if (!localtime_r(&ctx->intervalStart, &first) || !localtime_r(&ctx->intervalEnd, &last)) return 0;
    StrList days;
    days.list = LibDateIntvlToDateStrs(&first, &last, "%Y%b%d");
    char *dirText = LibDirFromFilePath(ctx->dataPath);
    const std::string dir = dirText && *dirText ? dirText : ".";
    LibVfree(&dirText);
    StrList listing;
    listing.list = LibGetDirFiles(dir.c_str(), ".zkd", 0, 10);
    const std::string node = ctx->nodeName ? ctx->nodeName : s.node;
    // An entry is a day's next file once at most: the match also takes an
    // entry that lies inside the name, so a node name holding a listed
    // file's path would find that one file for every number.
    std::vector<bool> taken(static_cast<std::size_t>(std::max(LibStrListSize(listing.list), 0)));
    for (char **day = days.list; day && *day; ++day) {
        for (int n = 1;; ++n) {
            const std::string name = dir + "/wqh_" + node + "_" + *day + "_" + std::to_string(n) + ".zkd";
            const int at = LibStrListFindItem(listing.list, name.c_str(), 1);
            if (at < 0 || taken[static_cast<std::size_t>(at)]) break;
            taken[static_cast<std::size_t>(at)] = true;
            s.files.emplace_back(listing.list[at]);
        }
    }
    return static_cast<int>(s.files.size());
}

// After a file: the next one of the list (1), else the result.
bool NextFile() {
    State &s = St();
    if (s.files.empty() || s.index + 1 >= s.files.size()) return false;
    ++s.index;
    return true;
}

// The series is over: every further read answers `code`.
int Finish(int code) {
    State &s = St();
    s.file.reset();
    s.finished = true;
    s.finalAnswer = code;
    return code;
}

}  // namespace zkd_nt

using zkd_nt::St;

int zkdNTGetCtxDataBasic(const char *path, ZkdDataContext *ctx, char *nodeName, std::time_t *startTime) {
    using namespace zkd_nt;
    State &s = St();
    s.file.reset();
    s.haveHeader = false;
    s.objectIndex = -1;
    s.instanceName.clear();
    s.counters.clear();
    if (!path) return ZKD_END;
    s.file.reset(std::fopen(path, "r"));
    s.reading = path;
    if (!s.file) return ZKD_END;
    while (ReadLine() == 1) {
        if (Kind("<HEADER>")) {
            Header();
            s.path = path;
            if (startTime) *startTime = s.startTime;
            if (nodeName) {
                std::memcpy(nodeName, s.node.data(), s.node.size());
                nodeName[s.node.size()] = '\0';
            }
        } else if (Kind("<META>")) {
            if (Section("<ENDMETA>", nullptr) != 1) return ZKD_END;
        } else if (Kind("<CONFIG>")) {
            if (Section("<ENDCONFIG>", ctx) != 1) return ZKD_END;
        } else if (Kind("1")) {
            // Interval marks mean nothing before the header has given the date.
            if (!s.haveHeader) {
                s.file.reset();
                return ZKD_END;
            }
            s.nextInterval = MarkTime();
            if (ctx) SetInterval(ctx, s.nextInterval);
            return 1;
        }
    }
    return ZKD_END;
}

int zkdNTOpenDataContext(ZkdDataContext *ctx) {
    using namespace zkd_nt;
    if (!ctx) return 0;
    State &s = St();
    if (s.ctxMemAlloc) {
        zkdFreeListFree(&s.procFree, ZKD_KIND_PROC);
        // The context keeps what the basic read gave it (its configuration);
        // its interval records go, and it gets its name and path buffers.
        zkdMemFreeDataContext(ctx, 0);
        if (!ctx->nodeName) ctx->nodeName = static_cast<char *>(LibValloc(ZKD_CTX_NODE_SIZE));
        if (!ctx->dataPath) ctx->dataPath = static_cast<char *>(LibValloc(ZKD_CTX_PATH_SIZE));
        CopyText(ctx->nodeName, s.node);
        if (ctx->dataPath) {
            const std::size_t n = std::min<std::size_t>(s.path.size(), ZKD_CTX_PATH_SIZE - 1);
            std::memcpy(ctx->dataPath, s.path.data(), n);
            ctx->dataPath[n] = '\0';
        }
        ctx->gmtOffset = 0;
        ctx->summerTime = s.summerTime;
        s.file.reset();
        s.ctxMemAlloc = false;
    }
    // Each series counts its connections afresh.
    std::fill(std::begin(s.tcpPrev), std::end(s.tcpPrev), 0.0);
    s.finished = false;
    s.finalAnswer = ZKD_END;
    return GetFilesDataContext(ctx);
}

int zkdNTReadDataContext(ZkdDataContext *ctx, std::time_t periodStart, std::time_t periodEnd) {
    using namespace zkd_nt;
    if (!ctx) return 0;
    State &s = St();
    zkdFreeListAdd(ctx, &s.procFree);
    zkdMemFreeDataContext(ctx, 0);
    if (s.finished) return s.finalAnswer;
    for (;;) {
        if (!s.file) {
            if (s.index >= s.files.size()) return Finish(ZKD_END);
            const std::string path = s.files[s.index];
            if (ctx->dataPath) {
                const std::size_t n = std::min<std::size_t>(path.size(), ZKD_CTX_PATH_SIZE - 1);
                std::memcpy(ctx->dataPath, path.data(), n);
                ctx->dataPath[n] = '\0';
            }
            // A file without a first interval reads as an empty one.
            if (zkdNTGetCtxDataBasic(path.c_str(), ctx, nullptr, nullptr) != 1) {
                if (NextFile()) continue;
                return Finish(ZKD_END);
            }
            if (periodEnd < s.startTime) return ZKD_ERR_OUTSIDE;
            // Intervals that begin before the period are passed over; the
            // first mark's own interval counts like any other.
            bool ended = false;
            while (!ended && ctx->intervalStart < periodStart) ended = SkipCtxDataAll(ctx) != 1;
            if (ended) {
                if (NextFile()) continue;
                return Finish(ZKD_END);
            }
        }
        // The interval about to be read ends at the last mark read.
        if (periodEnd < s.nextInterval) return Finish(0);
        s.tornInterval = false;
        const int got = GetCtxDataAll(ctx);
        if (got == 1) return 1;
        if (got == ZKD_ERR_DAMAGED) return Finish(ZKD_ERR_DAMAGED);
        // The file ended: its last interval is delivered when it has lines,
        // also at the end of the last file; an interval cut short by a torn
        // tail is no sample and is dropped.
        if (s.tornInterval) {
            zkdFreeListAdd(ctx, &s.procFree);
            zkdMemFreeDataContext(ctx, 0);
        } else if (s.linesInInterval) {
            if (!NextFile()) {
                s.finished = true;
                s.finalAnswer = ZKD_END;
            }
            return 1;
        }
        if (!NextFile()) return Finish(ZKD_END);
    }
}

int zkdNTCloseDataContext(ZkdDataContext *ctx) {
    using namespace zkd_nt;
    if (!ctx) return 0;
    State &s = St();
    s.file.reset();
    zkdMemFreeDataContext(ctx, 1);
    s.ctxMemAlloc = true;
    s.files.clear();
    s.index = 0;
    s.finished = false;
    zkdFreeListFree(&s.procFree, ZKD_KIND_PROC);
    return 1;
}

void zkdNTResetReader() {
    zkd_nt::State &s = St();
    s.file.reset();
    zkdFreeListFree(&s.procFree, ZKD_KIND_PROC);
    s.files.clear();
    s.index = 0;
    s.finished = false;
    s.finalAnswer = ZKD_END;
    s.ctxMemAlloc = true;
    s.haveHeader = false;
    s.node.clear();
    s.path.clear();
    s.objectIndex = -1;
    s.counters.clear();
    s.instanceName.clear();
    std::fill(std::begin(s.tcpPrev), std::end(s.tcpPrev), 0.0);
    s.reading.clear();
    s.tornPath.clear();
    s.tornAt = -1;
    s.tornInterval = false;
}

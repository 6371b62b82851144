#include "zkd_fixture.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>

#include "zkd_writer.h"

namespace vtest {

ZkdClassLayout ZkdLayoutFromTable(int type, const ClassFieldDef *table) {
    ZkdClassLayout layout;
    layout.type = type;
    for (const ClassFieldDef *row = table; row && row->fieldId != 0; ++row) {
        const ZkdWidth w = row->typeCode == ZKD_TYPE_INT32 ? ZkdWidth::I32
                           : row->typeCode == ZKD_TYPE_TEXT ? ZkdWidth::Text
                                                            : ZkdWidth::I64;
        layout.fields.push_back({row->fieldId, w});
    }
    return layout;
}

std::string ZkdFileBuilder::I32(std::int32_t v) const {
    unsigned char b[4];
    ZkdStore32(b, static_cast<std::uint32_t>(v), order_);
    return std::string(reinterpret_cast<char *>(b), 4);
}

std::string ZkdFileBuilder::I64(std::int64_t v) const {
    unsigned char b[8];
    ZkdStore64(b, static_cast<std::uint64_t>(v), order_);
    return std::string(reinterpret_cast<char *>(b), 8);
}

std::string ZkdFileBuilder::Text(std::string_view text) {
    const std::size_t n = text.size() > 255 ? 255 : text.size();
    std::string field(1, static_cast<char>(n));
    field.append(text.data(), n);
    return field;
}

ZkdFileBuilder &ZkdFileBuilder::Record(int type, const std::string &payload) {
    return RecordWithLength(static_cast<std::int64_t>(payload.size()) + ZKD_RECORD_HEAD, type, payload);
}

ZkdFileBuilder &ZkdFileBuilder::RecordWithLength(std::int64_t length, int type, const std::string &payload) {
    bytes_ += I32(static_cast<std::int32_t>(static_cast<std::uint32_t>(length)));
    bytes_ += I32(type);
    bytes_ += payload;
    return *this;
}

ZkdFileBuilder &ZkdFileBuilder::Bytes(const std::string &raw) {
    bytes_ += raw;
    return *this;
}

ZkdFileBuilder &ZkdFileBuilder::Version(std::string_view text) { return Record(ZKD_VERSION_RECORD, Text(text)); }

ZkdFileBuilder &ZkdFileBuilder::Header(int type, const std::vector<int> &ids) {
    std::string payload;
    for (int id : ids) payload += I32(id);
    return Record(type, payload);
}

ZkdFileBuilder &ZkdFileBuilder::Scale(int type, const std::vector<int> &scales) { return Header(type, scales); }

ZkdFileBuilder &ZkdFileBuilder::Describe(const ZkdClassLayout &layout, int scale) {
    return DescribeAs(layout.type, layout, scale);
}

ZkdFileBuilder &ZkdFileBuilder::DescribeAs(int type, const ZkdClassLayout &layout, int scale) {
    std::vector<int> ids;
    for (const ZkdField &f : layout.fields) ids.push_back(f.id);
    Header(100 * type, ids);
    return Scale(10 * type, std::vector<int>(ids.size(), scale));
}

std::string ZkdFileBuilder::Payload(const ZkdClassLayout &layout,
                                    std::initializer_list<std::pair<int, ZkdValue>> values) const {
    std::map<int, const ZkdValue *> named;
    for (const auto &[id, value] : values) {
        bool known = false;
        for (const ZkdField &f : layout.fields) known = known || f.id == id;
        if (!known) throw std::invalid_argument("no field " + std::to_string(id) + " in class " + std::to_string(layout.type));
        named[id] = &value;
    }
    std::string payload;
    for (const ZkdField &f : layout.fields) {
        const auto it = named.find(f.id);
        const ZkdValue *v = it == named.end() ? nullptr : it->second;
        switch (f.width) {
        case ZkdWidth::I32: payload += I32(v ? static_cast<std::int32_t>(v->number) : 0); break;
        case ZkdWidth::I64: payload += I64(v ? v->number : 0); break;
        case ZkdWidth::Text: payload += Text(v ? v->text : std::string()); break;
        }
    }
    return payload;
}

ZkdFileBuilder &ZkdFileBuilder::Data(const ZkdClassLayout &layout,
                                     std::initializer_list<std::pair<int, ZkdValue>> values) {
    return DataAs(layout.type, layout, values);
}

ZkdFileBuilder &ZkdFileBuilder::DataAs(int type, const ZkdClassLayout &layout,
                                       std::initializer_list<std::pair<int, ZkdValue>> values) {
    return Record(type, Payload(layout, values));
}

void ZkdFileBuilder::Save(const std::string &path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes_;
    if (!out) throw std::runtime_error("cannot write " + path);
}

namespace {

const ClassFieldDef *fixture_solaris_table(int type) {
    switch (type) {
    case 1: case 17: return CPUClass_SUN;
    case 2: case 18: return DiskClass_SUN;
    case 3: case 19: return MetricClass_SUN;
    case 4: case 21: return ProcessClass_SUN;
    case 5: return ConfigClass_SUN;
    case 6: case 23: return MachineClass_SUN;
    case 7: return IntervalClass_SUN;
    case 8: case 22: return NetClass_SUN;
    case 12: case 24: return FsStatClass_SUN;
    case 13: case 29: return HBAClass_UNIX;
    case 15: case 25: return NICClass_UNIX;
    case 16: case 26: return SysStatClass;
    default: throw std::invalid_argument("no Solaris class " + std::to_string(type));
    }
}

}  // namespace

ZkdClassLayout SolarisLayout(int type) { return ZkdLayoutFromTable(type, fixture_solaris_table(type)); }

void SolarisHead(ZkdFileBuilder &file, const SolarisHeadOptions &o) {
    if (o.versionRecord) file.Version(o.version);
    for (int type : {5, 1, 2, 3, 4, 6, 7, 8, 12, 15, 13, 16, 17, 18, 19, 21, 23, 22, 24, 25, 26, 29})
        file.DescribeAs(type, SolarisLayout(type));
    file.Data(SolarisLayout(5), {{501, o.version},
                                 {502, "Tezo Ruzidoz for Solaris"},
                                 {503, o.memoryKB},
                                 {505, o.cpuCount},
                                 {504, "SUNW,Sun-Fire-V240"},
                                 {506, o.node},
                                 {507, o.gmtOffset},
                                 {508, "SunOS"},
                                 {509, "5.9 Generic"},
                                 {510, o.node + ".example.com"},
                                 {511, "192.0.2.7"},
                                 {512, o.summerTime},
                                 {513, 500},
                                 {514, o.interval},
                                 {515, o.peakRate}});
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace vtest

namespace vtest {

namespace {

struct FixtureDump {
    std::string out;
    void Line(const char *what) { out += std::string(out.empty() ? "" : "\n") + what + ":"; }
    void Num(const char *name, double v) {
        char b[64];
        std::snprintf(b, sizeof b, " %s=%.9g", name, v);
        out += b;
    }
    void Text(const char *name, const char *t) { out += std::string(" ") + name + "='" + (t ? t : "(null)") + "'"; }
    void Stamp(const ZkdTimeStamp &ts) { Num("time", static_cast<double>(ts.seconds)); }
};

void fixture_mac(FixtureDump &d, const char *what, const ZkdCtxMac *m) {
    for (; m; m = m->next) {
        d.Line(what);
        d.Num("cpu", m->cpuId);
        d.Num("usr", m->userTime);
        d.Num("sys", m->systemTime);
        d.Num("wait", m->waitTime);
        d.Num("idle", m->idleTime);
        d.Num("rd", m->readCallRate);
        d.Num("wr", m->writeCallRate);
        d.Num("fork", m->forkCallRate);
        d.Num("exec", m->execCallRate);
        d.Num("sysc", m->systemCallRate);
        d.Num("runq", m->runQueueRate);
        d.Num("pswch", m->processSwitchRate);
        d.Num("ld1", m->loadAverage1);
        d.Num("ld5", m->loadAverage5);
        d.Num("ld15", m->loadAverage15);
        d.Stamp(m->recordTime);
    }
}

void fixture_dsk(FixtureDump &d, const char *what, const ZkdCtxDsk *k) {
    for (; k; k = k->next) {
        d.Line(what);
        d.Text("name", k->diskName);
        d.Text("mapped", k->mappedName);
        d.Num("r", k->readRate);
        d.Num("w", k->writeRate);
        d.Num("io", k->ioRate);
        d.Num("rb", k->readBytesRate);
        d.Num("wb", k->writeBytesRate);
        d.Num("busy", k->busyFraction);
        d.Num("q", k->queueLength);
        d.Num("svc", k->serviceTime);
        d.Num("resp", k->responseTime);
        d.Stamp(k->recordTime);
    }
}

void fixture_met(FixtureDump &d, const char *what, const ZkdCtxMet *m) {
    if (!m) return;
    d.Line(what);
    d.Num("swapUsed", m->swapUsed);
    d.Num("swapFree", m->swapFree);
    d.Num("free", m->freeMemory);
    d.Num("bread", m->blockReads);
    d.Num("bwrite", m->blockWrites);
    d.Num("lread", m->logicalReads);
    d.Num("lwrite", m->logicalWrites);
    d.Num("rawr", m->rawReads);
    d.Num("raww", m->rawWrites);
    d.Num("pgin", m->pageInRate);
    d.Num("pgout", m->pageOutRate);
    d.Num("pgsin", m->pagesInRate);
    d.Num("pgsout", m->pagesOutRate);
    d.Num("maj", m->majorFaultRate);
    d.Num("cow", m->cowFaultRate);
    d.Num("prot", m->protFaultRate);
    d.Num("slock", m->softLockRate);
    d.Num("kas", m->kernelAsFaultRate);
    d.Num("zfod", m->zfodRate);
    d.Num("hat", m->hatFaultRate);
    d.Num("as", m->asFaultRate);
    d.Num("swin", m->swapInRate);
    d.Num("swout", m->swapOutRate);
    d.Stamp(m->recordTime);
}

void fixture_proc(FixtureDump &d, const char *what, const ZkdCtxProc *p) {
    for (; p; p = p->next) {
        d.Line(what);
        d.Num("pid", p->pid);
        d.Num("ppid", p->parentPid);
        d.Num("uid", p->uid);
        d.Text("cmd", p->command);
        d.Text("user", p->userName);
        d.Text("proj", p->projectText);
        d.Text("tty", p->ttyName);
        d.Num("rss", static_cast<double>(p->residentSizeKB));
        d.Num("vsz", static_cast<double>(p->virtualSizeKB));
        d.Num("ucpu", p->userCpuSeconds);
        d.Num("scpu", p->systemCpuSeconds);
        d.Num("tcpu", p->trapCpuSeconds);
        d.Num("bri", p->blockReadRate);
        d.Num("bwo", p->blockWriteRate);
        d.Num("minf", p->minorFaultRate);
        d.Num("majf", p->majorFaultRate);
        d.Num("ioch", p->ioCharRate);
        d.Num("sysc", p->systemCallRate);
        d.Num("swap", p->swapRate);
        d.Num("secs", p->intervalSeconds);
        d.Num("pri", p->priority);
        d.Stamp(p->recordTime);
    }
}

}  // namespace

std::string ZkdDumpContext(const ZkdDataContext &ctx) {
    FixtureDump d;
    d.Line("context");
    d.Text("node", ctx.nodeName);
    d.Num("start", static_cast<double>(ctx.intervalStart));
    d.Num("end", static_cast<double>(ctx.intervalEnd));
    d.Num("gmt", ctx.gmtOffset);
    d.Num("summer", ctx.summerTime);
    if (const ZkdCtxCfg *c = ctx.config) {
        d.Line("config");
        for (auto [n, t] : {std::pair{"sys", c->systemName}, {"rel", c->osRelease}, {"node", c->nodeName},
                            {"host", c->hostName}, {"ip", c->ipAddress}, {"plat", c->platform},
                            {"coll", c->collectorName}, {"ver", c->collectorVersion}})
            d.Text(n, t);
        d.Num("cpus", c->cpuCount);
        d.Num("mem", c->memorySize);
        d.Num("page", c->pageSize);
        d.Num("intvl", c->intervalLength);
        d.Num("peak", static_cast<double>(c->peakRate));
        d.Num("offset", static_cast<double>(c->timeOffset));
        d.Stamp(c->recordTime);
    }
    fixture_mac(d, "cpu", ctx.cpuList);
    fixture_mac(d, "cpuPeak", ctx.cpuPeakList);
    fixture_mac(d, "machine", ctx.machineList);
    fixture_mac(d, "machinePeak", ctx.machinePeakList);
    fixture_dsk(d, "disk", ctx.diskList);
    fixture_dsk(d, "diskPeak", ctx.diskPeakList);
    fixture_met(d, "metric", ctx.metric);
    fixture_met(d, "metricPeak", ctx.metricPeak);
    fixture_proc(d, "process", ctx.processList);
    fixture_proc(d, "processPeak", ctx.processPeakList);
    for (const ZkdCtxNet *n : {ctx.net, ctx.netPeak}) {
        if (!n) continue;
        d.Line(n == ctx.net ? "net" : "netPeak");
        for (int k = 0; k < ZKD_NET_SLOTS; ++k)
            if (n->slots[k] != 0) d.Num(std::to_string(801 + k).c_str(), n->slots[k]);
    }
    for (const ZkdCtxFileSys *f : {ctx.fileSysList, ctx.fileSysPeakList}) {
        for (; f; f = f->next) {
            d.Line("fs");
            d.Text("name", f->fileSystemName);
            d.Text("mount", f->mountPoint);
            for (auto [n, v] : {std::pair{"bsize", f->blockSize}, {"blocks", f->totalBlocks}, {"free", f->freeBlocks},
                                {"avail", f->availableBlocks}, {"files", f->totalFiles}, {"ffree", f->freeFiles},
                                {"fsize", f->fileSize}})
                d.Num(n, static_cast<double>(v));
        }
    }
    for (const ZkdCtxNIC *n : {ctx.nicList, ctx.nicPeakList}) {
        for (; n; n = n->next) {
            d.Line("nic");
            d.Text("name", n->nicName);
            for (float v : {n->inPacketRate, n->inByteRate, n->inErrorRate, n->outPacketRate, n->outByteRate,
                            n->outErrorRate, n->collisionRate})
                d.Num("v", v);
        }
    }
    for (const ZkdCtxHBA *h : {ctx.hbaList, ctx.hbaPeakList}) {
        for (; h; h = h->next) {
            d.Line("hba");
            d.Text("name", h->hbaName);
            for (float v : {h->hbaValue1, h->hbaValue2, h->hbaValue3, h->hbaValue4, h->hbaValue5, h->hbaValue6})
                d.Num("v", v);
        }
    }
    for (const ZkdCtxSysStat *s : {ctx.sysStat, ctx.sysStatPeak}) {
        if (!s) continue;
        d.Line(s == ctx.sysStat ? "sysstat" : "sysstatPeak");
        for (auto [n, v] : {std::pair{"cpu", s->cpuUtil}, {"runq", s->runQueue}, {"mem", s->memUtil},
                            {"io", s->ioRate}, {"pf", s->pageFaultRate}, {"pfio", s->pageFaultIoRate},
                            {"procs", s->processCount}})
            d.Num(n, v);
    }
    return d.out;
}

}  // namespace vtest

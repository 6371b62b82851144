// The collector records written from MeasureWare records: the heading of a
// day's file and the records of one interval, for the family the export's
// operating system chooses.
#include "mwa_zkd.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A sample laid out by a class table, cleared for every record.
class ZkdSample {
  public:
    // The buffer is what the table asks for plus 8 bytes and starts zeroed. The table is only
    // pointed to, so it must outlive the sample.
    explicit ZkdSample(const ClassFieldDef *table) : table_(table), bytes_(ZkdSampleSize(table) + 8) {}
    // Needed between records: a field the next record does not set would otherwise keep the
    // previous record's value.
    void Clear() { std::fill(bytes_.begin(), bytes_.end(), 0); }
    void Int(int id, std::int64_t value) {
        // Id 0 marks a field the family lacks, so the converters can name every value without
        // asking which family they serve.
        if (id) ZkdSamplePutInt(bytes_.data(), table_, id, value);
    }
    // At most `max` characters of the text; with `cut` it ends at its first
    // blank.
    void Text(int id, std::string_view text, std::size_t max, bool cut) {
        if (!id) return;
        // The length is bounded by the view, by a NUL inside it and by `max`, so a text without
        // terminator is not read past its end.
        text = text.substr(0, std::min(max, strnlen(text.data(), text.size())));
        // Without a blank, find gives npos and the text stays whole; a leading blank leaves it
        // empty.
        if (cut) text = text.substr(0, text.find(' '));
        // The string copy supplies the terminating NUL that a view does not have.
        ZkdSamplePutText(bytes_.data(), table_, id, std::string(text).c_str());
    }
    bool Write(int type, std::time_t stamp, FILE *out, int flag) const {
        return WriteDataRecord(type, bytes_.data(), table_, stamp, out, flag) == 1;
    }

  private:
    const ClassFieldDef *table_;
    std::vector<unsigned char> bytes_;
};

// Ends the view at the first NUL, or at N for a member filled to its last byte. The view points
// into the record and is valid only as long as that is.
template <std::size_t N> std::string_view zkd_member(const char (&text)[N]) {
    return std::string_view(text, strnlen(text, N));
}

// A real value truncated toward zero into an integer field; negative values
// give 0 where the family's field is unsigned, values out of range the limit.
std::int64_t zkd_trunc(const MwaFamily &family, double value) {
    // NaN has to go first: it fails every comparison below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(value)) return 0;
    const double t = std::trunc(value);
    if (family.unsignedTimes && t < 0) return 0;
    // 9.2e18 lies a little under 2^63 (about 9.223e18), so whatever passes both limits fits the
    // cast.
    if (t >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (t <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(t);
}

// A missing head gives an empty chain, which the loops pass over. The cast is unchecked: R must be
// the type the list really holds.
template <typename R> R *zkd_chain(MWA_RECORD_HEAD *heads) {
    return heads ? static_cast<R *>(heads->records) : nullptr;
}

MWA_CONFIG_RECORD *zkd_config(MWA_CONTEXT *ctx) { return zkd_chain<MWA_CONFIG_RECORD>(ctx->configHeads); }

// The machine table with the scale of the three time fields at 100, as the
// scale record states it. The shared table is left as it is.
std::vector<ClassFieldDef> zkd_machine_scales(const MwaFamily &f) {
    std::vector<ClassFieldDef> rows;
    for (const ClassFieldDef *row = f.machine.table; row->fieldId != 0; ++row) {
        ClassFieldDef r = *row;
        // A time field the family lacks has id 0 and matches no row, because the loop ends at the
        // first row with id 0.
        if (r.fieldId == f.macUser || r.fieldId == f.macSystem || r.fieldId == f.macIdle) r.scale = 100;
        rows.push_back(r);
    }
    // The loop leaves out the closing row; it is put back because the table is handed on as a bare
    // pointer and ends only at field id 0.
    rows.push_back(ClassFieldDef{});
    return rows;
}

// The configured memory in KB: "C.04" exports give it in MB, older ones in
// KB. Free memory, a share of it, follows the same rule.
std::int64_t zkd_config_kb(const MWA_CONFIG_RECORD &c) {
    // The mark may stand anywhere in the text. MwaConfigRefusal makes the same test, and the two
    // must stay alike.
    const bool mb = zkd_member(c.cfg_04).find("C.04") != std::string_view::npos;
    // With "C.04" a value of 512 becomes 524288; otherwise it is passed on unchanged. The product
    // fits 64 bits for records that MwaConfigRefusal accepts.
    return mb ? c.cfg_15 * 1024 : c.cfg_15;
}

// Fields with literal ids have the same number in every family; the others come from the family,
// since Solaris numbers them one lower (processors in 505, not 506).
void zkd_convert_config(const MwaFamily &f, const MWA_CONTEXT *ctx, const MWA_CONFIG_RECORD &c, ZkdSample &s) {
    s.Text(501, f.version, 64, false);
    s.Text(502, zkd_member(c.cfg_04), 22, f.cutTexts);
    s.Int(503, zkd_config_kb(c));
    s.Int(f.cfgCpus, c.cfg_10);
    // The node name ends at its first blank in every family, whatever cutTexts says.
    s.Text(f.cfgNode, zkd_member(c.cfg_03), 39, true);
    s.Int(f.cfgGmt, ctx->gmtOffset);
    s.Text(f.cfgOs, zkd_member(c.cfg_06), 11, f.cutTexts);
    s.Text(f.cfgRelease, zkd_member(c.cfg_08), 11, f.cutTexts);
    s.Text(f.cfgVersion, zkd_member(c.cfg_09), 11, f.cutTexts);
    s.Int(512, f.cfgFlag);
    s.Int(513, 60);
    s.Int(514, MWA_INTERVAL);
}

// One machine record: processor, user, system and idle time.
bool zkd_machine(const MwaFamily &f, ZkdSample &s, std::int64_t cpu, std::int64_t user, std::int64_t system,
                 std::int64_t idle, std::time_t stamp, FILE *out) {
    // The callers reuse one sample for all processors, so it is emptied here before each record.
    s.Clear();
    s.Int(f.macCpu, cpu);
    s.Int(f.macUser, user);
    s.Int(f.macSystem, system);
    s.Int(f.macIdle, idle);
    s.Int(f.macFlag, 1);
    return s.Write(f.machine.type, stamp, out, 0);
}

void zkd_convert_metric(const MwaFamily &f, const MWA_GLOBAL_RECORD &g, const MWA_CONFIG_RECORD *c, std::int64_t faults,
                        ZkdSample &s) {
    s.Int(f.metPageSizeId, f.pageSize);
    // KB divided by the page size, times 1024, gives pages, and gbl_48 is the percentage taken of
    // them: 1048576 KB with 4096-byte pages and 25 percent gives 65536. Without a configuration
    // record the field is 0.
    const double memory = c ? static_cast<double>(zkd_config_kb(*c)) / f.pageSize * (g.gbl_48 / 100.0) * 1024 : 0.0;
    s.Int(f.metMemory, zkd_trunc(f, memory));
    s.Int(f.met26, g.gbl_26);
    s.Int(f.met27, g.gbl_27);
    s.Int(f.met19, g.gbl_19);
    s.Int(f.met20, g.gbl_20);
    s.Int(f.met23, g.gbl_23);
    s.Int(f.met24, g.gbl_24);
    s.Int(f.met43, zkd_trunc(f, g.gbl_43));
    s.Int(f.met45, g.gbl_45);
    s.Int(f.met47, zkd_trunc(f, g.gbl_47));
    s.Int(f.metFaults, faults);
}

void zkd_convert_disk(const MwaFamily &f, const MWA_DISK_RECORD &d, ZkdSample &s) {
    std::string name(zkd_member(d.dsk_05).substr(0, 29));
    // The blank cut comes before the star test, so "sd0* x" first becomes "sd0*" and then, where
    // stars go, "sd0".
    name = name.substr(0, name.find(' '));
    // Only one star is removed, and a name that is just "*" stays, so this step cannot empty a
    // name.
    if (f.dskStripStar && name.size() >= 2 && name.back() == '*') name.pop_back();
    s.Text(201, name, 29, false);
    s.Int(f.dsk1213, d.dsk_12 + d.dsk_13);
    s.Int(f.dsk17, d.dsk_17);
    s.Int(f.dsk19, d.dsk_19);
    s.Int(f.dsk09, d.dsk_09);
    s.Int(f.dsk13, d.dsk_13);
}

void zkd_convert_process(const MwaFamily &f, const MWA_PROCESS_RECORD &p, ZkdSample &s) {
    s.Int(f.prc05, p.prc_05);
    s.Int(f.prc06, p.prc_06);
    // prc_09 is text in the export; strtoll reads its leading decimal digits and gives 0 when
    // there are none.
    s.Int(f.prc09, std::strtoll(std::string(zkd_member(p.prc_09)).c_str(), nullptr, 10));
    s.Int(f.prc08, p.prc_08);
    s.Int(f.prc12, p.prc_12);
    // The factor is 1e9 for Solaris, so 3 is written as 3000000000, and 1 for the other families.
    s.Int(f.prc18, zkd_trunc(f, static_cast<double>(p.prc_18) * f.prcCpuFactor));
    s.Int(f.prc15, zkd_trunc(f, static_cast<double>(p.prc_15) * f.prcCpuFactor));
    // A page size of 0 selects the plain copy and also keeps the division from ever seeing a zero.
    if (f.prc37PageSize > 0) {
        // With 4096 a value of 8192 gives 2 and is written as 2048. The step through float rounds
        // to 24 significant bits, so removing it can change large results.
        const float pages = static_cast<float>(static_cast<double>(p.prc_37) / f.prc37PageSize);
        s.Int(f.prc37, zkd_trunc(f, static_cast<double>(pages) * 1024));
    } else {
        s.Int(f.prc37, p.prc_37);
    }
    s.Int(f.prc39, p.prc_39);
    s.Int(f.prc40, p.prc_40);
    s.Text(f.prc07, zkd_member(p.prc_07), 15, true);
    s.Text(f.prc11, zkd_member(p.prc_11), 15, true);
}

void zkd_convert_volume(const MwaFamily &f, const MWA_VOLUME_RECORD &v, ZkdSample &s) {
    s.Text(f.fsMount, zkd_member(v.vol_04), 19, false);
    s.Text(f.fsDevice, zkd_member(v.vol_05), 19, false);
    s.Int(f.fsBlock, 8192);
    // Turns the share around: a vol_08 of 85 is written as 15.
    s.Int(f.fsFree, 100 - v.vol_08);
}

// Writes one record per element of the chain.
template <typename R, typename Convert>
bool zkd_each(R *chain, ZkdSample &s, int type, std::time_t stamp, FILE *out, Convert convert) {
    // An empty chain counts as success. `convert` must fill the same sample `s` that is cleared
    // and written here.
    bool ok = true;
    for (R *r = chain; r; r = r->next) {
        s.Clear();
        convert(*r);
        // The write stands before `&& ok`, so one failed record does not keep the later ones from
        // being written.
        ok = s.Write(type, stamp, out, 0) && ok;
    }
    return ok;
}

} // namespace

std::string MwaConfigRefusal(const MWA_CONFIG_RECORD &c) {
    if (c.cfg_10 < 0 || c.cfg_10 > MWA_MAX_PROCESSORS)
        return "gives " + std::to_string(c.cfg_10) + " processors; a system has 0 to " +
               std::to_string(MWA_MAX_PROCESSORS);
    const bool mb = zkd_member(c.cfg_04).find("C.04") != std::string_view::npos;
    // The limit is divided rather than the value multiplied, so the test itself cannot overflow.
    // The largest MB value accepted is 9007199254740991.
    if (c.cfg_15 < 0 || (mb && c.cfg_15 > std::numeric_limits<std::int64_t>::max() / 1024))
        return "gives a memory of " + std::to_string(c.cfg_15) + (mb ? " MB" : " KB");
    return {};
}

// Looks for the name anywhere in the text, with case mattering; 0 stands for no name and for a
// system without a family.
int MwaFamilyOfSystem(const char *osName) {
    if (!osName) return 0;
    if (std::strstr(osName, "HP-UX")) return MWA_PLATFORM_HPUX;
    if (std::strstr(osName, "SunOS")) return MWA_PLATFORM_SUN;
    if (std::strstr(osName, "AIX")) return MWA_PLATFORM_AIX;
    return 0;
}

// The returned text belongs to the family's static data and must not be freed; an unknown platform
// gives null.
const char *MwaFamilyPrefix(int platform) {
    switch (platform) {
    case MWA_PLATFORM_HPUX:
        return mwa_family_hpux().prefix;
    case MWA_PLATFORM_SUN:
        return mwa_family_sun().prefix;
    case MWA_PLATFORM_AIX:
        return mwa_family_aix().prefix;
    default:
        return nullptr;
    }
}

int MwaWriteHeading(const MwaFamily &f, MWA_CONTEXT *ctx, FILE *out) {
    if (!ctx || !out) return 0;
    // The flush makes a failing file show here, before any record is written. All families begin
    // with these four bytes, also those whose version text is P720_64.
    if (std::fwrite("P720", 1, 4, out) != 4 || std::fflush(out) != 0) {
        std::fputs("unable to write ZKD file heading! \n", stderr);
        return 0;
    }
    const std::time_t stamp = static_cast<std::time_t>(ctx->windowStart);
    // Must live through the scale loop, which passes on a pointer into it.
    const std::vector<ClassFieldDef> machineScales = zkd_machine_scales(f);
    const MwaClassRef classes[] = {f.config, f.interval, f.machine, f.cpu, f.metric,
                                   f.disk,   f.process,  f.network, f.fs};
    bool ok = true;
    // All headers go out before the first scale record. A class of type 5 has header 500, scale 50
    // and data record 5.
    for (const MwaClassRef &c : classes) ok = WriteHeaderRecord(100 * c.type, c.table, stamp, out) == 1 && ok;
    for (const MwaClassRef &c : classes) {
        // The machine class is recognised by its table pointer; only its scale record uses the
        // changed copy, its header the shared table.
        const ClassFieldDef *table = c.table == f.machine.table ? machineScales.data() : c.table;
        ok = WriteScaleRecord(10 * c.type, table, stamp, out) == 1 && ok;
    }
    ZkdSample sample(f.config.table);
    for (MWA_CONFIG_RECORD *c = zkd_config(ctx); c; c = c->next) {
        sample.Clear();
        zkd_convert_config(f, ctx, *c, sample);
        ok = sample.Write(f.config.type, stamp, out, 0) && ok;
    }
    return ok ? 1 : 0;
}

int MwaWriteInterval(const MwaFamily &f, MWA_CONTEXT *ctx, FILE *out) {
    if (!ctx || !out) return 0;
    const std::time_t stamp = static_cast<std::time_t>(ctx->windowStart);
    bool ok = true;

    ZkdSample interval(f.interval.table);
    interval.Clear();
    // The window start goes into the first row's field, whatever id the family gives it.
    interval.Int(f.interval.table[0].fieldId, ctx->windowStart);
    ok = interval.Write(f.interval.type, stamp, out, 1) && ok;

    auto *globals = zkd_chain<MWA_GLOBAL_RECORD>(ctx->globalHeads);
    auto *cpus = zkd_chain<MWA_CPU_RECORD>(ctx->cpuHeads);
    const MWA_CONFIG_RECORD *config = zkd_config(ctx);

    ZkdSample machine(f.machine.table);
    for (MWA_CPU_RECORD *c = cpus; c; c = c->next) {
        // Idle is what the two shares leave of 100. Shares of 30 and 12.5 are written as 30, 12
        // and 57: each is truncated by itself, so the three need not add up to 100.
        const double busy = static_cast<double>(static_cast<float>(c->cpu_05 + c->cpu_06));
        ok = zkd_machine(f, machine, c->cpu_04, zkd_trunc(f, c->cpu_05), zkd_trunc(f, c->cpu_06),
                         zkd_trunc(f, 100.0 - busy), stamp, out) &&
             ok;
    }
    if (!cpus && config) {
        // Without processor lines every configured processor gets the
        // system-wide shares of the interval.
        const std::int64_t user = globals ? zkd_trunc(f, globals->gbl_09 * 300.0) : 0;
        // Only the first global record counts here. A share of 12.5 becomes 3750, by the same
        // factor as in the processor class below.
        const std::int64_t system = globals ? zkd_trunc(f, globals->gbl_08 * 300.0) : 0;
        const std::int64_t idle = globals ? zkd_trunc(f, globals->gbl_14 * 300.0) : 3000;
        // Processors are numbered from 0, and a count of 0 writes none.
        for (std::int64_t i = 0; i < config->cfg_10; ++i)
            ok = zkd_machine(f, machine, i, user, system, idle, stamp, out) && ok;
    }

    ZkdSample cpu(f.cpu.table);
    // The lambda fills the very sample that zkd_each clears and writes; the calls below follow the
    // same pattern.
    ok = zkd_each(globals, cpu, f.cpu.type, stamp, out,
                  [&](const MWA_GLOBAL_RECORD &g) {
                      cpu.Int(101, zkd_trunc(f, g.gbl_09 * 300.0));
                      cpu.Int(102, zkd_trunc(f, g.gbl_08 * 300.0));
                      cpu.Int(103, zkd_trunc(f, g.gbl_14 * 300.0));
                      cpu.Int(f.cpuRunQueue, g.gbl_66);
                  }) &&
         ok;

    std::int64_t faults = 0;
    // The total over all processes has to be ready before the metric records, each of which
    // carries it; without processes it is 0.
    for (auto *p = zkd_chain<MWA_PROCESS_RECORD>(ctx->processHeads); p; p = p->next) faults += p->prc_39 + p->prc_40;
    ZkdSample metric(f.metric.table);
    ok = zkd_each(globals, metric, f.metric.type, stamp, out,
                  [&](const MWA_GLOBAL_RECORD &g) { zkd_convert_metric(f, g, config, faults, metric); }) &&
         ok;

    ZkdSample disk(f.disk.table);
    ok = zkd_each(zkd_chain<MWA_DISK_RECORD>(ctx->diskHeads), disk, f.disk.type, stamp, out,
                  [&](const MWA_DISK_RECORD &d) { zkd_convert_disk(f, d, disk); }) &&
         ok;
    ZkdSample process(f.process.table);
    ok = zkd_each(zkd_chain<MWA_PROCESS_RECORD>(ctx->processHeads), process, f.process.type, stamp, out,
                  [&](const MWA_PROCESS_RECORD &p) { zkd_convert_process(f, p, process); }) &&
         ok;
    ZkdSample network(f.network.table);
    ok = zkd_each(zkd_chain<MWA_NETWORK_RECORD>(ctx->networkHeads), network, f.network.type, stamp, out,
                  [&](const MWA_NETWORK_RECORD &n) {
                      network.Int(f.net05, n.net_05);
                      network.Int(f.net06, n.net_06);
                      network.Int(f.net07, n.net_07);
                  }) &&
         ok;
    ZkdSample fs(f.fs.table);
    ok = zkd_each(zkd_chain<MWA_VOLUME_RECORD>(ctx->volumeHeads), fs, f.fs.type, stamp, out,
                  [&](const MWA_VOLUME_RECORD &v) { zkd_convert_volume(f, v, fs); }) &&
         ok;
    return ok ? 1 : 0;
}

int writeZKDHeaderAndConfigFromMWA(MWA_CONTEXT *ctx, FILE *out) {
    if (!ctx) return 0;
    const MWA_CONFIG_RECORD *config = zkd_config(ctx);
    if (!config) return 0;
    // The heading goes by the system name in the first configuration record, while the interval
    // writer goes by ctx->platform.
    switch (MwaFamilyOfSystem(config->cfg_06)) {
    case MWA_PLATFORM_HPUX:
        return writeZKDHeaderAndConfigFromMWA_HPUX(ctx, out);
    case MWA_PLATFORM_SUN:
        return writeZKDHeaderAndConfigFromMWA_SUN(ctx, out);
    case MWA_PLATFORM_AIX:
        return writeZKDHeaderAndConfigFromMWA_AIX(ctx, out);
    default:
        return 0;
    }
}

int writeZKDIntervalDataFromMWA(MWA_CONTEXT *ctx, FILE *out) {
    if (!ctx || !zkd_config(ctx)) return 0;
    // This function does not derive the platform, so the context must already carry it; another
    // value writes nothing and returns 0.
    switch (ctx->platform) {
    case MWA_PLATFORM_HPUX:
        return writeZKDIntervalDataFromMWA_HPUX(ctx, out);
    case MWA_PLATFORM_SUN:
        return writeZKDIntervalDataFromMWA_SUN(ctx, out);
    case MWA_PLATFORM_AIX:
        return writeZKDIntervalDataFromMWA_AIX(ctx, out);
    default:
        return 0;
    }
}

// The MERG file: the reduced model of one node and one period as the
// capacity planner reads it. Records are '~'-separated values, one logical
// line each ("\" at a line end continues it); declarations (type 21) name the
// field identifiers that every record type carries, in order.
//
// The file is built in memory and written through a temporary file in the
// same directory that replaces the target only when every byte was written.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "di_reduce.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_wholefile.h"

namespace {

// --- Declaration tables ---------------------------------------------------------

std::vector<int> merg_range(int first, int last) {
    std::vector<int> ids;
    for (int id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}

std::vector<int> merg_join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> ids;
    for (const auto &part : parts) ids.insert(ids.end(), part.begin(), part.end());
    return ids;
}

std::vector<int> merg_repeat(int id, int count) { return std::vector<int>(static_cast<std::size_t>(count), id); }

struct MergDeclaration {
    int type;
    std::vector<int> ids;
};

std::vector<MergDeclaration> merg_declarations(bool vms) {
    std::vector<MergDeclaration> d;
    d.push_back({1, {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 119, 117, 118, 120, 121}});
    d.push_back({2, merg_range(151, 157)});
    d.push_back({3, merg_join({merg_range(171, 219), merg_range(222, 226)})});
    d.push_back({4, merg_range(251, 268)});
    d.push_back({5, merg_join({{288, 281, 282, 283, 284, 285, 286, 289}, merg_repeat(287, 32)})});
    d.push_back({6, merg_range(301, 307)});
    d.push_back({7, merg_join({merg_range(321, 342), merg_repeat(343, 2), merg_range(344, 350)})});
    d.push_back({9, {371, 372}});
    d.push_back({20, {651, 650}});
    const std::vector<int> proc_head =
        merg_join({merg_range(401, 428), merg_repeat(429, 17), {430, 431, 455, 432}});
    if (vms) d.push_back({8, proc_head});
    else
        d.push_back({8, merg_join({proc_head, merg_range(433, 454), {424, 420}, merg_range(456, 461)})});
    d.push_back({23, {470, 477, 471, 472, 473, 474, 475, 476, 478}});
    if (vms) {
        d.push_back({32, merg_range(831, 834)});
        d.push_back({31, merg_range(801, 819)});
        d.push_back({33, merg_range(841, 845)});
        d.push_back({34, merg_range(851, 858)});
        d.push_back({35, merg_range(861, 896)});
    }
    d.push_back({25, merg_join({merg_range(520, 526), merg_repeat(524, 32), {525, 526}, merg_repeat(527, 32)})});
    d.push_back({26, merg_range(540, 556)});
    d.push_back({27, merg_range(570, 590)});
    d.push_back({28, merg_range(600, 604)});
    d.push_back({22, {670, 671, 672}});
    d.push_back({29, merg_join({merg_range(701, 728), merg_repeat(729, 17)})});
    d.push_back({30, {770, 777, 771, 772, 773, 774, 775, 776, 778}});
    return d;
}

// --- Output -----------------------------------------------------------------------

class MergOut {
  public:
    void Add(const char *format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        char small[1024];
        va_list copy;
        va_copy(copy, args);
        const int n = std::vsnprintf(small, sizeof small, format, copy);
        va_end(copy);
        if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
            text_.append(small, static_cast<std::size_t>(n));
        } else if (n > 0) {
            std::string big(static_cast<std::size_t>(n) + 1, '\0');
            std::vsnprintf(big.data(), big.size(), format, args);
            text_.append(big.data(), static_cast<std::size_t>(n));
        }
        va_end(args);
    }
    void Text(const char *value) { text_ += DiMergText(value); }
    const std::string &str() const { return text_; }

  private:
    std::string text_;
};

long long merg_ll(std::int64_t v) { return static_cast<long long>(v); }

// The MERG text of a model text, for the "%s" places.
struct MergT {
    explicit MergT(const char *text) : value(DiMergText(text)) {}
    const char *c() const { return value.c_str(); }
    std::string value;
};

void merg_declare(MergOut &out, int type, const std::vector<int> &ids) {
    out.Add("%d~%d", 21, type);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i == 18 || (i > 18 && (i - 18) % 19 == 0)) out.Add("\\\n");
        out.Add("~%d", ids[i]);
    }
    out.Add("\n");
}

double merg_real_of(const std::int32_t *words) {
    double v;
    std::memcpy(&v, words, sizeof v);
    return v;
}

void merg_fid(MergOut &out) {
    const MergFidRec &f = merg_fid_rec;
    out.Add("%d~%lld~%lld~%lld~%lld~%lld~%lld~%lld~%lld~%lld~%lld~%lld~%lld~%s~%s~\\\n%s~%s\n", 1,
            merg_ll(f.fid_format), merg_ll(f.n_dc), merg_ll(f.n_cpu), merg_ll(f.n_server), merg_ll(f.n_disk),
            merg_ll(f.n_diskset), merg_ll(f.n_adapter), merg_ll(f.n_process), merg_ll(f.n_image),
            merg_ll(f.image_flag), merg_ll(f.fid_spare), merg_ll(f.elapsed), MergT(f.os_word).c(),
            MergT(f.os_type_text).c(), MergT(f.fid_text_a).c(), MergT(f.fid_text_b).c());
}

void merg_host(MergOut &out) {
    const MergHostRec &h = merg_host_rec;
    out.Add("%d~%lld~%lld~%lld~%lld~", 3, merg_ll(h.host_word_a), merg_ll(h.host_word_b), merg_ll(h.host_word_c),
            merg_ll(h.os_code));
    const double *l = h.legacy_rates;
    out.Add("%f~%f~%f~%f~%f~%f~\\\n%f~%f~%f~%f~%f~%f~%f~%f~%f~%f~\\\n%f~%f~%f~%f~%f~%f~%f~", h.host_rate_a,
            h.host_rate_b, h.mem_free, h.mem_inactive, h.host_rate_c, h.host_rate_d, l[0], l[1], l[2], l[3], l[4],
            l[5], l[6], l[7], l[8], l[9], l[10], l[11], l[12], l[13], l[14], l[15], 0.0);
    out.Add("\\\n%s~%s~%s~%s~%s~%s~%s~", MergT(h.cpu_type).c(), MergT(h.host_text_a).c(), MergT(h.os_name).c(),
            MergT(h.os_version).c(), MergT(h.host_text_b).c(), MergT(h.full_node_name).c(), MergT(h.node_name).c());
    const std::int64_t *c = h.host_counts;
    out.Add("%lld~%lld~\\\n%lld~%lld~%lld~%lld~%lld~", merg_ll(c[0]), merg_ll(c[1]), merg_ll(c[2]), merg_ll(c[3]),
            merg_ll(c[4]), merg_ll(c[5]), merg_ll(h.mem_pages));
    out.Add("%f~%f~%f~%f~%f~%f~%f~%f~%f~%f~%f~%f~%f\n", h.host_rates_b[0], h.host_rates_b[1], h.host_rates_b[2],
            h.host_rates_b[3], h.mem_paged, h.mem_active_total, h.host_rates_c[0], h.host_rates_c[1], h.mem_active,
            h.mem_buffer_cache, h.page_size, h.read_hit_ratio, h.write_hit_ratio);
}

void ascWriteMergImageNames(MergOut &out) {
    for (std::int64_t i = 1; i <= merg_fid_rec.n_image && i <= 32767; ++i) {
        const char *name = nullptr;
        FindImageByNumber(&image_root, static_cast<std::int16_t>(i), &name, 0);
        if (name) out.Add("%d~%lld~%s\n", 20, merg_ll(i), MergT(name).c());
    }
}

void merg_dcs(MergOut &out) {
    for (std::int64_t i = 0; i < merg_fid_rec.n_dc && i < DI_MAX_DC; ++i) {
        const MergDcRec &dc = merg_dc[i];
        out.Add("%d~%lld~%lld~%lld~%lld~%lld~%s~%s\n", 2, merg_ll(dc.samples), merg_ll(dc.dc_word_a),
                merg_ll(dc.dc_word_b), merg_ll(dc.dc_word_c), merg_ll(dc.dc_word_d), MergT(dc.collector_name).c(),
                MergT(dc.data_file).c());
    }
}

void merg_cpus(MergOut &out) {
    for (std::int64_t i = 0; i < merg_fid_rec.n_cpu && i < DI_MAX_CPUS; ++i) {
        const MergCpuRec &c = merg_cpu_rec[i];
        out.Add("%d~%lld~%f~%f~%f~%f~%f~\\\n%f~%f~%f~%f~%f~%f~%f~\\\n%f~%f~%f~%f~%f\n", 4, merg_ll(c.cpu_id), c.idle,
                c.interrupt, c.system, c.cpu_zero_a, c.cpu_zero_b, c.cpu_rate_a, c.cpu_rate_b, c.user, 0.0, c.nice,
                c.cpu_rate_c, c.cpu_stat_a, c.cpu_stat_b, c.cpu_rate_d, c.cpu_rate_e, c.cpu_rate_f, c.cpu_stat_c);
    }
}

void merg_adapters(MergOut &out) {
    for (std::int64_t i = 0; i < merg_fid_rec.n_adapter && i < DI_MAX_ADAPTERS; ++i) {
        const MergAdapterRec &a = merg_adapter[i];
        out.Add("%d~%lld~%lld~%lld~%lld~%s~%s~%s~%s", 5, merg_ll(a.adapter_number), merg_ll(a.adapter_kind),
                merg_ll(a.adapter_word_b), merg_ll(a.adapter_word_c), MergT(a.adapter_name).c(),
                MergT(a.adapter_model).c(), MergT(a.adapter_type).c(), MergT(a.adapter_text).c());
        for (const auto &name : a.attached) out.Add("~%s", MergT(name).c());
        out.Add("\n");
    }
}

int ascWriteMergServerConfig(Tnode *node, void *arg) {
    const auto *s = node ? static_cast<const MergServerRec *>(node->data) : nullptr;
    if (!s) return 1;
    auto &out = *static_cast<MergOut *>(arg);
    const bool prefixed = s->server_word_b != 0 &&
                          (std::strncmp(s->server_type, "EF", 2) == 0 || std::strncmp(s->server_type, "RF", 2) == 0);
    if (prefixed)
        out.Add("%d~%lld~%lld~%lld~%s~%lld$%s~%lld~%s\n", 6, merg_ll(s->server_number), merg_ll(s->server_word_a),
                merg_ll(s->server_word_b), MergT(s->server_type).c(), merg_ll(s->server_word_b),
                MergT(s->server_name).c(), merg_ll(s->adapter_number), MergT(s->server_text).c());
    else
        out.Add("%d~%lld~%lld~%lld~%s~%s~%lld~%s\n", 6, merg_ll(s->server_number), merg_ll(s->server_word_a),
                merg_ll(s->server_word_b), MergT(s->server_type).c(), MergT(s->server_name).c(),
                merg_ll(s->adapter_number), MergT(s->server_text).c());
    return 1;
}

struct MergDiskState {
    MergOut *out;
    std::int64_t counter;
};

int ascWriteMergDiskConfig(Tnode *node, void *arg) {
    auto *d = node ? static_cast<MergDiskRec *>(node->data) : nullptr;
    if (!d) return 1;
    auto &state = *static_cast<MergDiskState *>(arg);
    d->disk_number = ++state.counter;   // disks of a file are numbered 1, 2, 3 in writing order
    const std::int64_t *w = d->disk_words;
    state.out->Add("%d~%f~%f~%f~%f~%f~%f~%f~%f~\\\n", 7, d->io_total, d->pf_io, d->reads_total, d->service_sum,
                   d->busy_sum, d->xfer_size, d->pf_xfer_size, d->samples);
    state.out->Add("%lld~%lld~%lld~%lld~%lld~%lld~%lld~%lld~%lld~%lld~%lld~%lld~%lld~%lld~\\\n",
                   merg_ll(d->disk_word_a), merg_ll(d->disk_word_b), merg_ll(d->disk_number),
                   merg_ll(d->server_number), merg_ll(d->disk_type), merg_ll(w[0]), merg_ll(w[1]), merg_ll(w[2]),
                   merg_ll(w[3]), merg_ll(w[5]), merg_ll(w[6]), merg_ll(w[7]), merg_ll(w[8]), merg_ll(w[9]));
    state.out->Add("%lld~%lld~%s~%s~%s~%s~%s~%s~%s\n", merg_ll(w[10]), merg_ll(w[11]), MergT(d->disk_text_a).c(),
                   MergT(d->disk_name).c(), MergT(d->disk_desc_a).c(), MergT(d->disk_text_b).c(),
                   MergT(d->disk_text_c).c(), MergT(d->disk_text_d).c(), MergT(d->disk_desc_b).c());
    return 1;
}

int ascCount(Tnode *node, void *arg) {
    if (node && node->data) ++*static_cast<long long *>(arg);
    return 1;
}

struct MergProcState {
    MergOut *out;
    const MergProcRec *process;
};

int ascWriteMergPerProcessPerDisk(Tnode *node, void *arg) {
    const auto *ppd = node ? static_cast<const MergPpdRec *>(node->data) : nullptr;
    if (!ppd) return 1;
    auto &state = *static_cast<MergProcState *>(arg);
    if (!ppd->disk) {
        const std::string what =
            std::string("Aggregate missing for disk: ") + (node->key ? static_cast<const char *>(node->key) : "");
        LibMessage("FATBUG", what.c_str());
        return 1;
    }
    state.out->Add("%d~%lld~%lld~%f~%f~%f~%f~%f~%f~%lld\n", 23, merg_ll(state.process->pid),
                   merg_ll(state.process->proc_number), ppd->io_count, static_cast<double>(ppd->pf_io),
                   static_cast<double>(ppd->reads), 0.0, ppd->xfer_bytes, static_cast<double>(ppd->xfer_size),
                   merg_ll(ppd->disk->disk_number));
    return 1;
}

int ascWriteMergPerProcess(Tnode *node, void *arg) {
    auto *p = node ? static_cast<MergProcRec *>(node->data) : nullptr;
    if (!p || p->intervals <= 0) return 1;
    MergOut &out = *static_cast<MergOut *>(arg);
    long long per_disk = 0;
    BtreeTraverse(&p->ppd_root, ascCount, &per_disk);
    out.Add("%d", 8);
    out.Add("~%d~%d~%d~%d~%lld~%d~%d~%d\\\n", p->pid, p->proc_number, 0, p->proc_spare, per_disk, 0, 0, 0);
    out.Add("~%f~%f~%f~%f~%f~%f~%f~%f~\\\n%f~%f~%f~%f~%f~%f~%f~%f~%f~%f\\\n", merg_real_of(&p->proc_words[0]),
            merg_real_of(&p->proc_words[2]), static_cast<double>(p->weight), merg_real_of(p->proc_words_b),
            p->elapsed_ms, p->cpu_seconds, static_cast<double>(p->proc_rate_b), static_cast<double>(p->io_total),
            static_cast<double>(p->pf_total), static_cast<double>(p->proc_rate_a), static_cast<double>(p->priority_sum),
            p->vss, 0.0, 0.0, 0.0, p->rss, 0.0, 0.0);
    out.Add("~%s~%s", "", MergT(p->group_name).c());
    for (int i = 0; i < 17; ++i) out.Add("~%d", 0);
    const char *command = p->command[0] ? p->command : p->command_full;
    out.Add("~%d~%s~%s~%d\\\n", p->ppid, MergT(p->user_name).c(), MergT(command).c(), p->intervals);
    const double *r = p->proc_rates;
    const double *rb = p->proc_rates_b;
    out.Add("~%f~%f~%f~%f~%f~%f~%f~%f~%f~%f~%f~\\\n%f~%f~%f~%f~%f~%f~%f~%f~%f~%f~%f~%f~%f", p->cpu_time,
            p->proc_rate_c, p->faults, p->page_ins, p->page_outs, r[0], r[1], r[2], r[3], r[4], r[5], p->proc_zero_a,
            p->proc_zero_b, p->io_count, p->bytes, p->read_hits, p->read_misses, rb[0], rb[1], rb[2], rb[3], rb[4],
            p->rss, p->vss);
    // The numbers stand in for the names the records lack.
    const int uid = p->user_name[0] ? 0 : p->uid;
    const int gid = p->group_name[0] ? 0 : p->gid;
    out.Add("\\\n~%d~%d~%d~%f~%f~%f", uid, gid, 0, p->sys_cpu, p->user_cpu, p->first_seen);
    out.Add("\n");
    MergProcState state{&out, p};
    BtreeTraverse(&p->ppd_root, ascWriteMergPerProcessPerDisk, &state);
    return 1;
}

bool merg_is_vms() {
    const std::int64_t os = merg_host_rec.os_code;
    return os == DI_OS_VMS || os == DI_OS_AXPVMS || os == DI_OS_IA64VMS;
}

// A node name as a file-name part: no directory separators.
std::string merg_file_part(const char *node) {
    std::string part = node ? node : "";
    for (char &c : part)
        if (c == '/' || c == '\\') c = '_';
    return part;
}

}  // namespace

std::string DiMergText(const char *text) {
    std::string out = text ? text : "";
    const auto end = out.find_first_of("\r\n");
    if (end != std::string::npos) out.resize(end);
    for (char &c : out)
        if (c == '~' || c == '\\') c = '^';
    return out;
}

int ascWriteDescriptorRecord(FILE *file, int type, const int *ids, int count) {
    MergOut out;
    merg_declare(out, type, std::vector<int>(ids, ids + (count > 0 ? count : 0)));
    return std::fwrite(out.str().data(), 1, out.str().size(), file) == out.str().size() ? 1 : 0;
}

int WriteAscMerg(DiCmdLine *request) {
    if (!request) return 0;
    if (!request->merg_filename) request->merg_filename = static_cast<char *>(LibValloc(DI_PATH_SIZE));
    char *name = request->merg_filename;
    if (name[0] == '\0' || std::strcmp(name, ".merg") == 0) {
        char *stamp = LibGetFileStr(static_cast<time_t>(request->start_seconds));
        const std::string node = merg_file_part(merg_host_rec.node_name);
        if (stamp && stamp[0]) std::snprintf(name, DI_PATH_SIZE, "%s_%s.%s", node.c_str(), stamp, "merg");
        else std::snprintf(name, DI_PATH_SIZE, "%s.%s", node.c_str(), "merg");
        LibVfree(&stamp);
    }

    const bool vms = merg_is_vms();
    merg_fid_rec.image_flag = (request->flags & DI_FLAG_IMAGE) ? 1 : 0;
    if (!vms) merg_fid_rec.elapsed = merg_fid_rec.period_end - merg_fid_rec.period_start;

    MergOut out;
    out.Add("%d~%d~%d~%s\n", 10, 5, 4, MergT(merg_host_rec.node_name).c());
    for (const MergDeclaration &d : merg_declarations(vms)) merg_declare(out, d.type, d.ids);
    merg_fid(out);
    merg_host(out);
    ascWriteMergImageNames(out);
    merg_dcs(out);
    merg_cpus(out);
    merg_adapters(out);
    BtreeTraverse(&server_root, ascWriteMergServerConfig, &out);
    MergDiskState disks{&out, 0};
    BtreeTraverse(&disk_root, ascWriteMergDiskConfig, &disks);
    // Disk sets (type 9) come only from OpenVMS models, which these
    // reductions do not make.
    BtreeTraverse(&root, ascWriteMergPerProcess, &out);

    int error = 0;
    bool opened = false;
    if (!LibWriteWholeFile(name, out.str(), LibWholeFile::kUmaskMode, &error, &opened)) {
        if (opened) LibMessage("DI_WRITE_FAILED", name, std::strerror(error));
        else LibMessage("NOOPEN", name);
        return 0;
    }
    if (!request->gui_mode) LibMessage("WRITING_DATA", "MERG data", name);
    return 1;
}

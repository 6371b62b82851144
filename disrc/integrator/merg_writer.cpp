// The MERG file: the reduced model of one node and one period as the
// capacity planner reads it. Records are '~'-separated values, one logical
// line each ("\" at a line end continues it); declarations (type 21) name the
// field identifiers that every record type carries, in order.
//
// The file is written through a temporary file in the same directory that
// replaces the target only when every byte was written; the text goes to it
// in pieces of about 64 KiB as it is made.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "di_reduce.h"
#include "lib_dates.h"
#include "lib_fixed.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_wholefile.h"
#include "di_merg_layout.h"

namespace {

// --- Texts ----------------------------------------------------------------------

// A text is cut at its first line end; '~' and '\\' in it become '^'.
std::size_t merg_text_length(std::string_view text) {
    const std::size_t end = text.find_first_of(std::string_view("\r\n\0", 3));
    return end == std::string_view::npos ? text.size() : end;
}

char merg_text_char(char c) { return c == '~' || c == '\\' ? '^' : c; }

// --- Output -----------------------------------------------------------------------

// The file's text as it is made. A writer asks for room, writes into it
// and says where it ended: a record's value takes one check of the room.
class MergOut {
  public:
    static constexpr std::size_t kWidestWhole = 20;   // "-9223372036854775808"
    static constexpr std::size_t kWidestReal = 400;   // 309 digits, the point and 6 decimals

    // Numbers as "%lld" and "%f" print them, without a format to parse: a
    // busy day's file holds some hundred thousand of them. Each writes at
    // `at` and answers the end of what it wrote.
    static char *PutWhole(char *at, long long v) { return std::to_chars(at, at + kWidestWhole, v).ptr; }
    static char *PutReal(char *at, double v) { return LibToCharsFixed(at, at + kWidestReal, v, 6).ptr; }
    // A text as the file holds it (DiMergText): merg_text_length(text)
    // characters.
    static char *PutText(char *at, std::string_view text) {
        const std::size_t n = merg_text_length(text);
        for (std::size_t i = 0; i < n; ++i) at[i] = merg_text_char(text[i]);
        return at + n;
    }

    // Room for n more characters after the text; the text is text_'s first
    // used_ characters, the rest of it room.
    char *Room(std::size_t n) {
        if (text_.size() - used_ < n) Grow(n);
        return text_.data() + used_;
    }
    // The text now ends at `end`, in the room last given.
    void Took(const char *end) { used_ = static_cast<std::size_t>(end - text_.data()); }

    void Whole(long long v) { Took(PutWhole(Room(kWidestWhole), v)); }
    void Put(char c) { *Room(1) = c; ++used_; }
    void Raw(std::string_view text) {
        std::memcpy(Room(text.size()), text.data(), text.size());
        used_ += text.size();
    }
    void Text(std::string_view text) { Took(PutText(Room(text.size()), text)); }

    std::string_view str() const { return {text_.data(), used_}; }
    // From here on the text goes to `file` (already open) in pieces, as it
    // passes a piece's length at the end of a record.
    void SendTo(LibWholeFile &file) {
        sink_ = &file;
        Spill();
    }
    void Spill() {
        if (sink_ && used_ >= kPiece) Flush();
    }
    // Writes what is held to the file; false when the write failed.
    bool Flush() {
        const bool ok = !sink_ || sink_->Write(str());
        if (sink_) used_ = 0;
        return ok;
    }

  private:
    static constexpr std::size_t kPiece = 64 * 1024;

    // A piece and an eighth to begin with (the text goes out once a record
    // ends past a piece), then twice as much as before, or what is asked.
    [[gnu::noinline]] void Grow(std::size_t n) {
        text_.resize(std::max({kPiece + kPiece / 8, 2 * text_.size(), used_ + n}));
    }

    std::string text_;
    std::size_t used_ = 0;
    LibWholeFile *sink_ = nullptr;
};

void merg_declare(MergOut &out, int type, const std::vector<int> &ids) {
    out.Whole(MERG_DECLARATION_TYPE);
    out.Put('~');
    out.Whole(type);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i == 18 || (i > 18 && (i - 18) % 19 == 0)) out.Raw("\\\n");
        out.Put('~');
        out.Whole(ids[i]);
    }
    out.Put('\n');
}

// --- Records from the layout tables ---------------------------------------------

// One value as the writer has it before printing: the field's kind says
// which member counts. A text is the model's own, or the `scratch` text its
// derivation was given.
struct MergValue {
    long long i = 0;
    double r = 0.0;
    std::string_view t;
};

// The value of a Derived field: worked out from the record and the writer's
// context of the moment (the process of a per-disk record, ...); a text it
// makes is kept in `scratch`.
using MergDerive = MergValue (*)(int id, const void *record, const void *context, std::string &scratch);

// The k-th value of a field that the table locates in the model record.
[[gnu::always_inline]] inline MergValue merg_model_value(const MergField &f, const void *record, int k) {
    MergValue v;
    const auto *at = static_cast<const unsigned char *>(record) + f.offset + f.stride * static_cast<std::size_t>(k);
    switch (f.from) {
    case MergFrom::I64: {
        std::int64_t x;
        std::memcpy(&x, at, sizeof x);
        v.i = static_cast<long long>(x);
        break;
    }
    case MergFrom::I32: {
        std::int32_t x;
        std::memcpy(&x, at, sizeof x);
        v.i = x;
        break;
    }
    case MergFrom::F64:
    case MergFrom::WordsReal: std::memcpy(&v.r, at, sizeof v.r); break;
    case MergFrom::Text: {
        const auto *text = reinterpret_cast<const char *>(at);
        v.t = std::string_view(text, strnlen(text, f.stride));
        break;
    }
    case MergFrom::None:
    case MergFrom::Zero:
    case MergFrom::Derived: break;
    }
    return v;
}

// A value with the separator before it (and the line break the table
// gives there), in one piece of room.
[[gnu::always_inline]] inline void merg_put(MergOut &out, MergBreak line_break, MergKind kind, const MergValue &v) {
    const std::size_t widest = kind == MergKind::Text ? v.t.size() : MergOut::kWidestReal;
    char *at = out.Room(3 + widest);
    if (line_break == MergBreak::BeforeSeparator) *at++ = '\\', *at++ = '\n';
    *at++ = '~';
    if (line_break == MergBreak::AfterSeparator) *at++ = '\\', *at++ = '\n';
    switch (kind) {
    case MergKind::Int: at = MergOut::PutWhole(at, v.i); break;
    case MergKind::Real: at = MergOut::PutReal(at, v.r); break;
    case MergKind::Text: at = MergOut::PutText(at, v.t); break;
    }
    out.Took(at);
}

// One data record: its type, then every value of the layout's fields in
// order, with the line breaks the table gives.
void merg_record(MergOut &out, const MergLayout &layout, const void *record, MergDerive derive = nullptr,
                 const void *context = nullptr) {
    out.Whole(layout.type);
    std::string scratch;
    for (const MergField &f : layout.fields) {
        for (int k = 0; k < f.count; ++k) {
            merg_put(out, k == 0 ? f.line_break : MergBreak::None, f.kind,
                     f.from == MergFrom::Derived && derive ? derive(f.id, record, context, scratch)
                                                           : merg_model_value(f, record, k));
        }
    }
    out.Put('\n');
    out.Spill();
}

const MergLayout &merg_layout(int type, bool vms = false) { return *MergLayoutOf(type, vms); }

// --- Derived fields ----------------------------------------------------------------

// Type 20: the image's number and name.
struct MergImageName {
    long long number;
    const char *name;
};

MergValue merg_image_name_value(int id, const void *record, const void *, std::string &) {
    const auto &image = *static_cast<const MergImageName *>(record);
    MergValue v;
    if (id == 651) v.i = image.number;
    else if (image.name) v.t = image.name;
    return v;
}

// 305: the server's name, after its second word and '$' for the "EF" and
// "RF" server types that carry one.
MergValue merg_server_value(int, const void *record, const void *, std::string &scratch) {
    const auto &s = *static_cast<const MergServerRec *>(record);
    const bool prefixed = s.server_word_b != 0 &&
                          (std::strncmp(s.server_type, "EF", 2) == 0 || std::strncmp(s.server_type, "RF", 2) == 0);
    scratch = DiMergText(s.server_name);
    if (prefixed) scratch = std::to_string(static_cast<long long>(s.server_word_b)) + "$" + scratch;
    MergValue v;
    v.t = scratch;
    return v;
}

// Counts the per-disk records that are written: those with their disk.
int ascCount(Tnode *node, void *arg) {
    if (node && node->data && static_cast<const MergPpdRec *>(node->data)->disk) ++*static_cast<long long *>(arg);
    return 1;
}

// 405 the count of the per-disk records that follow (the planner checks
// it), 455 the command, 456 and 457 the user and group numbers standing in
// for names the record lacks.
MergValue merg_process_value(int id, const void *record, const void *, std::string &) {
    const auto &p = *static_cast<const MergProcRec *>(record);
    MergValue v;
    switch (id) {
    case 405: {
        long long per_disk = 0;
        BtreeTraverse(const_cast<Tnode **>(&p.ppd_root), ascCount, &per_disk);
        v.i = per_disk;
        break;
    }
    case 455: v.t = p.command[0] ? p.command : p.command_full; break;
    case 456: v.i = p.user_name[0] ? 0 : p.uid; break;
    case 457: v.i = p.group_name[0] ? 0 : p.gid; break;
    default: break;
    }
    return v;
}

// 470 and 477 the process's pid and number, 478 the disk's number.
MergValue merg_per_disk_value(int id, const void *record, const void *context, std::string &) {
    const auto &ppd = *static_cast<const MergPpdRec *>(record);
    const auto &process = *static_cast<const MergProcRec *>(context);
    MergValue v;
    if (id == 470) v.i = process.pid;
    else if (id == 477) v.i = process.proc_number;
    else if (id == 478) v.i = ppd.disk ? static_cast<long long>(ppd.disk->disk_number) : 0;
    return v;
}

// --- Record writers ------------------------------------------------------------

void ascWriteMergImageNames(MergOut &out) {
    for (std::int64_t i = 1; i <= merg_fid_rec.n_image && i <= 32767; ++i) {
        const char *name = nullptr;
        FindImageByNumber(&image_root, static_cast<std::int16_t>(i), &name, 0);
        if (!name) continue;
        const MergImageName image{static_cast<long long>(i), name};
        merg_record(out, merg_layout(20), &image, merg_image_name_value);
    }
}

int ascWriteMergServerConfig(Tnode *node, void *arg) {
    const auto *s = node ? static_cast<const MergServerRec *>(node->data) : nullptr;
    if (!s) return 1;
    merg_record(*static_cast<MergOut *>(arg), merg_layout(6), s, merg_server_value);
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
    merg_record(*state.out, merg_layout(7), d);
    return 1;
}

struct MergProcState {
    MergOut *out;
    const MergProcRec *process;
    const MergLayout *per_disk;   // the per-disk records' layout (23)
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
    merg_record(*state.out, *state.per_disk, ppd, merg_per_disk_value, state.process);
    return 1;
}

struct MergProcessWriter {
    MergOut *out;
    const MergLayout *layout;   // uPROC, or vPROC for OpenVMS models
};

int ascWriteMergPerProcess(Tnode *node, void *arg) {
    auto *p = node ? static_cast<MergProcRec *>(node->data) : nullptr;
    if (!p || p->intervals <= 0) return 1;
    const auto &writer = *static_cast<MergProcessWriter *>(arg);
    merg_record(*writer.out, *writer.layout, p, merg_process_value);
    MergProcState state{writer.out, p, &merg_layout(23)};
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
    out.resize(merg_text_length(out));
    for (char &c : out) c = merg_text_char(c);
    return out;
}

int ascWriteDescriptorRecord(FILE *file, int type, const int *ids, int count) {
    MergOut out;
    merg_declare(out, type, std::vector<int>(ids, ids + (count > 0 ? count : 0)));
    const std::string_view text = out.str();
    return std::fwrite(text.data(), 1, text.size(), file) == text.size() ? 1 : 0;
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

    DiSettlePerDiskFigures();   // none after a closed period
    const bool vms = merg_is_vms();
    merg_fid_rec.image_flag = (request->flags & DI_FLAG_IMAGE) ? 1 : 0;
    if (!vms && merg_fid_rec.elapsed <= 0) merg_fid_rec.elapsed = merg_fid_rec.period_end - merg_fid_rec.period_start;

    // A file that cannot be made still has its text built (which numbers
    // the disks), as when it is written.
    LibWholeFile file;
    const bool opened = file.Open(name);
    MergOut out;
    if (opened) out.SendTo(file);
    for (const int word : {MERG_HEADER_TYPE, MERG_FORMAT_MAJOR, MERG_FORMAT_MINOR}) {
        out.Whole(word);
        out.Put('~');
    }
    out.Text(merg_host_rec.node_name);
    out.Put('\n');
    for (const MergLayout *layout : MergDeclaredLayouts(vms)) merg_declare(out, layout->type, layout->declared_ids());
    merg_record(out, merg_layout(1), &merg_fid_rec);
    merg_record(out, merg_layout(3), &merg_host_rec);
    ascWriteMergImageNames(out);
    for (std::int64_t i = 0; i < merg_fid_rec.n_dc && i < DI_MAX_DC; ++i) merg_record(out, merg_layout(2), &merg_dc[i]);
    for (std::int64_t i = 0; i < merg_fid_rec.n_cpu && i < DI_MAX_CPUS; ++i)
        merg_record(out, merg_layout(4), &merg_cpu_rec[i]);
    for (std::int64_t i = 0; i < merg_fid_rec.n_adapter && i < DI_MAX_ADAPTERS; ++i)
        merg_record(out, merg_layout(5), &merg_adapter[i]);
    BtreeTraverse(&server_root, ascWriteMergServerConfig, &out);
    MergDiskState disks{&out, 0};
    BtreeTraverse(&disk_root, ascWriteMergDiskConfig, &disks);
    // Disk sets (type 9) and the OpenVMS file-server records come only from
    // OpenVMS models, which these reductions do not make.
    MergProcessWriter processes{&out, MergLayoutOf(8, vms)};
    BtreeTraverse(&root, ascWriteMergPerProcess, &processes);

    if (!opened) {
        LibMessage("NOOPEN", name);
        return 0;
    }
    if (!out.Flush() || !file.Commit()) {
        const int error = file.error();
        file.Discard();
        LibMessage("DI_WRITE_FAILED", name, std::strerror(error));
        return 0;
    }
    if (!request->gui_mode) LibMessage("WRITING_DATA", "MERG data", name);
    return 1;
}

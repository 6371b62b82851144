// The MW binary log reader. A log is a text line of decimal section sizes
// separated by '~', then records: a head of four big-endian 32-bit integers
// (length with the head, type, time in seconds since 1970, unused) and a
// body. Title records (-1) name the node and the collector's version; field
// id lists (-2) and scale lists (-3) say which fields the following data
// records of their section carry and how to scale them.
//
// The basic pass stops as soon as the version, the node name and the first
// data time are known. The full pass keeps the records whose time lies in
// the requested window; once a record runs past the window, the rest of its
// section is skipped by seeking to the section's end.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lib_dates.h"
#include "lib_message.h"
#include "mwa_binlog.h"

namespace {

// --- Record and field tables -----------------------------------------------------

struct MwbField {
    int id;
    // The width also decides how far the reader advances in the body, so a wrong width shifts the
    // fields that follow it.
    int text;   // width in bytes of a text field; 0 for a 32-bit integer
};

// The order of this table is the layout of the title body, because titles are decoded without an
// id list. The four integers fill bytes 0 to 15, field 4 starts at 16 and field 5 at 56. The data
// tables are searched by id, so their order does not matter.
constexpr MwbField mwb_ttl[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 40}, {5, 16}, {6, 72}, {7, 100}};
constexpr MwbField mwb_gbl[] = {
    {10001, 4}, {10006, 0}, {10007, 0}, {10009, 0}, {10010, 0}, {10102, 0}, {10109, 0}, {10111, 0}, {10113, 0},
    {10115, 0}, {10117, 0}, {10119, 0}, {10121, 0}, {10123, 0}, {10127, 0}, {10200, 0}, {10202, 0}, {10214, 0},
    {10216, 0}, {10218, 0}, {10220, 0}, {10222, 0}, {10224, 0}, {10226, 0}, {10228, 0}, {10230, 0}, {10232, 0},
    {10234, 0}, {10236, 0}, {10238, 0}, {10240, 0}, {10242, 0}, {10244, 0}, {10252, 0}, {10254, 0}, {10256, 0},
    {10258, 0}, {10309, 0}, {10310, 0}, {10311, 0}, {10313, 0}, {10314, 0}, {10315, 0}, {10316, 0}, {10318, 0},
    {10319, 0}, {10320, 0}, {10321, 0}, {10410, 0}, {10414, 0}, {10420, 0}, {10422, 0}, {10424, 0}, {10426, 0},
    {10428, 0}, {10472, 0}, {10474, 0}, {10490, 0}, {10601, 0}, {10602, 0}, {10603, 0}, {10604, 0}, {10605, 0},
    {10606, 0}, {10609, 0}, {10610, 0}, {10611, 0}, {10612, 0}, {10613, 0}, {10614, 0}, {10615, 0}, {10616, 0},
    {10617, 0}};
constexpr MwbField mwb_app[] = {{10001, 4}, {10006, 0}, {10007, 0}};
constexpr MwbField mwb_proc[] = {
    {10001, 4}, {10006, 0},  {10007, 0}, {12007, 0},  {12010, 0},  {12011, 0}, {12012, 16}, {12013, 0}, {12014, 4},
    {12015, 8}, {12016, 16}, {12017, 0}, {12018, 12}, {12019, 12}, {12102, 0}, {12109, 0},  {12111, 0}, {12113, 0},
    {12115, 0}, {12117, 0},  {12119, 0}, {12121, 0},  {12127, 0},  {12171, 0}, {12202, 0},  {12216, 0}, {12218, 0},
    {12228, 0}, {12230, 0},  {12232, 0}, {12234, 0},  {12251, 0},  {12253, 0}, {12271, 0},  {12273, 0}, {12275, 0},
    {12310, 0}, {12311, 0},  {12315, 0}, {12316, 0},  {12420, 0},  {12422, 0}, {12424, 0},  {12426, 0}, {12428, 0},
    {12510, 0}, {12516, 0},  {12518, 0}, {12570, 0},  {12573, 0},  {12579, 0}, {12581, 0},  {12718, 0}, {12720, 0},
    {12722, 0}, {12724, 0},  {12726, 0}, {12728, 0},  {12732, 0},  {12734, 0}, {12736, 0},  {12738, 0}};
constexpr MwbField mwb_ddev[] = {{10001, 4}, {10006, 0}, {10007, 0}, {14011, 0}, {14012, 40}, {14026, 40}, {14224, 0},
                                 {14226, 0}, {14255, 0}, {14282, 0}, {14284, 0}, {14286, 0},  {14288, 0},  {14290, 0},
                                 {14292, 0}, {14294, 0}, {14296, 0}, {14297, 0}, {14298, 0},  {14299, 0}};
constexpr MwbField mwb_lv[] = {{10001, 4},  {10006, 0},  {10007, 0}, {15025, 20},
                               {15026, 20}, {15282, 0}, {15284, 0}, {15299, 0}};
constexpr MwbField mwb_nif[] = {{10001, 4}, {10006, 0}, {10007, 0}, {16012, 20},
                                {16482, 0}, {16484, 0}, {16486, 0}, {16488, 0}};
constexpr MwbField mwb_cfg[] = {{10001, 4}, {10006, 0},  {13010, 40}, {13011, 24}, {13012, 0},  {13013, 12},
                                {13014, 12}, {13015, 12}, {13016, 12}, {13017, 0}, {13020, 0},  {13021, 0},
                                {13030, 8}, {10200, 0},  {10410, 0},  {13301, 0},  {13302, 0},  {13303, 0},
                                {13601, 0}, {13602, 0},  {13603, 0},  {13604, 0},  {13605, 0},  {13610, 8},
                                {13611, 8}, {13612, 8}};

enum : int { MWB_KIND_FIELDS = 0, MWB_KIND_LIST = 1 };
enum : int { MWB_TITLE = -1, MWB_ID_LIST = -2, MWB_SCALE_LIST = -3, MWB_CONFIG = 4 };

struct MwbRecInfo {
    int type;
    int class_no;
    const MwbField *fields;
    std::size_t count;
    int kind;
    // A type with false here is still decoded, so its ids must be in its table, but its records
    // are not stored. A type without a row ends the pass with MW_ERR_UNSUPPORTED.
    bool supported;
};

template <std::size_t N>
constexpr MwbRecInfo mwb_row(int type, int class_no, const MwbField (&fields)[N], bool supported) {
    return {type, class_no, fields, N, MWB_KIND_FIELDS, supported};
}

// Types that differ by 100 share a field table and a class number, so the section skip treats them
// as one class.
constexpr MwbRecInfo rec_info_list[] = {
    mwb_row(MWB_TITLE, 0, mwb_ttl, true),
    {MWB_ID_LIST, 0, nullptr, 0, MWB_KIND_LIST, true},
    {MWB_SCALE_LIST, 0, nullptr, 0, MWB_KIND_LIST, true},
    mwb_row(1, 1, mwb_gbl, true),
    mwb_row(101, 1, mwb_gbl, true),
    mwb_row(2, 2, mwb_app, false),
    mwb_row(102, 2, mwb_app, false),
    mwb_row(3, 3, mwb_proc, true),
    mwb_row(7, 5, mwb_ddev, true),
    mwb_row(107, 5, mwb_ddev, true),
    mwb_row(8, 6, mwb_lv, true),
    mwb_row(108, 6, mwb_lv, true),
    mwb_row(11, 7, mwb_nif, false),
    mwb_row(111, 7, mwb_nif, false),
    mwb_row(MWB_CONFIG, 8, mwb_cfg, true),
};

constexpr const char *mw_class_names[] = {"",       "GLOBAL",  "APPLICATION", "PROCESS",      "TRANSACTION",
                                          "DISK DEVICE", "LVOLUME", "NETIF",       "CONFIGURATION"};
constexpr int kMwbClassNames = static_cast<int>(std::size(mw_class_names));

const MwbRecInfo *mwb_find_type(int type) {
    for (const MwbRecInfo &row : rec_info_list)
        if (row.type == type) return &row;
    return nullptr;
}

const MwbField *mwb_find_field(const MwbRecInfo &row, int id) {
    for (std::size_t i = 0; i < row.count; ++i)
        if (row.fields[i].id == id) return &row.fields[i];
    return nullptr;
}

// --- Values of the record being read -------------------------------------------------

struct MwbValue {
    bool text = false;
    std::int32_t number = 0;
    std::string words;
    int scale = -8888;   // from the scale list; -8888 when the id is not listed
};

// The fields of one record, by id.
using MwbRecord = std::map<int, MwbValue>;

// The bytes are widened to unsigned before the shift, since shifting a high byte into the sign bit
// of an int is not portable. The bytes FF FF FF FE give -2, the type of a field id list.
std::int32_t mwb_be32(const unsigned char *p) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(p[0]) << 24) |
                                     (static_cast<std::uint32_t>(p[1]) << 16) |
                                     (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]));
}

// A fixed-width text: up to its first NUL, trailing blanks removed, at most
// MW_TEXT_MAX characters.
std::string mwb_text(const unsigned char *p, int width) {
    std::size_t n = 0;
    while (n < static_cast<std::size_t>(width) && p[n] != '\0') ++n;
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t')) --n;
    // The length limit applies after the blanks are trimmed, so trailing padding does not use up
    // the room.
    return std::string(reinterpret_cast<const char *>(p), std::min(n, MW_TEXT_MAX));
}

// --- Module state -------------------------------------------------------------------------

MwBasicData st_basic_data;
// Created when the first record is handed to the store and released by mwCloseMWDataContext. It
// outlives the pass that filled it, so callers can read the data afterwards.
std::unique_ptr<MwDataContext> st_ctx;

// A skip is requested in one call and carried out in the next. SectionSkip makes the two classes
// differ and may set seek. The next ReadRecord sees the difference, drops the field lists, seeks
// and makes the classes equal again.
struct MwFilePosition {
    int current_class = -1;
    int previous_class = -1;
    int index = 0;             // next section end offset to use
    std::int64_t seek = 0;     // pending seek offset; 0 none
};

// One pass over an open log.
class MwbPass {
  public:
    // The file stays the caller's, must be open and positioned at its start, and has to outlive
    // the pass.
    MwbPass(std::FILE *file, std::int64_t size) : file_(file), size_(size) {}
    int Run();
    std::int64_t Position() const { return pos_; }

  private:
    int ReadFirstLine();
    int ReadRecord();
    int SectionSkip(int class_no);
    int Fields(const MwbRecInfo &row, const unsigned char *body, int length, MwbRecord &record);
    int Damaged(const std::string &what);

    std::FILE *file_;
    std::int64_t size_;
    // Counted by hand along with the reads and seeks on file_. The bounds check of a record and
    // the decision to seek both rely on it matching the real file position.
    std::int64_t pos_ = 0;
    MwFilePosition sect_;
    // Entry i of this list and entry i of scales_ belong together.
    std::vector<std::int32_t> ids_;      // current field id list
    std::vector<std::int32_t> scales_;   // current scale list
    std::vector<unsigned char> body_;
};

int MwbPass::Damaged(const std::string &what) {
    st_basic_data.damage = what;
    return MW_ERR_DAMAGED;
}

// Section version check: a kept version stands; otherwise the new text is
// kept and must contain the accepted version or be contained in it.
int mwProcessDataVersion(const std::string &text) {
    MwBasicData &b = st_basic_data;
    // After a refusal the status is MW_ERR_VERSION, so a later text may still replace the refused
    // one. An accepted version is not tested again.
    if (!b.version.empty() && b.status != MW_ERR_VERSION) return MW_OK;
    b.version = text;
    const std::string_view accepted = mw_collector_vers;
    // Testing containment both ways lets a shorter or a longer form of the accepted version pass.
    if (accepted.find(text) != std::string_view::npos || text.find(accepted) != std::string::npos) return MW_OK;
    return MW_ERR_VERSION;
}

int mwProcessCheckBasicData() {
    MwBasicData &b = st_basic_data;
    // During the basic pass a version not yet read also gives this result. Run takes it as a
    // reason to read on, and it becomes an error when mwProcessErrors asks again after the pass.
    if (b.version.empty() || b.status == MW_ERR_VERSION) return MW_ERR_VERSION;
    if (b.first_time <= 0 || b.node_name.empty()) return MW_ERR_BASIC;
    return MW_OK;
}

// What the basic pass takes from the title and configuration fields.
int mwProcessDataBasicRec(int type, int id, const MwbValue &value) {
    MwBasicData &b = st_basic_data;
    // In the full pass these values stay as the basic pass left them, so the fields of that pass
    // cannot change the status here.
    if (b.mode != 1) return MW_OK;
    if (type == MWB_TITLE) {
        switch (id) {
        // The sign is turned round: a title value of 18000 is kept as -18000.
        case 2: b.gmt_offset = -static_cast<std::int64_t>(value.number); break;
        case 3: b.summer_time = value.number; break;
        case 4:
            if (b.node_name.empty()) b.node_name = value.words.substr(0, 64);
            break;
        case 5: b.status = mwProcessDataVersion(value.words.substr(0, 64)); break;
        default: break;
        }
    } else if (type == MWB_CONFIG) {
        // The configuration record fills in a node name only if the title gave none. Its version
        // goes through the same check as the title's.
        if (id == 13010 && b.node_name.empty()) b.node_name = value.words.substr(0, 64);
        if (id == 13011) b.status = mwProcessDataVersion(value.words.substr(0, 64));
    }
    return b.status;
}

int MwbPass::Fields(const MwbRecInfo &row, const unsigned char *body, int length, MwbRecord &record) {
    // The title's fields come in table order, a data record's in the order of
    // the field id list in force.
    std::vector<int> order;
    if (row.type == MWB_TITLE) {
        for (std::size_t i = 0; i < row.count; ++i) order.push_back(row.fields[i].id);
    } else {
        order.assign(ids_.begin(), ids_.end());
    }
    int at = 0;
    for (std::size_t position = 0; position < order.size() && at < length; ++position) {
        const int id = order[position];
        // A zero id takes no bytes of the body, but it still uses up a position, which keeps the
        // scale list aligned with the id list.
        if (id == 0 && row.type != MWB_TITLE) continue;
        const MwbField *field = mwb_find_field(row, id);
        // Without a table entry the width of the field is unknown, so nothing after it could be
        // located. Decoding has to stop here.
        if (!field) return MW_ERR_VERSION;   // the log is of another version
        const int width = field->text > 0 ? field->text : 4;
        // A field cut off by the end of the body is left out of the record. With 10 bytes and two
        // integers read, a third needs 4 bytes but has 2. It is dropped, the offset becomes 12 and
        // the loop ends.
        if (length - at >= width) {
            MwbValue value;
            value.text = field->text > 0;
            if (value.text) value.words = mwb_text(body + at, width);
            else value.number = mwb_be32(body + at);
            // The position counts zero ids as well. With ids 10001, 0, 10006 and scales 1, 0, 100,
            // field 10006 gets the scale 100. A scale list that is too short leaves the default.
            if (row.type != MWB_TITLE && position < scales_.size()) value.scale = scales_[position];
            if (mwProcessDataBasicRec(row.type, id, value) != MW_OK) return st_basic_data.status;
            // If an id is listed twice, the later value replaces the earlier one.
            record[id] = std::move(value);
        }
        at += width;
    }
    return MW_OK;
}

int mwStoreRecord(int type, const MwbRecord &record);

int MwbPass::SectionSkip(int class_no) {
    MwFilePosition &s = sect_;
    // Later records past the window in the same class land here, so a section uses up one section
    // end at most.
    if (class_no == s.current_class) return MW_OK;
    // If no record has fallen in the window by the time one runs past it, the pass ends here. The
    // class of that record decides which message is given.
    if (st_basic_data.count == 0) return class_no == 8 ? MW_ERR_NO_CONFIG : MW_ERR_NO_DATA;
    // Only a later offset that the file holds is sought; otherwise reading
    // goes on record by record, which keeps nothing past the window anyway.
    if (s.index < st_basic_data.sections) {
        const std::int64_t end = st_basic_data.section_end[s.index];
        if (end > size_) return Damaged("a section ends past the end of the file");
        // The seek is only noted, because the body of the current record has not been read yet and
        // must come from the present position.
        s.seek = end;
        ++s.index;
    }
    s.previous_class = s.current_class;
    s.current_class = class_no;
    return MW_OK;
}

int MwbPass::ReadRecord() {
    MwBasicData &b = st_basic_data;
    MwFilePosition &s = sect_;
    if (s.current_class != s.previous_class) {
        // The lists belong to the section being left. Until a new id list is read, data records
        // decode to an empty record, which the store ignores.
        ids_.clear();
        scales_.clear();
        s.previous_class = s.current_class;
        // The index moves on only when a skip is requested, so the noted end can lie behind the
        // current position. In that case no seek is made and the file is never rewound to records
        // already read.
        if (s.seek > pos_) {
            if (std::fseek(file_, static_cast<long>(s.seek), SEEK_SET) != 0) return Damaged("cannot seek");
            pos_ = s.seek;
        }
        s.seek = 0;
    }
    unsigned char head[16];
    const std::size_t got = std::fread(head, 1, sizeof head, file_);
    // The end returns 0 and not MW_OK, which is what ends the loop in Run. mwProcessErrors later
    // turns the 0 into success.
    if (got == 0) return 0;   // the end of the log
    const std::int64_t at = pos_;
    pos_ += static_cast<std::int64_t>(got);
    if (got < sizeof head) return Damaged("the record head at offset " + std::to_string(at) + " is cut short");
    const std::int32_t length = mwb_be32(head);
    const std::int32_t type = mwb_be32(head + 4);
    const std::time_t time = mwb_be32(head + 8);

    // The length counts the 16 bytes of the head, so a record without a body has the length 16.
    // Anything less would give a negative body size below.
    if (length < 16)
        return Damaged("the record at offset " + std::to_string(at) + " has the length " + std::to_string(length));
    // pos_ already stands behind the head, so this compares the body with what is left of the
    // file. In a file of 1000 bytes with pos_ at 916, a length of 116 needs 100 bytes and 84
    // remain. The test also bounds the buffer allocated for the body.
    if (length - 16 > size_ - pos_)
        return Damaged("the record at offset " + std::to_string(at) + " of " + std::to_string(length) +
                       " bytes runs past the end of the file");
    const MwbRecInfo *row = mwb_find_type(type);

    // Titles and lists have types below zero and pass without a time test, because the records
    // after them depend on them.
    if (type > 0) {
        if (b.mode == 1) {
            // The configuration record's time is passed over, since the first time is meant to be
            // that of the data.
            if (b.first_time == 0 && type != MWB_CONFIG) b.first_time = time;
        } else if (time >= b.window_start && time <= b.window_end) {
            // This counts by the time in the record head, before decoding. It includes
            // configuration records and types that are not stored, so it can exceed the number of
            // records kept.
            ++b.count;
        } else if (time > b.window_end) {
            const int r = SectionSkip(row ? row->class_no : 0);
            if (r != MW_OK) return r;
        }
    }

    const int body_length = length - 16;
    // The body is read even if the record lies outside the window, which leaves the file at the
    // next head.
    body_.resize(static_cast<std::size_t>(body_length));
    if (body_length > 0 && std::fread(body_.data(), 1, body_.size(), file_) != body_.size())
        return Damaged("the record at offset " + std::to_string(at) + " cannot be read whole");
    pos_ += body_length;

    if (!row) {
        b.unsupported_type = type;
        return MW_ERR_UNSUPPORTED;
    }
    // A new list replaces the old one whole. An id list does not touch the scales, which stay in
    // force until their own list arrives or the section is left.
    if (row->kind == MWB_KIND_LIST) {
        std::vector<std::int32_t> &list = type == MWB_ID_LIST ? ids_ : scales_;
        list.clear();
        for (int i = 0; i + 4 <= body_length; i += 4) list.push_back(mwb_be32(body_.data() + i));
        return MW_OK;
    }
    MwbRecord record;
    const int r = Fields(*row, body_.data(), body_length, record);
    if (r != MW_OK) return r;
    // Storing is left to the full pass. The basic pass decodes records only for the values taken
    // from them in mwProcessDataBasicRec.
    if (b.mode == 0 && b.status == MW_OK && row->supported && type != MWB_TITLE) {
        const int stored = mwStoreRecord(type, record);
        if (stored != MW_OK) return stored;
    }
    return MW_OK;
}

int MwbPass::ReadFirstLine() {
    // The first line: at most 1024 characters and its newline.
    std::string line;
    int c = 0;
    // The bound lets 1025 characters in, that is 1024 and the newline. A line that reaches it
    // without a newline is rejected below.
    while (line.size() <= 1024 && (c = std::fgetc(file_)) != EOF) {
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    pos_ = static_cast<std::int64_t>(line.size());
    if (line.empty()) return MW_OK;
    if (line.back() != '\n') return Damaged("the first line has no end within 1024 characters");
    // The full pass needs only the length of the line, which sets pos_; it uses the section ends
    // found by the basic pass. A line with nothing but the newline leaves no sections, so no
    // seeking takes place.
    if (st_basic_data.mode != 1 || line.size() == 1) return MW_OK;
    std::int64_t sum = static_cast<std::int64_t>(line.size());
    std::string_view rest(line.data(), line.size() - 1);
    int i = 0;
    while (i < MW_SECTIONS && !rest.empty()) {
        const auto tilde = rest.find('~');
        std::string_view item = rest.substr(0, tilde);
        rest = tilde == std::string_view::npos ? std::string_view() : rest.substr(tilde + 1);
        while (!item.empty() && (item.back() == '\r' || item.back() == ' ')) item.remove_suffix(1);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        std::int64_t value = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
        // The whole item must be a number, so an empty item between two separators is refused as
        // well. Limiting each value to the file size keeps the sum from overflowing.
        if (ec != std::errc() || end != item.data() + item.size() || value < 0 || value > size_)
            return Damaged("the section size \"" + std::string(item) + "\" of the first line is not a size");
        sum += value;
        st_basic_data.section_end[i++] = sum;
    }
    st_basic_data.sections = i;
    return MW_OK;
}

int MwbPass::Run() {
    if (size_ <= 0) return Damaged("the file is empty");
    int r = ReadFirstLine();
    while (r == MW_OK) {
        r = ReadRecord();
        // The basic pass stops at the first record after which nothing is missing, so it normally
        // reads just the start of a log.
        if (r == MW_OK && st_basic_data.mode == 1 && mwProcessCheckBasicData() == MW_OK) break;
        if (r == MW_OK && st_basic_data.status != MW_OK) r = st_basic_data.status;
    }
    return r;   // 0 at the end of the log
}

// --- Store -------------------------------------------------------------------------------

double mwb_figure(const MwbValue &v) { return v.scale > 0 ? static_cast<double>(v.number) / v.scale : v.number; }

// A typed view of one decoded record. It holds a reference, so the record must outlive it. The
// getters return false and leave the output alone if the id is absent or of the other kind, so the
// defaults of the target record stand.
class MwbFields {
  public:
    explicit MwbFields(const MwbRecord &r) : r_(r) {}
    const MwbValue *Get(int id) const {
        const auto it = r_.find(id);
        return it == r_.end() ? nullptr : &it->second;
    }
    bool Has(int id) const { return Get(id) != nullptr; }
    // Applies the scale before converting: 1234 with scale 100 gives 12.34. A scale of zero or
    // less leaves the number as it is.
    template <typename T>
    bool Figure(int id, T &out) const {
        const MwbValue *v = Get(id);
        if (!v || v->text) return false;
        out = static_cast<T>(mwb_figure(*v));
        return true;
    }
    // Takes the number as stored and ignores its scale, as suits times, process ids and counts.
    template <typename T>
    bool Integer(int id, T &out) const {
        const MwbValue *v = Get(id);
        if (!v || v->text) return false;
        out = static_cast<T>(v->number);
        return true;
    }
    bool Text(int id, std::string &out) const {
        const MwbValue *v = Get(id);
        if (!v || !v->text) return false;
        out = v->words;
        return true;
    }

  private:
    const MwbRecord &r_;
};

MwDataContext &mwOpenMWDataContext() {
    // The log's names and window are copied only when the context is made. An existing context
    // would keep the values of an earlier log, so it has to be closed before another log is read.
    if (!st_ctx) {
        st_ctx = std::make_unique<MwDataContext>();
        const MwBasicData &b = st_basic_data;
        st_ctx->node_name = b.node_name.substr(0, 256);
        st_ctx->file_name = b.path.substr(0, 512);
        st_ctx->window_start = b.window_start;
        st_ctx->window_end = b.window_end;
        st_ctx->gmt_offset = static_cast<std::int32_t>(b.gmt_offset);
        st_ctx->summer_time = b.summer_time;
    }
    return *st_ctx;
}

// A value scaled as a size in MB: divided by 1000 times its scale.
float mwb_megabytes(const MwbValue &v) {
    // The number 2048000 with scale 1 gives 2048.
    return v.scale > 0 ? static_cast<float>(static_cast<double>(v.number) / (1000.0 * v.scale))
                       : static_cast<float>(v.number);
}

void mwb_store_config(MwDataContext &ctx, const MwbFields &f) {
    // Several configuration records merge into one node: a field present in a later record
    // replaces the earlier value and the others stay.
    const bool had = ctx.node != nullptr;
    if (!had) ctx.node = std::make_unique<MwNodeRecord>();
    MwNodeRecord &n = *ctx.node;
    bool kept = false;
    kept |= f.Integer(10006, n.time);
    kept |= f.Text(13010, n.host_name);
    kept |= f.Text(13011, n.version);
    if (const MwbValue *v = f.Get(13012); v && !v->text) {
        n.number = std::to_string(v->number);
        kept = true;
    }
    kept |= f.Text(13013, n.os_name);
    std::string release, version;
    const bool has_release = f.Text(13014, release);
    const bool has_version = f.Text(13015, version);
    kept |= has_release || has_version;
    kept |= f.Text(13016, n.os_text);
    kept |= f.Integer(13017, n.cpu_count);
    if (const MwbValue *v = f.Get(13301); v && !v->text) {
        n.memory_size = mwb_megabytes(*v);
        kept = true;
    }
    if (const MwbValue *v = f.Get(13020); v && !v->text) {
        ctx.buffer_cache_avail = mwb_megabytes(*v);
        kept = true;
    }
    if (!kept) {
        // A node made for a record that held none of these fields is removed again, because other
        // code takes a non-null node to mean that a configuration was read.
        if (!had) ctx.node.reset();
        return;
    }
    if (has_release || has_version) n.description = release + " " + version;
    n.interval = MW_INTERVAL;
    // The record's time marks the end of its interval, so the first interval starts one
    // MW_INTERVAL earlier.
    n.first_interval = n.time - MW_INTERVAL;
}

void mwb_store_global(MwDataContext &ctx, const MwbFields &f, std::time_t t) {
    MwCpuRecord cpu;
    cpu.time = t;
    f.Figure(10111, cpu.t10111);
    f.Figure(10113, cpu.t10113);
    f.Figure(10115, cpu.t10115);
    f.Figure(10117, cpu.t10117);
    f.Figure(10119, cpu.t10119);
    f.Figure(10121, cpu.t10121);
    f.Figure(10123, cpu.t10123);
    f.Figure(10127, cpu.t10127);
    ctx.cpus.push_back(cpu);
    // There is one metric record per context, overwritten by each global record, while the CPU
    // records accumulate. After the pass it holds the time of the last global record stored.
    if (!ctx.metric) ctx.metric = std::make_unique<MwMetricRecord>();
    MwMetricRecord &m = *ctx.metric;
    m.time = t;
    if (!ctx.node) return;   // the memory figures need the node's memory size
    double a = 0, b = 0, c = 0;
    f.Figure(10320, a);
    f.Figure(10310, b);
    f.Figure(10321, c);
    const double M = ctx.node->memory_size;
    const double B = ctx.buffer_cache_avail;
    m.m10320 = (a * M - B) / 100.0;
    m.buffer_cache = B / 100.0;
    // The value is taken as a percentage of the node's memory: 25 with a memory size of 2048 gives
    // 512.
    m.m10310 = b * M / 100.0;
    m.m10321 = c * M / 100.0;
}

// HP-UX disk names become c0t<n>d0 with n the number after the first '.'.
std::string mwb_hpux_disk(const std::string &name) {
    // from_chars stops at the first character that is not a digit, so 52.6.0 gives c0t6d0. Without
    // a dot or a digit after it, n stays 0 and the name becomes c0t0d0.
    int n = 0;
    const auto dot = name.find('.');
    if (dot != std::string::npos) {
        const char *p = name.c_str() + dot + 1;
        std::from_chars(p, name.c_str() + name.size(), n);
    }
    return "c0t" + std::to_string(n) + "d0";
}

void mwb_store_disk(MwDataContext &ctx, const MwbFields &f, std::time_t t) {
    MwDiskRecord d;
    d.time = t;
    f.Text(14012, d.name);
    // Turns an interval total into a rate per second and then applies the scale. With an interval
    // of 300 seconds, 6000 at scale 10 gives 2. An absent field leaves the output unchanged. The
    // two figures read below are scaled but not divided by the interval.
    auto rate = [&](int id, float &out) {
        if (const MwbValue *v = f.Get(id); v && !v->text) {
            const double per_second = static_cast<double>(v->number) / MW_INTERVAL;
            out = static_cast<float>(v->scale > 0 ? per_second / v->scale : per_second);
        }
    };
    rate(14224, d.r14224);
    rate(14226, d.r14226);
    rate(14255, d.r14255);
    f.Figure(14297, d.v14297);
    f.Figure(14298, d.v14298);
    // The name is rewritten only if a configuration record naming the system was stored before
    // this disk record.
    if (ctx.node && ctx.node->os_name == "HP-UX") d.name = mwb_hpux_disk(d.name);
    ctx.disks.push_back(std::move(d));
}

void mwb_store_process(MwDataContext &ctx, const MwbFields &f, std::time_t t) {
    MwProcessRecord p;
    p.time = t;
    f.Text(12012, p.command);
    f.Text(12016, p.user_name);
    f.Text(12014, p.t12014);
    f.Integer(12010, p.pid);
    f.Integer(12013, p.ppid);
    f.Integer(12017, p.priority);
    f.Figure(12007, p.f12007);
    f.Figure(12102, p.f12102);
    f.Figure(12111, p.f12111);
    f.Figure(12113, p.f12113);
    f.Figure(12230, p.f12230);
    f.Figure(12232, p.f12232);
    f.Figure(12315, p.f12315);
    f.Figure(12316, p.f12316);
    // The two sizes are taken unscaled, unlike the figures above them.
    f.Integer(12310, p.rss);
    f.Integer(12311, p.vss);
    ctx.processes.push_back(std::move(p));
}

void mwb_store_lvol(MwDataContext &ctx, const MwbFields &f, std::time_t t) {
    MwLvolRecord l;
    l.time = t;
    f.Text(15026, l.name);
    f.Figure(15282, l.v15282);
    f.Figure(15284, l.v15284);
    ctx.lvols.push_back(std::move(l));
}

int mwStoreRecord(int type, const MwbRecord &record) {
    MwDataContext &ctx = mwOpenMWDataContext();
    const MwbFields f(record);
    // Configuration records are stored whatever their time, since they describe the node and not
    // an interval.
    if (type == MWB_CONFIG) {
        mwb_store_config(ctx, f);
        return MW_OK;
    }
    // Data records are kept when their own time lies in the window.
    MwBasicData &b = st_basic_data;
    std::time_t t = 0;
    // This is the time field in the body, not the time in the head that ReadRecord counted by. A
    // record without the field is dropped.
    if (!f.Integer(10006, t) || t < b.window_start || t > b.window_end) return MW_OK;
    // earliest starts at the window's end and latest at its start, so the first record stored sets
    // both.
    b.earliest = std::min(b.earliest, t);
    b.latest = std::max(b.latest, t);
    switch (type) {
    case 1:
    case 101: mwb_store_global(ctx, f, t); break;
    case 3: mwb_store_process(ctx, f, t); break;
    case 7:
    case 107: mwb_store_disk(ctx, f, t); break;
    case 8:
    case 108: mwb_store_lvol(ctx, f, t); break;
    default: break;
    }
    return MW_OK;
}

// --- Report ---------------------------------------------------------------------------------

int mwProcessErrors(int result, bool file_read) {
    MwBasicData &b = st_basic_data;
    // Damage and unsupported types keep their own result because their message names the place or
    // the type. Otherwise the basic pass is judged by what it collected, so a log that ends before
    // a node name appears is reported even though reading went well.
    if (file_read && result != MW_ERR_UNSUPPORTED && result != MW_ERR_DAMAGED) {
        if (b.mode == 1) {
            result = mwProcessCheckBasicData();
        } else {
            if (b.count == 0 && result != MW_ERR_NO_CONFIG) result = MW_ERR_NO_DATA;
            if (result == MW_ERR_NO_DATA && b.count > 0) result = MW_OK;
        }
    }
    // Results of zero or more are successes, including the 0 for the end of the log. What remains
    // below zero selects a message.
    if (result >= 0) result = MW_OK;
    const char *path = b.path.c_str();
    switch (result) {
    case MW_OK: break;
    case MW_ERR_VERSION: LibMessage("MW_VERSION", b.version.empty() ? "Unknown" : b.version.c_str(), path); break;
    case MW_ERR_NOOPEN: LibMessage("NOOPEN", path); break;
    case MW_ERR_NOPATH: LibMessage("NOREAD", "(no file name)"); break;
    case MW_ERR_UNSUPPORTED: {
        const int type = b.unsupported_type;
        const char *name = type >= 0 && type < kMwbClassNames ? mw_class_names[type] : "UNKNOWN";
        const std::string what = std::string(name) + " (" + std::to_string(type) + ")";
        LibMessage("MW_LOG_UNSUPPORTED", path, what.c_str());
        break;
    }
    case MW_ERR_BASIC: LibMessage("MW_BASIC_DATA", path); break;
    case MW_ERR_NO_DATA: LibMessage("NO_DATA_IN_INTERVAL"); break;
    case MW_ERR_NO_CONFIG: LibMessage("NO_REC_DATA_IN_INTERVAL", "CONFIGURATION"); break;
    case MW_ERR_DAMAGED: LibMessage("MW_LOG_DAMAGED", path, b.damage.c_str()); break;
    default: LibMessage("MW_FILE_PROC", path); break;
    }
    return result;
}

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen does not lead to
// fclose.
struct MwbFileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};

std::time_t mwb_bound(const struct tm *t) {
    if (!t) return 0;
    // mktime normalises the structure it is given, so it works on a copy and the caller's stays as
    // it was. The time is read as local time.
    struct tm copy = *t;
    return std::mktime(&copy);
}

}  // namespace

// Null if no record has reached the store. The pointer ends with mwCloseMWDataContext, which also
// runs when a later read fails, so callers should not keep it across another read.
const MwDataContext *mwGetDataContext() { return st_ctx.get(); }
const MwBasicData &mwGetBasicData() { return st_basic_data; }

int mwCloseMWDataContext() {
    if (!st_ctx) return 0;
    st_ctx.reset();
    return 1;
}

// Mode 1 is the basic pass and ignores begin and end; other modes run the full pass. The full pass
// relies on the version, node name and section ends in st_basic_data, so a basic pass over the
// same log must come first. Returns 1 on success; on failure it gives a message, closes the
// context and returns 0.
int mwGetFileDataAll(const char *path, int mode, const struct tm *begin, const struct tm *end) {
    MwBasicData &b = st_basic_data;
    b.mode = mode == 1 ? 1 : 0;
    b.damage.clear();
    int result = MW_OK;
    bool file_read = false;
    std::unique_ptr<std::FILE, MwbFileCloser> file;
    if (!path || !*path) {
        result = MW_ERR_NOPATH;
        b.path.clear();
    } else {
        // The kept path is shortened for messages and the context, while the file is opened by the
        // full one.
        b.path = std::string(path).substr(0, 1024);
        file.reset(std::fopen(path, "rb"));
        if (!file) result = MW_ERR_NOOPEN;
    }
    if (result == MW_OK) {
        b.window_start = b.mode == 1 ? 0 : mwb_bound(begin);
        b.window_end = b.mode == 1 ? 0 : mwb_bound(end);
        b.earliest = b.window_end;
        b.latest = b.window_start;
        b.status = MW_OK;
        b.unsupported_type = 0;
        b.count = 0;
        // Only the basic pass clears these values. Clearing them before a full pass would lose the
        // section ends that its skipping needs.
        if (b.mode == 1) {
            b.first_time = 0;
            b.gmt_offset = -18000;
            b.summer_time = 0;
            b.version.clear();
            b.node_name.clear();
            std::fill(std::begin(b.section_end), std::end(b.section_end), 0);
            b.sections = 0;
        }
        std::int64_t size = 0;
        // If the end cannot be found, the size is not positive and Run refuses the file before
        // reading anything.
        if (std::fseek(file.get(), 0, SEEK_END) == 0) size = std::ftell(file.get());
        std::rewind(file.get());
        MwbPass pass(file.get(), size);
        result = pass.Run();
        file_read = true;
        file.reset();
        // A bad status explains more than the result the loop ended with, except where damage or
        // an unsupported type was found.
        if (b.status != MW_OK && result != MW_ERR_DAMAGED && result != MW_ERR_UNSUPPORTED) result = b.status;
    }
    result = mwProcessErrors(result, file_read);
    if (result != MW_OK) {
        // Records stored before the failure are dropped too, so a caller does not see a partly
        // filled context.
        mwCloseMWDataContext();
        return 0;
    }
    return 1;
}

// node_room counts the closing NUL: with a room of 8 a longer name is cut to 7 characters. The
// outputs are written only on success, and first_time may be null.
int mwGetFileDataBasic(const char *path, char *node_name, std::size_t node_room, std::time_t *first_time) {
    if (!path || !node_name || node_room == 0) return 0;
    if (mwGetFileDataAll(path, 1, nullptr, nullptr) != 1) return 0;
    const std::string &node = st_basic_data.node_name;
    const std::size_t n = std::min(node.size(), node_room - 1);
    std::memcpy(node_name, node.data(), n);
    node_name[n] = '\0';
    if (first_time) *first_time = st_basic_data.first_time;
    return 1;
}

// Reads the log twice: the basic pass checks it and finds the section ends, then the full pass
// collects the requested window. The two time strings are only tested for being there; the window
// comes from start_time and end_time.
int mwProcessMWDataFile(DiCmdLine *request) {
    if (!request || !request->mwa_path || !request->start_time_str || !request->end_time_str ||
        !request->start_time || !request->end_time)
        return 0;
    if (mwGetFileDataAll(request->mwa_path, 1, nullptr, nullptr) != 1) return 0;
    const std::time_t start = LibMktime(request->start_time);
    const std::time_t end = LibMktime(request->end_time);
    struct tm begin_tm {}, end_tm {};
    // localtime_r also sets the daylight saving flag, so the mktime in mwb_bound comes back to the
    // same instant, even in the hour that is repeated when the clocks go back.
    localtime_r(&start, &begin_tm);
    localtime_r(&end, &end_tm);
    mwCloseMWDataContext();   // a fresh context for this log
    return mwGetFileDataAll(request->mwa_path, 0, &begin_tm, &end_tm);
}

// The export line layouts: one tokenizer per line kind and source system,
// each filling one record from the comma-separated fields of a line.
//
// Fields are split at commas, a run of commas counting as one, so an empty
// field is not seen. The line's end is not part of its last field. A line
// longer than the work buffer keeps only the fields that lie wholly within
// it. Numbers are read as decimals (a field without digits is 0); texts are
// cut to their member's room.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "mwa_convert.h"
#include "mwa_lines.h"

namespace {

// A field of the line being tokenized held a number its member cannot hold.
bool token_overflow = false;

enum TokenKind { TOKEN_INT, TOKEN_FLOAT, TOKEN_TEXT };

// Where a field goes in a record.
struct TokenSlot {
    TokenKind kind;
    std::size_t offset;
    // Only texts use the two sizes; the numeric slots set them to 0 and token_store does not look
    // at them.
    std::size_t room;     // bytes of a text member
    std::size_t maxChars; // characters a text keeps
};

// The member named must be a std::int64_t, and a float for TOKEN_F: token_store copies that many
// bytes to the offset without knowing the member's type.
#define TOKEN_I(R, m)                                                                                                  \
    TokenSlot { TOKEN_INT, offsetof(R, m), 0, 0 }
#define TOKEN_F(R, m)                                                                                                  \
    TokenSlot { TOKEN_FLOAT, offsetof(R, m), 0, 0 }
// The member must be a char array, as sizeof gives its room. A k below that room cuts the text
// earlier, as the 38 of cfg_03 does; token_text applies the smaller limit.
#define TOKEN_T(R, m, k)                                                                                               \
    TokenSlot { TOKEN_TEXT, offsetof(R, m), sizeof(R::m), k }
#define TOKEN_TB(R, m) TOKEN_T(R, m, sizeof(R::m) - 1)

// The fields of one line; field n (from 1) is at n - 1.
class TokenLine {
  public:
    explicit TokenLine(const char *line) {
        // The flag covers one line only. When mwa_read_config_hp tokenizes a line a second time,
        // this reset also drops an overflow that came from reading it with the wrong layout.
        token_overflow = false;
        std::string_view text = line ? line : "";
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
        if (text.size() > MWA_LINE_SIZE - 1) {
            // The search takes in one character more than may be kept. A comma at index
            // MWA_LINE_SIZE - 1 thus proves that the field before it is whole, and cutting there
            // leaves exactly MWA_LINE_SIZE - 1 characters. Without a comma in that range the line
            // has no whole field and becomes empty.
            const std::size_t cut = text.substr(0, MWA_LINE_SIZE).rfind(',');
            text = text.substr(0, cut == std::string_view::npos ? 0 : cut);
        }
        work_.assign(text);
        std::string_view rest = work_;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            const std::string_view piece = rest.substr(0, comma);
            // Skipping empty pieces moves the later fields down: in "PROC,100,,7" the 7 is field
            // 3, not 4. The field counts checked by the tokenizers are counts of non-empty fields.
            if (!piece.empty()) fields_.push_back(piece);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    int count() const { return static_cast<int>(fields_.size()); }
    bool has(int n) const { return n >= 1 && n <= count(); }
    // A missing field reads as an empty view, so an empty or null line simply fails the tag
    // comparison.
    std::string_view field(int n) const {
        return has(n) ? fields_[static_cast<std::size_t>(n - 1)] : std::string_view{};
    }

  private:
    // The views in fields_ point into this string. It must not change after the constructor, and a
    // copied or moved TokenLine could hold views into the other object's text; the tokenizers keep
    // one local object and pass it by reference.
    std::string work_;
    std::vector<std::string_view> fields_;
};

// Digits are read up to the first other character, so "12.7" gives 12. A number beyond 64 bits
// comes back as the nearest limit with the flag set, and read_into then drops the record.
std::int64_t token_int(std::string_view field) {
    const std::string s(field);
    // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would
    // otherwise count against this field.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (errno == ERANGE) token_overflow = true;
    return v;
}

float token_float(std::string_view field) {
    const std::string s(field);
    // The range is tested on the double, before narrowing. The texts "inf" and "nan", which strtod
    // accepts, are refused by the same test, while a value too small for a float passes and is not
    // flagged.
    const double v = std::strtod(s.c_str(), nullptr);
    // A value a float cannot hold (1e40) is refused, never turned into inf.
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
        token_overflow = true;
        return 0.0f;
    }
    return static_cast<float>(v);
}

void token_text(char *dest, std::size_t room, std::size_t maxChars, std::string_view field) {
    // Without this test, room - 1 would wrap round to a huge size.
    if (room == 0) return;
    const std::size_t n = std::min({field.size(), maxChars, room - 1});
    // Clearing the whole member first ends the text with a NUL, since n is at most room - 1, and
    // leaves no rest of a longer earlier text. It also means that the field must not lie inside
    // dest.
    std::memset(dest, 0, room);
    std::memcpy(dest, field.data(), n);
}

void token_store(void *record, const TokenSlot &slot, std::string_view field) {
    // The slot's offset counts from the start of the record, so the record must be of the type the
    // slot was built with; the void pointer hides a mix-up from the compiler.
    auto *at = static_cast<unsigned char *>(record) + slot.offset;
    switch (slot.kind) {
    case TOKEN_INT: {
        const std::int64_t v = token_int(field);
        std::memcpy(at, &v, sizeof v);
        break;
    }
    case TOKEN_FLOAT: {
        const float v = token_float(field);
        std::memcpy(at, &v, sizeof v);
        break;
    }
    case TOKEN_TEXT:
        token_text(reinterpret_cast<char *>(at), slot.room, slot.maxChars, field);
        break;
    }
}

// The common start of every line: tag, then the stamp (the line's time). 0
// when the tag differs or the stamp is missing; the record is then untouched
// (a wrong tag) or holds the tag alone.
template <typename R> bool token_head(const TokenLine &line, const char *tag, R *record) {
    // The whole field must equal the tag, blanks included. read_into depends on a foreign line
    // leaving the tag untouched: an empty tag tells it that the line is of another kind, not a
    // damaged one.
    if (!record || line.field(1) != tag) return false;
    token_text(record->tag, sizeof record->tag, sizeof record->tag - 1, line.field(1));
    if (!line.has(2)) return false;
    // The stamp goes through token_int, so one that is too large sets the overflow flag like any
    // other field.
    record->stamp = MwaStampToTime(token_int(line.field(2)));
    return true;
}

// ---- Global ----------------------------------------------------------------------

struct TokenGlobalRow {
    TokenSlot slot;
    // For example, gbl_08 is field 8 on HP-UX but field 7 on Solaris and AIX, because gbl_07 is in
    // the HP-UX layout alone.
    int hp, sun, aix; // field per source system, 0 none
};

#define TOKEN_GI(m) TOKEN_I(MWA_GLOBAL_RECORD, m)
#define TOKEN_GF(m) TOKEN_F(MWA_GLOBAL_RECORD, m)

// Fields 1 to 3 (tag, stamp, gbl_03) are stored before the table is used. The highest fields here
// are 73, 43 and 38 for HP-UX, Solaris and AIX, more than mwa_tokenize_global_hp requires. A new
// row must use TOKEN_GI or TOKEN_GF according to the member's type.
const TokenGlobalRow token_global_rows[] = {
    {TOKEN_GF(gbl_04), 4, 4, 4},    {TOKEN_GI(gbl_05), 5, 5, 5},    {TOKEN_GF(gbl_06), 6, 6, 6},
    {TOKEN_GF(gbl_07), 7, 0, 0},    {TOKEN_GF(gbl_08), 8, 7, 7},    {TOKEN_GF(gbl_09), 9, 8, 8},
    {TOKEN_GF(gbl_10), 10, 9, 0},   {TOKEN_GF(gbl_11), 11, 0, 0},   {TOKEN_GF(gbl_12), 12, 0, 0},
    {TOKEN_GF(gbl_13), 13, 0, 0},   {TOKEN_GF(gbl_14), 14, 10, 9},  {TOKEN_GF(gbl_15), 15, 0, 0},
    {TOKEN_GI(gbl_16), 16, 11, 0},  {TOKEN_GI(gbl_17), 17, 12, 10}, {TOKEN_GI(gbl_18), 18, 0, 0},
    {TOKEN_GI(gbl_19), 19, 0, 0},   {TOKEN_GI(gbl_20), 20, 0, 0},   {TOKEN_GI(gbl_21), 21, 0, 0},
    {TOKEN_GI(gbl_22), 22, 0, 0},   {TOKEN_GI(gbl_23), 23, 13, 11}, {TOKEN_GI(gbl_24), 24, 14, 12},
    {TOKEN_GI(gbl_25), 25, 15, 13}, {TOKEN_GI(gbl_26), 26, 0, 0},   {TOKEN_GI(gbl_27), 27, 0, 0},
    {TOKEN_GI(gbl_28), 28, 0, 14},  {TOKEN_GI(gbl_29), 29, 0, 15},  {TOKEN_GI(gbl_30), 30, 0, 0},
    {TOKEN_GI(gbl_31), 31, 0, 0},   {TOKEN_GI(gbl_32), 32, 16, 16}, {TOKEN_GI(gbl_33), 33, 17, 17},
    {TOKEN_GI(gbl_34), 34, 0, 0},   {TOKEN_GI(gbl_35), 35, 18, 18}, {TOKEN_GI(gbl_36), 36, 19, 19},
    {TOKEN_GI(gbl_37), 37, 0, 0},   {TOKEN_GF(gbl_38), 38, 20, 20}, {TOKEN_GF(gbl_39), 39, 21, 21},
    {TOKEN_GF(gbl_40), 40, 22, 22}, {TOKEN_GI(gbl_41), 41, 23, 23}, {TOKEN_GI(gbl_42), 42, 24, 0},
    {TOKEN_GF(gbl_43), 43, 0, 0},   {TOKEN_GF(gbl_44), 44, 25, 0},  {TOKEN_GI(gbl_45), 45, 26, 24},
    {TOKEN_GF(gbl_46), 46, 27, 0},  {TOKEN_GF(gbl_47), 47, 28, 25}, {TOKEN_GF(gbl_48), 48, 29, 26},
    {TOKEN_GI(gbl_49), 49, 30, 27}, {TOKEN_GI(gbl_50), 50, 31, 28}, {TOKEN_GI(gbl_51), 51, 0, 0},
    {TOKEN_GI(gbl_52), 52, 0, 0},   {TOKEN_GF(gbl_53), 53, 0, 0},   {TOKEN_GI(gbl_54), 54, 0, 0},
    {TOKEN_GI(gbl_55), 55, 0, 0},   {TOKEN_GI(gbl_56), 56, 32, 29}, {TOKEN_GI(gbl_57), 57, 33, 30},
    {TOKEN_GI(gbl_58), 58, 34, 0},  {TOKEN_GI(gbl_59), 59, 35, 31}, {TOKEN_GF(gbl_60), 60, 36, 32},
    {TOKEN_GF(gbl_61), 61, 37, 33}, {TOKEN_GF(gbl_62), 62, 38, 34}, {TOKEN_GF(gbl_63), 63, 39, 35},
    {TOKEN_GI(gbl_64), 64, 40, 36}, {TOKEN_GI(gbl_65), 65, 0, 0},   {TOKEN_GI(gbl_66), 66, 41, 37},
    {TOKEN_GI(gbl_67), 67, 0, 0},   {TOKEN_GI(gbl_68), 68, 0, 0},   {TOKEN_GI(gbl_69), 69, 0, 0},
    {TOKEN_GI(gbl_70), 70, 0, 0},   {TOKEN_GI(gbl_71), 71, 0, 0},   {TOKEN_GI(gbl_72), 72, 42, 0},
    {TOKEN_GI(gbl_73), 73, 43, 38},
};

// ---- Process -----------------------------------------------------------------------

struct TokenProcessRow {
    TokenSlot slot;
    // For example, prc_17 is field 17 on HP-UX and field 16 in the short layout, which has no
    // prc_16.
    int hp, short_; // HP-UX field; Solaris and AIX field (0 none)
};

#define TOKEN_PI(m) TOKEN_I(MWA_PROCESS_RECORD, m)
#define TOKEN_PT(m) TOKEN_TB(MWA_PROCESS_RECORD, m)

// The order of the rows does not matter (prc_19 stands after prc_23), since each row carries its
// own field numbers.
const TokenProcessRow token_process_rows[] = {
    {TOKEN_PI(prc_04), 4, 4},   {TOKEN_PI(prc_05), 5, 5},   {TOKEN_PI(prc_06), 6, 6},   {TOKEN_PT(prc_07), 7, 7},
    {TOKEN_PI(prc_08), 8, 8},   {TOKEN_PT(prc_09), 9, 9},   {TOKEN_PT(prc_10), 10, 10}, {TOKEN_PT(prc_11), 11, 11},
    {TOKEN_PI(prc_12), 12, 12}, {TOKEN_PT(prc_13), 13, 13}, {TOKEN_PT(prc_14), 14, 14}, {TOKEN_PI(prc_15), 15, 15},
    {TOKEN_PI(prc_16), 16, 0},  {TOKEN_PI(prc_17), 17, 16}, {TOKEN_PI(prc_18), 18, 17}, {TOKEN_PI(prc_20), 20, 0},
    {TOKEN_PI(prc_21), 21, 0},  {TOKEN_PI(prc_22), 22, 0},  {TOKEN_PI(prc_23), 23, 0},  {TOKEN_PI(prc_19), 19, 0},
    {TOKEN_PI(prc_24), 24, 18}, {TOKEN_PI(prc_25), 25, 0},  {TOKEN_PI(prc_26), 26, 0},  {TOKEN_PI(prc_27), 27, 0},
    {TOKEN_PI(prc_28), 28, 19}, {TOKEN_PI(prc_29), 29, 0},  {TOKEN_PI(prc_30), 30, 0},  {TOKEN_PI(prc_31), 31, 0},
    {TOKEN_PI(prc_32), 32, 0},  {TOKEN_PI(prc_33), 33, 0},  {TOKEN_PI(prc_34), 34, 0},  {TOKEN_PI(prc_35), 35, 0},
    {TOKEN_PI(prc_36), 36, 20}, {TOKEN_PI(prc_37), 37, 21}, {TOKEN_PI(prc_38), 38, 22}, {TOKEN_PI(prc_39), 39, 23},
    {TOKEN_PI(prc_40), 40, 24}, {TOKEN_PI(prc_41), 41, 0},  {TOKEN_PI(prc_42), 42, 0},  {TOKEN_PI(prc_43), 43, 0},
    {TOKEN_PI(prc_44), 44, 0},  {TOKEN_PI(prc_45), 45, 0},  {TOKEN_PI(prc_46), 46, 0},  {TOKEN_PI(prc_47), 47, 0},
    {TOKEN_PI(prc_48), 48, 0},  {TOKEN_PI(prc_49), 49, 0},  {TOKEN_PI(prc_50), 50, 0},  {TOKEN_PI(prc_51), 51, 0},
    {TOKEN_PI(prc_52), 52, 0},  {TOKEN_PI(prc_53), 53, 0},  {TOKEN_PI(prc_54), 54, 0},  {TOKEN_PI(prc_55), 55, 0},
    {TOKEN_PI(prc_56), 56, 0},  {TOKEN_PI(prc_57), 57, 0},  {TOKEN_PI(prc_58), 58, 0},  {TOKEN_PI(prc_59), 59, 0},
    {TOKEN_PI(prc_60), 60, 0},  {TOKEN_PI(prc_61), 61, 0},  {TOKEN_PI(prc_62), 62, 0},
};

// Fills what the line has and judges its length last, so a return of 0 can leave a partly filled
// record. The caller has to look at the result before using it.
int token_process(const char *line_text, MWA_PROCESS_RECORD *record, bool hp) {
    const TokenLine line(line_text);
    if (!token_head(line, "PROC", record)) return 0;
    if (!line.has(3)) return 0;
    record->prc_03 = token_int(line.field(3));
    for (const TokenProcessRow &row : token_process_rows) {
        const int n = hp ? row.hp : row.short_;
        if (n > 0 && line.has(n)) token_store(record, row.slot, line.field(n));
    }
    // 62 and 24 are the highest fields of the two columns, so a line passes only when each member
    // of its layout was given a field. Further fields are ignored.
    return line.count() >= (hp ? 62 : 24) ? 1 : 0;
}

// A run of fields from `first` into the slots, in order; the number of
// slots filled.
template <std::size_t N> int token_run(void *record, const TokenLine &line, int first, const TokenSlot (&slots)[N]) {
    int filled = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const int n = first + static_cast<int>(i);
        // Fields are numbered without gaps, so once one is missing the later ones are missing too.
        if (!line.has(n)) break;
        token_store(record, slots[i], line.field(n));
        ++filled;
    }
    return filled;
}

// A line of one layout for every system: fields 3 on into the slots; 1 when
// the last slot was filled.
template <typename R, std::size_t N>
int token_fixed(const char *text, const char *tag, R *record, const TokenSlot (&slots)[N]) {
    // The slots start at field 3, so a line needs N + 2 fields: with six slots, eight. Extra
    // fields at the end do no harm.
    const TokenLine line(text);
    if (!token_head(line, tag, record)) return 0;
    return token_run(record, line, 3, slots) == static_cast<int>(N) ? 1 : 0;
}

// A sign, a blank or an empty text does not count as digits: "12" passes, "-1" and "sd3" do not.
bool token_digits(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

// Tells of the last TokenLine built, whatever its kind, so it must be asked before another line is
// tokenized. read_into asks right after its tokenizer, and read_window asks again to choose the
// wording of its warning.
bool MwaTokenOverflow() { return token_overflow; }

int mwa_tokenize_global_hp(MWA_CONTEXT *ctx, const char *line_text, MWA_GLOBAL_RECORD *record) {
    const TokenLine line(line_text);
    if (!token_head(line, "GLOB", record)) return 0;
    // Without a context the line is read in the HP-UX layout.
    const int platform = ctx ? ctx->platform : MWA_PLATFORM_HPUX;
    if (ctx && ctx->verbose) {
        const std::time_t t = static_cast<std::time_t>(record->stamp);
        char text[32] = "";
        // ctime_r writes local time and its own newline, 26 bytes with the NUL for a four-digit
        // year.
        ctime_r(&t, text);
        std::printf(" Process Interval:  date %ld  TZ = %d  %s\n", static_cast<long>(record->stamp), ctx->gmtOffset,
                    text);
    }
    if (!line.has(3)) return 0;
    record->gbl_03 = token_int(line.field(3));
    // For another platform value there is no column to choose: the record holds tag, stamp and
    // gbl_03 and still counts as read.
    if (platform != MWA_PLATFORM_HPUX && platform != MWA_PLATFORM_SUN && platform != MWA_PLATFORM_AIX) return 1;
    for (const TokenGlobalRow &row : token_global_rows) {
        const int n = platform == MWA_PLATFORM_HPUX ? row.hp : platform == MWA_PLATFORM_SUN ? row.sun : row.aix;
        if (n > 0 && line.has(n)) token_store(record, row.slot, line.field(n));
    }
    // The fields after these counts are optional: gbl_70 to gbl_73 on HP-UX, gbl_72 and gbl_73 on
    // Solaris, gbl_73 on AIX. A line of 69 fields on HP-UX is therefore accepted, with those four
    // members left as they were.
    const int needed = platform == MWA_PLATFORM_HPUX ? 69 : platform == MWA_PLATFORM_SUN ? 41 : 37;
    return line.count() >= needed ? 1 : 0;
}

int mwa_tokenize_process_hp(MWA_CONTEXT *, const char *line, MWA_PROCESS_RECORD *record) {
    return token_process(line, record, true);
}

// Solaris and AIX lines share the short layout, so a change to that column of token_process_rows
// affects both.
int mwa_tokenize_process_sun(MWA_CONTEXT *, const char *line, MWA_PROCESS_RECORD *record) {
    return token_process(line, record, false);
}

int mwa_tokenize_process_aix(MWA_CONTEXT *, const char *line, MWA_PROCESS_RECORD *record) {
    return token_process(line, record, false);
}

// Field 4 is either a number with the name behind it or the name itself, so later positions are
// counted from where the name was found. Only dsk_03 has a fixed place after the stamp.
int mwa_tokenize_disk_hp(MWA_CONTEXT *, const char *line_text, MWA_DISK_RECORD *record, int platform) {
    using R = MWA_DISK_RECORD;
    const TokenLine line(line_text);
    if (!token_head(line, "DISK", record)) return 0;
    if (!line.has(3)) return 0;
    record->dsk_03 = token_int(line.field(3));
    // Takes the platform constants to run from MWA_PLATFORM_HPUX to MWA_PLATFORM_SUN. A value
    // outside gives a record without name or counters, but returns 1.
    if (platform < MWA_PLATFORM_HPUX || platform > MWA_PLATFORM_SUN) return 1;
    if (!line.has(4)) return 0;
    const std::string_view f4 = line.field(4);
    // Each system is told by the look of its names: on HP-UX a name has a dot, on Solaris it is
    // not digits alone, and on AIX it contains "dev". For example, "3" on HP-UX is a number and
    // the name is field 5, while "8/0.5.0" is itself the name.
    const bool numbered = platform == MWA_PLATFORM_HPUX  ? f4.find('.') == std::string_view::npos
                          : platform == MWA_PLATFORM_SUN ? token_digits(f4)
                                                         : f4.find("dev") == std::string_view::npos;
    int n = 4;
    // Without a number dsk_04 is left as it was, and the name is read from field 4.
    if (numbered) {
        record->dsk_04 = token_int(f4);
        n = 5;
    }
    if (!line.has(n)) return 0;
    token_text(record->dsk_05, sizeof record->dsk_05, 38, line.field(n));
    // A disk without a name (blanks only) cannot be told from the others.
    if (std::strspn(record->dsk_05, " ") == std::strlen(record->dsk_05)) return 0;
    ++n;
    if (platform == MWA_PLATFORM_HPUX) {
        if (!line.has(n)) return 0;
        token_text(record->dsk_06, sizeof record->dsk_06, 38, line.field(n));
        static const TokenSlot counters[] = {
            TOKEN_I(R, dsk_07), TOKEN_I(R, dsk_08), TOKEN_I(R, dsk_09), TOKEN_I(R, dsk_10), TOKEN_I(R, dsk_11),
            TOKEN_I(R, dsk_12), TOKEN_I(R, dsk_13), TOKEN_I(R, dsk_14), TOKEN_I(R, dsk_15), TOKEN_I(R, dsk_16),
            TOKEN_I(R, dsk_17), TOKEN_I(R, dsk_18), TOKEN_I(R, dsk_19), TOKEN_I(R, dsk_20)};
        // With a number the name is field 5, dsk_06 is field 6 and the counters are fields 7 to
        // 20; without one everything lies one field lower and 19 fields are enough.
        return token_run(record, line, n + 1, counters) == 14 ? 1 : 0;
    }
    if (platform == MWA_PLATFORM_SUN) {
        // The name ends at its first blank; a long one keeps its head and tail.
        if (char *blank = std::strchr(record->dsk_05, ' ')) *blank = '\0';
        // The copy is needed because token_text clears dsk_05 before it writes the shortened name.
        const std::string name = record->dsk_05;
        if (name.size() > 28) {
            // Keeps the first 12 characters, a "*" and what follows the 28th: a name of 38
            // characters becomes 12 + 1 + 10 = 23 long.
            const std::string shorter = name.substr(0, 12) + "*" + name.substr(28);
            token_text(record->dsk_05, sizeof record->dsk_05, 38, shorter);
        }
    }
    // Solaris and AIX lines have five counters, and the last two go to dsk_18 and dsk_19. With a
    // numbered disk they are fields 6 to 10, otherwise 5 to 9; the HP-UX members between them are
    // not written.
    static const TokenSlot counters[] = {TOKEN_I(R, dsk_07), TOKEN_I(R, dsk_08), TOKEN_I(R, dsk_09), TOKEN_I(R, dsk_18),
                                         TOKEN_I(R, dsk_19)};
    return token_run(record, line, n, counters) == 5 ? 1 : 0;
}

int mwa_tokenize_config_hp(MWA_CONTEXT *ctx, const char *line_text, MWA_CONFIG_RECORD *record) {
    using R = MWA_CONFIG_RECORD;
    const TokenLine line(line_text);
    // Does not use token_head, because a configuration line without a stamp is still accepted. A
    // return of 0 means a wrong tag or no record.
    if (!record || line.field(1) != "CONF") return 0;
    token_text(record->tag, sizeof record->tag, sizeof record->tag - 1, line.field(1));
    if (line.has(2)) record->stamp = MwaStampToTime(token_int(line.field(2)));
    // Fields 3 to 17 are the same for each system. cfg_06, field 6, is among them, so
    // mwa_read_config_hp can take the system from it even when the line was read with the wrong
    // layout, and then read the line again.
    static const TokenSlot common[] = {
        TOKEN_T(R, cfg_03, 38), TOKEN_TB(R, cfg_04), TOKEN_I(R, cfg_05), TOKEN_TB(R, cfg_06), TOKEN_TB(R, cfg_07),
        TOKEN_TB(R, cfg_08),    TOKEN_TB(R, cfg_09), TOKEN_I(R, cfg_10), TOKEN_I(R, cfg_11),  TOKEN_TB(R, cfg_12),
        TOKEN_I(R, cfg_13),     TOKEN_I(R, cfg_14),  TOKEN_I(R, cfg_15), TOKEN_I(R, cfg_16),  TOKEN_I(R, cfg_17)};
    // A short line keeps the fields it has and is not refused, unlike the other kinds. The
    // system's own part starts at field 18 and needs all 15 before it.
    if (token_run(record, line, 3, common) < 15) return 1;
    const int platform = ctx ? ctx->platform : MWA_PLATFORM_HPUX;
    if (platform == MWA_PLATFORM_HPUX) {
        static const TokenSlot hp[] = {TOKEN_I(R, cfg_18),  TOKEN_I(R, cfg_19), TOKEN_I(R, cfg_20),
                                       TOKEN_I(R, cfg_21),  TOKEN_I(R, cfg_22), TOKEN_TB(R, cfg_23),
                                       TOKEN_TB(R, cfg_24), TOKEN_TB(R, cfg_25)};
        token_run(record, line, 18, hp);
    } else if (platform == MWA_PLATFORM_AIX || platform == MWA_PLATFORM_SUN) {
        // Here cfg_23 and cfg_24 are fields 20 and 21, where HP-UX has cfg_20 and cfg_21; the
        // HP-UX layout puts them at fields 23 and 24.
        static const TokenSlot other[] = {TOKEN_I(R, cfg_18), TOKEN_I(R, cfg_19), TOKEN_TB(R, cfg_23),
                                          TOKEN_TB(R, cfg_24)};
        token_run(record, line, 18, other);
    }
    return 1;
}

int mwa_tokenize_network_hp(MWA_CONTEXT *, const char *line, MWA_NETWORK_RECORD *record) {
    using R = MWA_NETWORK_RECORD;
    // Six slots, so the line must have at least 8 fields.
    static const TokenSlot slots[] = {TOKEN_I(R, net_03), TOKEN_TB(R, net_04), TOKEN_I(R, net_05),
                                      TOKEN_I(R, net_06), TOKEN_I(R, net_07),  TOKEN_I(R, net_08)};
    return token_fixed(line, "NETS", record, slots);
}

int mwa_tokenize_volume_hp(MWA_CONTEXT *, const char *line, MWA_VOLUME_RECORD *record) {
    using R = MWA_VOLUME_RECORD;
    static const TokenSlot slots[] = {TOKEN_I(R, vol_03), TOKEN_TB(R, vol_04), TOKEN_TB(R, vol_05),
                                      TOKEN_I(R, vol_06), TOKEN_I(R, vol_07),  TOKEN_I(R, vol_08)};
    return token_fixed(line, "VOLS", record, slots);
}

int mwa_tokenize_volume_sun(MWA_CONTEXT *, const char *line, MWA_VOLUME_RECORD *record) {
    using R = MWA_VOLUME_RECORD;
    // Field 5 goes straight to vol_08: the Solaris line has no vol_05 to vol_07, and 5 fields make
    // it whole. The tag is the same as on HP-UX, so the caller must choose the layout by platform.
    static const TokenSlot slots[] = {TOKEN_I(R, vol_03), TOKEN_TB(R, vol_04), TOKEN_I(R, vol_08)};
    return token_fixed(line, "VOLS", record, slots);
}

int mwa_tokenize_cpu_hp(MWA_CONTEXT *, const char *line, MWA_CPU_RECORD *record) {
    using R = MWA_CPU_RECORD;
    static const TokenSlot slots[] = {TOKEN_I(R, cpu_03), TOKEN_I(R, cpu_04), TOKEN_F(R, cpu_05), TOKEN_F(R, cpu_06)};
    // The tag has a blank as its fourth character and is compared exactly; a first field of "CPU"
    // alone would be taken for another kind of line.
    return token_fixed(line, "CPU ", record, slots);
}

// Takes only tag, stamp and app_03; fields from the fourth on are not read, so three fields are
// enough for a return of 1.
int mwa_tokenize_app_hp(MWA_CONTEXT *, const char *line_text, MWA_APP_RECORD *record) {
    const TokenLine line(line_text);
    if (!token_head(line, "APPL", record)) return 0;
    if (!line.has(3)) return 0;
    record->app_03 = token_int(line.field(3));
    return 1;
}

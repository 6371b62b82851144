// The helpers every model and class report section uses.
#include "report_print.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cs_session.h"
#include "di_refdb.h"
#include "lib_message.h"
#include "lib_settings.h"

namespace rpt {

namespace {

// One conversion formatted by printf with its own specification, appended.
template <typename Value>
void print_one(std::string &out, const char *spec, Value value) {
    char room[128];
    const int size = std::snprintf(room, sizeof room, spec, value);
    if (size <= 0) return;
    if (static_cast<std::size_t>(size) < sizeof room) {
        out.append(room, static_cast<std::size_t>(size));
        return;
    }
    std::vector<char> big(static_cast<std::size_t>(size) + 1);
    std::snprintf(big.data(), big.size(), spec, value);
    out.append(big.data(), static_cast<std::size_t>(size));
}

// One parsed conversion: its flags, width and precision (-1 when not
// given), length modifier and conversion letter.
struct PrintSpec {
    std::string flags;
    int width = -1;
    int precision = -1;
    std::string length;
    char conversion = '\0';
    // No flag but '-': what the formatting done here covers; any other
    // flag goes to printf.
    bool plain() const { return flags.find_first_not_of('-') == std::string::npos; }
    bool left() const { return !flags.empty(); }
    // The printf specification, with the precision `p` in place of its own
    // when p >= 0 and without the length modifier unless `with_length`.
    std::string Printf(int p, bool with_length) const {
        std::string spec = "%" + flags;
        if (width >= 0) spec += std::to_string(width);
        const int shown = p >= 0 ? p : precision;
        if (shown >= 0) {
            spec += '.';
            spec += std::to_string(shown);
        }
        if (with_length) spec += length;
        spec += conversion;
        return spec;
    }
};

// `text` in the conversion's field: blanks before it, or after it with '-'.
void print_field(std::string &out, const PrintSpec &s, const char *text, std::size_t n) {
    const std::size_t pad = s.width > 0 && static_cast<std::size_t>(s.width) > n ? s.width - n : 0;
    if (!s.left()) out.append(pad, ' ');
    out.append(text, n);
    if (s.left()) out.append(pad, ' ');
}

// `value` at `p` decimals when it lies within a quarter of a unit of its
// last decimal of a whole number of such units, as nearly every figure does
// (most are rounded to their decimals before they are printed): the digits
// of that number, which is what rounding the binary value gives, since the
// product value * 10^p is off the exact one by far less than the quarter
// left to the nearest tie. False (nothing written) for any other value, or
// when a fitted field cannot hold it at `p` decimals.
bool print_fixed_near(std::string &out, int width, bool left, double value, int p, bool fitted) {
    static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (p < 0 || p > 9) return false;
    const double scaled = value * kScale[p];
    if (!(std::fabs(scaled) < 0x1p40)) return false;
    const double whole = std::nearbyint(scaled);
    if (!(std::fabs(scaled - whole) <= 0.25)) return false;
    char digits[32];
    const auto made = std::to_chars(digits, digits + sizeof digits, static_cast<unsigned long long>(std::fabs(whole)));
    const auto count = static_cast<std::size_t>(made.ptr - digits);
    const auto decimals = static_cast<std::size_t>(p);
    // The digits with as many zeros before them as put one before the point.
    const std::size_t zeros = count <= decimals ? decimals + 1 - count : 0;
    char room[48];
    std::size_t n = 0;
    if (std::signbit(value)) room[n++] = '-';
    const std::size_t units = zeros + count - decimals;   // digits before the point
    for (std::size_t i = 0; i < zeros + count; ++i) {
        if (i == units) room[n++] = '.';
        room[n++] = i < zeros ? '0' : digits[i - zeros];
    }
    if (fitted && n > static_cast<std::size_t>(width) && p > 0) return false;
    const std::size_t pad = width > 0 && static_cast<std::size_t>(width) > n ? width - n : 0;
    char field[64];   // the blanks and the figure, added in one piece when they fit
    if (pad + n <= sizeof field) {
        const std::size_t at = left ? 0 : pad;
        std::memcpy(field + at, room, n);
        std::memset(field + (left ? n : 0), ' ', pad);
        out.append(field, pad + n);
        return true;
    }
    if (!left) out.append(pad, ' ');
    out.append(room, n);
    if (left) out.append(pad, ' ');
    return true;
}

// A fixed-point conversion. With a width and a precision, a number its
// field cannot hold gives up decimals (down to none) rather than push the
// columns after it to the right. A finite value with no flag but '-' is
// written by std::to_chars, which rounds the binary value exactly as
// printf's %.<precision>f does; anything else by printf itself.
void print_fixed(std::string &out, const PrintSpec &s, double value) {
    const bool fitted = s.width > 0 && s.precision > 0;
    const int from = s.precision >= 0 ? s.precision : 6;
    if (s.plain() && std::isfinite(value) && from <= 60) {
        if (print_fixed_near(out, s.width, s.left(), value, from, fitted)) return;
        char room[400];   // room for any double with 60 decimals
        for (int p = from; p >= 0; --p) {
            const auto made = std::to_chars(room, room + sizeof room, value, std::chars_format::fixed, p);
            if (made.ec != std::errc()) break;
            const auto n = static_cast<std::size_t>(made.ptr - room);
            if (fitted && n > static_cast<std::size_t>(s.width) && p > 0) continue;
            print_field(out, s, room, n);
            return;
        }
    }
    for (int p = fitted ? s.precision : -1;; --p) {
        const std::size_t at = out.size();
        print_one(out, s.Printf(p, false).c_str(), value);
        if (!fitted || p == 0 || out.size() - at <= static_cast<std::size_t>(s.width)) return;
        out.resize(at);
    }
}

// A signed integer, `narrow` when it came as an int (h and hh ones go to
// printf, which narrows them further).
void print_integer(std::string &out, const PrintSpec &s, long long value, bool narrow) {
    if (!s.plain() || s.precision >= 0 || s.length == "h" || s.length == "hh") {
        if (narrow)
            print_one(out, s.Printf(-1, true).c_str(), static_cast<int>(value));
        else
            print_one(out, s.Printf(-1, true).c_str(), value);
        return;
    }
    char room[32];
    const auto made = std::to_chars(room, room + sizeof room, value);
    print_field(out, s, room, static_cast<std::size_t>(made.ptr - room));
}

void print_text(std::string &out, const PrintSpec &s, const char *text) {
    if (!text || !s.plain()) {
        print_one(out, s.Printf(-1, true).c_str(), text);
        return;
    }
    const std::size_t n = s.precision >= 0 ? strnlen(text, static_cast<std::size_t>(s.precision)) : std::strlen(text);
    print_field(out, s, text, n);
}

// printf over the format added to `out`, each fixed-point conversion with a
// width and a precision kept to its width where decimals allow.
void print_format(std::string &out, const char *format, va_list args) {
    for (const char *c = format; *c; ++c) {
        if (*c != '%') {
            const char *end = std::strchr(c, '%');
            const std::size_t n = end ? static_cast<std::size_t>(end - c) : std::strlen(c);
            out.append(c, n);
            c += n - 1;
            continue;
        }
        if (c[1] == '%') {
            out += '%';
            ++c;
            continue;
        }
        ++c;
        PrintSpec s;
        while (*c && std::strchr("-+ #0", *c)) s.flags += *c++;
        if (*c == '*') {
            s.width = va_arg(args, int);
            ++c;
            if (s.width < 0) {
                s.flags += '-';
                s.width = -s.width;
            }
        } else {
            while (std::isdigit(static_cast<unsigned char>(*c))) s.width = std::max(s.width, 0) * 10 + (*c++ - '0');
        }
        if (*c == '.') {
            ++c;
            if (*c == '*') {
                s.precision = std::max(va_arg(args, int), -1);
                ++c;
            } else {
                s.precision = 0;
                while (std::isdigit(static_cast<unsigned char>(*c))) s.precision = s.precision * 10 + (*c++ - '0');
            }
        }
        while (*c && std::strchr("hlLzjt", *c)) s.length += *c++;
        if (!*c) break;
        s.conversion = *c;
        const bool narrow = s.length.empty() || s.length == "h" || s.length == "hh";
        switch (*c) {
        case 'd':
        case 'i':
            if (narrow)
                print_integer(out, s, va_arg(args, int), true);
            else if (s.length == "z")
                print_integer(out, s, static_cast<long long>(va_arg(args, std::size_t)), false);
            else
                print_integer(out, s, va_arg(args, long long), false);
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
        case 'c':
            if (narrow)
                print_one(out, s.Printf(-1, true).c_str(), va_arg(args, unsigned));
            else if (s.length == "z")
                print_one(out, s.Printf(-1, true).c_str(), va_arg(args, std::size_t));
            else
                print_one(out, s.Printf(-1, true).c_str(), va_arg(args, unsigned long long));
            break;
        case 's': print_text(out, s, va_arg(args, const char *)); break;
        case 'p': print_one(out, s.Printf(-1, true).c_str(), va_arg(args, void *)); break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G': {
            const double value = s.length == "L" ? static_cast<double>(va_arg(args, long double)) : va_arg(args, double);
            if (*c == 'f' || *c == 'F')
                print_fixed(out, s, value);
            else
                print_one(out, s.Printf(-1, s.length != "L").c_str(), value);
            break;
        }
        default: out += s.Printf(-1, true); break;
        }
    }
}

}  // namespace

std::string Text(const char *format, ...) {
    std::string text;
    va_list args;
    va_start(args, format);
    print_format(text, format, args);
    va_end(args);
    return text;
}

void AppendFixed(std::string &out, int width, int precision, double value) {
    // A table's row holds the same figure column after column: the text of
    // the last finite figure is kept and added again for the same bits, width
    // and precision (what to_chars writes of it does not depend on the locale,
    // as printf's would).
    struct Last {
        std::uint64_t bits = 0;
        int width = 0, precision = 0;
        std::size_t size = 0;
        bool held = false;
        char text[64];
    };
    thread_local Last last;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    if (last.held && last.bits == bits && last.width == width && last.precision == precision) {
        out.append(last.text, last.size);
        return;
    }
    const std::size_t at = out.size();
    if (!std::isfinite(value) ||
        !print_fixed_near(out, width, false, value, precision, width > 0 && precision > 0)) {
        PrintSpec s;
        s.width = width;
        s.precision = precision;
        s.conversion = 'f';
        print_fixed(out, s, value);
    }
    const std::size_t n = out.size() - at;
    last.held = std::isfinite(value) && precision >= 0 && precision <= 60 && n <= sizeof last.text;
    if (!last.held) return;
    std::memcpy(last.text, out.data() + at, n);
    last.size = n;
    last.bits = bits;
    last.width = width;
    last.precision = precision;
}


namespace {

// The figure from `from` on, "SAT" right-aligned in its width instead.
void print_saturated(std::string &text, std::size_t from) {
    const std::size_t width = std::max<std::size_t>(text.size() - from, 3);
    text.resize(from);
    text.append(width - 3, ' ');
    text.append("SAT");
}

}  // namespace

void AppendLeft(std::string &out, std::string_view text, int width) {
    out.append(text);
    if (width > 0 && text.size() < static_cast<std::size_t>(width))
        out.append(static_cast<std::size_t>(width) - text.size(), ' ');
}

void AppendInt(std::string &out, int width, int value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto size = static_cast<std::size_t>(end - digits);
    if (width > 0 && size < static_cast<std::size_t>(width)) out.append(static_cast<std::size_t>(width) - size, ' ');
    out.append(digits, size);
}

std::string Response(const char *format, double value, bool saturated) {
    std::string text = Text(format, value);
    if (saturated) print_saturated(text, 0);
    return text;
}

void AppendResponse(std::string &out, int width, int precision, double value, bool saturated) {
    const std::size_t from = out.size();
    AppendFixed(out, width, precision, value);
    if (saturated) print_saturated(out, from);
}

void Out(FILE *file, const char *format, ...) {
    // The lines are made in one buffer that keeps its room from line to
    // line; an Out called while one is being written (by an output hook)
    // makes its own.
    thread_local std::string kept;
    thread_local bool kept_busy = false;
    struct Hold {
        bool held = !kept_busy;
        Hold() { kept_busy = true; }
        ~Hold() {
            if (held) kept_busy = false;
        }
    } hold;
    std::string own;
    std::string &text = hold.held ? kept : own;
    text.clear();
    va_list args;
    va_start(args, format);
    print_format(text, format, args);
    va_end(args);
    WriteOutBuffer(file, 0, text.c_str());
}

void Put(FILE *file, const std::string &text) { WriteOutBuffer(file, 0, text.c_str()); }

std::string Rule(const char *base, std::initializer_list<int> blanks, std::size_t length) {
    std::string rule = base ? base : "";
    if (rule.size() < length) rule.resize(length, '-');
    for (int position : blanks)
        if (position >= 0 && static_cast<std::size_t>(position) < rule.size()) rule[position] = ' ';
    rule.resize(length);
    return rule;
}

int Columns(int wide, int narrow) {
    int width = 80;
    LibGetResource("Report", "ReportWidth", &width);
    return width == 132 ? wide : narrow;
}

int RowsPerPage(int less, int rows) { return TERMINAL ? UiGetHeight() - less : rows; }

int More() { return (TERMINAL && !view_report) ? UiMore() : 1; }

bool IsVms(const CsNode *node) { return node && (node->os_type == 1 || node->os_type == 4 || node->os_type == 17); }

std::string CpuName(const CsNode *node) {
    const char *name = nullptr;
    LibGetCpuDbData(node->os_type, node->cpu_model, CPUDB_MODEL, &name);
    return name ? name : "";
}

std::string DiskTypeName(int type) {
    const char *name = LibGetDiskType(type);
    return name ? name : "";
}

std::string Cut(const char *text, std::size_t n) {
    std::string out = text ? text : "";
    if (out.size() > n) out.resize(n);
    return out;
}

const char *ClassName(const CsClass *cls) {
    if (cls->class_def && cls->class_def->name) return cls->class_def->name;
    return cls->name ? cls->name : "";
}

bool ReportFile::Open(const char *path, bool announce) {
    if (view_report) return true;
    path_ = path ? path : "";
    if (path_.empty() || !out_.Open(path_)) {
        LibMessage("NOOPEN", path_.c_str());
        return false;
    }
    rpt_save_fname = path_;
    if (announce && !TERMINAL) LibMessage("WRITING", path_.c_str());
    return true;
}

FILE *ReportFile::file() const { return view_report ? nullptr : out_.file(); }

bool ReportFile::Close(const char *written_key) {
    if (view_report) return true;
    if (!out_.Commit()) {
        LibMessage("NOWRITE", path_.c_str());
        return false;
    }
    if (!TERMINAL) LibMessage(written_key, path_.c_str());
    return true;
}

}  // namespace rpt

// The helpers every model and class report section uses.
#include "report_print.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <string>

#include "cs_session.h"
#include "di_refdb.h"
#include "lib_message.h"
#include "lib_settings.h"

namespace rpt {

namespace {

// One conversion formatted with its own printf specification.
template <typename Value>
std::string print_one(const std::string &spec, Value value) {
    const int size = std::snprintf(nullptr, 0, spec.c_str(), value);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, spec.c_str(), value);
    return text;
}

// A fixed-point number in its field: when the field cannot hold it with its
// decimals, it gives up decimals (down to none) rather than push the
// columns after it to the right.
std::string print_fitted(const std::string &flags, int width, int precision, char conversion, double value) {
    std::string text;
    for (int p = precision; p >= 0; --p) {
        text = print_one("%" + flags + std::to_string(width) + "." + std::to_string(p) + conversion, value);
        if (static_cast<int>(text.size()) <= width) break;
    }
    return text;
}

// printf over the format, each fixed-point conversion with a width and a
// precision kept to its width where decimals allow.
std::string print_format(const char *format, va_list args) {
    std::string out;
    for (const char *c = format; *c; ++c) {
        if (*c != '%') {
            out += *c;
            continue;
        }
        if (c[1] == '%') {
            out += '%';
            ++c;
            continue;
        }
        ++c;
        std::string flags;
        while (*c && std::strchr("-+ #0", *c)) flags += *c++;
        int width = -1, precision = -1;
        if (*c == '*') {
            width = va_arg(args, int);
            ++c;
            if (width < 0) {
                flags += '-';
                width = -width;
            }
        } else {
            while (std::isdigit(static_cast<unsigned char>(*c))) width = std::max(width, 0) * 10 + (*c++ - '0');
        }
        if (*c == '.') {
            ++c;
            if (*c == '*') {
                precision = va_arg(args, int);
                ++c;
            } else {
                precision = 0;
                while (std::isdigit(static_cast<unsigned char>(*c))) precision = precision * 10 + (*c++ - '0');
            }
        }
        std::string length;
        while (*c && std::strchr("hlLzjt", *c)) length += *c++;
        if (!*c) break;
        std::string spec = "%" + flags;
        if (width >= 0) spec += std::to_string(width);
        if (precision >= 0) spec += "." + std::to_string(precision);
        spec += length + *c;
        switch (*c) {
        case 'd':
        case 'i':
            out += length.empty() || length == "h" || length == "hh" ? print_one(spec, va_arg(args, int))
                   : length == "z"                                   ? print_one(spec, va_arg(args, std::size_t))
                                                                     : print_one(spec, va_arg(args, long long));
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
        case 'c':
            out += length.empty() || length == "h" || length == "hh" ? print_one(spec, va_arg(args, unsigned))
                   : length == "z"                                   ? print_one(spec, va_arg(args, std::size_t))
                                                                     : print_one(spec, va_arg(args, unsigned long long));
            break;
        case 's': out += print_one(spec, va_arg(args, const char *)); break;
        case 'p': out += print_one(spec, va_arg(args, void *)); break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G': {
            const double value = length == "L" ? static_cast<double>(va_arg(args, long double)) : va_arg(args, double);
            if ((*c == 'f' || *c == 'F') && width > 0 && precision > 0)
                out += print_fitted(flags, width, precision, *c, value);
            else
                out += print_one(length == "L" ? spec.substr(0, spec.size() - 2) + *c : spec, value);
            break;
        }
        default: out += spec; break;
        }
    }
    return out;
}

}  // namespace

std::string Text(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = print_format(format, args);
    va_end(args);
    return text;
}

std::string Response(const char *format, double value, bool saturated) {
    std::string text = Text(format, value);
    if (!saturated) return text;
    const std::size_t width = std::max<std::size_t>(text.size(), 3);
    text.assign(width - 3, ' ');
    text.append("SAT");
    return text;
}

void Out(FILE *file, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = print_format(format, args);
    va_end(args);
    WriteOutBuffer(file, 0, text.c_str());
}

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

// The helpers every model and class report section uses.
#include "report_print.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "cs_session.h"
#include "di_refdb.h"
#include "lib_message.h"
#include "lib_settings.h"

namespace rpt {

bool ReportFile::Open(const char *path) {
    if (view_report) return true;
    path_ = path ? path : "";
    if (path_.empty() || !out_.Open(path_)) {
        LibMessage("NOOPEN", path_.c_str());
        return false;
    }
    rpt_save_fname = path_;
    if (!TERMINAL) LibMessage("WRITING", path_.c_str());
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

void Out(FILE *file, const char *format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> text(static_cast<std::size_t>(size > 0 ? size : 0) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    WriteOutBuffer(file, 0, text.data());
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

}  // namespace rpt

// Stand-ins for the report writers the session calls, until they land: each
// writes a page that names the report.
#include <cstdio>
#include <string>

#include "cs_session.h"
#include "lib_message.h"
#include "lib_wholefile.h"
#include "session_parts.h"

namespace {

int parts_report(const char *path, const char *title, const CsNode *node) {
    if (!path || !*path || view_report) return 0;
    LibWholeFile out;
    if (!out.Open(path)) {
        LibMessage("NOWRITE", path);
        return 0;
    }
    pr_report_name = title;
    rpt_save_fname = path;
    page_no = 0;
    line_no = 0;
    const std::string heading = node ? std::string(title) + ": " + node->name : title;
    LibPageTitle(out.file(), heading.c_str(), 100, nullptr);
    std::fprintf(out.file(), "The writer of this report is not part of this build.\n");
    if (!out.Commit()) {
        LibMessage("NOWRITE", path);
        return 0;
    }
    return 1;
}

}  // namespace

int CsWriteValidate(void *, const char *path, int) { return parts_report(path, "Validation Report", nullptr); }

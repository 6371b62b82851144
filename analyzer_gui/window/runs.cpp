// Requests from the analyzer's window: the reduction into the MERG file and
// the ASCII report, the tabular report, the MeasureWare extraction and the
// graph, each run in this process behind the progress dialog.
#include <cstring>
#include <string>

#include "di_driver.h"
#include "di_window.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "mwa_convert.h"
#include "mx_lib.h"

namespace {

bool runs_busy;
DiWindowHooks runs_hooks;
Widget runs_saving_box;   // the "saving" message of the run under way

// Marks work under way for as long as it lives.
struct RunsBusy {
    RunsBusy() { runs_busy = true; }
    ~RunsBusy() { runs_busy = false; }
    RunsBusy(const RunsBusy &) = delete;
    RunsBusy &operator=(const RunsBusy &) = delete;
};

// A request's text as its own buffer of DI_PATH_SIZE bytes; false (and a
// message) for a text that does not fit, which is never cut.
bool runs_buffer(char **slot, const std::string &text) {
    if (text.size() >= static_cast<std::size_t>(DI_PATH_SIZE)) {
        LibMessage("UNDEFINED", ("The name is too long: " + text.substr(0, 80) + "...").c_str());
        return false;
    }
    LibVfree(slot);
    *slot = static_cast<char *>(LibValloc(DI_PATH_SIZE));
    std::memcpy(*slot, text.c_str(), text.size() + 1);
    return true;
}

struct tm *runs_time(const struct tm &time) {
    auto *copy = static_cast<struct tm *>(LibValloc(sizeof(struct tm)));
    *copy = time;
    return copy;
}

// The request's period; false after INVLD_TIME_RANGE when it is empty or reversed.
bool runs_period_ok(DiWinOptions *options) {
    if (LibCompareTimeStruct(&options->end_time, &options->start_time) > 0) return true;
    LibMessage("INVLD_TIME_RANGE");
    return false;
}

void runs_saving_gone(Widget, XtPointer, XtPointer) { runs_saving_box = nullptr; }

void runs_done_message(DiCmdLine *request) {
    if (!request || (!(request->flags & DI_FLAG_GUI) && request->gui_mode != 1)) return;
    char text[128];
    std::snprintf(text, sizeof text, " %s%s%s ", "^", "Saving processed file data. Please wait.", "^");
    runs_saving_box = MxPopMsgMonologTop("Work In Progress", text);
    if (runs_saving_box) XtAddCallback(runs_saving_box, XmNdestroyCallback, runs_saving_gone, nullptr);
}

void runs_remove_saving() {
    if (runs_saving_box) MxRemoveMsgGenDialog(runs_saving_box);
    runs_saving_box = nullptr;
}

// The period, texts and times of the window's record into a request.
bool runs_request_period(DiCmdLine *request, const DiWinOptions &options) {
    request->start_time = runs_time(options.start_time);
    request->end_time = runs_time(options.end_time);
    return runs_buffer(&request->start_time_str, options.start_time_str) &&
           runs_buffer(&request->end_time_str, options.end_time_str);
}

struct RunsRequest {
    DiCmdLine request{};
    ~RunsRequest() { DiFreeCmdLine(&request); }
};

}  // namespace

void DiSetWindowHooks(const DiWindowHooks &hooks) { runs_hooks = hooks; }

DiWindowHooks DiGetWindowHooks() { return runs_hooks; }

int DiWorkUnderWay() { return runs_busy ? 1 : 0; }

void diCloseWindowParts() {
    if (runs_hooks.close_report) runs_hooks.close_report();
    if (runs_hooks.close_graph) runs_hooks.close_graph();
}

void DiRegisterDoneMessage() { di_hooks.done_message = runs_done_message; }

void diRunCb(Widget w, int tag) {
    Widget top = w ? MxFindTopLevelWidget(w) : component[0].main_window;
    MxStartWatchCursor(top);
    diRunIntegrator(w, tag);
    runs_remove_saving();
    MxStopWatchCursor(top);
    MxStopWatchCursor(component[0].main_window);
}

int diRunIntegrator(Widget w, int tag) {
    // A file typed into the window is read, or the run does not start.
    if (!diTakeTypedZkdFile()) return 0;
    MxStartWatchCursor(w);
    diGetWindowOptions(&di_opt);
    if (tag == 4) di_opt.report_flags &= ~1u;
    else di_opt.report_flags |= 1u;
    RunDataIntegratorUnix(&di_opt);
    MxStopWatchCursor(w);
    return 1;
}

int RunDataIntegratorUnix(DiWinOptions *options) {
    if (!options || !runs_period_ok(options)) return 0;
    RunsRequest run;
    DiCmdLine &r = run.request;
    r.platform = 2;
    r.program_kind = DI_KIND_ANALYZER;
    r.root_known = 1;
    r.flags = DI_FLAG_GUI;
    r.gui_mode = 1;
    r.tabrpt = (options->report_flags & 1u) ? 1 : 0;
    bool ok = runs_buffer(&r.root_dir, options->install_root) && runs_request_period(&r, *options);
    switch (options->data_source) {
    case DI_SOURCE_ASI:
        r.flags |= DI_FLAG_ASI;
        ok = ok && runs_buffer(&r.asi_path, options->asi_path) && runs_buffer(&r.host, options->asi_host);
        break;
    case DI_SOURCE_MWA:
        r.flags |= DI_FLAG_MWA;
        ok = ok && runs_buffer(&r.mwa_path, options->mwa_file) && runs_buffer(&r.host, options->mwa_host);
        break;
    case DI_SOURCE_ZKD:
        r.flags |= DI_FLAG_ZKDUNIX;
        ok = ok && runs_buffer(&r.zkdunix_path, options->zkd_file) && runs_buffer(&r.host, options->zkd_host);
        break;
    default:
        // Host data and OpenVMS files have no reader here: refused with a
        // message, and the window stays.
        LibMessage("UNKNOWN_DRIVER", "This data source cannot be reduced here");
        return 1;
    }
    if (!options->merg_filename.empty()) ok = ok && runs_buffer(&r.merg_filename, options->merg_filename);
    if (!options->report_filename.empty()) ok = ok && runs_buffer(&r.report_filename, options->report_filename);
    if (!ok) return 1;
    // A tabular run names its report only when it wrote one.
    if (r.tabrpt) options->tabrpt_path.clear();
    int result = 0;
    {
        RunsBusy busy;
        result = runDI(&r);
    }
    if (r.tabrpt && result == 1 && r.tabular_path && *r.tabular_path) options->tabrpt_path = r.tabular_path;
    return 1;
}

void diShowTabReport(Widget w, int tag) {
    if (runs_hooks.report_shown) {
        if (Widget viewer = runs_hooks.report_shown(); viewer && MxIsManaged(viewer)) {
            char *label = MxGetLabelText(w);
            LibMessage("WINDOW_IS_DISPLAYED", label ? label : "");
            XtFree(label);
            if (Widget top = MxFindTopLevelWidget(viewer); top && XtWindow(top))
                XRaiseWindow(XtDisplay(top), XtWindow(top));
            return;
        }
    }
    MxStartWatchCursor(w);
    const bool ran = diRunIntegrator(w, tag);
    runs_remove_saving();
    if (ran && runs_hooks.show_report && !di_opt.tabrpt_path.empty())
        runs_hooks.show_report(di_opt.tabrpt_path.c_str(), &di_opt.start_time, &di_opt.end_time);
    MxStopWatchCursor(w);
    MxStopWatchCursor(component[0].main_window);
}

void diExtractMwa(Widget w) {
    MxStartWatchCursor(w);
    diGetWindowOptions(&di_opt);
    if (runs_period_ok(&di_opt) && di_opt.data_source == DI_SOURCE_MWA) {
        char created[512] = {};
        int result = 0;
        {
            RunsBusy busy;
            result = ExtractMWAandCreateZkd(di_opt.mwa_dir.c_str(), di_opt.mwa_dir.c_str(), di_opt.mwa_host.c_str(),
                                            di_opt.install_root.c_str(), di_opt.start_time_str.c_str(),
                                            di_opt.end_time_str.c_str(), created, sizeof created, 0);
        }
        // The collector-file field shows the file the collector-file source now reads.
        if (result == 1) {
            di_opt.zkd_file = created;
            MxTextSetString(di_win_widgets[72], created);
        }
    }
    MxStopWatchCursor(w);
    MxStopWatchCursor(component[0].main_window);
}

void diShowGraph(Widget w) {
    if (!diTakeTypedZkdFile()) return;
    MxStartWatchCursor(w);
    diGetWindowOptions(&di_opt);
    if (runs_period_ok(&di_opt)) {
        RunsRequest run;
        DiCmdLine &r = run.request;
        bool ok = runs_request_period(&r, di_opt);
        if (di_opt.data_source == DI_SOURCE_ASI) {
            r.flags |= DI_FLAG_ASI;
            ok = ok && runs_buffer(&r.asi_path, di_opt.asi_path) && runs_buffer(&r.host, di_opt.asi_host);
        } else if (di_opt.data_source == DI_SOURCE_ZKD) {
            r.flags |= DI_FLAG_ZKDUNIX;
            ok = ok && runs_buffer(&r.zkdunix_path, di_opt.zkd_file) && runs_buffer(&r.host, di_opt.zkd_host);
        }
        if (ok && runs_hooks.graph) {
            RunsBusy busy;
            runs_hooks.graph(MxFindTopLevelWidget(w), &r);
        }
    }
    MxStopWatchCursor(w);
    MxStopWatchCursor(component[0].main_window);
}

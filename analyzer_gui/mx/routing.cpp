// Messages of the programs with windows reach a dialog or the session
// console by severity; report text reaches its file or the report viewer.
#include <Xm/MessageB.h>
#include <Xm/Text.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib_message.h"
#include "lib_root.h"
#include "mx_lib.h"

namespace {

// Sends library messages to dialogs, the console or the standard streams, and gathers report text
// for a viewer widget. MxInstallMessageRouting hooks these functions into the library, and
// MxSetReportWidget names the widget the hooks write to. Report pieces collect in a static buffer
// that MxWriteOutBuffer empties when the next piece does not fit. MxWriteLeftoutBuffer must follow
// the last piece, or the tail stays unshown.
constexpr std::size_t kReportRoom = 2048;
char routing_report_buffer[kReportRoom];
std::size_t routing_report_used;
Widget routing_report_widget;

void routing_insert(Widget text, const char *piece) { MxTextAppendReport(text, piece); }

int routing_write_hook(FILE *file, int, const char *text) { return MxWriteOutBuffer(file, routing_report_widget, text); }

void routing_leftout_hook(FILE *) { MxWriteLeftoutBuffer(routing_report_widget); }

}  // namespace

// Returns 0 for null text and 1 otherwise. Without the Motif interface, informational and plain
// messages go to stdout and the rest to stderr. With it, severities that have no dialog go to the
// console.
int MxMessageRouter(void *parent, char *text, const char *key, int severity) {
    if (!text) return 0;
    if (LibGetUI() != LIB_UI_MOTIF) {
        MessageFilterToken(text);
        FILE *stream = (severity == LIB_SEV_INFO || severity == LIB_SEV_PLAIN) ? stdout : stderr;
        std::fprintf(stream, "%s\n", text);
        std::fflush(stream);
        return 1;
    }
    Widget w = static_cast<Widget>(parent);
    switch (severity) {
    case LIB_SEV_ERROR: MxPopMsgDialog(w, text, XmDIALOG_ERROR, key); break;
    case LIB_SEV_INFO: MxPopMsgDialog(w, text, XmDIALOG_INFORMATION, key); break;
    case LIB_SEV_WARNING: MxPopMsgDialog(w, text, XmDIALOG_WARNING, key); break;
    default:
        MessageFilterToken(text);
        MxConsoleMessage(text, severity, key);
        break;
    }
    return 1;
}

void MxInstallMessageRouting() {
    LibSetTerminalKind(2);
    LibSetMessageRouter(MxMessageRouter);
    LibSetWriteOutHook(routing_write_hook);
    LibSetWriteLeftoutHook(routing_leftout_hook);
}

void MxSetReportWidget(Widget w) { routing_report_widget = w; }

int MxWriteOutBuffer(FILE *file, Widget text, const char *piece) {
    if (!piece) return 1;
    if (!view_report) {
        if (file) std::fputs(piece, file);
        return 1;
    }
    if (std::getenv("WQH_REPORT")) {
        routing_insert(text, piece);
        return 1;
    }
    const std::size_t n = std::strlen(piece);
    // The strict comparison leaves a byte for the terminator: with 2000 used, a piece of 47 fits,
    // while one of 48 flushes first.
    if (routing_report_used + n < kReportRoom) {
        std::memcpy(routing_report_buffer + routing_report_used, piece, n + 1);
        routing_report_used += n;
        return 1;
    }
    routing_insert(text, routing_report_buffer);
    routing_report_used = 0;
    routing_report_buffer[0] = '\0';
    // A piece of 2048 characters or more cannot fit even the empty buffer, so it goes straight to
    // the widget, after the flushed text to keep the order.
    if (n >= kReportRoom) {
        routing_insert(text, piece);
    } else {
        std::memcpy(routing_report_buffer, piece, n + 1);
        routing_report_used = n;
    }
    return 1;
}

Widget MxWriteLeftoutBuffer(Widget text) {
    if (!view_report) return text;
    routing_insert(text, routing_report_buffer);
    std::memset(routing_report_buffer, 0, sizeof routing_report_buffer);
    routing_report_used = 0;
    return text;
}

// Messages of a planner run without its window: to the -LOG file when one is
// open, else to the terminal. The log is written whole when the run ends.
#include <memory>
#include <string>

#include "cs_session.h"
#include "lib_message.h"
#include "lib_root.h"
#include "lib_wholefile.h"

namespace {

std::unique_ptr<LibWholeFile> batch_log;

}  // namespace

int CsOpenBatchLog(const std::string &name) {
    CsCloseBatchLog();
    auto log = std::make_unique<LibWholeFile>();
    if (!log->Open(name)) return 0;   // not logged: messages stay on the terminal
    flog = log->file();
    batch_log = std::move(log);
    return 1;
}

int CsCloseBatchLog() {
    if (!batch_log) return 1;
    flog = nullptr;
    const bool written = batch_log->Commit();
    const std::string name = batch_log->target();
    batch_log.reset();
    if (!written) LibMessage("NOWRITE", name.c_str());
    return written ? 1 : 0;
}

int CsBatchMessageRouter(void * /*parent*/, char *text, const char * /*key*/, int severity) {
    if (!text) return 0;
    MessageFilterToken(text);
    FILE *stream = flog && LibGetUI() != LIB_UI_MOTIF ? flog
                   : (severity == LIB_SEV_INFO || severity == LIB_SEV_PLAIN) ? stdout
                                                                               : stderr;
    std::fprintf(stream, "%s\n", text);
    if (stream != flog) std::fflush(stream);
    return 1;
}

// Messages of a planner run without its window: to the -LOG file when one is
// open, else to the terminal. The log is written as the run goes, under its
// own name, so that a run stopped half-way leaves what it said.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cs_session.h"
#include "lib_message.h"
#include "lib_root.h"

namespace {

std::string batch_log_name;
bool batch_log_failed = false;   // a message could not be written

}  // namespace

int CsOpenBatchLog(const std::string &name) {
    CsCloseBatchLog();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return 0;   // not logged: messages stay on the terminal
    FILE *file = ::fdopen(fd, "w");
    if (!file) {
        ::close(fd);
        return 0;
    }
    flog = file;
    batch_log_name = name;
    batch_log_failed = false;
    return 1;
}

int CsCloseBatchLog() {
    if (!flog) return 1;
    FILE *file = flog;
    flog = nullptr;
    const bool clean = !batch_log_failed && !std::ferror(file);
    const bool closed = std::fclose(file) == 0;
    const bool written = clean && closed;
    if (!written) LibMessage("NOWRITE", batch_log_name.c_str());
    batch_log_name.clear();
    return written ? 1 : 0;
}

int CsBatchMessageRouter(void * /*parent*/, char *text, const char * /*key*/, int severity) {
    if (!text) return 0;
    MessageFilterToken(text);
    FILE *stream = flog && LibGetUI() != LIB_UI_MOTIF ? flog
                   : (severity == LIB_SEV_INFO || severity == LIB_SEV_PLAIN) ? stdout
                                                                               : stderr;
    std::fprintf(stream, "%s\n", text);
    if (std::fflush(stream) != 0 && stream == flog) batch_log_failed = true;
    return 1;
}

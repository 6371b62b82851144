// Alert definitions and the alert check. Until definitions are kept, the
// agent answers as one that holds none.
#include <cerrno>
#include <cstring>

#include "rta_agent.h"
#include "rta_requests.h"

void rtal_expdef_action(RtaLineReader &in, const char *) {
    std::string line;
    while (in.ReadLine(line, 512) && line.find("</EXPDEF>") == std::string::npos) {
    }
}

void log_expdef_list(int) {}
void log_alert_list(int) {}

int rtal_expdef_check_defs(int fd, int) {
    if (!RtaWriteAll(fd, "<GETEXP>\n")) {
        RTDCAppendLog("%-18s <GETEXP> tag send failed: %s\n", "NEVURTA-I-TAGFAIL:", std::strerror(errno));
        return -1;
    }
    RTDCAppendLog("%-18s send <GETEXP> for expection defs.\n", "NEVURTA-I-TAG:");
    return 0;
}

int rtal_checkexp() {
    if (verbose_flag) RTDCAppendLog("NEVURTA-E-CHECKEXP: No exception definitions\n");
    return 0;
}

int rtal_getalert_action(int fd, const char *) {
    if (!RtaWriteAll(fd, "<ALERTS>\n")) {
        RTDCAppendLog("%-18s <ALERTS> tag send failed: %s\n", "NEVURTA-I-TAGFAIL:", std::strerror(errno));
        return -1;
    }
    if (!RtaWriteAll(fd, "</ALERTS>\n")) {
        RTDCAppendLog("NEVURTA-E-WRITE: write socket failed </ALERT>: %s\n", std::strerror(errno));
        return -1;
    }
    return 1;
}

void RtaDropExpdefsUnder(const char *) {}

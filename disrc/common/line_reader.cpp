// Bounded line reading of outside text files (lib_textfile.h).
#include <cstdio>
#include <string>

#include "lib_message.h"
#include "lib_textfile.h"

// Reads one line at a time with a cap on the memory it can take, and words the message for a line
// that is refused. Next reads a refused line through to its newline, so the following call starts
// on a fresh line, and counts it in number_.
LibLineStatus LibLineReader::Next(std::string &line) {
    line.clear();
    if (!file_) return LibLineStatus::End;
    bool any = false, nul = false, too_long = false;
    int c = 0;
    ended_ = false;
    while ((c = std::getc(file_)) != EOF) {
        any = true;
        if (c == '\n') {
            ended_ = true;
            break;
        }
        if (c == '\0') nul = true;
        if (line.size() >= limit_) too_long = true;
        if (!nul && !too_long) line.push_back(static_cast<char>(c));
    }
    if (!any) return LibLineStatus::End;
    ++number_;
    if (nul || too_long) {
        line.clear();
        return nul ? LibLineStatus::Nul : LibLineStatus::TooLong;
    }
    // The '\r' has already counted towards the limit: with a limit of 5, "abcde\r\n" is TooLong.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return LibLineStatus::Text;
}

// `limit` is used only for TooLong, and `other` only for statuses without wording of their own.
void LibReportBadLine(const char *path, long number, LibLineStatus status, std::size_t limit, const char *other) {
    std::string why;
    switch (status) {
    case LibLineStatus::Nul: why = "holds a NUL byte"; break;
    case LibLineStatus::TooLong: why = "is longer than " + std::to_string(limit) + " characters"; break;
    default: why = other ? other : "cannot be read"; break;
    }
    const std::string where = std::to_string(number);
    LibMessage("TEXT_LINE_REFUSED", where.c_str(), path ? path : "", why.c_str());
}

// What every planner report shares: the page state, the page header and
// section title, the device-name splitter and the terminal hooks.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "cs_session.h"
#include "lib_message.h"
#include "lib_root.h"
#include "lib_settings.h"

int page_no = 0, line_no = 0;
std::string pr_report_name, rpt_save_fname;
void *parent_widget = nullptr;

namespace {

// Study names are cut to the page width, so the centred line never runs
// past it.
constexpr std::size_t pages_width = 80;

void pages_out(FILE *file, const std::string &text) { WriteOutBuffer(file, 0, text.c_str()); }

template <typename... Args>
std::string pages_format(const char *format, Args... args) {
    const int size = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

std::string pages_study_line() {
    char *study = nullptr;
    LibGetResource("Main", "StudyName", &study);
    std::string name = study ? study : "";
    if (name.size() > pages_width) name.resize(pages_width);
    const int width = static_cast<int>((pages_width - name.size()) / 2);
    return pages_format("%*s%s\n", width, " ", name.c_str());
}

std::string pages_date() {
    const std::time_t now = std::time(nullptr);
    char buffer[64] = {};
    const char *text = std::ctime(&now);
    std::snprintf(buffer, sizeof buffer, "%s", text ? text : "Sun Jan  0 00:00:00 0000\n");
    if (const std::size_t length = std::strlen(buffer); length > 0) buffer[length - 1] = '\0';
    return buffer;
}

// Header line 2: the product's name and version, a blank between them, and
// the date right-aligned in its 24 characters at the end of the 79-character
// line (the name and version take 14 of them, more when longer).
std::string pages_header_line(const std::string &date) {
    std::string lead = std::string(sw_short_name ? sw_short_name : "") + " " + (sw_version ? sw_version : "");
    constexpr std::size_t lead_room = 6 + 8 + 1 + 39;
    if (lead.size() < lead_room) lead.append(lead_room - lead.size(), ' ');
    return pages_format("%s %24s\n", lead.c_str(), date.c_str());
}

}  // namespace

int LibPageTitle(FILE *file, const char *title, int lines, void * /*widget*/) {
    if (TERMINAL) {
        line_no = 2;
        return 1;
    }
    const std::string block = pages_format("\n\n%s\n\n", title ? title : "");
    if (CS_PAGE_LINES - line_no > lines) {
        pages_out(file, block);
        line_no += 4;
        return 1;
    }
    const std::string date = pages_date();
    ++page_no;
    line_no = 3;
    pages_out(file, pages_format("\f%-25s %44s Page %3d \n", pr_report_name.c_str(), " ", page_no));
    pages_out(file, pages_header_line(date));
    if (view_report == 0) {
        pages_out(file, pages_format("%s\n", ("FILE: " + rpt_save_fname).c_str()));
        pages_out(file, pages_study_line());
        pages_out(file, block);
        line_no += 4;
    } else {
        pages_out(file, pages_study_line());
        pages_out(file, block);
        line_no += 5;
    }
    return 1;
}

int LibParseDevname(const char *name, char *head, char *tail) {
    const char *cursor = name ? name : "";
    const std::size_t cut = std::strcspn(cursor, "$:_");
    std::memcpy(head, cursor, cut);
    head[cut] = '\0';
    cursor += cut;
    if (*cursor) ++cursor;
    std::strcpy(tail, cursor);
    return 1;
}

int UiMore() { return 1; }
int UiReady(int) { return 1; }
int UiBusy(int) { return 1; }
int UiGetWidth() { return 80; }
int UiGetHeight() { return 24; }

// What every planner report shares: the page state, the page header and
// section title, the device-name splitter and the terminal hooks.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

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

// The text of a C string held in a std::string: what "%s" prints of it.
std::string_view pages_text(const std::string &text) { return text.c_str(); }

// `text` after `width - size` blanks (none when it is wider): "%*s".
void pages_right(std::string &out, std::string_view text, std::size_t width) {
    if (text.size() < width) out.append(width - text.size(), ' ');
    out += text;
}

std::string pages_study_line() {
    char *study = nullptr;
    LibGetResource("Main", "StudyName", &study);
    std::string_view name = study ? study : "";
    if (name.size() > pages_width) name = name.substr(0, pages_width);
    // "%*s" of a blank: never fewer than the blank itself.
    const std::size_t width = (pages_width - name.size()) / 2;
    std::string line(std::max<std::size_t>(width, 1), ' ');
    line += name;
    line += '\n';
    return line;
}

// ctime's text without its newline. The pages of a report are written
// within the same few seconds: the text of the last second asked for is
// kept, with the time zone it was made in.
std::string pages_date() {
    static std::time_t made_at = 0;
    static std::string made, made_zone;
    static bool any = false;
    const std::time_t now = std::time(nullptr);
    const char *zone_now = std::getenv("TZ");
    const std::string_view zone = zone_now ? zone_now : "";
    if (any && now == made_at && zone == made_zone) return made;
    char buffer[64] = {};
    const char *text = std::ctime(&now);
    std::snprintf(buffer, sizeof buffer, "%s", text ? text : "Sun Jan  0 00:00:00 0000\n");
    if (const std::size_t length = std::strlen(buffer); length > 0) buffer[length - 1] = '\0';
    made = buffer;
    made_zone = zone;
    made_at = now;
    any = true;
    return made;
}

// Header line 2: the product's name and version, a blank between them, and
// the date right-aligned in its 24 characters at the end of the 79-character
// line (the name and version take 14 of them, more when longer).
std::string pages_header_line(const std::string &date) {
    std::string lead = std::string(sw_short_name ? sw_short_name : "") + " " + (sw_version ? sw_version : "");
    constexpr std::size_t lead_room = 6 + 8 + 1 + 39;
    if (lead.size() < lead_room) lead.append(lead_room - lead.size(), ' ');
    lead += ' ';
    pages_right(lead, pages_text(date), 24);
    lead += '\n';
    return lead;
}

// Header line 1: "\f%-25s %44s Page %3d \n" of the report's name, a blank
// and the page number.
std::string pages_number_line(int page) {
    std::string line = "\f";
    const std::string_view name = pages_text(pr_report_name);
    line += name;
    if (name.size() < 25) line.append(25 - name.size(), ' ');
    line.append(1 + 44, ' ');
    line += " Page ";
    char digits[16];
    const auto made = std::to_chars(digits, digits + sizeof digits, page);
    pages_right(line, std::string_view(digits, static_cast<std::size_t>(made.ptr - digits)), 3);
    line += " \n";
    return line;
}

}  // namespace

int LibPageTitle(FILE *file, const char *title, int lines, void * /*widget*/) {
    if (TERMINAL) {
        line_no = 2;
        return 1;
    }
    std::string block = "\n\n";
    block += title ? title : "";
    block += "\n\n";
    if (CS_PAGE_LINES - line_no > lines) {
        pages_out(file, block);
        line_no += 4;
        return 1;
    }
    const std::string date = pages_date();
    ++page_no;
    line_no = 3;
    pages_out(file, pages_number_line(page_no));
    pages_out(file, pages_header_line(date));
    if (view_report == 0) {
        pages_out(file, "FILE: " + std::string(pages_text(rpt_save_fname)) + "\n");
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

// Hot-spot help: one line of help for the control under the pointer, from
// the install root's "vantrel_hotspot.msg" ("<window>|<widget>|<text>" a
// line), read once.
#include <cstdio>
#include <fstream>
#include <string>

#include "di_window.h"
#include "lib_root.h"
#include "mx_lib.h"

// Looks up and displays the help line for a window and widget number pair. The main window reaches
// this code through two hooks: one loads the text file into di_hot_spot, the other stores the pair
// and shows its line. The pair shown last is remembered, so repeated pointer motion over one
// control costs no lookup.
DiHotSpotHelp di_hot_spot;

namespace {

int hot_last_window, hot_last_widget;   // the pair shown last

}  // namespace

std::string diHotSpotFile() {
    char root[LIB_ROOT_SIZE] = {};
    LibGetLibrary64(root);
    // The file name is appended without a separator, so the root text has to end with its own.
    return std::string(root) + "vantrel_hotspot.msg";
}

int diHotSpotStoreFile(DiHotSpotHelp *state) {
    if (!state) return 0;
    *state = DiHotSpotHelp{};
    // Real ids are above zero, so zero means that nothing has been shown and the first control is
    // not mistaken for a repeat.
    hot_last_window = hot_last_widget = 0;
    std::ifstream in(diHotSpotFile());
    if (!in) return 0;
    std::string line;
    while (std::getline(in, line)) {
        // Files with CR LF line ends would otherwise leave a carriage return at the end of the
        // help text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        state->lines.push_back(line);
    }
    state->loaded = true;
    return 1;
}

void diHotSpotLookup(DiHotSpotHelp *state) {
    if (!state) return;
    state->text.clear();
    if (state->window_id > 0 && state->widget_id > 0 && state->loaded) {
        // Widget 25 of window 1 gives the key "1|25|". The first line containing it wins, and what
        // follows the last bar is the text.
        const std::string key = std::to_string(state->window_id) + "|" + std::to_string(state->widget_id) + "|";
        for (const std::string &line : state->lines) {
            if (line.find(key) == std::string::npos) continue;
            state->text = line.substr(line.rfind('|') + 1);
            return;
        }
    }
    // Also reached when the file was not loaded or an id is not positive, so the help field gets a
    // text either way.
    state->text = "No entry (" + std::to_string(state->window_id) + "|" + std::to_string(state->widget_id) + ")";
}

int diHotSpotProcess(Widget text, DiHotSpotHelp *state) {
    if (!state) return 0;
    if (state->window_id == hot_last_window && state->widget_id == hot_last_widget) return 0;
    diHotSpotLookup(state);
    const int shown = MxTextSetString(text, state->text.c_str());
    state->text.clear();
    // The pair is remembered just after a successful display; a failed one is tried again at the
    // next event.
    if (shown) {
        hot_last_window = state->window_id;
        hot_last_widget = state->widget_id;
    }
    return shown;
}

void DiRegisterHotSpot() {
    // The hooks have to be set before diInitWindow, which calls the loader once and attaches
    // handlers if it returns 1.
    DiSetHotSpotHooks({[] { return diHotSpotStoreFile(&di_hot_spot); },
                       [](int window_id, int widget_id, Widget text) {
                           di_hot_spot.window_id = window_id;
                           di_hot_spot.widget_id = widget_id;
                           diHotSpotProcess(text, &di_hot_spot);
                       }});
}

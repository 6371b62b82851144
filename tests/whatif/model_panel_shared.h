// What the model panel test and its probe share: the import's file
// selection made as a user makes it, and the figures compared between
// processes (saturn's processor utilisation and each of the scenario's
// disks' utilisation, one "name value" line each).
#pragma once

#include <Xm/FileSB.h>
#include <Xm/List.h>
#include <Xm/Text.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cs_model.h"
#include "mx_fixture.h"

namespace pltest {

inline std::string SaturnFigures() {
    std::ostringstream out;
    CsNode *saturn = cur_list ? CsFind(cur_list->nodes, "saturn") : nullptr;
    if (!saturn) return out.str();
    char line[256];
    std::snprintf(line, sizeof line, "cpu %.9g\n", saturn->cpu_util);
    out << line;
    for (CsDisk *disk = cur_list->disks; disk; disk = static_cast<CsDisk *>(disk->next)) {
        std::snprintf(line, sizeof line, "disk:%s %.9g\n", disk->name ? disk->name : "", disk->stats[0]);
        out << line;
    }
    return out.str();
}

// The figures of SaturnFigures' lines by name.
inline std::map<std::string, double> ParseFigures(const std::string &text) {
    std::map<std::string, double> figures;
    std::istringstream in(text);
    std::string name;
    double value = 0;
    while (in >> name >> value) figures[name] = value;
    return figures;
}

// In the file selection: the folder listed, the names selected in its
// list, `typed` in its selection field, then OK.
inline void SelectFiles(Widget dialog, const std::string &folder, const std::vector<std::string> &names,
                        const std::string &typed) {
    XmString dir = XmStringCreateLocalized(const_cast<char *>(folder.c_str()));
    XtVaSetValues(dialog, XmNdirectory, dir, nullptr);
    XmStringFree(dir);
    XmFileSelectionDoSearch(dialog, nullptr);
    std::vector<XmString> items;
    for (const std::string &name : names) {
        const std::string path = folder + "/" + name;
        items.push_back(XmStringCreateLocalized(const_cast<char *>(path.c_str())));
    }
    XtVaSetValues(XmFileSelectionBoxGetChild(dialog, XmDIALOG_LIST), XmNselectedItems, items.data(),
                  XmNselectedItemCount, static_cast<int>(items.size()), nullptr);
    for (XmString item : items) XmStringFree(item);
    XmTextSetString(XmFileSelectionBoxGetChild(dialog, XmDIALOG_TEXT), const_cast<char *>(typed.c_str()));
    mxtest::ConfirmFileSelection(dialog, typed, folder.c_str());
}

}  // namespace pltest

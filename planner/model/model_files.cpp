// Locating the current node's MERG and class files.
#include <initializer_list>
#include <cstdio>

#include "cs_measured.h"
#include "lib_message.h"

namespace {

bool files_readable(const std::string &path) {
    std::FILE *file = std::fopen(path.c_str(), "r");
    if (!file) return false;
    std::fclose(file);
    return true;
}

std::string files_without_suffix(const std::string &path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

bool files_ends_with(const std::string &text, const std::string &suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

int LibGetMergFile(std::string &path, std::string &node, int &number) {
    const std::string base = CsNodeEntry(merg_list, cur_node);
    bool opened = false;
    for (const char *suffix : {".merg"}) {
        path = files_without_suffix(base) + suffix;
        if (files_readable(path)) {
            opened = true;
            break;
        }
    }
    if (!opened) {
        path = files_without_suffix(base);
        LibMessage("NOOPEN", path.c_str());
        return 0;
    }
    char name[128] = {};
    if (!LibReadCDMNodename(path.c_str(), name)) return 0;
    node = name;
    if (CsNode *existing = cur_list ? CsFind(cur_list->nodes, name) : nullptr) {
        LibMessage("RELOAD_MERG", existing->name, name);
        number = existing->number;
        cur_node = static_cast<std::int16_t>(existing->number);
    }
    return 1;
}

int LibGetClasFile(std::string &path) {
    if (LibHaveBaseModel(0)) {
        LibMessage("HAS_BASE_MODEL");
        return 0;
    }
    path = CsNodeEntry(clas_list, cur_node);
    // A name already ending in ".clas" keeps it; any other gets it added, so
    // that a class file never takes the place of the file it was named after.
    if (!files_ends_with(path, ".clas")) path += ".clas";
    if (files_readable(path)) return 1;
    LibMessage("NOOPEN", path.c_str());
    return 0;
}

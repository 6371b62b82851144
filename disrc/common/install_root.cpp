// Install root lookup, user-interface mode and the version texts.
#include "lib_root.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "lib_memory.h"

// Finds the product's installation directory in an environment variable, or falls back to a
// built-in path, and caches it in cp_library for later lookups. LibGetLibrary64Unix does this work
// for LibGetLibrary64 and LibGetLibrary, and GLOBAL_install_path keeps the root used while the
// variable is unset. LibGetLibrary64VMS shares the cache but rewrites the path in another notation
// for its caller. Around this sit setters and getters over plain static state, a reader for a
// small key=value file, and CpInitVersion, which rebuilds the version texts from the numeric
// fields.
char GLOBAL_install_path[LIB_ROOT_SIZE] = "";
// Owned here: set_cache and LibResetRootCache free it, so a pointer taken from it does not outlive
// a later lookup. Null means nothing is cached yet.
char *cp_library = nullptr;

// The type and update fields are characters held in shorts and printed with %c. A blank or zero
// update field means there is no update letter.
short sw_type_version = 'V', sw_major_version = 10, sw_minor_version = 0, sw_subminor_version = 1,
      sw_update_version = ' ', sw_build_number = 1;
const char *sw_short_name = "Vantrel";
const char *sw_build_date = "Feb 22 2012";
const char *sw_verb = "plan";
// The literals stand in until CpInitVersion runs, so they have to match what it builds from the
// numeric fields: 'V', 10, 0 and 1 give "V10.0-001".
const char *sw_version = "V10.0-001";
const char *sw_long_name = "Tezo Plan";
const char *sw_full_name = "Tezo Plan V10.0-001";
const char *sw_prefix = "vantrel_";
const char *sw_prefix_caps = "VANTREL_";
const char *di_long_name = "Tezo Rivovav and Tezo Reduce";
const char *di_prefix = "vantrel_";
const char *di_prefix_caps = "VANTREL_";
const char *di_full_name = "Tezo Rivovav and Tezo Reduce V10.0-001";
const char *di_verb = "integrate";
const char *dc_long_name = "Tezo Ruzidoz";
const char *dc_prefix = "VANTREL_";

namespace {

constexpr const char *kDefaultRoot = "/opt/vantrel";

LibUiMode ui_mode = LIB_UI_TERMINAL;
void *main_window = nullptr;
LibWindowWatch window_watch = nullptr;
int terminal_kind = 0;

// `buffer` must have room for LIB_ROOT_SIZE bytes; longer text is cut, and the result is ended
// with a NUL either way.
void copy_bounded(char *buffer, std::string_view text) {
    const std::size_t n = std::min(text.size(), LIB_ROOT_SIZE - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

void report_long_root(const char *variable) {
    std::fprintf(stderr, "VANTREL-ERROR  %s is longer than %zu characters\n", variable, LIB_ROOT_MAX);
}

// Returns 1 for a root taken from the variable, 2 for the default and 0 for one that is too long,
// which also leaves `buffer` empty. Callers treat only 0 as failure.
int root_from(const char *variable, char *buffer) {
    const char *value = std::getenv(variable);
    // A single character, such as "/", counts as unset.
    if (!value || std::strlen(value) <= 1) {
        copy_bounded(buffer, kDefaultRoot);
        return 2;
    }
    std::string_view root(value);
    if (root.size() > LIB_ROOT_MAX) {
        report_long_root(variable);
        buffer[0] = '\0';
        return 0;
    }
    // Only one slash is dropped: "/opt/x/" gives "/opt/x". set_cache puts it back.
    if (root.back() == '/') root.remove_suffix(1);
    copy_bounded(buffer, root);
    return 1;
}

// `root` is taken by value because the caller may pass cp_library itself; the copy is complete
// before the old block is freed.
void set_cache(std::string root) {
    if (root.empty() || root.back() != '/') root += '/';
    std::free(cp_library);
    cp_library = static_cast<char *>(LibValloc(root.size() + 2));
    std::memcpy(cp_library, root.c_str(), root.size() + 1);
}

}  // namespace

int get_vantrel_root(char *buffer) { return root_from("VANTREL_LIBRARY", buffer); }

int get_grubel_root(char *buffer) { return root_from("GRUBEL_LIBRARY", buffer); }

// Either returns 1 with a root in `buffer` or ends the program through LibFatalExit.
int LibGetLibrary64Unix(char *buffer, const char *product) {
    const std::string variable = std::string(sw_prefix_caps ? sw_prefix_caps : "VANTREL_") + "LIBRARY";
    if (const char *value = std::getenv(variable.c_str())) {
        if (std::strlen(value) > LIB_ROOT_MAX) {
            report_long_root(variable.c_str());
            LibFatalExit(1);
        }
        // A cached root wins over a variable changed later, until LibResetRootCache. The second
        // case mends an entry left without its slash by LibGetLibrary64VMS.
        if (!cp_library) set_cache(value);
        else if (!std::string_view(cp_library).ends_with('/')) set_cache(cp_library);
        copy_bounded(buffer, cp_library);
        return 1;
    }
    // `product` matters only while GLOBAL_install_path is empty; after that, the root found first
    // serves every product.
    if (GLOBAL_install_path[0] == '\0') {
        const bool grubel = product && std::strcmp(product, "grubel") == 0;
        if ((grubel ? get_grubel_root(GLOBAL_install_path) : get_vantrel_root(GLOBAL_install_path)) == 0)
            LibFatalExit(1);
    }
    set_cache(GLOBAL_install_path);
    copy_bounded(buffer, cp_library);
    return 1;
}

int LibGetLibrary64(char *buffer) { return LibGetLibrary64Unix(buffer, "vantrel"); }

// The caller owns the returned block and releases it with free. Null means that the root was empty
// or the copy could not be allocated.
char *LibGetLibrary() {
    char root[LIB_ROOT_SIZE] = {};
    LibGetLibrary64(root);
    if (root[0] == '\0') return nullptr;
    char *copy = static_cast<char *>(std::calloc(1, LIB_ROOT_SIZE));
    if (copy) std::memcpy(copy, root, LIB_ROOT_SIZE);
    return copy;
}

int LibGetLibrary64VMS(char *buffer, const char *default_root) {
    const std::string variable = std::string(sw_prefix_caps ? sw_prefix_caps : "VANTREL_") + "LIBRARY";
    const char *value = std::getenv(variable.c_str());
    std::string root = value ? value : (default_root ? default_root : "");
    // Too long a root is cut here, where the Unix lookup ends the program.
    if (root.size() > LIB_ROOT_MAX) root.resize(LIB_ROOT_MAX);
    if (!cp_library) {
        // The cache holds the root as found; the Unix lookup adds its slash.
        cp_library = static_cast<char *>(LibValloc(root.size() + 2));
        std::memcpy(cp_library, root.c_str(), root.size() + 1);
    }
    // Angle brackets become square ones, and a colon is added unless the text already ends a
    // directory or a device: "<A.B>" gives "[A.B]", "disk" gives "disk:". Only the caller's copy
    // changes, not the cache.
    for (char &c : root) {
        if (c == '<') c = '[';
        else if (c == '>') c = ']';
    }
    if (root.empty() || (root.back() != ']' && root.back() != ':')) root += ':';
    copy_bounded(buffer, root);
    return 1;
}

// Both stores must go together: a GLOBAL_install_path left filled would keep the next lookup from
// reading the environment again when the variable is unset.
void LibResetRootCache() {
    std::free(cp_library);
    cp_library = nullptr;
    GLOBAL_install_path[0] = '\0';
}

// Returns the new mode, so a caller that wants to restore the old one must read LibGetUI first.
LibUiMode LibSetUI(LibUiMode mode) { return ui_mode = mode; }
LibUiMode LibGetUI() { return ui_mode; }
void LibSetWindow(void *window) {
    main_window = window;
    // The window is stored before the watch runs, so the watch can already call LibGetWindow.
    // Clearing the window with null does not call it.
    if (window && window_watch) window_watch(window);
}
// A window set earlier is not reported to a watch installed afterwards.
void LibSetWindowWatch(LibWindowWatch watch) { window_watch = watch; }
void *LibGetWindow() { return main_window; }
int LibTERMINAL() { return terminal_kind; }
void LibSetTerminalKind(int kind) { terminal_kind = kind; }

int LibHaveBookReader() {
    struct utsname name {};
    // When uname fails, the path for other systems is tried.
    const bool osf = uname(&name) == 0 && std::strcmp(name.sysname, "OSF1") == 0;
    FILE *reader = std::fopen(osf ? "/usr/bin/X11/dxbook" : "/usr/bin/dxbook", "r");
    if (!reader) return 0;
    std::fclose(reader);
    return 1;
}

// Returns 0 only when the file cannot be opened. A destination whose key does not occur keeps its
// contents, so callers fill in defaults first; each non-null one needs LIB_ROOT_SIZE bytes.
int read_etc_conf_file(const char *path, char *root, char *data_dir, char *log_dir) {
    FILE *conf = path ? std::fopen(path, "r") : nullptr;
    if (!conf) return 0;
    char line[LIB_ROOT_SIZE];
    struct Key {
        const char *name;
        char *dest;
    } keys[] = {{"ROOT=", root}, {"DATA=", data_dir}, {"LOG=", log_dir}};
    while (std::fgets(line, sizeof line, conf)) {
        std::string_view text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
        for (const Key &key : keys) {
            // The value is everything after the key up to the line end, spaces included, and a
            // later line replaces an earlier one: "ROOT=/a" then "ROOT=/b" leaves "/b".
            const std::size_t at = text.find(key.name);
            if (at != std::string_view::npos && key.dest)
                copy_bounded(key.dest, text.substr(at + std::strlen(key.name)));
        }
    }
    std::fclose(conf);
    return 1;
}

int read_etc_conf(char *root, char *data_dir, char *log_dir) {
    return read_etc_conf_file("/etc/vantrel.conf", root, data_dir, log_dir);
}

char *initString(const char *text) {
    const std::size_t len = text ? std::strlen(text) : 0;
    // LibValloc zeroes the block, which supplies the closing NUL; null `text` thus becomes an
    // empty string.
    char *copy = static_cast<char *>(LibValloc(len + 1));
    if (text) std::memcpy(copy, text, len);
    return copy;
}

void CpInitVersion() {
    static bool done = false;   // the texts are set once and kept for the program's life
    if (done) return;
    done = true;
    // Room enough: with every short at its widest, the text and its suffix take 26 characters.
    char version[32];
    // With an update letter 'A' the other branch would give "V10.0A-001" in place of "V10.0-001".
    if (sw_update_version == 0 || sw_update_version == ' ')
        std::snprintf(version, sizeof version, "%c%d.%d-%03d", sw_type_version, sw_major_version, sw_minor_version,
                      sw_subminor_version);
    else
        std::snprintf(version, sizeof version, "%c%d.%d%c-%03d", sw_type_version, sw_major_version,
                      sw_minor_version, sw_update_version, sw_subminor_version);
    // Types other than 'V' and 'T' get " 001" appended.
    if (sw_type_version != 'V' && sw_type_version != 'T')
        std::snprintf(version + std::strlen(version), sizeof version - std::strlen(version), " %03d", 1);

    sw_short_name = initString("Vantrel");
    sw_build_date = initString("Feb 22 2012");
    sw_verb = initString("plan");
    sw_version = initString(version);
    sw_long_name = initString("Tezo Plan");
    sw_full_name = initString((std::string("Tezo Plan ") + version).c_str());
    sw_prefix = initString("vantrel_");
    sw_prefix_caps = initString("VANTREL_");
    di_long_name = initString("Tezo Rivovav and Tezo Reduce");
    di_prefix = initString("vantrel_");
    di_prefix_caps = initString("VANTREL_");
    di_full_name = initString((std::string("Tezo Rivovav and Tezo Reduce ") + version).c_str());
    di_verb = initString("integrate");
    dc_long_name = initString("Tezo Ruzidoz");
    dc_prefix = initString("VANTREL_");
}

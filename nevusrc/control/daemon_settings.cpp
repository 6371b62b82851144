// The shared settings pieces that are not templates.
#include "daemon_settings.h"

#include <cstdlib>

#include "lib_message.h"

// Reads and checks arguments for the daemons before a value reaches their settings. The search for
// -rootdir hands back a position, not the text. The two value helpers report a bad value
// themselves and return 0.
int settings_find_rootdir(char **argv, int argc, OptionCompare compare, int minimum, int &at) {
    for (int i = 1; i < argc; ++i) {
        if (!compare(argv[i], "-rootdir", minimum)) continue;
        // A next argument that starts with '-' counts as a missing value: "-rootdir -silent"
        // returns -1.
        if (i + 1 >= argc || argv[i + 1][0] == '-') {
            std::fputs("-rootdir option requires an argument\n", stderr);
            return -1;
        }
        at = i;
        return 1;
    }
    return 0;
}

void settings_banner(const char *program) {
    std::printf("%s %s\n", program, DAEMON_NOTICE);
    std::printf("Build: %s (%s)\n", DAEMON_VERSION, DAEMON_BUILD_DATE);
}

int option_port(OptionCursor &c, int &start, int &dest, const char *option) {
    char missing[64];
    std::snprintf(missing, sizeof missing, "%s option requires an argument\n", option);
    const char *value = c.value_or_say(false, missing);
    if (!value) return 0;
    const int port = std::atoi(value);
    // atoi gives 0 for text without digits, so "abc" is refused here too.
    if (port < 1 || port > 65535) {
        LibMessage("DAEMON_PORTRANGE", option, port);
        return 0;
    }
    start = 1;
    dest = port;
    return 1;
}

int option_store_text(char *dest, std::size_t room, const char *option, const char *value) {
    if (!daemon_value_refused(value) && daemon_copy(dest, room, value)) return 1;
    LibMessage("DAEMON_OPTVALUE", option, value);
    return 0;
}

// Root directory, reported release and uname of the Solaris stand-in layer.
#include "sol_platform.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The root starts from VANTREL_SOLARIS_ROOT when it is set, so that tests
// can run the daemons as whole programs against a fixture tree.
std::string sol_initial_root() {
    const char *root = std::getenv("VANTREL_SOLARIS_ROOT");
    std::string text = root ? root : "";
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

// The environment is read once, during static initialisation, so changing the variable later has
// no effect and only SolSetRoot moves the root. An empty string stands for the real root.
std::string sol_root_dir = sol_initial_root();
std::string sol_release = "5.10";

// Text that is too long is cut to room - 1 characters and still terminated, and a null text gives
// an empty field.
void sol_copy_name(char *dest, std::size_t room, const char *text) {
    std::snprintf(dest, room, "%s", text ? text : "");
}

}  // namespace

void SolSetRoot(const char *root) {
    sol_root_dir = root ? root : "";
    while (sol_root_dir.size() > 1 && sol_root_dir.back() == '/') sol_root_dir.pop_back();
    // The loop above stops at one character, so "/" and "//" both arrive here as "/" and become
    // empty. Otherwise SolPath would turn "/proc" into "//proc".
    if (sol_root_dir == "/") sol_root_dir.clear();
}

// The pointer goes into sol_root_dir and holds only until the next SolSetRoot.
const char *SolGetRoot() { return sol_root_dir.c_str(); }

// With root "/fix", both "/proc/stat" and "proc/stat" give "/fix/proc/stat"; null gives the root
// itself.
std::string SolPath(const char *absolute) {
    std::string path = sol_root_dir;
    if (absolute && absolute[0] != '/') path += '/';
    path += absolute ? absolute : "";
    return path;
}

void SolSetRelease(const char *release) { sol_release = (release && *release) ? release : "5.10"; }

const char *SolGetRelease() { return sol_release.c_str(); }

int sol_uname(SolUtsname *names) {
    if (!names) {
        errno = EFAULT;
        return -1;
    }
    struct utsname host {};
    if (uname(&host) != 0) return -1;
    sol_copy_name(names->sysname, sizeof names->sysname, "SunOS");
    sol_copy_name(names->nodename, sizeof names->nodename, host.nodename);
    sol_copy_name(names->release, sizeof names->release, sol_release.c_str());
    sol_copy_name(names->version, sizeof names->version, "Generic");
    // Host names such as "x86_64" and "i686" become "i86pc", while "aarch64" is passed through
    // unchanged.
    const bool x86 = std::strcmp(host.machine, "x86_64") == 0 || std::strncmp(host.machine, "i", 1) == 0;
    sol_copy_name(names->machine, sizeof names->machine, x86 ? "i86pc" : host.machine);
    return 0;
}

zoneid_t getzoneid() { return GLOBAL_ZONEID; }

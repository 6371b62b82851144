/*
 * Samples CPU time, resident memory and open descriptors of a process by its pid from the text
 * below /proc. Each call reads afresh and keeps nothing between calls.
 */
#include "process_figures.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace vtest {

double ProcessCpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command name, which may hold blanks and ")".
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    // Stepping over ")" and the blank makes the first word read field 3, the state.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stoul(field);   // utime, stime
    // With 100 ticks a second, utime 200 and stime 50 give 2.5 seconds.
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long ProcessResidentKb(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

int ProcessDescriptors(int pid) {
    int count = 0;
    // A vanished process sets this code instead of throwing, and the count so far is returned.
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end; !error && it != end;
         it.increment(error))
        ++count;
    return count;
}

}  // namespace vtest

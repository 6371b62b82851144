// A busier Solaris node than the shipped sample, for pictures of graphs with
// many traces and large figures: "jupiter", eight processors, disks doing
// thousands of transfers a second, a dozen processes.
#pragma once

#include <string>

namespace vtest {

// Writes wqhsx_jupiter_2026Dec01.zkd-1 into `dir`: dumps every five minutes
// from 08:00 to 12:00 (local time) on 1 December 2026, `cpus` processors.
// Answers its path.
std::string WriteBusyNode(const std::string &dir, int cpus = 8);

}  // namespace vtest

// Files made from the shipped sample collector file, once per test program.
#pragma once

#include <string>

namespace vtest {

// The analyzer's MERG file of data/sample/wqhsx_saturn_2026Dec01.zkd-1 over
// 01-Dec-2026 08:00 to 12:00, made with the built tezo_rivovav in a
// temporary folder (a failed run fails the test that asked).
const std::string &SampleMerg();

}  // namespace vtest

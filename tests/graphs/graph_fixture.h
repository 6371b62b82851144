// Requests of the graph-series tests.
#pragma once

#include <cstring>
#include <string>

#include "di_cmdline.h"
#include "lib_dates.h"
#include "lib_memory.h"

namespace graphtest {

// A copy the request owns.
inline char *Copy(const std::string &text) {
    auto *copy = static_cast<char *>(LibValloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size());
    return copy;
}

// The request for a collector file over a period ("DD-MMM-YYYY:HH:MM");
// false when the period cannot be read.
inline bool Request(DiCmdLine &request, const std::string &path, const char *begin, const char *end) {
    DiFreeCmdLine(&request);
    request.flags = DI_FLAG_ZKDUNIX;
    request.zkdunix_path = Copy(path);
    if (begin) request.start_time_str = Copy(begin);
    if (end) request.end_time_str = Copy(end);
    return begin && end && define_tm_time(&request, LIB_TIME_DAY_MINUTES) == 1;
}

}  // namespace graphtest

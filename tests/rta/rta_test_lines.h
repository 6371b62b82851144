// The data lines "id=value" of a pass's buffers, by id.
#pragma once

#include <map>
#include <string>

#include "rta_agent.h"

namespace rtatest {

inline std::map<int, std::string> DataLines(const RtdcBuffers &buffers) {
    std::map<int, std::string> values;
    for (const std::string &text : buffers.data) {
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find('\n', at), eq = text.find('=', at);
            values[std::stoi(text.substr(at, eq - at))] = text.substr(eq + 1, end - eq - 1);
            at = end + 1;
        }
    }
    return values;
}

}  // namespace rtatest

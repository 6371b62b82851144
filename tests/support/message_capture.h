// Messages collected by key and text while a test runs: route them with
// LibSetMessageRouter(vtest::Capture) and look them up with Reported.
#pragma once

#include <string>
#include <vector>

#include "lib_message.h"

namespace vtest {

struct Message {
    std::string key;
    std::string text;
};

inline std::vector<Message> &Messages() {
    static std::vector<Message> messages;
    return messages;
}

inline int Capture(void *, char *text, const char *key, LibMessageSeverity) {
    Messages().push_back({key ? key : "", text ? text : ""});
    return 1;
}

// Whether a message of `key` whose text holds `part` was collected.
inline bool Reported(const std::string &key, const std::string &part = {}) {
    for (const Message &m : Messages())
        if (m.key == key && m.text.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace vtest

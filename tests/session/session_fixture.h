// A fresh session for each test: the store and the session globals reset,
// the start-up tables made, messages collected by key and text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cs_session.h"
#include "lib_message.h"
#include "lib_settings.h"

namespace stest {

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

inline bool Reported(const std::string &key, const std::string &part = {}) {
    for (const Message &m : Messages())
        if (m.key == key && m.text.find(part) != std::string::npos) return true;
    return false;
}

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        old_router_ = LibSetMessageRouter(Capture);
        Messages().clear();
        Reset();
    }
    void TearDown() override {
        CsModelReset();
        CsSessionReset();
        CsMeasuredReset();
        LibSetMessageRouter(old_router_);
    }
    static void Reset() {
        CsModelReset();
        CsMeasuredReset();
        CsSessionReset();
        CpInit(2);
        CsInitWand(nullptr);
    }

  private:
    LibMessageRouter old_router_ = nullptr;
};

// Runs the parser on the words (the program name first).
inline int Parse(std::vector<std::string> words) {
    words.insert(words.begin(), "tezo_planner");
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return LibProcessUnixcommandLine(static_cast<int>(words.size()), argv.data());
}

}  // namespace stest

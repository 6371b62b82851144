// A fresh session for each test: the store and the session globals reset,
// the start-up tables made, messages collected by key and text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cs_session.h"
#include "lib_message.h"
#include "message_capture.h"
#include "lib_settings.h"

namespace stest {

using vtest::Capture;
using vtest::Message;
using vtest::Messages;
using vtest::Reported;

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

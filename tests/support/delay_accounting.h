// The kernel's delay accounting, turned on for a test's while.
#pragma once

#include <string>

namespace vtest {

// Turns the kernel's delay accounting on for the object's lifetime (and
// back off after, when it was off).
//
// It is one switch for the whole machine, and the
// tests of another installation on it may need it at the same time. Every
// holder keeps a shared lock on a file of the machine's (which also keeps the
// switch's value from before the first holder turned it on) for as long as
// it needs the switch; only the last to let go, the one that can take that
// lock whole, puts the value back. A second lock makes each holder's coming
// and going one step.
class DelayAccounting {
  public:
    DelayAccounting();
    ~DelayAccounting();
    DelayAccounting(const DelayAccounting &) = delete;
    DelayAccounting &operator=(const DelayAccounting &) = delete;
    bool on() const { return on_; }

  private:
    void Close();
    std::string was_;   // the value before, when no lock could be shared
    int step_ = -1, holders_ = -1;
    bool on_ = false;
};

}  // namespace vtest

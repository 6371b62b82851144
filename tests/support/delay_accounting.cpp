/*
 * Sets a kernel switch under two file locks and restores it at the end. The constructor takes
 * both, turns the switch on if needed and saves the old text in the holders' file; the destructor
 * writes that text back. Without the locks, was_ holds the text instead.
 */
#include "delay_accounting.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

#include "test_support.h"

namespace vtest {

namespace {
constexpr const char *kPath = "/proc/sys/kernel/task_delayacct";
}  // namespace

DelayAccounting::DelayAccounting() {
    if (!FileExists(kPath)) return;
    const std::string folder = FileExists("/run/lock") ? "/run/lock" : "/tmp";
    step_ = open((folder + "/vantrel_delayacct.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    holders_ = open((folder + "/vantrel_delayacct.was").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (step_ < 0 || holders_ < 0 || flock(step_, LOCK_EX) != 0 || flock(holders_, LOCK_SH) != 0) {
        Close();   // no lock to share: this process alone
    }
    try {
        const std::string now = ReadFile(kPath);
        if (now.rfind("1", 0) != 0) {
            // The write comes first: if it throws, no old value is recorded and nothing is put
            // back later.
            WriteFile(kPath, "1\n");
            was_ = now;
            // Kept in place for the last holder: the holders' locks are on this file.
            if (holders_ >= 0 &&
                (ftruncate(holders_, 0) != 0 || pwrite(holders_, now.data(), now.size(), 0) < 0))
                Close();
        }
        on_ = ReadFile(kPath).rfind("1", 0) == 0;
    } catch (const std::exception &) {
        on_ = false;   // not ours to change here
    }
    if (step_ >= 0) flock(step_, LOCK_UN);
}

DelayAccounting::~DelayAccounting() {
    try {
        if (holders_ >= 0) {
            // Taken first, so that no new holder can arrive between the test below and the
            // restoring.
            flock(step_, LOCK_EX);
            // The last holder: no other keeps a shared lock.
            if (flock(holders_, LOCK_EX | LOCK_NB) == 0) {
                char value[16] = {};
                const ssize_t got = pread(holders_, value, sizeof value - 1, 0);
                if (got > 0) WriteFile(kPath, std::string(value, static_cast<std::size_t>(got)));
                // Emptied, or a later holder that found the switch already on would restore this
                // old value.
                if (ftruncate(holders_, 0) != 0) std::perror("the delay accounting's holders");
            }
        } else if (on_ && !was_.empty()) {
            WriteFile(kPath, was_);
        }
    } catch (const std::exception &) {
    }
    Close();
}

// Closing gives up the locks; holders_ at -1 also sends the destructor to was_.
void DelayAccounting::Close() {
    for (int *fd : {&holders_, &step_})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
}

}  // namespace vtest

// The collector's start-up, its loop of process scans, peak scans and dumps
// kept on deadlines of the monotonic clock, the dump, and its orderly end.
#pragma once

#include <ctime>

// The whole program: settings, the start-up checks, the first pass and the
// tick loop. Answers the exit status. The kernel-memory build
// (tezo_ruzidoz_kmem) makes no privilege calls and reads the network
// protocol counters from kernel memory.
int collector_main(int argc, char **argv, bool kmem_build = false);

// Runs whatever has fallen due on the monotonic clock: the process scan,
// the peak scans, the dump (in this order). Each deadline then moves on by
// its period from where it was due.
void Scanner(int signal_number);
// One dump for the interval that ends at `now`.
int DumpData2file(std::time_t now);
// Asks the loop to end after the current tick (the only thing the signal
// handlers do); Terminate runs the orderly end from the loop.
void ZkduRequestStop(int signal_number);
bool ZkduStopRequested();
// Forgets a stop request (a loop run again in the same process).
void ZkduClearStop();
// Closes the data file, removes the lock file and exits 0.
[[noreturn]] void Terminate();
// Detaches from the terminal: working directory, session, nice value, mask
// 022 and /dev/null on descriptors 0 to 2. 1 done, 0 when /dev/null cannot
// be opened.
int make_daemon(const char *root, int priority);
// Installs a handler with SA_RESTART and the signal itself blocked while it
// runs; 0 done, 1 failed.
int local_sigaction(int signal_number, void (*handler)(int));

// The deadlines, one period from now (after the first pass), all moved so
// that the dumps fall in the middle of a second of the real-time clock.
void ZkduLoadDeadlines();
// Sleeps until the next deadline and runs it, until a stop is requested.
void ZkduRunTicks();

// Finding the daemons' processes: whether a recorded process id still runs
// the expected program, and which process runs a program of a given name.
// Only processes of the caller's own zone count.
#pragma once

// Program hooks: privileges raised around the reads of /proc (0 done, -1
// refused) and the log the lookup reports to. Null members keep the
// defaults: privileges answer 0, the log ignores the text.
struct FindprocHooks {
    int (*priv_on)();
    int (*priv_off)();
    void (*write_log)(const char *text);
};
void FindprocSetHooks(const FindprocHooks &hooks);

void findprocWriteLog(const char *text);

// 1 the process runs a program of that name (names are compared as the
// system keeps them, cut to 15 characters); 0 it does not; -1 /proc cannot
// be read.
int findproc(const char *name, int pid, int verbose);
// The process id of another process of exactly that program name; -1 none.
int find_process_by_name(const char *name, int own_pid, int verbose);
// The same, the caller included.
int findproc_nopid(const char *name, int verbose);

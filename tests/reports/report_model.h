// Analysis models for the report tests, filled record by record.
#pragma once

#include <cstring>
#include <string>
#include <tuple>

#include "di_model.h"

namespace rtest {

inline void ClearModel() {
    initInfoDI(1);
    initDI();
    for (double &v : net_rpt) v = 0;
}

inline void SetText(char *field, std::size_t room, const char *text) {
    std::strncpy(field, text, room - 1);
    field[room - 1] = '\0';
}
#define RTEST_SET(field, text) ::rtest::SetText(field, sizeof field, text)

inline MergDiskRec *AddDisk(const char *name) {
    MergDiskRec *d = nullptr;
    FindDisk(name, &d, 1);
    if (d) SetText(d->disk_name, sizeof d->disk_name, name);
    return d;
}

inline MergProcRec *AddProcess(int pid) {
    MergProcRec *p = nullptr;
    FindSrcPid(pid, &p, 1);
    if (p) p->pid = pid;
    return p;
}

// A Solaris node: 262144 pages of 8192 bytes, two processors, two disks and
// three processes, one of them without samples.
inline void SolarisModel(const char *collector = "Tezo Ruzidoz for Solaris") {
    ClearModel();
    merg_fid_rec.period_start = 1328054400;   // 2012-02-01 00:00 UTC
    merg_fid_rec.period_end = 1328054400 + 3600;
    merg_fid_rec.n_cpu = 2;
    merg_fid_rec.n_dc = 1;
    RTEST_SET(merg_dc[0].collector_name, collector);
    RTEST_SET(merg_dc[0].data_file, "/data/wqhs_host1_20120201.zkd");
    merg_host_rec.os_code = 2;
    RTEST_SET(merg_host_rec.node_name, "host1");
    RTEST_SET(merg_host_rec.full_node_name, "host1.example.com");
    RTEST_SET(merg_host_rec.ip_address, "10.0.0.1");
    RTEST_SET(merg_host_rec.cpu_type, "sparcv9");
    RTEST_SET(merg_host_rec.os_name, "SunOS");
    merg_host_rec.page_size = 8192;
    merg_host_rec.mem_pages = 262144;
    merg_host_rec.mem_free = 65536;       // 512 MB
    merg_host_rec.mem_unmapped = 32768;   // 256 MB
    merg_host_rec.flt_cow = 10;
    merg_host_rec.flt_zfod = 20;
    merg_host_rec.flt_major = 5;
    merg_host_rec.flt_protection = 1;
    merg_host_rec.flt_software_lock = 2;
    merg_host_rec.flt_kernel_as = 3;
    merg_host_rec.flt_hat = 4;
    merg_host_rec.flt_as = 5;
    merg_host_rec.io_user_rate = 30;
    merg_host_rec.io_paging_rate = 10;
    merg_host_rec.io_swap_rate = -8888;
    for (int i = 0; i < 2; ++i) {
        merg_cpu_rec[i].cpu_id = i;
        merg_cpu_rec[i].idle = 42 - i * 10;
        merg_cpu_rec[i].system = 12.34 + i * 10;
        merg_cpu_rec[i].user = 45.66;
        merg_cpu_rec[i].interrupt = 0;
    }
    MergDiskRec *d = AddDisk("c0t0d0");
    // As the reductions leave a disk: 100 transfers a second, half of them
    // paging, 90 % reads of 8 KB; busy 37.5 % of the time, the queue 1.25
    // long on the mean of its 60 intervals.
    d->io_total = 3600 * 100;
    d->pf_io = 3600 * 50;
    d->reads_total = 3600 * 90;
    d->xfer_size = 8192;
    d->pf_xfer_size = 4096;
    d->busy_sum = 0.375;
    d->service_sum = 3.75;
    d->queue_sum = 1.25 * 60;
    d->response_sum = 12.5 * 60;
    d->samples = 60;
    MergDiskRec *e = AddDisk("c1t12d0s6xyz");
    e->samples = 60;
    MergProcRec *p = AddProcess(1);
    p->intervals = 60;
    p->ppid = 0;
    RTEST_SET(p->user_name, "root");
    RTEST_SET(p->command, "init");
    RTEST_SET(p->terminal, "?");
    p->sys_cpu = 0.1234;
    p->user_cpu = 12.5;
    p->cpu_time = 12.5;
    p->priority_sum = 3000;
    RTEST_SET(p->group_name, "sys");
    merg_fid_rec.n_adapter = 1;
    RTEST_SET(merg_adapter[0].adapter_name, "ce0");
    RTEST_SET(merg_adapter[0].adapter_type, "NI");
    p->io_count = 42.7;
    p->page_ins = 6.5;
    p->faults = 10;   // 3.5 minor faults
    p->rss = 5000;      // KB, as the Unix reductions keep sizes
    p->vss = 2000000;
    MergProcRec *q = AddProcess(4242);
    q->intervals = 3;
    q->ppid = 1;
    RTEST_SET(q->user_name, "averyveryverylongusername");
    RTEST_SET(q->command, "/usr/bin/a_command_with_a_long_name -x");
    RTEST_SET(q->terminal, "pts/1");
    q->rss = 1500;
    q->cpu_time = -1;
    q->vss = 300;
    AddProcess(77);   // no samples: not listed
    merg_fid_rec.n_process = 3;
}

// The same node measured by the Windows NT collector, whose reduction keeps
// process sizes in bytes.
inline void WindowsModel() {
    SolarisModel("Tezo Ruzidoz - Windows(Intel)");
    merg_host_rec.os_code = DI_OS_INTNT;
    for (auto [pid, rss, vss] : {std::tuple{1, 5000000.0, 2000000000.0}, std::tuple{4242, 1500000.0, 300000.0}}) {
        MergProcRec *p = nullptr;
        FindSrcPid(pid, &p, 0);
        if (!p) continue;
        p->rss = rss;
        p->vss = vss;
    }
    // The reduction leaves the mean priority: 50 over init's 60 intervals.
    MergProcRec *init = nullptr;
    FindSrcPid(1, &init, 0);
    if (init) init->priority_sum = 50;
}

}   // namespace rtest

// The interval distribution of the MW log reduction: a process's page-ins,
// reads and writes are shared among the disks in three separate steps, each
// with its own disk fraction, and the processes that reported no transfers
// are given the disks' unexplained transfers by their system CPU share.
#include "mwa_binlog.h"

namespace {

// These casts pass a null node through as a null record, so the callbacks below have to test the
// record and not the node.
MergProcRec *mwd_process(Tnode *node) { return node ? static_cast<MergProcRec *>(node->data) : nullptr; }
MergDiskRec *mwd_disk(Tnode *node) { return node ? static_cast<MergDiskRec *>(node->data) : nullptr; }
MergPpdRec *mwd_ppd(Tnode *node) { return node ? static_cast<MergPpdRec *>(node->data) : nullptr; }
DiIntervalTotals *mwd_totals(void *arg) { return static_cast<DiIntervalTotals *>(arg); }

// The process's share of the interval's measured system CPU; 0 without any.
double mwd_sys_share(const MergProcRec *p, const DiIntervalTotals *t) {
    return t->int_proc_sys_cpu > 0 ? p->int_sys_cpu / t->int_proc_sys_cpu : 0;
}

int mwd_pf_to_disk(Tnode *node, void *arg) {
    MergPpdRec *ppd = mwd_ppd(node);
    auto *p = static_cast<MergProcRec *>(arg);
    if (!ppd || !p || !ppd->disk) return 1;
    // io_fraction must still hold the page-in fraction here. The read and write steps overwrite
    // the same field, so this distribution has to finish before either of their fractions is
    // computed.
    const double x = p->int_pf * ppd->disk->io_fraction;
    ppd->pf_io += x;
    ppd->disk->pf_io += x;
    if (ppd->pf_io > 0) ppd->xfer_size = ppd->disk->xfer_size;
    return 1;
}

int mwd_reads_to_disk(Tnode *node, void *arg) {
    MergPpdRec *ppd = mwd_ppd(node);
    auto *p = static_cast<MergProcRec *>(arg);
    if (!ppd || !p || !ppd->disk) return 1;
    // int_reads is replaced for the interval while reads accumulates. The write step reads
    // int_reads later, so the read distribution has to come first.
    ppd->int_reads = p->int_reads * ppd->disk->io_fraction;
    ppd->reads += ppd->int_reads;
    return 1;
}

int mwd_writes_to_disk(Tnode *node, void *arg) {
    MergPpdRec *ppd = mwd_ppd(node);
    auto *p = static_cast<MergProcRec *>(arg);
    if (!ppd || !p || !ppd->disk) return 1;
    // int_io covers both directions, so the reads come off first: 120 transfers with 75 reads
    // leave 45 to share by the write fraction.
    const double writes = p->int_io - p->int_reads;
    ppd->writes += ppd->int_reads + writes * ppd->disk->io_fraction;
    return 1;
}

}  // namespace

// When page-ins outnumber the disk reads, the fraction is scaled down so that no more than the
// reads is shared out. With 400 page-ins, 100 disk reads and 25 of them on this disk it is 0.25 *
// 0.25 = 0.0625, and a process with 80 page-ins gets 5. With 200 reads against 100 page-ins, a
// disk with 50 reads gets 0.25. Without reads the split follows total I/O.
int computeDiskPfFraction(Tnode *node, void *arg) {
    MergDiskRec *d = mwd_disk(node);
    DiIntervalTotals *t = mwd_totals(arg);
    if (!d || !t) return 1;
    if (t->int_disk_reads > 0 && t->int_disk_reads > t->int_proc_pf)
        d->io_fraction = d->int_reads / t->int_disk_reads;
    else if (t->int_disk_reads > 0 && t->int_proc_pf > 0)
        d->io_fraction = (d->int_reads / t->int_disk_reads) * (t->int_disk_reads / t->int_proc_pf);
    else if (t->int_disk_reads == 0 && t->int_disk_io > 0)
        d->io_fraction = d->int_io / t->int_disk_io;
    else
        d->io_fraction = 0;
    return 1;
}

int distributePfIoToPerProcessDisk(Tnode *node, void *) {
    if (MergProcRec *p = mwd_process(node)) BtreeTraverse(&p->ppd_root, mwd_pf_to_disk, p);
    return 1;
}

int computeDiskReadFraction(Tnode *node, void *arg) {
    MergDiskRec *d = mwd_disk(node);
    DiIntervalTotals *t = mwd_totals(arg);
    if (!d || !t) return 1;
    d->io_fraction = t->int_disk_reads > 0 ? d->int_reads / t->int_disk_reads : 0.55;
    return 1;
}

int distributeReadsToPerProcessDisk(Tnode *node, void *arg) {
    MergProcRec *p = mwd_process(node);
    DiIntervalTotals *t = mwd_totals(arg);
    if (!p || !t) return 1;
    // The estimate applies where no process transfers were measured and page-ins leave some disk
    // reads unexplained. With 500 reads, 200 page-ins and a CPU share of 0.25 the process gets 75.
    // Otherwise the int_reads already in the record is distributed.
    if (t->int_proc_io == 0 && t->int_proc_pf < t->int_disk_reads) {
        p->int_reads = (t->int_disk_reads - t->int_proc_pf) * mwd_sys_share(p, t);
        p->reads += p->int_reads;
    }
    BtreeTraverse(&p->ppd_root, mwd_reads_to_disk, p);
    return 1;
}

int computeDiskWriteFraction(Tnode *node, void *arg) {
    MergDiskRec *d = mwd_disk(node);
    DiIntervalTotals *t = mwd_totals(arg);
    if (!d || !t) return 1;
    const double divisor = t->int_disk_io - t->int_disk_reads;
    d->io_fraction = divisor > 0 ? (d->int_io - d->int_reads) / divisor : 0;
    return 1;
}

int distWriteToPPD(Tnode *node, void *arg) {
    MergProcRec *p = mwd_process(node);
    DiIntervalTotals *t = mwd_totals(arg);
    if (!p || !t) return 1;
    if (t->int_proc_io == 0 && t->int_proc_pf < t->int_disk_io) {
        p->int_io = (t->int_disk_io - t->int_proc_pf) * mwd_sys_share(p, t);
        // int_io is this interval's figure and io_total the running sum. io_count is set from that
        // sum, not added to, so the two agree after this step.
        p->io_total += p->int_io;
        p->io_count = p->io_total;
    }
    BtreeTraverse(&p->ppd_root, mwd_writes_to_disk, p);
    return 1;
}

int averageProcess(Tnode *node, void *) {
    MergProcRec *p = mwd_process(node);
    if (!p) return 1;
    // A process without a counted interval is divided by 1, which avoids a division by zero. The
    // averages replace the sums in place, so this must run once per record, after the last
    // interval has been added.
    const double d = p->intervals > 0 ? p->intervals : 1;
    p->priority_sum /= d;
    p->vss /= d;
    p->rss /= d;
    const std::int64_t os = merg_host_rec.os_code;
    if (os == DI_OS_IBMAIX || os == DI_OS_HPUX) {
        p->vss *= merg_host_rec.page_size;
        p->rss *= merg_host_rec.page_size;
    } else if (os == DI_OS_AXPOSF) {
        p->vss *= 1000;
        p->rss *= 1000;
    }
    return 1;
}

#!/usr/bin/env python3
"""Writes a base model file of classes that differ, for the saturation bench.

    make_varied_base.py FILE [NODES [CLASSES [DISKS [CLOSED_PERCENT [SEED]]]]]

The same frame as make_growth_base.sh (NODES nodes of 4 processors on one
Ethernet, each with its own SCSI bus and DISKS disks, CLASSES classes on
every node, every class with GROWTH 1), but what make_growth_base.sh makes
alike is drawn from SEED:
- which classes are Closed: CLOSED_PERCENT of them (rounded), the rest Open;
- per node and class: a Closed class's users (1 to 8) and think time (2 to
  20 s), an Open class's arrivals (0.2 to 2 a second); its processor time a
  transaction (spread over a factor of about 10) and its I/Os a transaction
  (1 to 10), over a subset of the node's disks with weights of their own.
Each node's demands are then scaled so that the node starts with its
processors 15 to 30 % busy and no disk above 25 % busy (at the closed
classes' throughput without queueing), so that 100 steps of one percent
(twice the base load) pass no threshold. The same arguments always give the
same file.
"""
import math
import random
import sys

DISK_SERVICE_MS = 4.2   # SEEK 8.4 ms, half from the drive's cache


def main(argv):
    if not argv:
        print(__doc__, file=sys.stderr)
        return 2
    out = argv[0]
    nodes = int(argv[1]) if len(argv) > 1 else 10
    classes = int(argv[2]) if len(argv) > 2 else 20
    disks = int(argv[3]) if len(argv) > 3 else 10
    closed_percent = float(argv[4]) if len(argv) > 4 else 50.0
    seed = int(argv[5]) if len(argv) > 5 else 1
    rng = random.Random(seed)

    closed_count = int(round(classes * closed_percent / 100.0))
    closed_classes = set(rng.sample(range(1, classes + 1), closed_count))

    # Per node and class: load, processor ms a transaction, I/Os by disk.
    work = {}
    for n in range(1, nodes + 1):
        rows = []
        for c in range(1, classes + 1):
            closed = c in closed_classes
            users = rng.randint(1, 8) if closed else 0
            think_s = rng.uniform(2.0, 20.0) if closed else 0.0
            rate = users / think_s if closed else rng.uniform(0.2, 2.0)
            cpu = math.exp(rng.gauss(0.0, 0.6))
            ios = rng.uniform(1.0, 10.0)
            used = rng.sample(range(disks), rng.randint(1, disks))
            weights = [rng.uniform(0.1, 1.0) for _ in used]
            total = sum(weights)
            rows.append({"closed": closed, "users": users, "think": think_s * 1000.0, "rate": rate,
                         "cpu": cpu, "ios": {d: ios * w / total for d, w in zip(used, weights)}})
        target = rng.uniform(0.15, 0.30)
        busy = sum(r["rate"] * r["cpu"] for r in rows) / 1000.0 / 4.0
        for r in rows:
            r["cpu"] *= target / busy
        disk_busy = [0.0] * disks
        for r in rows:
            for d, v in r["ios"].items():
                disk_busy[d] += r["rate"] * v * DISK_SERVICE_MS / 1000.0
        io_rate = sum(r["rate"] * sum(r["ios"].values()) for r in rows)
        scale = min(0.25 / max(disk_busy), 150.0 / io_rate, 1.0)
        for r in rows:
            r["ios"] = {d: v * scale for d, v in r["ios"].items()}
        work[n] = rows

    lines = ["!", "! Model File Version 1.2", "!", "MODEL:VERSION=V1.2", "!   Net Records",
             f"NET:NAME=lan:TYPE=ETHERNET:SPEED=100.000000:LENGTH=0.000000:NODES={nodes}:LOAD=0.000000:"
             "THRESHOLD=0.000000"]
    for n in range(1, nodes + 1):
        lines.append(f"NET:NAME=node{n:02d}_SCSI-0:TYPE=SCSI:SPEED=320.000000:LENGTH=0.000000:NODES=1:"
                     "LOAD=0.000000:THRESHOLD=0.000000")
    lines += ["!   BRouter Records", "!   Cpu Records"]
    for n in range(1, nodes + 1):
        lines += [f"CPU:NAME=node{n:02d}:GROUP=0:TYPE=UNKNOWN:OS=SUNOS:VERSION=5.10:\\",
                  "NCPU=4:TOTAL_MEMORY=33554432.000000:PAGED_MEMORY=0.000000:ELAPSED_TIME=3600000.000000:\\",
                  "FREE_PAGES=4000000.000000:MOD_PAGES=0.000000:SYS_WS=1000000.000000:\\",
                  "GWSO=1.000000:MEM_E=3600000.000000:\\",
                  "BUFFER_CACHE_SIZE=0.000000:WRITE_AGGREGATION=0.000000:\\",
                  "BYTESPERPAGE=4096.000000:\\",
                  "INTERRUPT_CPU=0.000000:MPSYNCH=0.000000:OVERHEAD=0.000000"]
    lines.append("!   Adapter Records")
    for n in range(1, nodes + 1):
        lines.append(f"ADAPTER:NAME=node{n:02d}$ni0:TYPE=UNKNOWN:CPU=node{n:02d}:BUS=lan:CLASS=ETHERNET")
        lines.append(f"ADAPTER:NAME=node{n:02d}$scsi0:TYPE=53C94:CPU=node{n:02d}:BUS=node{n:02d}_SCSI-0:CLASS=SCSI")
    lines += ["!   LAN/BRouter Connectivity Records", "!   Server Records"]
    for n in range(1, nodes + 1):
        lines.append(f"SERVER:NAME=node{n:02d}:TYPE=VAX:CPU=node{n:02d}:NO_CHANNEL=0")
        lines.append(f"SERVER:NAME=node{n:02d}$scsi0:TYPE=LDC:CPU=node{n:02d}:BUS=node{n:02d}_SCSI-0:NO_CHANNEL=0")
    lines.append("!   Disk Records")
    for n in range(1, nodes + 1):
        for d in range(disks):
            lines.append(f"DISK:NAME=node{n:02d}_sd{d}:TYPE=UNKNOWN:SEEK=8.400000:HDA_CACHE=0.500000:"
                         f"SERVER=node{n:02d}_SCSI-0:CHANNEL=0")
    lines += ["!   DiskSet Records", "!   Class Records"]
    for c in range(1, classes + 1):
        closed = c in closed_classes
        lines.append(f"CLASS:NAME=CLASS{c:02d}:TYPE={'Batch' if closed else 'Transaction'}:"
                     f"ATTRIBUTE={'Closed' if closed else 'Open'}:LOAD_LIMIT=0.000000:GROWTH=1.000000:\\")
        lines.append("GROWTH_TYPE=Linear:MIGRATE_TYPE=NONE:USERDEF_CPU=0.000000:USERDEF_IO=0.000000")
    lines += ["!   Subclass Records", "!   Served Disk Records", "!   Software Server Records",
              "!   Workload Data"]
    for n in range(1, nodes + 1):
        for c, r in enumerate(work[n], start=1):
            lines.append(f"WORKLOAD:CPU=node{n:02d}:CLASS=CLASS{c:02d}:\\")
            lines.append(f"USERS={r['users']:f}:MPL={r['users']:f}:THINK={r['think']:f}:"
                         f"ARRIVAL_RATE={r['rate']:f}:GROWTH=1.000000:\\")
            lines.append(f"CPU_TIME={r['cpu']:f}:TOTIO={sum(r['ios'].values()):f}:PAGEFAULT=0.000000:"
                         "TOTPFIO=0.000000:\\")
            lines.append("LOCKS=0.000000:PRIORITY=0.000000:BASE_PRIORITY=0.000000:\\")
            lines.append("SYSTEM_LOAD=0.000000:STATIC_LOAD=0.000000:\\")
            lines.append("WORKING_SET=100.000000:PRIVATE=90.000000:GLOBAL=10.000000:MEMA=0.000000:"
                         "MEMB=0.000000:MEMC=0.000000:MEMD=0.000000:MEMV=0.000000e+00:GBLOVLP=1.000000")
    lines.append("! NODE CLASS DISK Data")
    for n in range(1, nodes + 1):
        for c, r in enumerate(work[n], start=1):
            for d in sorted(r["ios"]):
                lines.append(f"WORKLOAD:CPU=node{n:02d}:CLASS=CLASS{c:02d}:DISK=node{n:02d}_sd{d}:\\")
                lines.append(f"IOVZT={r['ios'][d]:f}:IOSIZE=8.000000:READ=0.600000:PFIOVZT=0.000000:"
                             "PFIOSIZE=8.000000")
    lines += ["! NODE CLASS NETWORK TRAFFIC Data", "! NODE CLASS SSERVER Data", "!   Subclass Workload Data",
              "! NODE SUBCLASS DISK Data", "! NODE SUBCLASS SSERVER Data", "BENCHMARK:SPECint2000"]
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

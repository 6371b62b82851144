#!/usr/bin/env python3
"""Writes random cluster networks as console command files, for comparing
the solutions of two builds (bench/solver/compare_builds.sh).

A cluster network is a few nodes, each with its own processor (one server or
several, first come first served or by priority), its own disks and now and
then a priority queue of its own; some networks add a shared queue (a
network) that a part of the classes visit. Centre 1 is the terminals. The
classes of a node visit that node's centres only (and the shared queue when
they use it), so classes of different nodes share nothing but that queue;
they are closed (a population thinking at the terminals) or open (an
arrival rate), of a few priority levels. Loads keep every centre below
saturation. A fixed linear congruential sequence makes the files the same
on every machine and every run.

    make_clusters.py FOLDER [COUNT]   writes cluster_01.RUN ... into FOLDER
                                      (COUNT networks, default 40)
"""
import os
import sys

sys.dont_write_bytecode = True   # leave no cache beside the networks
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_ladder import Sequence  # noqa: E402  (the same reproducible sequence)


def pick(seq, low, high):
    """An integer from low to high, both included."""
    return low + int(seq.unit() * (high - low + 1))


def network(index):
    seq = Sequence(7919 * index + 17)
    nodes = pick(seq, 2, 6)
    shared = seq.unit() < 0.5
    centres = [("delay", 1, "fcfs")]            # (kind, servers, schedule)
    layout = []                                 # per node: its centre numbers
    for _ in range(nodes):
        own = []
        servers = 1 if seq.unit() < 0.4 else pick(seq, 2, 8)
        schedule = "priority" if seq.unit() < 0.4 else "fcfs"
        centres.append(("ms" if servers > 1 else "li", servers, schedule))
        own.append(len(centres))
        for _ in range(pick(seq, 2, 6)):
            centres.append(("li", 1, "fcfs"))
            own.append(len(centres))
        if seq.unit() < 0.3:
            centres.append(("li", 1, "priority"))
            own.append(len(centres))
        layout.append(own)
    if shared:
        centres.append(("li", 1, "fcfs"))
    lan = len(centres)

    classes = []                                # (type, users or rate, level, {centre: (service, visits)})
    for node in range(nodes):
        own = layout[node]
        count = pick(seq, 2, 7)
        for _ in range(count):
            closed = seq.unit() < 0.6
            level = pick(seq, 0, 3)
            loads = {1: (1.0 + 9.0 * seq.unit(), 1.0)} if closed else {}
            servers = centres[own[0] - 1][1]
            loads[own[0]] = (0.01 + 0.03 * seq.unit() * servers / count, 1.0)
            for j in own[1:]:
                if seq.unit() < 0.7:
                    loads[j] = (0.002 + 0.01 * seq.unit() / count, 0.5 + 2.5 * seq.unit())
            if shared and seq.unit() < 0.5:
                loads[lan] = (0.001 + 0.004 * seq.unit() / nodes, 1.0 + seq.unit())
            amount = pick(seq, 1, 8) if closed else 0.5 + 4.0 * seq.unit()
            classes.append(("closed" if closed else "open", amount, level, loads))

    lines = [f"nclass {len(classes)}", f"ncenter {len(centres)}"]
    for j, (kind, servers, schedule) in enumerate(centres, start=1):
        lines += [f"center {j}", f"cntype {'li' if kind == 'ms' else kind}"]
        if kind != "delay":
            lines.append(f"schedule {schedule}")
        if servers > 1:
            lines.append(f"processor {servers}")
    for k, (kind, amount, level, loads) in enumerate(classes, start=1):
        lines += [f"class {k}", f"cltype {kind}", f"plevel {level}"]
        lines.append(f"users {amount}" if kind == "closed" else f"arrival_rate {amount:.6f}")
        for j in sorted(loads):
            service, visits = loads[j]
            lines += [f"center {j}", f"service_time {service:.6f}", f"visit_ratio {visits:.6f}"]
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: make_clusters.py FOLDER [COUNT]")
    folder = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    for i in range(1, count + 1):
        with open(os.path.join(folder, f"cluster_{i:02d}.RUN"), "w", encoding="ascii") as f:
            f.write(network(i))


if __name__ == "__main__":
    main()

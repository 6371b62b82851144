#!/usr/bin/env python3
"""Writes the ladder networks of the solver benchmark as console command files.

A ladder network of C classes, E centres and N customers per class: centre 1
is the terminals (a delay, think time 1 s), centres 2 to E are single-server
FCFS queues. Every class visits every queue; the service times climb the
ladder of queues by rungs, the climb starting one rung further for each class,
so that each class has its own bottleneck and the classes load one another
everywhere. The visit ratios come from a fixed linear congruential sequence,
so the files are the same on every machine and every run.

The sparse networks are ladders in which a class visits each queue only with
a given chance (about a fifth here): the solver then runs a class over the
queues it visits only.

    make_ladder.py [folder]      writes ladder_<C>x<E>x<N>.RUN and
                                 sparse_<C>x<E>x<N>.RUN into the folder
                                 (default: the folder of this script)
"""
import os
import sys

SIZES = [(2, 10, 10), (5, 20, 5), (10, 50, 10), (10, 50, 50), (10, 50, 200), (20, 100, 200)]
SPARSE = [(10, 50, 20, 0.2)]   # classes, centres, population, chance of a visit
THINK = 1.0


class Sequence:
    """The LCG of the C library's example rand(): reproducible anywhere."""

    def __init__(self, seed):
        self.state = seed

    def unit(self):
        self.state = (self.state * 1103515245 + 12345) % 2**31
        return self.state / 2**31


def network(classes, centres, population, share=None):
    """The ladder; with `share`, a class visits each queue with that chance."""
    seq = Sequence(classes * 10007 + centres * 101 + population + (0 if share is None else 7))
    queues = centres - 1
    lines = [f"nclass {classes}", f"ncenter {centres}", "center 1", "cntype delay"]
    for j in range(2, centres + 1):
        lines += [f"center {j}", "cntype li", "schedule fcfs"]
    for k in range(1, classes + 1):
        lines += [f"class {k}", "cltype closed", f"users {population}"]
        lines += ["center 1", f"service_time {THINK:.6f}", "visit_ratio 1"]
        for j in range(2, centres + 1):
            rung = ((j - 2) + (k - 1)) % queues
            service = 0.02 * (1.0 + 4.0 * rung / queues)
            visits = 0.5 + 2.5 * seq.unit()
            if share is not None and seq.unit() >= share:
                visits = 0.0
            lines += [f"center {j}", f"service_time {service:.6f}", f"visit_ratio {visits:.6f}"]
    return "\n".join(lines) + "\n"


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for c, e, n in SIZES:
        path = os.path.join(folder, f"ladder_{c}x{e}x{n}.RUN")
        with open(path, "w", encoding="ascii") as f:
            f.write(network(c, e, n))
    for c, e, n, share in SPARSE:
        path = os.path.join(folder, f"sparse_{c}x{e}x{n}.RUN")
        with open(path, "w", encoding="ascii") as f:
            f.write(network(c, e, n, share))


if __name__ == "__main__":
    main()

// The Linearizer's parts inside the solver library: one solution of the
// network in the chain arrays, and the solution of a network part by part
// while a series of solutions is open (linearizer_parts.cpp).
#pragma once

#include <cstdio>

#include "cs_solver.h"

// The core's tolerances for a network of `closed_population` closed
// customers: at the full population and with one customer less.
struct CsLinearizerTolerance {
    double full = 0.0;
    double reduced = 0.0;
};
CsLinearizerTolerance CsLinearizerTolerances(double closed_population);

// What the first pass of a Linearizer solution ended with: the closed
// queue lengths of the full population (by centre and chain) and every
// reduced population's packed plane. A later solution of a network laid out
// the same (the same chains visiting the same centres) starts its first
// pass's calls from them; `kept` says whether they are there.
struct CsLinearizerStart {
    bool kept = false;
    long packed = 0;
    CsTable<double> full;
    CsTable<double> reduced;
};

// One Linearizer solution of the network in the chain arrays (three passes
// of the core), from `start` when it holds one (and into it, when given).
CsConvergence CsLinearizerSolve(FILE *trace, int nchain, int nclosed, int ncenter,
                                const CsLinearizerTolerance &tolerance, CsLinearizerStart *start);

// The same network solved part by part: the groups of chains that share no
// queueing centre (a delay joins no one), each as a network of its own with
// its own start kept from its last solution and tolerances a ten-thousandth
// of those its own population gives; a part whose every input is as it was
// then keeps that solution. Used while a series is open.
CsConvergence CsLinearizerByParts(FILE *trace, int nchain, int nclosed, int ncenter);

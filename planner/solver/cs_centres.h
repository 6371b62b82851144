// Where the records of a scenario list stand in the solver state: the centre
// of each node, adapter, net, disk server, channel, disk, software server and
// bridge/router, and the model class of each class and subclass record.
//
// Centres follow the scenario's records in a fixed order (H nodes, A
// adapters, N nets, S disk servers, C channels, D disks, W software servers,
// B bridges/routers): 1 the terminal delay, 1 + h the processor of node h,
// H + 1 + h its serving centre, 2H + 1 + a adapter a, 2H + A + 2 the
// system-load delay centre, then three centres per net (first, delay,
// third), the disk servers, channels, disks, software servers and
// bridges/routers. A record's number is its place in its block.
#pragma once

#include "cs_solver.h"

inline int CsCpuCentre(int h) { return 1 + h; }
inline int CsServingCentre(int h) { return nhosts + 1 + h; }
inline int CsAdapterCentre(int a) { return 2 * nhosts + 1 + a; }
inline int CsSystemLoadCentre() { return 2 * nhosts + max_clu_adapter + 2; }
// part 0 the first centre, 1 the delay centre, 2 the third centre.
inline int CsNetCentre(int k, int part) { return CsSystemLoadCentre() + part * max_clu_net + k; }
inline int CsServerCentre(int s) { return CsSystemLoadCentre() + 3 * max_clu_net + s; }
inline int CsChannelCentre(int c) { return CsServerCentre(max_clu_server) + c; }
inline int CsDiskCentre(int d) { return CsChannelCentre(max_channel) + d; }
inline int CsSserverCentre(int w) { return CsDiskCentre(max_clu_drives) + w; }
inline int CsBrouterCentre(int b) { return CsSserverCentre(nsservers) + b; }

// Whether (centre, model class) is a cell of the solved arrays.
inline bool CsSolvedCell(int centre, int k) {
    return centre >= 0 && k >= 0 && centre <= ncenter && k <= nmodelclass && centre < cl_wait.rows() &&
           k < cl_wait.cols() && centre < cl_visits.rows() && k < cl_visits.cols();
}

// The model class at node position h, class position j and subclass
// position s (0 the whole class); 0 when the positions lie outside the
// numbering.
inline int CsModelClass(int h, int j, int s) {
    if (h < 0 || j < 0 || s < 0 || h >= cl_index.planes() || j >= cl_index.rows() || s >= cl_index.cols()) return 0;
    const int k = cl_index(h, j, s);
    return k > 0 && k <= nmodelclass ? k : 0;
}

// A value below 0 becomes 0.
inline double CsCut(double x) { return x < 0.0 ? 0.0 : x; }
// A quotient whose divisor is not above 0 is 0.
inline double CsShare(double x, double divisor) { return divisor > 0.0 ? x / divisor : 0.0; }

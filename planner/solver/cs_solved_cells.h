// Where the records of a scenario list stand in the solver state, for the
// model run: the cells of the solved arrays and the model class of each
// class and subclass record (by their positions in their lists). The centre
// numbers are the model input's (cs_model_input.h).
#pragma once

#include "cs_model_input.h"
#include "cs_solver.h"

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

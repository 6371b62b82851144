// The share-out over the disk table's columns, compiled for AVX2 (see
// distribute_columns.h); the build gives this file alone those options.
#include "distribute_columns.h"

#if defined(__AVX2__) && !defined(__FMA__)
DistColumnShare DistColumnShareAvx2() { return &dist_columns_share; }
DistColumnShare DistColumnShareReadsAvx2() { return &dist_columns_share_reads; }
#else
DistColumnShare DistColumnShareAvx2() { return nullptr; }
DistColumnShare DistColumnShareReadsAvx2() { return nullptr; }
#endif

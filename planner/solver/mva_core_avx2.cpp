// The core's loops on AVX2: four centres to a register. This file alone is
// compiled for AVX2 (without fused multiply-add and without contraction,
// see CMakeLists.txt); the core takes these loops only where the processor
// has AVX2 (CsCoreUseWideVectors).
#include "mva_core_lanes.h"

#ifdef __AVX2__
#include <immintrin.h>

namespace {

struct CoreLanes4 {
    static constexpr int kLanes = 4;
    using V = __m256d;
    using M = __m256d;
    static V Set1(double a) { return _mm256_set1_pd(a); }
    static V Load(const double *p) { return _mm256_loadu_pd(p); }
    static void Store(double *p, V a) { _mm256_storeu_pd(p, a); }
    static V Add(V a, V b) { return _mm256_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V Abs(V a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
    static M Gt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
    static V Keep(M m, V a) { return _mm256_and_pd(m, a); }
    static M Or(M a, M b) { return _mm256_or_pd(a, b); }
    static bool Any(M m) { return _mm256_movemask_pd(m) != 0; }
    static bool All(M m) { return _mm256_movemask_pd(m) == 0xf; }
    static M LoadMask(const double *p) { return _mm256_loadu_pd(p); }
    static V Select(M m, V a, V b) { return _mm256_blendv_pd(b, a, m); }
    // max(+0, a) is +0 where +0 > a, else a (a NaN, −0 included).
    static V AtLeastZero(V a) { return _mm256_max_pd(_mm256_setzero_pd(), a); }
    // a[i][c] (row i, lane c) to a[c][i].
    static void Transpose(V (&a)[4]) {
        const V t0 = _mm256_unpacklo_pd(a[0], a[1]);   // a00 a10 a02 a12
        const V t1 = _mm256_unpackhi_pd(a[0], a[1]);   // a01 a11 a03 a13
        const V t2 = _mm256_unpacklo_pd(a[2], a[3]);   // a20 a30 a22 a32
        const V t3 = _mm256_unpackhi_pd(a[2], a[3]);   // a21 a31 a23 a33
        a[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
        a[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
        a[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
        a[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
    }
};

// Sixteen chains at once: four registers of sums.
constexpr int kAvx2Group = 16;
constexpr CoreLaneKernels avx2_kernels = {CoreUpdateDense<CoreLanes4>, CoreFlows<CoreLanes4>,
                                          CoreResponseGroup<CoreLanes4, kAvx2Group>, kAvx2Group,
                                          CoreLanes4::kLanes, CoreConvolve<CoreLanes4>,
                                          CoreArrivals<CoreLanes4>, CoreArrivalsBack<CoreLanes4>};

}  // namespace

const CoreLaneKernels *CoreAvx2Kernels() { return &avx2_kernels; }

#else

const CoreLaneKernels *CoreAvx2Kernels() { return nullptr; }

#endif

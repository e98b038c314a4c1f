// The vector kernel for AVX2: 4 lanes, libmvec's AVX2 functions. No FMA is
// enabled: the scalar kernel multiplies and adds separately.

#define ORVIKA_VECTOR_TARGET [[gnu::target("avx2")]]
// Must precede the includes: model_body.hpp arrives through vector_kernel.hpp and would otherwise
// define it as empty.
#define ORVIKA_LANE_TARGET ORVIKA_VECTOR_TARGET

#include <immintrin.h>

#include "base/default_depth.hpp"
#include "model/checked_cosh.hpp"
#include "model/vector_kernel.hpp"

#define ORVIKA_LANES 4

namespace {
using VecD = double __attribute__((vector_size(32)));
}

extern "C" {
// Vector ABI names: d is AVX2, N unmasked, 4 the lanes, v a vector argument.
ORVIKA_VECTOR_TARGET VecD _ZGVdN4v_exp(VecD);
ORVIKA_VECTOR_TARGET VecD _ZGVdN4v_log(VecD);
ORVIKA_VECTOR_TARGET VecD _ZGVdN4v_cos(VecD);
ORVIKA_VECTOR_TARGET VecD _ZGVdN4v_cosh(VecD);
ORVIKA_VECTOR_TARGET VecD _ZGVdN4v_tanh(VecD);
}

#define ORVIKA_VEC_EXP(x) _ZGVdN4v_exp(x)
#define ORVIKA_VEC_LN(x) _ZGVdN4v_log(x)
#define ORVIKA_VEC_COS(x) _ZGVdN4v_cos(x)
#define ORVIKA_VEC_COSH(x) _ZGVdN4v_cosh(x)
#define ORVIKA_VEC_TANH(x) _ZGVdN4v_tanh(x)
// D is declared in vector_kernel_body.hpp, where this macro is expanded.
#define ORVIKA_VEC_SQRT(x) ((D)_mm256_sqrt_pd((__m256d)(x)))
#define ORVIKA_VEC_WIDEN(f) _mm256_cvtps_pd((__m128)(f))
#define ORVIKA_VEC_NARROW(d) _mm256_cvtpd_ps((__m256d)(d))
// Sign extension turns 32 set bits into 64 and keeps zero as zero.
#define ORVIKA_VEC_WIDE_MASK(m) _mm256_cvtepi32_epi64((__m128i)(m))
// Reads only each lane's sign bit, enough because a mask lane is all ones or all zeros.
#define ORVIKA_ANY(m) (_mm256_movemask_pd((__m256d)(m)) != 0)

#include "model/vector_kernel_body.hpp"

namespace orvika {

void model_lanes_avx2(const ModelConstants& constants, const ModelRow& row, LaneBlock& block,
                      std::size_t begin, std::size_t end, const VectorChecks& checks) noexcept {
    // Groups padded to 8 lanes also divide into whole vectors of 4.
    model_lanes(constants, row, block, begin, end, checks);
}

}  // namespace orvika

// The vector kernel for AVX-512 (F, DQ for the masks, VL for their halves):
// 8 lanes, libmvec's AVX-512 functions; the logarithm SLEEF's (its 3.5-ulp
// AVX-512 form, half libmvec's time) where the build has it.

#define ORVIKA_VECTOR_TARGET [[gnu::target("avx512f,avx512dq,avx512vl")]]
#define ORVIKA_LANE_TARGET ORVIKA_VECTOR_TARGET

#include <immintrin.h>

#include "base/default_depth.hpp"
#include "model/checked_cosh.hpp"
#include "model/vector_kernel.hpp"

#define ORVIKA_LANES 8

namespace {
using VecD = double __attribute__((vector_size(64)));
}

extern "C" {
ORVIKA_VECTOR_TARGET VecD _ZGVeN8v_exp(VecD);
ORVIKA_VECTOR_TARGET VecD _ZGVeN8v_log(VecD);
ORVIKA_VECTOR_TARGET VecD _ZGVeN8v_cos(VecD);
ORVIKA_VECTOR_TARGET VecD _ZGVeN8v_cosh(VecD);
ORVIKA_VECTOR_TARGET VecD _ZGVeN8v_tanh(VecD);
#if ORVIKA_SLEEF_LOG
ORVIKA_VECTOR_TARGET VecD Sleef_logd8_u35avx512f(VecD);
#endif
}

#define ORVIKA_VEC_EXP(x) _ZGVeN8v_exp(x)
#if ORVIKA_SLEEF_LOG
#define ORVIKA_VEC_LN(x) Sleef_logd8_u35avx512f(x)
#else
#define ORVIKA_VEC_LN(x) _ZGVeN8v_log(x)
#endif
#define ORVIKA_VEC_COS(x) _ZGVeN8v_cos(x)
#define ORVIKA_VEC_COSH(x) _ZGVeN8v_cosh(x)
#define ORVIKA_VEC_TANH(x) _ZGVeN8v_tanh(x)
#define ORVIKA_VEC_SQRT(x) ((D)_mm512_mask_sqrt_pd((__m512d)(x), 0xff, (__m512d)(x)))
#define ORVIKA_VEC_WIDEN(f) _mm512_maskz_cvtps_pd(0xff, (__m256)(f))
#define ORVIKA_VEC_NARROW(d) _mm512_maskz_cvtpd_ps(0xff, (__m512d)(d))
#define ORVIKA_VEC_WIDE_MASK(m) _mm512_maskz_cvtepi32_epi64(0xff, (__m256i)(m))
#define ORVIKA_ANY(m) (_mm512_test_epi64_mask((__m512i)(m), (__m512i)(m)) != 0)

#include "model/vector_kernel_body.hpp"

namespace orvika {

void model_lanes_avx512(const ModelConstants& constants, const ModelRow& row, LaneBlock& block,
                        std::size_t begin, std::size_t end, const VectorChecks& checks) noexcept {
    model_lanes(constants, row, block, begin, end, checks);
}

}  // namespace orvika

// The vector kernel for AVX-512: 8 lanes, libmvec's AVX-512 functions.

#include <immintrin.h>

#include "model/checked_cosh.hpp"
#include "model/vector_kernel.hpp"
#include "core/scenario_checks.hpp"

#define ORVIKA_VECTOR_TARGET [[gnu::target("avx512f")]]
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
}

#define ORVIKA_VEC_EXP(x) _ZGVeN8v_exp(x)
#define ORVIKA_VEC_LN(x) _ZGVeN8v_log(x)
#define ORVIKA_VEC_COS(x) _ZGVeN8v_cos(x)
#define ORVIKA_VEC_COSH(x) _ZGVeN8v_cosh(x)
#define ORVIKA_VEC_TANH(x) _ZGVeN8v_tanh(x)
#define ORVIKA_VEC_SQRT(x) ((D)_mm512_mask_sqrt_pd((__m512d)(x), 0xff, (__m512d)(x)))
#define ORVIKA_ANY(m) (_mm512_test_epi64_mask((__m512i)(m), (__m512i)(m)) != 0)

#include "model/vector_kernel_body.hpp"

namespace orvika {

void model_lanes_avx512(const ModelConstants& constants, const ModelRow& row, LaneBlock& block,
                        std::size_t begin, std::size_t end, const VectorChecks& checks) noexcept {
    model_lanes(constants, row, block, begin, end, checks);
}

}  // namespace orvika

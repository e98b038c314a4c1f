// The normal tail and the exceedance rows on AVX-512 (F): 8 lanes, run only where
// the CPU reports the instruction set (tail_path_available).

#include <cstdint>

#include "core/normal_tail.hpp"

namespace orvika::hazard_detail {
namespace {
using TailVector = double __attribute__((vector_size(64)));
using TailLanes = std::int64_t __attribute__((vector_size(64)));
}  // namespace
}  // namespace orvika::hazard_detail

#define ORVIKA_TAIL_TARGET [[gnu::target("avx512f")]]
#define ORVIKA_TAIL_V orvika::hazard_detail::TailVector
#define ORVIKA_TAIL_I orvika::hazard_detail::TailLanes
#define ORVIKA_TAIL_LANES 8
#define ORVIKA_TAIL_ROW add_exceedance_row_avx512
#define ORVIKA_TAIL_MANY normal_tails_avx512
#include "core/normal_tail_body.hpp"

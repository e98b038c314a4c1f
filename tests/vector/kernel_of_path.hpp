#pragma once
// The vector kernel of a path, for the tests that call a kernel by itself;
// null where this build has no vector kernels (ORVIKA_VECTOR_MATHS off, or
// no libmvec), where kernel_path_available gives false for every vector
// path, so that those tests skip before they call it.

#include "core/vector_batch.hpp"
#include "model/vector_kernel.hpp"

namespace orvika::test {

inline VectorKernel kernel_of_path(KernelPath path) noexcept {
#if ORVIKA_VECTOR_KERNELS
    return path == KernelPath::avx512 ? model_lanes_avx512 : model_lanes_avx2;
#else
    (void)path;
    return nullptr;
#endif
}

}  // namespace orvika::test

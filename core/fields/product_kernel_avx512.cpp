// The product kernel for AVX-512F: eight lanes.
#define ORVIKA_PRODUCT_TARGET [[gnu::target("avx512f")]]
#define ORVIKA_PRODUCT_LANES 8
#define ORVIKA_PRODUCT_NAME product_avx512
#include "core/fields/product_kernel_body.hpp"

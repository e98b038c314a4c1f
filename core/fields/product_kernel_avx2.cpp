// The product kernel for AVX2: four lanes.
#define ORVIKA_PRODUCT_TARGET [[gnu::target("avx2")]]
#define ORVIKA_PRODUCT_LANES 4
#define ORVIKA_PRODUCT_NAME product_avx2
#include "core/fields/product_kernel_body.hpp"

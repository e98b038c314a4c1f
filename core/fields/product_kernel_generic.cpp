// The product kernel for any CPU: two-lane vectors, what every x86-64 has
// and what the compiler makes of them elsewhere.
#define ORVIKA_PRODUCT_TARGET
#define ORVIKA_PRODUCT_LANES 2
#define ORVIKA_PRODUCT_NAME product_generic
#include "core/fields/product_kernel_body.hpp"

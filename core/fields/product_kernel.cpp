// The product kernel of the fastest instruction set the CPU has.

#include "core/fields/product_kernel.hpp"

namespace orvika::fields {

// Defined by including product_kernel_body.hpp with ORVIKA_PRODUCT_NAME set to each of these
// names, and declared here rather than in the public header.
void product_generic(const ProductRows& p, bool subtract) noexcept;
#if ORVIKA_FIELD_KERNELS
void product_avx2(const ProductRows& p, bool subtract) noexcept;
void product_avx512(const ProductRows& p, bool subtract) noexcept;
#endif

namespace {

// Does not check that the CPU has the path: callers of the _on functions must ask
// product_path_available first, while fastest has already done so.
void run(ProductPath path, const ProductRows& p, bool subtract) noexcept {
#if ORVIKA_FIELD_KERNELS
    if (path == ProductPath::avx512) return product_avx512(p, subtract);
    if (path == ProductPath::avx2) return product_avx2(p, subtract);
#endif
    (void)path;
    product_generic(p, subtract);
}

// Asks for the widest set first, since the first available one is taken. The choice affects speed
// only, as the kernels agree to the bit.
ProductPath fastest() noexcept {
    if (product_path_available(ProductPath::avx512)) return ProductPath::avx512;
    if (product_path_available(ProductPath::avx2)) return ProductPath::avx2;
    return ProductPath::generic;
}

}  // namespace

bool product_path_available(ProductPath path) noexcept {
#if ORVIKA_FIELD_KERNELS
    switch (path) {
        case ProductPath::avx512: return __builtin_cpu_supports("avx512f");
        case ProductPath::avx2: return __builtin_cpu_supports("avx2");
        case ProductPath::generic: return true;
    }
    // Reached only by a value that is none of the enumerators.
    return false;
#else
    return path == ProductPath::generic;
#endif
}

void multiply_add_on(ProductPath path, const ProductRows& p) noexcept { run(path, p, false); }
void multiply_subtract_on(ProductPath path, const ProductRows& p) noexcept { run(path, p, true); }
void multiply_add(const ProductRows& p) noexcept { run(fastest(), p, false); }
void multiply_subtract(const ProductRows& p) noexcept { run(fastest(), p, true); }

}  // namespace orvika::fields

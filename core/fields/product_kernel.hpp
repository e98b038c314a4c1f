#pragma once
// The fields' one product: rows of a times the rows of b, added to (or taken
// from) rows of c, each element's sum in the order of k:
//     c[r][j] = (...((c[r][j] +- a[r][0] b[0][j]) +- a[r][1] b[1][j]) ...)
// every product rounded, then every sum, never fused. Vector code works
// across j, so each element sees the same operations in the same order on
// any instruction set and any split of the rows: the bits are the scalar
// loop's.

#include <cstddef>

namespace orvika::fields {

struct ProductRows {
    const double* const* a;  // rows pointers, each holding `depth` values
    double* const* c;        // rows pointers, each holding `width` values
    std::size_t rows = 0;
    const double* b = nullptr;  // depth rows of ldb values; the first `width` used
    std::size_t ldb = 0;
    std::size_t depth = 0;
    std::size_t width = 0;
};

void multiply_add(const ProductRows& p) noexcept;
void multiply_subtract(const ProductRows& p) noexcept;

// The kernels of each instruction set, for the tests that hold them to the
// scalar loop.
enum class ProductPath { generic, avx2, avx512 };
bool product_path_available(ProductPath path) noexcept;
void multiply_add_on(ProductPath path, const ProductRows& p) noexcept;
void multiply_subtract_on(ProductPath path, const ProductRows& p) noexcept;

}  // namespace orvika::fields

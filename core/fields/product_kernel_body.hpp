// The body of one instruction set's product kernel: included by each
// product_kernel_*.cpp with ORVIKA_PRODUCT_TARGET (a target attribute or
// nothing), ORVIKA_PRODUCT_LANES and ORVIKA_PRODUCT_NAME defined.

#include <cstring>

#include "core/fields/product_kernel.hpp"

namespace orvika::fields {
namespace {

constexpr std::size_t lanes = ORVIKA_PRODUCT_LANES;
using V = double __attribute__((vector_size(ORVIKA_PRODUCT_LANES * sizeof(double))));
constexpr std::size_t tile_rows = 8;

// Copying through memcpy lets p have any alignment a double may have, as the rows and column
// offsets promise no more.
ORVIKA_PRODUCT_TARGET inline V load(const double* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

ORVIKA_PRODUCT_TARGET inline void store(double* p, V v) { std::memcpy(p, &v, sizeof v); }

// Rows [r0, r0 + R) and columns [j, j + 2 lanes).
template <std::size_t R, bool subtract>
ORVIKA_PRODUCT_TARGET inline void tile(const ProductRows& p, std::size_t r0, std::size_t j) {
    // The tile's part of c stays in these accumulators for the whole depth, so c is read once
    // before the loop over k and written once after it. The rows of c must therefore not overlap a
    // or b.
    V acc[R][2];
    for (std::size_t r = 0; r < R; ++r) {
        acc[r][0] = load(p.c[r0 + r] + j);
        acc[r][1] = load(p.c[r0 + r] + j + lanes);
    }
    const double* b = p.b + j;
    for (std::size_t k = 0; k < p.depth; ++k, b += p.ldb) {
        const V b0 = load(b), b1 = load(b + lanes);
        for (std::size_t r = 0; r < R; ++r) {
            const double s = p.a[r0 + r][k];
            const V a = V{} + s;
            if constexpr (subtract) {
                // The product and the difference are separate roundings; fusing them would change
                // the bits.
                acc[r][0] = acc[r][0] - a * b0;
                acc[r][1] = acc[r][1] - a * b1;
            } else {
                acc[r][0] = acc[r][0] + a * b0;
                acc[r][1] = acc[r][1] + a * b1;
            }
        }
    }
    for (std::size_t r = 0; r < R; ++r) {
        store(p.c[r0 + r] + j, acc[r][0]);
        store(p.c[r0 + r] + j + lanes, acc[r][1]);
    }
}

// One element at a time with the operations of one lane of tile, in the same order of k, so a
// column's result does not depend on whether it fell in a tile.
template <bool subtract>
ORVIKA_PRODUCT_TARGET inline void column_rest(const ProductRows& p, std::size_t r, std::size_t j) {
    double acc = p.c[r][j];
    const double* b = p.b + j;
    for (std::size_t k = 0; k < p.depth; ++k, b += p.ldb) {
        if constexpr (subtract) {
            acc = acc - p.a[r][k] * *b;
        } else {
            acc = acc + p.a[r][k] * *b;
        }
    }
    p.c[r][j] = acc;
}

template <bool subtract>
ORVIKA_PRODUCT_TARGET void rows(const ProductRows& p) {
    // Columns covered by pairs of vectors: with 4 lanes and width 21, wide is 16 and 5 columns are
    // left for column_rest. A width below 2 * lanes leaves them all to it.
    const std::size_t wide = p.width - p.width % (2 * lanes);
    std::size_t r = 0;
    // Full tiles of eight rows first, then single rows: 19 rows make two tiles and three singles.
    for (; r + tile_rows <= p.rows; r += tile_rows) {
        for (std::size_t j = 0; j < wide; j += 2 * lanes) tile<tile_rows, subtract>(p, r, j);
    }
    for (; r < p.rows; ++r) {
        for (std::size_t j = 0; j < wide; j += 2 * lanes) tile<1, subtract>(p, r, j);
    }
    for (std::size_t rr = 0; rr < p.rows; ++rr) {
        for (std::size_t j = wide; j < p.width; ++j) column_rest<subtract>(p, rr, j);
    }
}

}  // namespace

// Turns the run-time flag into a template argument once, so the inner loops carry no test of it.
void ORVIKA_PRODUCT_NAME(const ProductRows& p, bool subtract) noexcept {
    if (subtract) {
        rows<true>(p);
    } else {
        rows<false>(p);
    }
}

}  // namespace orvika::fields

#pragma once
// The Cholesky factor of a list of sites' correlation and its product with
// independent normals, both in a fixed order (product_kernel.hpp), so that
// the bits are those of the plain unblocked loops on any number of threads:
//   factor:  a[i][j] -= a[i][k] a[j][k] for k = 0, 1, ... in turn, then
//            a[j][j] = sqrt(a[j][j]) and a[i][j] /= a[j][j];
//   product: x[i][r] = sum over k <= i of L[i][k] z[k][r], k ascending from 0.
// The matrix is packed by rows: row i's i + 1 entries after row i - 1's.

#include <cstddef>

#include "core/fields/draws.hpp"

namespace orvika::fields {

constexpr std::size_t packed_offset(std::size_t i) noexcept { return i * (i + 1) / 2; }

// In place; the index of the first pivot that is not positive, or n.
std::size_t cholesky_packed(double* a, std::size_t n, const Workers& workers);

// x (n x width, row-major) = L z, z n x width row-major; x is overwritten.
void lower_times(const double* L, std::size_t n, const double* z, std::size_t width, double* x,
                 const Workers& workers);

}  // namespace orvika::fields

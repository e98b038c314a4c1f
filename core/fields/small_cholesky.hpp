#pragma once
// The Cholesky factor of a small dense matrix (the periods' correlation), in
// place, row-major, the upper triangle set to 0; the plain loops, in the
// order site_cholesky.hpp states. False where a pivot is not positive.

#include <cmath>
#include <cstddef>

namespace orvika::fields {

inline bool small_cholesky(double* a, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j <= i; ++j) {
            double s = a[i * n + j];
            for (std::size_t k = 0; k < j; ++k) s = s - a[i * n + k] * a[j * n + k];
            if (j < i) {
                a[i * n + j] = s / a[j * n + j];
            } else {
                if (!(s > 0.0)) return false;
                a[i * n + j] = std::sqrt(s);
            }
        }
        for (std::size_t j = i + 1; j < n; ++j) a[i * n + j] = 0.0;
    }
    return true;
}

}  // namespace orvika::fields

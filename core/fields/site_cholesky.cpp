#include "core/fields/site_cholesky.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/fields/draws.hpp"
#include "core/fields/product_kernel.hpp"

namespace orvika::fields {
namespace {

constexpr std::size_t panel = 96;        // columns factorised at a time
constexpr std::size_t band = 48;         // rows a thread takes at a time, in turn with the others
constexpr std::size_t depth_block = 192; // k at a time in the product
constexpr std::size_t width_block = 256; // columns of z at a time

// Rows [first, n) in bands of `band`, band t, t + parts, ... to slice t, so
// that the triangle's work is shared evenly; what each row gets does not
// depend on who computes it.
template <class Work>
void bands(std::size_t first, std::size_t n, const Workers& workers, Work&& work) {
    const std::size_t count = n > first ? (n - first + band - 1) / band : 0;
    const std::size_t parts = std::max<std::size_t>(1, std::min(workers.parts, count));
    parallel_slices({workers.pool, parts}, parts, [&](std::size_t begin, std::size_t end) {
        for (std::size_t t = begin; t < end; ++t) {
            for (std::size_t b = t; b < count; b += parts) {
                const std::size_t lo = first + b * band;
                work(lo, std::min(n, lo + band));
            }
        }
    });
}

// Row i's panel columns [p0, p1), i >= p1: its own sums over the panel, the
// panel's diagonal rows final.
void panel_row(double* a, std::size_t i, std::size_t p0, std::size_t p1) noexcept {
    double* row = a + packed_offset(i);
    for (std::size_t j = p0; j < p1; ++j) {
        const double* rj = a + packed_offset(j);
        double s = row[j];
        for (std::size_t k = p0; k < j; ++k) s = s - row[k] * rj[k];
        row[j] = s / rj[j];
    }
}

}  // namespace

std::size_t cholesky_packed(double* a, std::size_t n, const Workers& workers) {
    std::vector<double> transposed;
    for (std::size_t p0 = 0; p0 < n; p0 += panel) {
        const std::size_t p1 = std::min(n, p0 + panel);
        // The panel's diagonal block, row by row.
        for (std::size_t i = p0; i < p1; ++i) {
            double* row = a + packed_offset(i);
            for (std::size_t j = p0; j <= i; ++j) {
                const double* rj = a + packed_offset(j);
                double s = row[j];
                for (std::size_t k = p0; k < j; ++k) s = s - row[k] * rj[k];
                if (j < i) {
                    row[j] = s / rj[j];
                } else {
                    if (!(s > 0.0)) return i;
                    row[j] = std::sqrt(s);
                }
            }
        }
        if (p1 == n) break;
        bands(p1, n, workers, [&](std::size_t lo, std::size_t hi) {
            for (std::size_t i = lo; i < hi; ++i) panel_row(a, i, p0, p1);
        });
        // The panel transposed, columns j' >= p1 contiguous for each k.
        const std::size_t w = n - p1, depth = p1 - p0;
        transposed.resize(depth * w);
        bands(p1, n, workers, [&](std::size_t lo, std::size_t hi) {
            for (std::size_t j = lo; j < hi; ++j) {
                const double* row = a + packed_offset(j);
                for (std::size_t k = 0; k < depth; ++k) transposed[k * w + (j - p1)] = row[p0 + k];
            }
        });
        // The trailing rows: a[i][j'] -= sum over the panel, j' in [p1, i].
        bands(p1, n, workers, [&](std::size_t lo, std::size_t hi) {
            const double* arows[band];
            double* crows[band];
            for (std::size_t i = lo; i < hi; ++i) {
                arows[i - lo] = a + packed_offset(i) + p0;
                crows[i - lo] = a + packed_offset(i) + p1;
            }
            // Every row of the band to the band's first diagonal, then each
            // row's rest.
            multiply_subtract({arows, crows, hi - lo, transposed.data(), w, depth, lo - p1 + 1});
            for (std::size_t i = lo + 1; i < hi; ++i) {
                const double* ar = arows[i - lo];
                double* cr = crows[i - lo] + (lo - p1 + 1);
                multiply_subtract({&ar, &cr, 1, transposed.data() + (lo - p1 + 1), w, depth, i - lo});
            }
        });
    }
    return n;
}

void lower_times(const double* L, std::size_t n, const double* z, std::size_t width, double* x,
                 const Workers& workers) {
    const std::size_t count = (n + band - 1) / band;
    const std::size_t parts = std::max<std::size_t>(1, std::min(workers.parts, count));
    parallel_slices({workers.pool, parts}, parts, [&](std::size_t begin, std::size_t end) {
        const double* arows[band];
        double* crows[band];
        for (std::size_t t = begin; t < end; ++t) {
            for (std::size_t b = t; b < count; b += parts)
                std::fill(x + b * band * width, x + std::min(n, (b + 1) * band) * width, 0.0);
            // Each block of z once for all this slice's bands, while it is in
            // the cache.
            for (std::size_t j0 = 0; j0 < width; j0 += width_block) {
                const std::size_t w = std::min(width_block, width - j0);
                for (std::size_t k0 = 0; k0 < n; k0 += depth_block) {
                    const std::size_t k1 = std::min(n, k0 + depth_block);
                    for (std::size_t b = t; b < count; b += parts) {
                        const std::size_t lo = b * band, hi = std::min(n, lo + band);
                        if (hi <= k0) continue;
                        // Rows whose k reach past the block take all of it;
                        // those the block's end cuts take their part, k <= i.
                        std::size_t full = 0;
                        for (std::size_t i = std::max(lo, k1 - 1); i < hi; ++i, ++full) {
                            arows[full] = L + packed_offset(i) + k0;
                            crows[full] = x + i * width + j0;
                        }
                        if (full) multiply_add({arows, crows, full, z + k0 * width + j0, width, k1 - k0, w});
                        for (std::size_t i = std::max(lo, k0); i < std::min(hi, k1 - 1); ++i) {
                            const double* ar = L + packed_offset(i) + k0;
                            double* cr = x + i * width + j0;
                            multiply_add({&ar, &cr, 1, z + k0 * width + j0, width, i + 1 - k0, w});
                        }
                    }
                }
            }
        }
    });
}

}  // namespace orvika::fields

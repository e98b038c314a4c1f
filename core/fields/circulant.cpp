#include "core/fields/circulant.hpp"

#include <unsupported/Eigen/FFT>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/fields/draws.hpp"
#include "core/fields/exact_maths.hpp"

namespace orvika::fields {
namespace {

using Complex = std::complex<double>;

bool smooth(std::size_t n) noexcept {
    for (std::size_t f : {2u, 3u, 5u})
        while (n % f == 0) n /= f;
    return n == 1;
}

std::size_t smooth_at_least(std::size_t n) noexcept {
    while (!smooth(n)) ++n;
    return n;
}

// The embedding's axis for a grid axis of n points: twice its length, so that
// every lag between two grid points appears once each way.
std::size_t first_length(std::size_t n) noexcept { return n <= 1 ? 1 : smooth_at_least(2 * (n - 1)); }

// The 2-D DFT of data (R x C, row-major) in place: rows first, then the first
// `keep_columns` columns, of which rows [0, keep_rows) are written back.
void dft2(std::vector<Complex>& data, std::size_t R, std::size_t C, std::size_t keep_rows,
          std::size_t keep_columns, const Workers& workers) {
    parallel_slices(workers, R, [&](std::size_t begin, std::size_t end) {
        Eigen::FFT<double> fft;
        std::vector<Complex> out(C);
        for (std::size_t r = begin; r < end; ++r) {
            fft.fwd(out.data(), data.data() + r * C, static_cast<Eigen::Index>(C));
            std::copy(out.begin(), out.end(), data.begin() + static_cast<std::ptrdiff_t>(r * C));
        }
    });
    // Columns eight at a time, so that each row's read brings in two whole
    // cache lines of them.
    constexpr std::size_t group = 8;
    const std::size_t groups = (keep_columns + group - 1) / group;
    parallel_slices(workers, groups, [&](std::size_t begin, std::size_t end) {
        Eigen::FFT<double> fft;
        std::vector<Complex> in(R * group), out(R);
        for (std::size_t g = begin; g < end; ++g) {
            const std::size_t c0 = g * group, width = std::min(group, keep_columns - c0);
            for (std::size_t r = 0; r < R; ++r)
                for (std::size_t k = 0; k < width; ++k) in[k * R + r] = data[r * C + c0 + k];
            for (std::size_t k = 0; k < width; ++k) {
                fft.fwd(out.data(), in.data() + k * R, static_cast<Eigen::Index>(R));
                for (std::size_t r = 0; r < keep_rows; ++r) data[r * C + c0 + k] = out[r];
            }
        }
    });
}

std::size_t lag(std::size_t i, std::size_t n) noexcept { return std::min(i, n - i); }

// The eigenvalues' square roots over R C, or false where one is negative
// beyond the DFT's rounding.
bool roots(std::size_t R, std::size_t C, double dy, double dx, double b, const Workers& workers,
           std::vector<double>& root) {
    std::vector<Complex> base(R * C);
    double sum = 0.0;
    for (std::size_t r = 0; r < R; ++r) {
        const double y = dy * static_cast<double>(lag(r, R));
        for (std::size_t c = 0; c < C; ++c) {
            const double x = dx * static_cast<double>(lag(c, C));
            const double rho = exact_exp(-3.0 * std::sqrt(y * y + x * x) / b);
            base[r * C + c] = rho;
            sum += rho;
        }
    }
    dft2(base, R, C, R, C, workers);
    // The DFT of a sum of n terms is within about log2(n) 2^-53 of their
    // absolute sum: anything within 64 times that of 0 is 0.
    const double rounding = 64.0 * 0x1p-53 * sum * std::log2(static_cast<double>(R * C) + 1.0);
    root.resize(R * C);
    const double size = static_cast<double>(R * C);
    for (std::size_t m = 0; m < R * C; ++m) {
        const double lambda = base[m].real();
        if (lambda < -rounding) return false;
        root[m] = lambda > 0.0 ? std::sqrt(lambda / size) : 0.0;
    }
    return true;
}

}  // namespace

FieldsResult<Embedding> embed_grid(std::size_t rows, std::size_t columns, double dy, double dx,
                                   const std::vector<double>& ranges, const Workers& workers) {
    FieldsResult<Embedding> out;
    std::size_t R = first_length(rows), C = first_length(columns);
    while (true) {
        if (R * C > circulant_point_limit) {
            out.error = {FieldsProblem::embedding_not_positive,
                         "circulant embedding: a grid of " + std::to_string(rows) + " x " + std::to_string(columns) +
                             " sites needs an embedding of " + std::to_string(R) + " x " + std::to_string(C) +
                             " points, more than the limit of " + std::to_string(circulant_point_limit) +
                             "; use fewer sites, or method=\"cholesky\" for at most " +
                             std::to_string(cholesky_site_limit) + " sites"};
            return out;
        }
        out.value.roots.assign(ranges.size(), {});
        bool positive = true;
        for (std::size_t j = 0; j < ranges.size() && positive; ++j)
            positive = roots(R, C, dy, dx, ranges[j], workers, out.value.roots[j]);
        if (positive) break;
        // Longer axes: a quarter more each (an axis of one point stays one).
        if (R > 1) R = smooth_at_least(R + R / 4 + 1);
        if (C > 1) C = smooth_at_least(C + C / 4 + 1);
    }
    out.value.rows = R;
    out.value.columns = C;
    return out;
}

void grid_pair_of(const double* root, std::size_t R, std::size_t C, std::size_t rows, std::size_t columns,
                  const double* normals, double* real, double* imag, const Workers& workers) {
    std::vector<Complex> data(R * C);
    for (std::size_t m = 0; m < R * C; ++m) data[m] = root[m] * Complex(normals[2 * m], normals[2 * m + 1]);
    dft2(data, R, C, rows, columns, workers);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c) {
            real[r * columns + c] = data[r * C + c].real();
            imag[r * columns + c] = data[r * C + c].imag();
        }
}

void grid_pair(const double* root, std::size_t R, std::size_t C, std::size_t rows, std::size_t columns,
               std::uint64_t seed, std::uint64_t basis, std::uint64_t draw, double below, double* real,
               double* imag, std::vector<std::complex<double>>& data, const Workers& workers) {
    data.resize(R * C);
    parallel_slices(workers, R, [&](std::size_t begin, std::size_t end) {
        std::vector<double> z(2 * C);
        for (std::size_t r = begin; r < end; ++r) {
            fill_normals(seed, Stream::within_event, basis, draw, 2 * r * C, 2 * C, below, z.data());
            for (std::size_t c = 0; c < C; ++c)
                data[r * C + c] = root[r * C + c] * Complex(z[2 * c], z[2 * c + 1]);
        }
    });
    dft2(data, R, C, rows, columns, workers);
    parallel_slices(workers, rows, [&](std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r)
            for (std::size_t c = 0; c < columns; ++c) {
                real[r * columns + c] = data[r * C + c].real();
                imag[r * columns + c] = data[r * C + c].imag();
            }
    });
}

}  // namespace orvika::fields

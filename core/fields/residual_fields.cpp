// The correlated standard normals of a set of realizations: eta from the
// periods' factor, epsilon from each basis period's spatial field mixed by
// the same factor.

#include <orvika/fields.hpp>
#include <orvika/scenario.hpp>
#include <orvika/thread_pool.hpp>

#include <algorithm>
#include <cmath>
#include <complex>
#include <new>

#include "core/fields/circulant.hpp"
#include "core/fields/draws.hpp"
#include "core/fields/site_cholesky.hpp"
#include "core/fields/small_cholesky.hpp"
#include "base/fl.hpp"

namespace orvika {
namespace {

using fields::Stream;
using fields::Workers;

// The basis field w_j of every realization, into w[r S + s].
void basis_cholesky(const WithinEventFactor& f, std::size_t j, const FieldDraw& d, double below,
                    std::vector<double>& w, const Workers& workers) {
    const std::size_t S = f.sites.count(), R = d.realizations;
    // z and the product sites x realizations, so that the product's rows are
    // the sites'.
    std::vector<double> z(S * R), x(S * R);
    // Slices split the realizations, and each writes only its own columns of z. The draws are
    // addressed by absolute realization number, so neither the number of threads nor the starting
    // realization changes a given field.
    fields::parallel_slices(workers, R, [&](std::size_t begin, std::size_t end) {
        std::vector<double> column(S);
        for (std::size_t r = begin; r < end; ++r) {
            fields::fill_normals(d.seed, Stream::within_event, j, d.first_realization + r, 0, S, below,
                                 column.data());
            for (std::size_t s = 0; s < S; ++s) z[s * R + r] = column[s];
        }
    });
    // Multiplies by the period's lower triangular factor, which gives the independent draws in
    // each column the spatial correlation between sites.
    fields::lower_times(f.site_factors[j].data(), S, z.data(), R, x.data(), workers);
    z = {};
    w.resize(S * R);
    // Turns the product back so that each realization's sites lie together, as take reads them.
    fields::parallel_slices(workers, R, [&](std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r)
            for (std::size_t s = 0; s < S; ++s) w[r * S + s] = x[s * R + r];
    });
}

// The same by circulant embedding, each realization's field handed to
// take(r, field) as soon as it is drawn: realization q is the real part of
// draw q / 2 for an even q, its imaginary part for an odd one.
template <class Take>
void basis_circulant(const WithinEventFactor& f, std::size_t j, const FieldDraw& d, double below,
                     const Workers& workers, Take&& take) {
    const std::size_t rows = f.sites.north.size(), columns = f.sites.east.size(), S = rows * columns;
    const std::uint64_t first = d.first_realization, end = first + d.realizations;
    std::vector<double> real(S), imag(S);
    std::vector<std::complex<double>> space;
    // Starts at the even number at or below first, because a pair is drawn whole. For first = 5
    // and 3 realizations, q = 4 uses only the imaginary part of draw 2, as r = 0, and q = 6 uses
    // both parts of draw 3, as r = 1 and 2.
    for (std::uint64_t q = first & ~std::uint64_t{1}; q < end; q += 2) {
        fields::grid_pair(f.site_factors[j].data(), f.embedding_rows, f.embedding_columns, rows, columns, d.seed, j,
                          q / 2, below, real.data(), imag.data(), space, workers);
        // The real part is dropped when the range starts at an odd number, the imaginary part when
        // it ends after an even one. Both buffers are overwritten by the next pair, so take must
        // be done with the field when it returns.
        if (q >= first) take(static_cast<std::size_t>(q - first), real.data());
        if (q + 1 < end) take(static_cast<std::size_t>(q + 1 - first), imag.data());
    }
}

FieldsError check_draw(const FieldDraw& d) {
    if (d.realizations == 0)
        return {FieldsProblem::bad_realizations, "the number of realizations n must be 1 or more"};
    // These limits also keep first_realization + realizations far from overflowing 64 bits.
    if (d.first_realization > (std::uint64_t{1} << 62) || static_cast<std::uint64_t>(d.realizations) > (std::uint64_t{1} << 40))
        return {FieldsProblem::bad_realizations, "realizations are numbered below 2^62"};
    // Written as a negated comparison so that NaN is refused too. Zero passes and means no
    // truncation, as truncation_tail then gives 0.
    if (!(d.truncation >= 0.0) || std::isinf(d.truncation))
        return {FieldsProblem::bad_truncation, "truncation must be a positive number of standard deviations (or none)"};
    return {};
}

}  // namespace

FieldsResult<ResidualFields> draw_residual_fields(const WithinEventFactor& f, const FieldDraw& d,
                                                  ThreadPool& pool) try {
    FieldsResult<ResidualFields> result;
    if ((result.error = check_draw(d))) return result;
    // One part more than the pool has threads, matching the overload below, which makes its pool
    // one thread smaller than the count asked for.
    const fields::Workers workers{pool, std::size_t{pool.threads()} + 1};
    const std::size_t P = f.periods.size(), S = f.sites.count(), R = d.realizations;
    ResidualFields& out = result.value;
    out.realizations = R;
    out.periods = P;
    out.sites = S;
    const double below = fields::truncation_tail(d.truncation);
    const double* C = f.period_cholesky.data();

    out.eta.resize(R * P);
    std::vector<double> z(P);
    for (std::size_t r = 0; r < R; ++r) {
        // One normal per period and none per site: eta is shared by all sites of a realization.
        fields::fill_normals(d.seed, Stream::between_event, 0, d.first_realization + r, 0, P, below, z.data());
        for (std::size_t i = 0; i < P; ++i) {
            double eta = 0.0;
            // Only j <= i, since C is lower triangular. The sum runs in double, and fl is applied
            // once to the finished value.
            for (std::size_t j = 0; j <= i; ++j) eta = eta + C[i * P + j] * z[j];
            out.eta[r * P + i] = fl(eta);
        }
    }

    // epsilon_i = sum over j <= i of C_ij w_j, j ascending; with one period
    // epsilon is w_0 itself (C_00 = 1).
    out.epsilon.resize(R * P * S);
    std::vector<double> sum, w;
    // With several periods the double sums need an array as large as epsilon; a single period is
    // written straight to the output and skips it.
    if (P > 1) sum.assign(R * P * S, 0.0);
    // Realization r's basis field j into epsilon (one period) or the sums.
    const auto take = [&](std::size_t r, const double* wr, std::size_t j, std::size_t begin, std::size_t end) {
        if (P == 1) {
            for (std::size_t s = begin; s < end; ++s) out.epsilon[r * S + s] = fl(wr[s]);
            return;
        }
        // Basis field j enters only the periods i >= j: with three periods, j = 1 adds to periods
        // 1 and 2.
        for (std::size_t i = j; i < P; ++i) {
            const double c = C[i * P + j];
            double* acc = sum.data() + (r * P + i) * S;
            for (std::size_t s = begin; s < end; ++s) acc[s] = acc[s] + c * wr[s];
        }
    };
    // The basis periods run one after another and only the work inside each is shared out, so
    // every sum takes its terms in ascending j whatever the number of threads.
    for (std::size_t j = 0; j < P; ++j) {
        if (f.method == FieldMethod::circulant) {
            basis_circulant(f, j, d, below, workers, [&](std::size_t r, const double* field) {
                // Here one realization's field arrives at a time, so the sites are split. The
                // Cholesky path below has all realizations at hand and splits those instead;
                // either way no two slices write the same element.
                fields::parallel_slices(workers, S, [&](std::size_t begin, std::size_t end) {
                    take(r, field, j, begin, end);
                });
            });
            continue;
        }
        basis_cholesky(f, j, d, below, w, workers);
        fields::parallel_slices(workers, R, [&](std::size_t begin, std::size_t end) {
            for (std::size_t r = begin; r < end; ++r) take(r, w.data() + r * S, j, 0, S);
        });
    }
    // Must wait until every basis field has been added. A slice here is a range of realization and
    // period rows, each S sites long.
    if (P > 1) {
        fields::parallel_slices(workers, R * P, [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin * S; k < end * S; ++k) out.epsilon[k] = fl(sum[k]);
        });
    }
    return result;
} catch (const std::bad_alloc&) {
    // Whatever was filled is dropped: the caller gets an empty value with the error.
    return {{}, {FieldsProblem::out_of_memory, "not enough memory for the fields' realizations"}};
}

FieldsResult<ResidualFields> draw_residual_fields(const WithinEventFactor& factor, const FieldDraw& draw,
                                                  unsigned threads) {
    // Zero threads means all usable CPUs. The calling thread counts as one of them, so a request
    // for 1 makes a pool of none.
    ThreadPool pool((threads != 0 ? threads : usable_cpus()) - 1);
    return draw_residual_fields(factor, draw, pool);
}

// The correlation at distance h that the mixing above gives period i. The w_j are independent, so
// their spatial correlations combine with weights C_ij squared: a row of 0.6 and 0.8 gives 0.36 of
// the first period's and 0.64 of the second's. The result is NaN if i is out of range or the
// period matrix cannot be factorised.
double within_event_spatial_correlation(std::span<const double> periods, std::size_t i, double h,
                                        bool vs30_clustered) {
    const std::size_t P = periods.size();
    if (i >= P) return std::nan("");
    std::vector<double> C(P * P);
    for (std::size_t a = 0; a < P; ++a)
        for (std::size_t b = 0; b < P; ++b) C[a * P + b] = period_correlation(periods[a], periods[b]);
    // Replaces the correlations in C with their factor, whose row i the sum below reads up to the
    // diagonal.
    if (!fields::small_cholesky(C.data(), P)) return std::nan("");
    double rho = 0.0;
    for (std::size_t j = 0; j <= i; ++j) rho = rho + C[i * P + j] * C[i * P + j] * spatial_correlation(h, periods[j], vs30_clustered);
    return rho;
}

}  // namespace orvika

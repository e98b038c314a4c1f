// Circulant embedding and Cholesky give a grid the same covariance, the
// correlation model's, to 1e-12; and the embedding pads a grid that is small
// beside the correlation's range until its eigenvalues are 0 or more.

#include <orvika/fields.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <orvika/thread_pool.hpp>

#include "core/fields/circulant.hpp"
#include "core/fields/draws.hpp"
#include "core/fields/site_cholesky.hpp"

namespace {

orvika::FieldSites grid(std::size_t columns, std::size_t rows, double spacing) {
    orvika::FieldSites s;
    s.grid = true;
    for (std::size_t i = 0; i < columns; ++i) s.east.push_back(spacing * double(i));
    for (std::size_t j = 0; j < rows; ++j) s.north.push_back(spacing * double(j));
    return s;
}

TEST(CirculantEmbedding, GivesTheGridTheCholeskyCovarianceAndTheModels) {
    const orvika::FieldSites sites = grid(5, 4, 2.0);  // 8 x 6 km, against a range of 25.7 km
    const float period[] = {1.0f};
    const auto ce = orvika::factor_within_event(sites, period, false, orvika::FieldMethod::circulant, 2);
    const auto ch = orvika::factor_within_event(sites, period, false, orvika::FieldMethod::cholesky, 2);
    ASSERT_FALSE(ce.error) << ce.error.message;
    ASSERT_FALSE(ch.error) << ch.error.message;
    const std::size_t R = ce.value.embedding_rows, C = ce.value.embedding_columns, M = R * C, S = 20;
    EXPECT_GT(M, 8u * 6u);  // the least embedding has negative eigenvalues here: it was padded
    ASSERT_LE(M, 40000u);

    // The embedding's linear map, one normal at a time: column m of each part.
    std::vector<double> real(2 * M * S), imag(2 * M * S), unit(2 * M, 0.0);
    orvika::ThreadPool pool(0);
    for (std::size_t m = 0; m < 2 * M; ++m) {
        unit[m] = 1.0;
        orvika::fields::grid_pair_of(ce.value.site_factors[0].data(), R, C, 4, 5, unit.data(), &real[m * S],
                                     &imag[m * S], {pool, 1});
        unit[m] = 0.0;
    }
    const std::vector<double>& L = ch.value.site_factors[0];
    double worst = 0.0;
    for (std::size_t s = 0; s < S; ++s) {
        for (std::size_t t = 0; t <= s; ++t) {
            double rr = 0.0, ii = 0.0, ri = 0.0, llt = 0.0;
            for (std::size_t m = 0; m < 2 * M; ++m) {
                rr += real[m * S + s] * real[m * S + t];
                ii += imag[m * S + s] * imag[m * S + t];
                ri += real[m * S + s] * imag[m * S + t];
            }
            for (std::size_t k = 0; k <= t; ++k)
                llt += L[orvika::fields::packed_offset(s) + k] * L[orvika::fields::packed_offset(t) + k];
            const double de = sites.east[s % 5] - sites.east[t % 5], dn = sites.north[s / 5] - sites.north[t / 5];
            const double model = orvika::spatial_correlation(std::sqrt(de * de + dn * dn), 1.0, false);
            for (double v : {rr, ii, llt}) worst = std::max(worst, std::fabs(v - model));
            worst = std::max(worst, std::fabs(ri));
        }
    }
    EXPECT_LE(worst, 1e-12);
}

TEST(CirculantEmbedding, RefusesAGridBeyondItsLimitNamingTheOtherMethod) {
    const float period[] = {10.0f};  // b = 59 km
    const auto e = orvika::factor_within_event(grid(5000, 5000, 1.0), period, false, orvika::FieldMethod::circulant, 1);
    EXPECT_EQ(e.error.problem, orvika::FieldsProblem::embedding_not_positive);
    EXPECT_NE(e.error.message.find("cholesky"), std::string::npos) << e.error.message;
    EXPECT_NE(e.error.message.find(std::to_string(orvika::circulant_point_limit)), std::string::npos);
}

}  // namespace

// The vector checks are what make the vector paths exact, and the comparison
// with the record step is what would show a hole in them: with every lane
// sent to the scalar path the bits are the record step's; a maths result off
// by 2^-30 of itself (far more than the margin) in any one step is caught by
// the comparison; and the hanging-wall check taken relative to the sum
// instead of the term lets through a lane whose rounding differs from the
// scalar kernel's under a tanh error that glibc allows.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <orvika/scenario.hpp>

#include "core/scenario_checks.hpp"
#include "core/vector_batch.hpp"
#include "model/wex_terms.hpp"
#include "tests/vector/scenario_mix.hpp"

namespace orvika {
namespace {

using test::Mix;

std::size_t mismatches(KernelPath path, const std::vector<ScenarioRecord>& in, const VectorChecks& checks,
                       BatchTally* tally = nullptr) {
    std::vector<ScenarioOutcome> got(in.size());
    const BatchTally t = evaluate_scenarios_on(path, in, got, checks);
    if (tally != nullptr) *tally = t;
    std::size_t n = 0;
    for (std::size_t i = 0; i < in.size(); ++i) n += !test::same_bits(got[i], evaluate_scenario(in[i]));
    return n;
}

std::string path_name(KernelPath path) { return path == KernelPath::avx512 ? "avx512" : "avx2"; }

class EveryLaneFallsBack : public testing::TestWithParam<KernelPath> {};

TEST_P(EveryLaneFallsBack, verify_a_margin_of_one_sends_every_lane_to_the_record_step) {
    if (!kernel_path_available(GetParam())) GTEST_SKIP() << "this CPU lacks the path";
    Mix g{0xfa11u};
    const std::vector<ScenarioRecord> in = test::scenarios(g, 1'000'000);
    VectorChecks checks;
    checks.margin = 1.0;  // no float has all of [0, 2y] to itself: every cosh check fails
    BatchTally tally;
    EXPECT_EQ(mismatches(GetParam(), in, checks, &tally), 0u);
    EXPECT_EQ(tally.vector, 0u);
    EXPECT_EQ(tally.scalar, in.size());
}

INSTANTIATE_TEST_SUITE_P(paths, EveryLaneFallsBack, testing::Values(KernelPath::avx512, KernelPath::avx2),
                         [](const testing::TestParamInfo<KernelPath>& p) { return path_name(p.param); });

class PlantedFault : public testing::TestWithParam<std::tuple<KernelPath, int>> {};

TEST_P(PlantedFault, verify_one_maths_result_off_by_two_to_the_minus_30_is_caught) {
    const auto [path, site] = GetParam();
    if (!kernel_path_available(path)) GTEST_SKIP() << "this CPU lacks the path";
    Mix g{0xbad0u + static_cast<unsigned>(site)};
    const std::vector<ScenarioRecord> in = test::scenarios(g, 200'000, false);
    VectorChecks checks;
    ASSERT_EQ(mismatches(path, in, checks), 0u);
    checks.planted_site = static_cast<MathsSite>(site);
    checks.planted_scale = 1.0 + 0x1p-30;
    EXPECT_GT(mismatches(path, in, checks), 0u);
}

INSTANTIATE_TEST_SUITE_P(sites, PlantedFault,
                         testing::Combine(testing::Values(KernelPath::avx512, KernelPath::avx2),
                                          testing::Range(1, maths_site_count)),
                         [](const testing::TestParamInfo<std::tuple<KernelPath, int>>& p) {
                             return path_name(std::get<0>(p.param)) + "_site_" +
                                    std::to_string(std::get<1>(p.param));
                         });

// Step 11's sum S = X + term, X free of the tanh. Where S cancels, its
// condition number |term| / |S| is huge and a tanh error of a few ulps moves
// S by far more than margin |S|. The input is constructed: a hanging-wall
// scenario whose M is bisected to the float where S changes sign, so |S| is
// near 2^-21 while the term is about 0.5.
struct Lane {
    ScenarioRecord record;
    float scalar_ln_psa_ref;
    double sum, term;
};

ModelInputs inputs_of(const ScenarioRecord& r) {
    return ModelInputs{find_period(r.PERIOD), r.M, r.R_Rup, r.R_JB, r.R_x, r.V_S30, F_VS0_for(r.F_VS), r.F_VS,
                     z1_used(r.Z1, r.V_S30), r.DIP, r.Z_TOR, r.F_RV, r.F_NM};
}

double step_11_sum(const WexTerms& t) {
    return (t.mag_term + t.dist_near) + (t.anelastic + t.dist_far) + t.style_term + t.hw_term;
}

// Whether the kernel keeps the lane (no fallback), and its rounding of S.
std::pair<bool, float> kernel_lane(KernelPath path, const ScenarioRecord& r, const VectorChecks& checks) {
    const auto block = std::make_unique<LaneBlock>();
    for (std::size_t q = 0; q < widest_lanes; ++q) {
        block->M[q] = r.M, block->R_Rup[q] = r.R_Rup, block->R_JB[q] = r.R_JB, block->R_x[q] = r.R_x;
        block->V_S30[q] = r.V_S30, block->F_VS[q] = r.F_VS, block->Z1[q] = r.Z1, block->DIP[q] = r.DIP;
        block->Z_TOR[q] = r.Z_TOR, block->F_RV[q] = r.F_RV, block->F_NM[q] = r.F_NM;
    }
    const ModelConstants& k = model_constants();
    const VectorKernel kernel = vector_kernel(path);
    if (kernel == nullptr) {
        // A build without the kernels has no path available: the callers skip first.
        ADD_FAILURE() << "no vector kernels in this build";
        return {false, 0.0f};
    }
    kernel(k, k.row[find_period(r.PERIOD) - 1], *block, 0, widest_lanes, checks);
    return {block->to_scalar[0] == 0, block->ln_psa_ref[0]};
}

class SumRelativeTanhCheck : public testing::TestWithParam<KernelPath> {};

TEST_P(SumRelativeTanhCheck, verify_it_keeps_a_lane_whose_rounding_differs_where_the_term_relative_one_does_not) {
    const KernelPath path = GetParam();
    if (!kernel_path_available(path)) GTEST_SKIP() << "this CPU lacks the path";
    // The tanh 2^-50 of itself off: 2 to 4 ulps, within libmvec's documented 4.
    VectorChecks on_sum;
    on_sum.tanh_check_on_sum = true;
    on_sum.planted_site = MathsSite::hanging_wall_tanh;
    on_sum.planted_scale = 1.0 + 0x1p-50;
    VectorChecks on_term = on_sum;
    on_term.tanh_check_on_sum = false;

    Mix g{0x7a9u};
    int roots = 0, unsafe = 0;
    for (int trial = 0; trial < 20000 && unsafe == 0; ++trial) {
        ScenarioRecord r = test::scenario(g, false);
        r.R_x = g.uniform(1.0, 30.0);
        r.R_JB = 0.0f;
        r.DIP = g.uniform(10.0, 60.0);
        r.Z_TOR = g.uniform(0.0, 3.0);
        r.R_Rup = g.uniform(static_cast<double>(r.Z_TOR) + 0.1, 10.0);
        float lo = 3.0f, hi = 9.0f;
        r.M = lo;
        const bool lo_negative = step_11_sum(evaluate_wex(inputs_of(r))) < 0.0;
        r.M = hi;
        if ((step_11_sum(evaluate_wex(inputs_of(r))) < 0.0) == lo_negative) continue;
        for (;;) {
            const float mid = 0.5f * (lo + hi);
            if (mid == lo || mid == hi) break;
            r.M = mid;
            (step_11_sum(evaluate_wex(inputs_of(r))) < 0.0) == lo_negative ? lo = mid : hi = mid;
        }
        ++roots;
        for (const float M : {lo, hi}) {
            r.M = M;
            const WexTerms t = evaluate_wex(inputs_of(r));
            const auto [kept, ln_psa_ref] = kernel_lane(path, r, on_sum);
            if (!kept || std::bit_cast<std::uint32_t>(ln_psa_ref) == std::bit_cast<std::uint32_t>(t.ln_psa_ref)) {
                continue;
            }
            ++unsafe;
            const double sum = step_11_sum(t);
            EXPECT_GT(std::fabs(t.hw_term), 0x1p12 * std::fabs(sum)) << "the sum cancels the term";
            EXPECT_FALSE(kernel_lane(path, r, on_term).first) << "the term-relative check sends it to the scalar path";
            std::printf("after %d roots: M %a, S %a, term %a, ln_psa_ref %a (scalar %a)\n", roots,
                        static_cast<double>(M), sum, t.hw_term, static_cast<double>(ln_psa_ref),
                        static_cast<double>(t.ln_psa_ref));
        }
    }
    EXPECT_GT(unsafe, 0) << "no lane found over " << roots << " roots of the sum";
}

INSTANTIATE_TEST_SUITE_P(paths, SumRelativeTanhCheck, testing::Values(KernelPath::avx512, KernelPath::avx2),
                         [](const testing::TestParamInfo<KernelPath>& p) { return path_name(p.param); });

}  // namespace
}  // namespace orvika

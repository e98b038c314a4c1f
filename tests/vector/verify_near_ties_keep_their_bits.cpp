// Ordinary scenarios whose step-11 sum lies within a few double roundings of
// a float's rounding boundary, all off the hanging wall (R_x < 0): a sum
// grouped otherwise than (mag + near) + (anelastic + far) + style + hw, such
// as mag + (near + anelastic) + far, rounds ln_psa_ref to the neighbouring
// float, and PSA_Ref and PSA move with it. Their bits are pinned for the
// record step, for every batch path and for the vector kernels themselves,
// which must also send such a lane to the scalar path.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include <orvika/scenario.hpp>

#include "core/scenario_checks.hpp"
#include "core/vector_batch.hpp"
#include "model/wex_terms.hpp"
#include "tests/vector/scenario_mix.hpp"

namespace orvika {
namespace {

struct NearTie {
    ScenarioRecord record;  // file order: PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x
    float ln_psa_ref, PSA_Ref, PSA;
};

// Found among random ordinary scenarios by trying every float Z_TOR for
// each; the regrouped sum gives ln_psa_ref one float step away in each.
const NearTie near_ties[] = {
    {{0.03f, 3.80720186f, 1, 0, 5.72189569f, 84.6449509f, 1547.91089f, 0, -999, 112.0867f, 23.4302578f, -82.6783218f},
     -0x1.106602p+3f, 0x1.a56c76p-13f, 0x1.c4068ap-13f},
    {{5.0f, 8.06345081f, 0, 0, 0.169848576f, 62.4934807f, 1513.2522f, 0, -999, 101.029037f, 13.2938995f, -48.9199791f},
     -0x1.466328p+2f, 0x1.8fa2bp-8f, 0x1.f6bad4p-8f},
    {{1.5f, 6.719594f, 1, 0, 0.816687882f, 69.6990356f, 195.401367f, 1, -999, 39.4988136f, 29.0326767f, -132.597778f},
     -0x1.fe7804p+1f, 0x1.2fb1d8p-6f, 0x1.3460d2p-4f},
    {{0.25f, 5.04470348f, 0, 0, 1.22280049f, 77.4935455f, 478.245911f, 0, 548.701477f, 278.468201f, 182.722794f,
      -52.5486794f},
     -0x1.fea804p+2f, 0x1.6738aap-12f, 0x1.2fa7a2p-11f},
    {{0.2f, 6.85070467f, 0, 1, 13.1078568f, 52.0704308f, 159.056152f, 0, 841.303589f, 63.0760727f, 23.4417839f,
      -36.4648933f},
     -0x1.29a4c6p+1f, 0x1.90626ap-4f, 0x1.161334p-2f},
    {{0.3f, 7.72803116f, 0, 1, 3.18605781f, 41.6714783f, 1169.92712f, 1, -999, 115.13192f, 0.70036298f, -50.8077621f},
     -0x1.61d926p+1f, 0x1.021842p-4f, 0x1.de9aaep-5f},
    {{2.0f, 5.73156881f, 0, 1, 0.0133004626f, 28.2514362f, 1344.34766f, 0, -999, 31.0577259f, 3.27779675f,
      -82.6562576f},
     -0x1.649ce6p+2f, 0x1.f2694ep-9f, 0x1.072354p-8f},
    {{0.3f, 4.49408102f, 1, 0, 0.108844593f, 89.7237549f, 1041.63293f, 1, 233.199554f, 267.929413f, 109.681282f,
      -5.18423605f},
     -0x1.20ec7p+3f, 0x1.f6e46cp-14f, 0x1.08fep-13f},
};

std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }

ModelInputs inputs_of(const ScenarioRecord& r) {
    return ModelInputs{find_period(r.PERIOD), r.M, r.R_Rup, r.R_JB, r.R_x, r.V_S30, F_VS0_for(r.F_VS), r.F_VS,
                     z1_used(r.Z1, r.V_S30), r.DIP, r.Z_TOR, r.F_RV, r.F_NM};
}

void expect_pinned(const NearTie& c, const ScenarioOutcome& o, const char* path) {
    EXPECT_EQ(o.status, ScenarioStatus::ok) << path;
    EXPECT_EQ(bits(o.results.PSA_Ref), bits(c.PSA_Ref)) << path << ": PSA_Ref " << o.results.PSA_Ref;
    EXPECT_EQ(bits(o.results.PSA), bits(c.PSA)) << path << ": PSA " << o.results.PSA;
}

TEST(NearTies, verify_the_record_step_rounds_each_sum_to_its_pinned_float) {
    for (const NearTie& c : near_ties) {
        SCOPED_TRACE(testing::Message() << "PERIOD " << c.record.PERIOD << " M " << c.record.M);
        const WexTerms t = evaluate_wex(inputs_of(c.record));
        EXPECT_EQ(bits(t.ln_psa_ref), bits(c.ln_psa_ref));
        // The sum is a near tie: the regrouping rounds to the next float.
        const double regrouped =
            ((t.mag_term + (t.dist_near + t.anelastic)) + t.dist_far) + t.style_term + t.hw_term;
        EXPECT_NE(bits(static_cast<float>(regrouped)), bits(c.ln_psa_ref));
        expect_pinned(c, evaluate_scenario(c.record), "record step");
        expect_pinned(c, evaluate_scenario(c.record, NanInputs::as_numbers), "record step, NaN as numbers");
    }
}

class NearTiePath : public testing::TestWithParam<KernelPath> {};

std::string path_name(KernelPath path) {
    switch (path) {
        case KernelPath::avx512: return "avx512";
        case KernelPath::avx2: return "avx2";
        case KernelPath::scalar: return "scalar";
    }
    return "?";
}

// Each alone, all in one batch, and each among many ordinary scenarios of
// its row, so that it takes every place in a vector.
TEST_P(NearTiePath, verify_every_batch_gives_the_pinned_bits) {
    const KernelPath path = GetParam();
    if (!kernel_path_available(path)) GTEST_SKIP() << "this CPU lacks the path";
    const std::string name = path_name(path);
    std::vector<ScenarioRecord> all;
    for (const NearTie& c : near_ties) {
        all.push_back(c.record);
        std::vector<ScenarioOutcome> one(1);
        evaluate_scenarios_on(path, std::span(&c.record, 1), one);
        expect_pinned(c, one[0], (name + ", alone").c_str());

        std::vector<ScenarioRecord> among(17, c.record);
        for (std::size_t q = 0; q < among.size(); q += 2) among[q].M = c.record.M + 0.25f;
        for (std::size_t at = 1; at < among.size(); at += 2) {
            std::vector<ScenarioOutcome> out(among.size());
            evaluate_scenarios_on(path, among, out);
            expect_pinned(c, out[at], (name + ", among others").c_str());
            if (at + 2 < among.size()) std::swap(among[at], among[at + 1]);
        }
    }
    std::vector<ScenarioOutcome> out(all.size());
    evaluate_scenarios_on(path, all, out);
    for (std::size_t i = 0; i < all.size(); ++i) expect_pinned(near_ties[i], out[i], (name + ", together").c_str());
}

INSTANTIATE_TEST_SUITE_P(paths, NearTiePath,
                         testing::Values(KernelPath::avx512, KernelPath::avx2, KernelPath::scalar),
                         [](const testing::TestParamInfo<KernelPath>& p) { return path_name(p.param); });


// The kernel alone: its own rounding of the sum is the pinned float, and the
// lane goes to the scalar path all the same, as the sum's check covers its
// grouping.
class NearTieKernel : public testing::TestWithParam<KernelPath> {};

TEST_P(NearTieKernel, verify_the_kernel_rounds_each_sum_alike_and_leaves_the_lane_to_the_scalar_path) {
    const KernelPath path = GetParam();
    if (!kernel_path_available(path)) GTEST_SKIP() << "this CPU lacks the path";
    const VectorKernel kernel = vector_kernel(path);
    const ModelConstants& k = model_constants();
    for (const NearTie& c : near_ties) {
        const ScenarioRecord& r = c.record;
        const auto block = std::make_unique<LaneBlock>();
        for (std::size_t q = 0; q < widest_lanes; ++q) {
            block->M[q] = r.M, block->R_Rup[q] = r.R_Rup, block->R_JB[q] = r.R_JB, block->R_x[q] = r.R_x;
            block->V_S30[q] = r.V_S30, block->F_VS[q] = r.F_VS, block->Z1[q] = r.Z1, block->DIP[q] = r.DIP;
            block->Z_TOR[q] = r.Z_TOR, block->F_RV[q] = r.F_RV, block->F_NM[q] = r.F_NM;
        }
        kernel(k, k.row[find_period(r.PERIOD) - 1], *block, 0, widest_lanes, VectorChecks{});
        for (std::size_t q = 0; q < widest_lanes; ++q) {
            EXPECT_EQ(bits(block->ln_psa_ref[q]), bits(c.ln_psa_ref)) << "PERIOD " << r.PERIOD << " lane " << q;
            EXPECT_EQ(block->to_scalar[q], 1) << "PERIOD " << r.PERIOD << " lane " << q;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(paths, NearTieKernel, testing::Values(KernelPath::avx512, KernelPath::avx2),
                         [](const testing::TestParamInfo<KernelPath>& p) { return path_name(p.param); });


}  // namespace
}  // namespace orvika

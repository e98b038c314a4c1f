// The far distance term takes the logarithm of a root rounded to 32 bits. That
// argument is a float, so a plain std::log resolves to the single-precision
// logarithm, which differs from the double one rounded to 32 bits for about
// one argument in five thousand. The scenarios below were found by searching
// R_Rup from 1 to 300 km in steps of 0.01 for a root x = fl(sqrt(R_Rup^2 +
// spread_knee^2)) on which the two logarithms differ: six distances (the knee
// is the same in every row), pinned here in six different rows. On each, the
// single-precision logarithm moves the last bit of ln_psa_ref, and the
// exponential spreads it over several ulps of PSA_Ref and PSA.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "model/coefficient_table.hpp"
#include <orvika/model.hpp>
#include "model/wex_terms.hpp"
#include "base/fl.hpp"

namespace {

using orvika::fl;

struct FarCase {
    std::int32_t row;
    float R_Rup;
    float root;  // fl(sqrt(R_Rup^2 + spread_knee^2))
    float PSA_Ref;
    float PSA;
};

const FarCase cases[] = {
    {3, 41.64f, 0x1.0445fcp+6f, 0x1.1fc99p-4f, 0x1.ae9f6ep-4f},
    {11, 49.44f, 0x1.194364p+6f, 0x1.ea5b1ep-4f, 0x1.96161cp-3f},
    {2, 73.2f, 0x1.62963cp+6f, 0x1.aa88f8p+0f, 0x1.dc113cp+1f},
    {17, 75.35f, 0x1.69b888p+6f, 0x1.2abeecp-6f, 0x1.51e4e6p-5f},
    {24, 154.6f, 0x1.44f7fcp+7f, 0x1.582012p-13f, 0x1.70721p-12f},
    {14, 272.61f, 0x1.152848p+8f, 0x1.0499fep-7f, 0x1.09c9e6p-6f},
};

// M 6.5, R_JB half of R_Rup, R_x 10, V_S30 400, F_VS 1, Z1 300, DIP 60,
// Z_TOR 2, reverse.
orvika::ModelInputs scenario(const FarCase& c) {
    return {c.row, 6.5f, c.R_Rup, c.R_Rup * 0.5f, 10, 400, 0, 1, 300, 60, 2, 1, 0};
}

std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }

TEST(FarDistanceLogarithm, EachRootIsOneOnWhichTheTwoLogarithmsDiffer) {
    for (const FarCase& c : cases) {
        SCOPED_TRACE(c.R_Rup);
        const double knee = orvika::coefficient(orvika::column::spread_knee, c.row);
        const double R_Rup = c.R_Rup;
        const float root = fl(std::sqrt(R_Rup * R_Rup + knee * knee));
        EXPECT_EQ(bits(root), bits(c.root));
        const float single = std::log(root);  // the float overload, on purpose
        EXPECT_NE(bits(single), bits(fl(std::log(static_cast<double>(root)))));
    }
}

TEST(FarDistanceLogarithm, TheMedianKeepsTheDoubleLogarithmsBits) {
    for (const FarCase& c : cases) {
        SCOPED_TRACE(c.R_Rup);
        const orvika::ModelOutcome o = orvika::evaluate_model(scenario(c));
        EXPECT_EQ(bits(o.results.PSA_Ref), bits(c.PSA_Ref))
            << std::hexfloat << o.results.PSA_Ref << " want " << c.PSA_Ref;
        EXPECT_EQ(bits(o.results.PSA), bits(c.PSA))
            << std::hexfloat << o.results.PSA << " want " << c.PSA;
    }
}

// Step 11 summed again with the single-precision logarithm in step 7: the
// reference-rock logarithm comes out different, so these cases tell the two
// evaluations apart.
TEST(FarDistanceLogarithm, TheSinglePrecisionLogarithmWouldMoveTheReferenceLogarithm) {
    for (const FarCase& c : cases) {
        SCOPED_TRACE(c.R_Rup);
        const orvika::WexTerms t = orvika::evaluate_wex(scenario(c));
        const double far_slope =
            static_cast<double>(orvika::coefficient(orvika::column::geo_spread_far, c.row)) -
            static_cast<double>(orvika::coefficient(orvika::column::geo_spread, c.row));
        const double single_far = far_slope * static_cast<double>(std::log(c.root));
        const double double_far = far_slope * static_cast<double>(fl(std::log(double{c.root})));
        EXPECT_EQ(t.dist_far, double_far);
        const float single_ln = fl((t.mag_term + t.dist_near) + (t.anelastic + single_far) +
                                   t.style_term + t.hw_term);
        EXPECT_NE(bits(single_ln), bits(t.ln_psa_ref));
    }
}

}  // namespace

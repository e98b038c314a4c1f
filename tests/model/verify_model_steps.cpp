// The intermediates of orvika_wex, step by step: the worked example's named
// quantities to six significant digits, and the steps whose rounding leaves a
// mark that the final results hide (pi as a float, the 1/1130 factor).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "model/wex_terms.hpp"

namespace {

using orvika::evaluate_wex;
using orvika::ModelInputs;
using orvika::WexTerms;

std::string digits(double x, int significant = 6) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", significant, x);
    return text;
}

// Row 11 (0.2 s), M 6.5, R_Rup 20, R_JB 15, R_x 10, V_S30 400, F_VS 1, F_VS0 0,
// Z1 800, DIP 45, Z_TOR 3, reverse.
constexpr ModelInputs worked{.PeriodIndex = 11, .M = 6.5f, .R_Rup = 20, .R_JB = 15, .R_x = 10,
                           .V_S30 = 400, .F_VS0 = 0, .F_VS = 1, .Z1 = 800, .DIP = 45,
                           .Z_TOR = 3, .F_RV = 1, .F_NM = 0};

constexpr ModelInputs base{.PeriodIndex = 3, .M = 7, .R_Rup = 10, .R_JB = 8, .R_x = 5,
                         .V_S30 = 760, .F_VS0 = 1, .F_VS = 0, .Z1 = 40, .DIP = 90,
                         .Z_TOR = 2, .F_RV = 0, .F_NM = 0};

TEST(ModelSteps, WorkedExampleIntermediates) {
    const WexTerms t = evaluate_wex(worked);
    struct Quantity {
        const char* name;
        double got;
        const char* want;
    };
    const Quantity quantities[] = {
        {"near_term", t.near_term, "16.0572"},
        {"atten_coef", t.atten_coef, "-0.00901771"},
        {"cos_dip", t.cos_dip, "0.707107"},
        {"mag_term", t.mag_term, "-0.106635"},
        {"dist_near", t.dist_near, "-7.52873"},
        {"dist_far", t.dist_far, "6.37797"},
        {"anelastic", t.anelastic, "-0.180354"},
        {"style_term", t.style_term, "0.0529"},
        {"hw_term", t.hw_term, "0.217161"},
        {"ln_psa_ref", t.ln_psa_ref, "-1.16768"},
        {"site_lin_term", t.site_lin_term, "0.591638"},
        {"nl_slope", t.nl_slope, "-0.226364"},
        {"deep_term", t.deep_term, "0.222426"},
        {"shallow_term", t.shallow_term, "-1.08776e-22"},
        {"PSA_Ref", t.outcome.results.PSA_Ref, "0.311087"},
        {"PSA", t.outcome.results.PSA, "0.586246"},
        {"NL0", t.outcome.results.NL0, "-0.12434"},
        {"m_clip", t.m_clip, "6.5"},
        {"Tau", t.outcome.results.Tau, "0.320725"},
        {"sigma_m", t.sigma_m, "0.41305"},
        {"sigma_root", t.sigma_root, "1.25171"},
        {"Sigma_N0", t.outcome.results.Sigma_N0, "0.517019"},
        {"Total_Sigma", t.outcome.results.Total_Sigma, "0.588373"},
    };
    for (const Quantity& q : quantities) EXPECT_EQ(digits(q.got), q.want) << q.name;
}

TEST(ModelSteps, AngleFactorIsTheProductOfTwoFloats) {
    const WexTerms t = evaluate_wex(base);
    EXPECT_EQ(t.deg_to_rad, 3.1415927410125732 * static_cast<double>(0.0055555557f));
}

TEST(ModelSteps, DipOfNinetyLeavesTheFloatPiResidue) {
    // With pi exact the cosine would be about 6e-17 in double, 0 in practice.
    EXPECT_EQ(digits(evaluate_wex(base).cos_dip, 7), "-8.174726e-08");
    const WexTerms t = evaluate_wex(base);
    EXPECT_GT(t.hw_term, 0.0);
    EXPECT_LT(t.hw_term, 1e-14);
}

TEST(ModelSteps, LinearSiteTermAtAndAboveTheLimit) {
    // 1130 times the float nearest 1/1130 is just below 1, so the logarithm is a
    // tiny negative value and the term a tiny positive one; above 1130 it is 0.
    ModelInputs at_limit = base;
    at_limit.V_S30 = 1130;
    const double at = evaluate_wex(at_limit).site_lin_term;
    EXPECT_GT(at, 0.0);
    EXPECT_LT(at, 1e-8);

    ModelInputs above = base;
    above.V_S30 = 1500;
    EXPECT_EQ(evaluate_wex(above).site_lin_term, 0.0);
}

TEST(ModelSteps, MagnitudeClipFactors) {
    struct Case {
        float M;
        const char* m_clip;
        const char* sigma_m;
    };
    constexpr Case cases[] = {
        {3, "5", "0.4458"}, {5, "5", "0.4458"}, {6, "6", "0.39585"}, {7, "7", "0.3459"},
        {8, "7", "0.3459"},
    };
    for (const Case& c : cases) {
        ModelInputs in = base;
        in.M = c.M;
        const WexTerms t = evaluate_wex(in);
        EXPECT_EQ(digits(t.m_clip), c.m_clip) << "M " << c.M;
        EXPECT_EQ(digits(t.sigma_m), c.sigma_m) << "M " << c.M;
    }
}

TEST(ModelSteps, ShallowTermIsCappedAtThreeHundredMetres) {
    // From Z1 315 on the cosh argument stays at 45, so the term stops falling.
    ModelInputs at_cap = base;
    at_cap.Z1 = 315;
    ModelInputs beyond = base;
    beyond.Z1 = 6000;
    const double capped = evaluate_wex(at_cap).shallow_term;
    EXPECT_GT(capped, 0.0);
    EXPECT_EQ(evaluate_wex(beyond).shallow_term, capped);
}

}  // namespace

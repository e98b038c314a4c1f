// The hyperbolic cosine's range: an argument of magnitude 89.415 or more ends the
// run with exit status 8 and a report that names the limit, the argument and
// the first model step, in step order, that met it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "model/orvika_wex.hpp"

namespace {

struct Inputs {
    std::int32_t PeriodIndex;
    float M, Z1;
};

// The base scenario of row 3 with the given magnitude and sediment depth.
float run_psa(const Inputs& in) {
    const float R_Rup = 10, R_JB = 8, R_x = 5, V_S30 = 760, F_VS0 = 1, F_VS = 0, DIP = 90,
                Z_TOR = 2, F_RV = 0, F_NM = 0;
    float PSA_Ref = 0, PSA = 0, NL0 = 0, Tau = 0, Sigma_N0 = 0, Total_Sigma = 0;
    orvika::orvika_wex(in.PeriodIndex, in.M, R_Rup, R_JB, R_x, V_S30, F_VS0, F_VS, in.Z1, DIP,
                       Z_TOR, F_RV, F_NM, PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma);
    return PSA;
}

TEST(CoshRangeDeathTest, MagnitudeOfAHundredEndsTheRunInTheAttenuationStep) {
    // M - 4 = 96 reaches the limit in step 3 for every row.
    for (const std::int32_t row : {1, 2, 11, 24}) {
        EXPECT_EXIT(run_psa({row, 100, 40}), testing::ExitedWithCode(8),
                    "89\\.415(.|\n)*step 3 \\(attenuation coefficient\\)(.|\n)*called from the driver")
            << "row " << row;
    }
    // The message gives the argument too, in whatever digits.
    EXPECT_EXIT(run_psa({11, 100, 40}), testing::ExitedWithCode(8), "96");
}

TEST(CoshRangeDeathTest, DeepSedimentOfTwentyKilometresEndsTheRunInStepFourteen) {
    EXPECT_EXIT(run_psa({3, 7, 20000}), testing::ExitedWithCode(8),
                "89\\.415(.|\n)*step 14 \\(deep-sediment term\\)");
}

TEST(CoshRangeDeathTest, TheFirstStepInOrderIsNamed) {
    EXPECT_EXIT(run_psa({3, 100, 20000}), testing::ExitedWithCode(8), "step 3 ");
}

TEST(CoshRangeDeathTest, TheLimitItselfIsOutOfRange) {
    // 93.415f - 4 is exactly the float 89.415f.
    EXPECT_EXIT(run_psa({3, 93.415f, 40}), testing::ExitedWithCode(8), "step 3 ");
}

TEST(CoshRange, JustBelowTheLimitComputesNormally) {
    EXPECT_TRUE(std::isfinite(run_psa({3, std::nextafter(93.415f, 0.0f), 40})));
    EXPECT_TRUE(std::isfinite(run_psa({3, 7, 6000})));
}

}  // namespace

// The hyperbolic cosine's range: an argument of magnitude 89.415 or more is a
// status of the model's core naming the first step, in step order, that met
// it and the argument; orvika_wex turns that status into the report that ends
// the run with exit status 8.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "model/model_steps.hpp"
#include "driver/orvika_wex.hpp"
#include <orvika/model.hpp>

namespace {

using orvika::ModelStep;
using orvika::ModelInputs;
using orvika::ModelOutcome;
using orvika::ModelStatus;

// The base scenario of row 3 (R_Rup 10, V_S30 760, DIP 90) with the given
// row, magnitude and sediment depth.
ModelInputs scenario(std::int32_t row, float M, float Z1) {
    return ModelInputs{row, M, 10, 8, 5, 760, 1, 0, Z1, 90, 2, 0, 0};
}

struct RangeCase {
    const char* name;
    ModelInputs in;
    ModelStep step;
    float argument;
};

// Step 3's argument is M - atten_mag (4 in every row), step 14's is
// deep_rate * (Z1 - deep_z1) rounded to 32 bits.
const RangeCase out_of_range[] = {
    {"M 100, row 1", scenario(1, 100, 40), ModelStep::attenuation_coefficient, 96.0f},
    {"M 100, row 2", scenario(2, 100, 40), ModelStep::attenuation_coefficient, 96.0f},
    {"M 100, row 11", scenario(11, 100, 40), ModelStep::attenuation_coefficient, 96.0f},
    {"M 100, row 24", scenario(24, 100, 40), ModelStep::attenuation_coefficient, 96.0f},
    // 93.415f - 4 is exactly the float 89.415f: the limit itself is out.
    {"the limit itself", scenario(3, 93.415f, 40), ModelStep::attenuation_coefficient, 89.415f},
    {"Z1 20000", scenario(3, 7, 20000), ModelStep::deep_sediment_term, 0x1.2338eap+8f},
    {"step 3 is named before step 14", scenario(3, 100, 20000), ModelStep::attenuation_coefficient,
     96.0f},
};

TEST(CoshRange, TheCoreNamesTheFirstStepAndTheArgument) {
    for (const RangeCase& c : out_of_range) {
        SCOPED_TRACE(c.name);
        const ModelOutcome o = orvika::evaluate_model(c.in);
        ASSERT_EQ(o.status, ModelStatus::cosh_out_of_range);
        EXPECT_EQ(o.cosh_step, c.step);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(o.cosh_argument),
                  std::bit_cast<std::uint32_t>(c.argument));
    }
}

TEST(CoshRange, JustBelowTheLimitComputesNormally) {
    for (const ModelInputs& in :
         {scenario(3, std::nextafter(93.415f, 0.0f), 40), scenario(3, 7, 6000)}) {
        const ModelOutcome o = orvika::evaluate_model(in);
        EXPECT_EQ(o.status, ModelStatus::ok);
        EXPECT_TRUE(std::isfinite(o.results.PSA));
    }
}

TEST(CoshRange, ANaNArgumentIsNotOutOfRange) {
    EXPECT_EQ(orvika::evaluate_model(scenario(3, NAN, NAN)).status, ModelStatus::ok);
}

TEST(CoshRange, TheCoreGivesTheRoutinesResultsBitForBit) {
    for (const ModelInputs& in : {scenario(3, 7, 40), scenario(18, 5.5f, 1500), scenario(2, 8, 0)}) {
        const ModelOutcome o = orvika::evaluate_model(in);
        float r[6];
        orvika::orvika_wex(in.PeriodIndex, in.M, in.R_Rup, in.R_JB, in.R_x, in.V_S30, in.F_VS0,
                           in.F_VS, in.Z1, in.DIP, in.Z_TOR, in.F_RV, in.F_NM, r[0], r[1], r[2],
                           r[3], r[4], r[5]);
        const float want[6] = {o.results.PSA_Ref, o.results.PSA,      o.results.NL0,
                               o.results.Tau,     o.results.Sigma_N0, o.results.Total_Sigma};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(r[i]), std::bit_cast<std::uint32_t>(want[i]));
        }
    }
}

// The whole report, as the routine writes it before ending the run.
TEST(CoshRangeDeathTest, TheRoutineEndsTheRunWithTheReport) {
    const auto run = [](const ModelInputs& in) {
        float r[6];
        orvika::orvika_wex(in.PeriodIndex, in.M, in.R_Rup, in.R_JB, in.R_x, in.V_S30, in.F_VS0,
                           in.F_VS, in.Z1, in.DIP, in.Z_TOR, in.F_RV, in.F_NM, r[0], r[1], r[2],
                           r[3], r[4], r[5]);
    };
    EXPECT_EXIT(run(scenario(3, 100, 20000)), testing::ExitedWithCode(8),
                "^Argument of cosh out of range: 96\\.000000 \\(limit 89\\.415\\)\n"
                "in orvika_wex, step 3 \\(attenuation coefficient\\)\n"
                "called from the driver, computing a scenario's results\n$");
    EXPECT_EXIT(run(scenario(3, 7, 20000)), testing::ExitedWithCode(8),
                "^Argument of cosh out of range: 291\\.222321 \\(limit 89\\.415\\)\n"
                "in orvika_wex, step 14 \\(deep-sediment term\\)\n"
                "called from the driver, computing a scenario's results\n$");
}

TEST(ModelSteps, EachStepIsNamedWithItsNumber) {
    EXPECT_EQ(orvika::model_step_statement(ModelStep::angle_factor),
              "in orvika_wex, step 1 (angle factor)");
    EXPECT_EQ(orvika::model_step_statement(ModelStep::far_distance_term),
              "in orvika_wex, step 7 (far distance term)");
    EXPECT_EQ(orvika::model_step_statement(ModelStep::total_deviation),
              "in orvika_wex, step 23 (total deviation)");
}

}  // namespace

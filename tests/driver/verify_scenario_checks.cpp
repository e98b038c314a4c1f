// The velocity flag and the three consistency checks: their order, their
// boundaries (equality passes) and their NaN behaviour (a NaN fails nothing).

#include <limits>
#include <string_view>

#include <gtest/gtest.h>

#include "core/scenario_checks.hpp"

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr std::string_view fault_message = "F_RV and F_NM can not be 1 at the same time";
constexpr std::string_view rjb_message = "R_JB can not be greater than R_Rup";
constexpr std::string_view rrup_message = "R_Rup can not be less than Z_TOR";

TEST(VelocityFlag, OnlyZeroOfEitherSignGivesOne) {
    const struct { float F_VS; float want; } cases[] = {
        {0.0f, 1.0f}, {-0.0f, 1.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {nan, 0.0f}, {1e-45f, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(orvika::F_VS0_for(c.F_VS), c.want) << c.F_VS;
    }
}

struct CheckCase {
    float F_RV, F_NM, R_Rup, R_JB, Z_TOR;
    std::string_view want;
};

TEST(ScenarioChecks, FirstFailingCheckGivesItsMessage) {
    const CheckCase cases[] = {
        {1, 0, 20, 18, 3, ""},
        {0.5f, 0.5f, 20, 18, 3, ""},           // sum exactly 1.0
        {1, 1, 20, 18, 3, fault_message},
        {0.6f, 0.6f, 20, 18, 3, fault_message},
        {0.6f, 0.4f, 20, 18, 3, fault_message}, // the two floats sum just above 1
        {0.75f, 0.25f, 20, 18, 3, ""},
        {1, 1e-8f, 20, 18, 3, fault_message},  // a float sum would round to 1 and pass
        {0, 0, 20, 20, 3, ""},                 // R_JB equal to R_Rup
        {0, 0, 20, 20.000002f, 3, rjb_message},
        {0, 0, 3, 1, 3, ""},                   // R_Rup equal to Z_TOR
        {0, 0, 2.9999998f, 1, 3, rrup_message},
        {1, 1, 10, 20, 30, fault_message},     // all three fail: the first wins
        {0, 0, 10, 20, 30, rjb_message},       // the last two fail: the second wins
        {nan, 1, 20, 18, 3, ""},
        {0, 0, nan, 18, 3, ""},
        {0, 0, 20, nan, 30, rrup_message},     // a NaN R_JB skips its own check only
        {0, 0, 20, 18, nan, ""},
    };
    for (const auto& c : cases) {
        orvika::ScenarioRecord s;
        s.F_RV = c.F_RV;
        s.F_NM = c.F_NM;
        s.R_Rup = c.R_Rup;
        s.R_JB = c.R_JB;
        s.Z_TOR = c.Z_TOR;
        EXPECT_EQ(orvika::check_scenario(s), c.want)
            << c.F_RV << " " << c.F_NM << " " << c.R_Rup << " " << c.R_JB << " " << c.Z_TOR;
    }
}

}  // namespace

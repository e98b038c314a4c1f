// The batch API gives each scenario the status the program would reach for its
// record, in the program's order of tests, with the program's words, and for
// an accepted one the model's bits and the Z1 the model used.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include <orvika/scenario.hpp>
#include "driver/orvika_wex.hpp"

namespace {

using orvika::ScenarioOutcome;
using orvika::ScenarioRecord;
using orvika::ScenarioStatus;

// Results are compared as bit patterns because == would fail on two equal NaNs and would let 0
// pass for -0.
std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }

// File order: PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x.
constexpr ScenarioRecord base{0.2f, 6.5f, 1, 0, 3, 45, 400, 1, 800, 20, 15, 10};

// The record comes in by value, so the caller's copy, usually base, stays as it was and each case
// differs from it only in the named field. The field is a pointer to member, which lets one helper
// serve every float of the record.
ScenarioRecord with(ScenarioRecord r, float ScenarioRecord::*field, float value) {
    r.*field = value;
    return r;
}
// Sets two fields for the cases where two faults compete, or where one change needs a second to
// reach the intended branch. The second value is written last, so it would win if both pointers
// named the same field.
ScenarioRecord with(ScenarioRecord r, float ScenarioRecord::*f1, float v1,
                    float ScenarioRecord::*f2, float v2) {
    r.*f1 = v1;
    r.*f2 = v2;
    return r;
}

// Every comparison with a NaN except != is false, which is why a NaN slips through range tests and
// consistency checks unless it is looked for explicitly.
constexpr float nan = NAN;
using R = ScenarioRecord;

// One row of either table below: the name only labels a failure, and the message must match in
// full, so an accepted record has to give an empty one.
struct StatusCase {
    const char* name;
    ScenarioRecord record;
    ScenarioStatus status;
    const char* message;
};

// Rows with a single fault fix the boundaries, and rows with two faults fix the order of the
// tests. For example, PERIOD 11 with F_NM 1 breaks the range and also makes the flags sum to 2,
// since base has F_RV 1; only the range may be reported. The order held here is range, table
// look-up, flags, R_JB, Z_TOR, then the model. Moving a test in the library breaks one of the
// two-fault rows.
const StatusCase status_cases[] = {
    {"the worked example", base, ScenarioStatus::ok, ""},
    {"period -1", with(base, &R::PERIOD, -1), ScenarioStatus::ok, ""},
    {"period -2, the lower bound", with(base, &R::PERIOD, -2), ScenarioStatus::ok, ""},
    {"period 10, the upper bound", with(base, &R::PERIOD, 10), ScenarioStatus::ok, ""},
    {"period just below -2", with(base, &R::PERIOD, std::nextafter(-2.0f, -3.0f)),
     ScenarioStatus::period_out_of_range, "PERIOD outside -2 to 10"},
    {"period 10.5", with(base, &R::PERIOD, 10.5f), ScenarioStatus::period_out_of_range,
     "PERIOD outside -2 to 10"},
    {"the range comes before the checks", with(base, &R::PERIOD, 11, &R::F_NM, 1),
     ScenarioStatus::period_out_of_range, "PERIOD outside -2 to 10"},
    {"period -1.5", with(base, &R::PERIOD, -1.5f), ScenarioStatus::period_not_in_table,
     "* -1.5-sec period is not in ORVIKA model."},
    {"period 0.015", with(base, &R::PERIOD, 0.015f), ScenarioStatus::period_not_in_table,
     "* 0.015-sec period is not in ORVIKA model."},
    {"period 0", with(base, &R::PERIOD, 0), ScenarioStatus::period_not_in_table,
     "* 0-sec period is not in ORVIKA model."},
    {"period NaN passes the range, matches no row", with(base, &R::PERIOD, nan),
     ScenarioStatus::period_not_in_table, "* NaN-sec period is not in ORVIKA model."},
    {"F_RV 1, F_NM 1", with(base, &R::F_NM, 1), ScenarioStatus::fault_flags_above_one,
     "F_RV and F_NM can not be 1 at the same time"},
    {"F_RV 0.5, F_NM 0.5 sum to exactly 1",
     with(base, &R::F_RV, 0.5f, &R::F_NM, 0.5f), ScenarioStatus::ok, ""},
    {"R_JB above R_Rup", with(base, &R::R_JB, 21), ScenarioStatus::r_jb_above_r_rup,
     "R_JB can not be greater than R_Rup"},
    {"R_JB equal to R_Rup", with(base, &R::R_JB, 20), ScenarioStatus::ok, ""},
    {"R_Rup below Z_TOR", with(base, &R::Z_TOR, 25, &R::R_JB, 0),
     ScenarioStatus::r_rup_below_z_tor, "R_Rup can not be less than Z_TOR"},
    {"R_Rup equal to Z_TOR", with(base, &R::Z_TOR, 20), ScenarioStatus::ok, ""},
    {"the flags are checked before the distances", with(base, &R::F_NM, 1, &R::R_JB, 30),
     ScenarioStatus::fault_flags_above_one, "F_RV and F_NM can not be 1 at the same time"},
    {"R_JB is checked before Z_TOR", with(base, &R::R_JB, 30, &R::Z_TOR, 40),
     ScenarioStatus::r_jb_above_r_rup, "R_JB can not be greater than R_Rup"},
    {"the period is looked up before the checks", with(base, &R::PERIOD, 0.33f, &R::F_NM, 1),
     ScenarioStatus::period_not_in_table, "* 0.33-sec period is not in ORVIKA model."},
    {"NaN R_JB fails no check", with(base, &R::R_JB, nan), ScenarioStatus::ok, ""},
    {"NaN R_Rup fails no check", with(base, &R::R_Rup, nan), ScenarioStatus::ok, ""},
    {"NaN flags fail no check", with(base, &R::F_RV, nan, &R::F_NM, nan), ScenarioStatus::ok, ""},
    {"M 100: step 3", with(base, &R::M, 100), ScenarioStatus::cosh_out_of_range,
     "Argument of cosh out of range: 96.000000 (limit 89.415) "
     "in orvika_wex, step 3 (attenuation coefficient)"},
    {"Z1 20000: step 14", with(base, &R::PERIOD, 0.01f, &R::Z1, 20000),
     ScenarioStatus::cosh_out_of_range,
     "Argument of cosh out of range: 291.222321 (limit 89.415) "
     "in orvika_wex, step 14 (deep-sediment term)"},
    {"a failed check comes before the model", with(base, &R::M, 100, &R::F_NM, 1),
     ScenarioStatus::fault_flags_above_one, "F_RV and F_NM can not be 1 at the same time"},
};

// The program's reading: a NaN is a number that fails no check.
TEST(ScenarioBatch, EachStatusInTheProgramsOrderWithItsMessage) {
    for (const StatusCase& c : status_cases) {
        SCOPED_TRACE(c.name);
        // The reading must be given here: under the default one, the rows with a NaN PERIOD, R_JB,
        // R_Rup or flags would end as missing_input instead.
        const ScenarioOutcome o = orvika::evaluate_scenario(c.record, orvika::NanInputs::as_numbers);
        EXPECT_EQ(o.status, c.status);
        // The record is passed along with the outcome because some messages quote an input, such
        // as the 0.33 of a period that is not in the table.
        EXPECT_EQ(orvika::scenario_message(c.record, o), c.message);
        if (o.status != ScenarioStatus::ok) {
            // A rejected scenario must leave NaN in its results, so that a caller who ignores the
            // status cannot take them for numbers. The first and last results are sampled.
            EXPECT_TRUE(std::isnan(o.results.PSA_Ref) && std::isnan(o.results.Total_Sigma));
        }
    }
}

TEST(ScenarioBatch, TheCoshStatusNamesTheStepAndTheArgument) {
    const ScenarioOutcome o = orvika::evaluate_scenario(with(base, &R::M, 100));
    EXPECT_EQ(o.cosh_step, orvika::ModelStep::attenuation_coefficient);
    // 96 is exact in a float, so plain equality is enough; it is the same value the message prints
    // as 96.000000.
    EXPECT_EQ(o.cosh_argument, 96.0f);
}

// The model called as the driver calls it, for the same record.
orvika::ModelResults driver_results(std::int32_t PeriodIndex, const ScenarioRecord& r, float F_VS0,
                                  float Z1) {
    // The model returns its six results through reference arguments, which fill this struct
    // directly.
    orvika::ModelResults w;
    // The model's argument order is not the record's: the distances follow M, and the flags come
    // last. Nearly all are floats, so a swapped pair would still compile. F_VS0 and Z1 come from
    // the parameters, and r.Z1 is deliberately not read, so the caller states the values the model
    // should have received.
    orvika::orvika_wex(PeriodIndex, r.M, r.R_Rup, r.R_JB, r.R_x, r.V_S30, F_VS0, r.F_VS, Z1, r.DIP,
                       r.Z_TOR, r.F_RV, r.F_NM, w.PSA_Ref, w.PSA, w.NL0, w.Tau, w.Sigma_N0,
                       w.Total_Sigma);
    return w;
}

// These are EXPECT checks rather than ASSERT, so one failing run shows every result that differs,
// not just the first.
void expect_same_bits(const orvika::ModelResults& got, const orvika::ModelResults& want) {
    EXPECT_EQ(bits(got.PSA_Ref), bits(want.PSA_Ref));
    EXPECT_EQ(bits(got.PSA), bits(want.PSA));
    EXPECT_EQ(bits(got.NL0), bits(want.NL0));
    EXPECT_EQ(bits(got.Tau), bits(want.Tau));
    EXPECT_EQ(bits(got.Sigma_N0), bits(want.Sigma_N0));
    EXPECT_EQ(bits(got.Total_Sigma), bits(want.Total_Sigma));
}

TEST(ScenarioBatch, TheDefaultZ1IsReportedAndUsed) {
    // 23.54487 is the default for 760 m/s; -999 itself asks for it, -998.9 does not.
    const ScenarioRecord asks = with(base, &R::Z1, -999, &R::V_S30, 760);
    const ScenarioOutcome o = orvika::evaluate_scenario(asks);
    // Stops the test here on a rejection, since the results compared below would then be NaN and
    // only add noise.
    ASSERT_EQ(o.status, ScenarioStatus::ok);
    EXPECT_EQ(o.Z1, 23.54487f);
    // Row 11 is the period 0.2 of base, and F_VS 1 gives the flag 0. The record still holds Z1
    // -999 while the model call gets 23.54487, so equal bits prove the default was used and not
    // merely reported.
    expect_same_bits(o.results, driver_results(11, asks, 0, 23.54487f));
    // No figure is written out for the 400 m/s of base, so the two requests are compared with each
    // other: any value at or below -999 must lead to the same default.
    EXPECT_EQ(orvika::evaluate_scenario(with(base, &R::Z1, -1e30f)).Z1,
              orvika::evaluate_scenario(with(base, &R::Z1, -999)).Z1);
    // Just above the limit, a negative Z1 counts as an ordinary value and must come back
    // unchanged.
    EXPECT_EQ(orvika::evaluate_scenario(with(base, &R::Z1, -998.9f)).Z1, -998.9f);
    EXPECT_EQ(orvika::evaluate_scenario(base).Z1, 800.0f);
    // A check that fails reports Z1 as given: the default comes after the checks.
    EXPECT_EQ(orvika::evaluate_scenario(with(base, &R::Z1, -999, &R::F_NM, 1)).Z1, -999.0f);
}

TEST(ScenarioBatch, FlagAndRowsAsTheDriverMakesThem) {
    // F_VS 0 and -0 both set F_VS0; the codes -1 and -2 are rows 1 and 2.
    for (const float F_VS : {0.0f, -0.0f}) {
        // The record keeps the sign of its zero, and the expected call passes that same F_VS on,
        // so only the derived flag is fixed at 1.
        const ScenarioRecord r = with(base, &R::F_VS, F_VS);
        expect_same_bits(orvika::evaluate_scenario(r).results, driver_results(11, r, 1, 800));
    }
    // A fraction must give flag 0; deriving the flag by truncating F_VS to an integer would
    // wrongly give 1 here.
    const ScenarioRecord half = with(base, &R::F_VS, 0.5f);
    expect_same_bits(orvika::evaluate_scenario(half).results, driver_results(11, half, 0, 800));
    const ScenarioRecord minus1 = with(base, &R::PERIOD, -1);
    expect_same_bits(orvika::evaluate_scenario(minus1).results, driver_results(1, minus1, 0, 800));
    const ScenarioRecord minus2 = with(base, &R::PERIOD, -2);
    expect_same_bits(orvika::evaluate_scenario(minus2).results, driver_results(2, minus2, 0, 800));
    // The last row of the table, which also shows that the upper end of the period range reaches
    // the model with the right index.
    const ScenarioRecord ten = with(base, &R::PERIOD, 10);
    expect_same_bits(orvika::evaluate_scenario(ten).results, driver_results(24, ten, 0, 800));
}

// The library's reading: a NaN is a missing value, tested before anything
// else; a missing Z1 asks for the default.
const StatusCase missing_cases[] = {
    {"NaN M", with(base, &R::M, nan), ScenarioStatus::missing_input, "missing value (NaN) in M"},
    {"NaN R_JB would fail no check", with(base, &R::R_JB, nan), ScenarioStatus::missing_input,
     "missing value (NaN) in R_JB"},
    {"NaN PERIOD", with(base, &R::PERIOD, nan), ScenarioStatus::missing_input,
     "missing value (NaN) in PERIOD"},
    {"every missing value named, in file order", with(base, &R::R_x, nan, &R::F_RV, nan),
     ScenarioStatus::missing_input, "missing value (NaN) in F_RV, R_x"},
    {"missing before the range", with(base, &R::PERIOD, 11, &R::DIP, nan),
     ScenarioStatus::missing_input, "missing value (NaN) in DIP"},
    {"missing before the checks", with(base, &R::F_NM, 1, &R::V_S30, nan),
     ScenarioStatus::missing_input, "missing value (NaN) in V_S30"},
    {"a NaN Z1 is no missing value", with(base, &R::Z1, nan), ScenarioStatus::ok, ""},
    {"negative NaN F_VS", with(base, &R::F_VS, -nan), ScenarioStatus::missing_input,
     "missing value (NaN) in F_VS"},
    {"infinity is a value", with(base, &R::R_x, INFINITY), ScenarioStatus::ok, ""},
    {"the period by its shortest decimal", with(base, &R::PERIOD, 0.1000001f),
     ScenarioStatus::period_not_in_table, "* 0.1000001-sec period is not in ORVIKA model."},
    {"a period below one", with(base, &R::PERIOD, -0.075f), ScenarioStatus::period_not_in_table,
     "* -0.075-sec period is not in ORVIKA model."},
    {"a tiny period", with(base, &R::PERIOD, 1e-7f), ScenarioStatus::period_not_in_table,
     "* 1e-07-sec period is not in ORVIKA model."},
    {"a period next to 10", with(base, &R::PERIOD, std::nextafter(10.0f, 0.0f)),
     ScenarioStatus::period_not_in_table, "* 9.999999-sec period is not in ORVIKA model."},
    {"a period next to 2", with(base, &R::PERIOD, std::nextafter(2.0f, 3.0f)),
     ScenarioStatus::period_not_in_table, "* 2.0000002-sec period is not in ORVIKA model."},
};

TEST(ScenarioBatch, NaNIsAMissingValueForTheLibrary) {
    for (const StatusCase& c : missing_cases) {
        SCOPED_TRACE(c.name);
        // Called without a reading, so this also fixes that the default treats NaN as missing.
        const ScenarioOutcome o = orvika::evaluate_scenario(c.record);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(orvika::scenario_message(c.record, o), c.message);
        ScenarioOutcome batch;
        // The same record goes through the batch call as spans of length one, because its default
        // reading could drift from that of the single call.
        orvika::evaluate_scenarios({&c.record, 1}, {&batch, 1});
        EXPECT_EQ(batch.status, c.status);
        if (o.status != ScenarioStatus::ok) {
            EXPECT_TRUE(std::isnan(o.results.PSA_Ref) && std::isnan(o.results.Total_Sigma));
        }
    }
}

TEST(ScenarioBatch, AMissingZ1IsTheDefault) {
    // V_S30 is 760 so that the expected default is the known 23.54487, the same figure a Z1 of
    // -999 gives.
    const ScenarioRecord missing = with(base, &R::Z1, nan, &R::V_S30, 760);
    const ScenarioOutcome o = orvika::evaluate_scenario(missing);
    ASSERT_EQ(o.status, ScenarioStatus::ok);
    EXPECT_EQ(o.Z1, 23.54487f);
    // The record's own Z1 is still NaN; the match holds only if the default replaced it before the
    // model ran.
    expect_same_bits(o.results, driver_results(11, missing, 0, 23.54487f));
    // The program computes with the NaN.
    const ScenarioOutcome program = orvika::evaluate_scenario(missing, orvika::NanInputs::as_numbers);
    // A NaN is not at or below -999, so under this reading it does not ask for the default and is
    // reported as it came.
    EXPECT_TRUE(std::isnan(program.Z1));
    // A NaN input can make results NaN, and comparing bits still lets those match.
    expect_same_bits(program.results, driver_results(11, missing, 0, nan));
}

}  // namespace

// evaluate_model checks its row: a PeriodIndex outside 1 to 24 is a status,
// with NaN for every result, never a read outside the coefficient table.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include <orvika/model.hpp>

namespace {

using orvika::ModelInputs;
using orvika::ModelOutcome;
using orvika::ModelStatus;

// The values are positional, in the member order of ModelInputs: after the row come M 6.5, R_Rup
// 10, R_JB 8, R_x 5 and V_S30 760, so two swapped numbers would still compile.
ModelInputs scenario(std::int32_t row) { return ModelInputs{row, 6.5f, 10, 8, 5, 760, 1, 0, -999, 90, 2, 0, 0}; }

// NaN compares unequal even to itself, so each result needs isnan; one ordinary number among the
// six makes this false.
bool all_nan(const ModelOutcome& o) {
    const auto& r = o.results;
    return std::isnan(r.PSA_Ref) && std::isnan(r.PSA) && std::isnan(r.NL0) && std::isnan(r.Tau) &&
           std::isnan(r.Sigma_N0) && std::isnan(r.Total_Sigma);
}

TEST(ModelRow, OutsideTheTableIsAStatusWithNaNResults) {
    // 0 and 25 are the nearest rows outside the table; the minimum would overflow if 1 were
    // subtracted before the range check.
    for (const std::int32_t row : {0, -1, 25, 26, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max()}) {
        const ModelOutcome o = orvika::evaluate_model(scenario(row));
        EXPECT_EQ(o.status, ModelStatus::row_out_of_range) << row;
        EXPECT_TRUE(all_nan(o)) << row;
    }
}

TEST(ModelRow, EveryRowOfTheTableIsEvaluated) {
    for (std::int32_t row = 1; row <= 24; ++row) {
        const ModelOutcome o = orvika::evaluate_model(scenario(row));
        EXPECT_EQ(o.status, ModelStatus::ok) << row;
        // An infinite PSA would pass the comparison with 0 alone.
        EXPECT_TRUE(std::isfinite(o.results.PSA) && o.results.PSA > 0.0f) << row;
    }
}

}  // namespace

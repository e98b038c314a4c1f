// The record step: every path from a record's values to its outcome comes
// through evaluate_into, so the program, its workers, the batch API, Python
// and the page cannot disagree.

#include <cmath>

#include <orvika/scenario.hpp>

#include "core/scenario_checks.hpp"

namespace orvika {
namespace {

constexpr float no_result = NAN;
constexpr ModelResults no_results{no_result, no_result, no_result, no_result, no_result, no_result};

// Each field of the outcome is written where it lies: an outcome put together
// on the stack and then copied costs a stalled load per scenario.
void stopped(ScenarioStatus status, float Z1, ScenarioOutcome& o) noexcept {
    o.results = no_results;
    o.Z1 = Z1;
    o.status = status;
    o.cosh_step = ModelStep::angle_factor;
    o.cosh_argument = 0.0f;
}

// A NaN compares unequal to itself; every value but Z1 is tested, with no
// branch per value.
bool has_missing_value(const ScenarioRecord& r) noexcept {
    bool missing = false;
    for (const RecordField& f : record_fields) {
        if (f.member != &ScenarioRecord::Z1) missing |= r.*f.member != r.*f.member;
    }
    return missing;
}

[[gnu::always_inline]] inline void evaluate_into(const ScenarioRecord& r, ScenarioOutcome& o,
                                                 NanInputs nan) noexcept {
    if (nan == NanInputs::missing && has_missing_value(r)) [[unlikely]] {
        return stopped(ScenarioStatus::missing_input, r.Z1, o);
    }
    std::int32_t PeriodIndex;
    if (const ScenarioStatus screened = first_screening_status(r, PeriodIndex); screened != ScenarioStatus::ok) {
        return stopped(screened, r.Z1, o);
    }
    // The checks see Z1 as read; the model the default, which a missing Z1
    // asks for too.
    const bool asks_default = nan == NanInputs::missing && r.Z1 != r.Z1;
    const float Z1 = z1_used(asks_default ? -999.0f : r.Z1, r.V_S30);
    const ModelOutcome model = evaluate_model(ModelInputs{PeriodIndex, r.M, r.R_Rup, r.R_JB, r.R_x, r.V_S30,
                                                      F_VS0_for(r.F_VS), r.F_VS, Z1, r.DIP, r.Z_TOR,
                                                      r.F_RV, r.F_NM});
    if (model.status == ModelStatus::cosh_out_of_range) [[unlikely]] {
        stopped(ScenarioStatus::cosh_out_of_range, Z1, o);
        o.cosh_step = model.cosh_step;
        o.cosh_argument = model.cosh_argument;
        return;
    }
    o.results.PSA_Ref = model.results.PSA_Ref;
    o.results.PSA = model.results.PSA;
    o.results.NL0 = model.results.NL0;
    o.results.Tau = model.results.Tau;
    o.results.Sigma_N0 = model.results.Sigma_N0;
    o.results.Total_Sigma = model.results.Total_Sigma;
    o.Z1 = Z1;
    o.status = ScenarioStatus::ok;
    o.cosh_step = ModelStep::angle_factor;
    o.cosh_argument = 0.0f;
}

}  // namespace

ScenarioOutcome evaluate_scenario(const ScenarioRecord& record, NanInputs nan) noexcept {
    ScenarioOutcome o;
    // Each mode its own inlined copy: the program's pays nothing for the test.
    if (nan == NanInputs::as_numbers) {
        evaluate_into(record, o, NanInputs::as_numbers);
    } else {
        evaluate_into(record, o, NanInputs::missing);
    }
    return o;
}

}  // namespace orvika

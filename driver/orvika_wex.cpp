// The model routine as the program's run knows it: the core's value-returning
// model, with its one status turned into the run-time error that ends the run.

#include "driver/orvika_wex.hpp"

#include <orvika/model.hpp>

#include "model/model_steps.hpp"
#include "runtime/error_report.hpp"

namespace orvika {

void orvika_wex(const std::int32_t& PeriodIndex, const float& M, const float& R_Rup,
                const float& R_JB, const float& R_x, const float& V_S30, const float& F_VS0,
                const float& F_VS, const float& Z1, const float& DIP, const float& Z_TOR,
                const float& F_RV, const float& F_NM, float& PSA_Ref, float& PSA, float& NL0,
                float& Tau, float& Sigma_N0, float& Total_Sigma) {
    const ModelOutcome o = evaluate_model(
        ModelInputs{PeriodIndex, M, R_Rup, R_JB, R_x, V_S30, F_VS0, F_VS, Z1, DIP, Z_TOR, F_RV, F_NM});
    if (o.status == ModelStatus::cosh_out_of_range) [[unlikely]] {
        report_error(ErrorCode::cosh_range, ErrorDetail{.value = o.cosh_argument},
                     model_step_place(o.cosh_step));
    }
    PSA_Ref = o.results.PSA_Ref;
    PSA = o.results.PSA;
    NL0 = o.results.NL0;
    Tau = o.results.Tau;
    Sigma_N0 = o.results.Sigma_N0;
    Total_Sigma = o.results.Total_Sigma;
}

}  // namespace orvika

#pragma once
// orvika_wex: the ground-motion model for one scenario and the coefficient row
// PeriodIndex (1 to 24), as the driver calls it. Reads the 13 inputs, writes
// the six results: the median pseudo-spectral acceleration on reference rock
// and at the site (g), the nonlinear site slope at the reference motion, and
// the between-event, within-event and total standard deviations of ln PSA.
// Keeps no state. The one error is the hyperbolic cosine's range
// (|argument| >= 89.415), a run-time error that ends the run with its report.
// evaluate_model (model/wex_core.hpp) is the same evaluation giving that error
// as a value.

#include <cstdint>

namespace orvika {

void orvika_wex(const std::int32_t& PeriodIndex, const float& M, const float& R_Rup,
                const float& R_JB, const float& R_x, const float& V_S30, const float& F_VS0,
                const float& F_VS, const float& Z1, const float& DIP, const float& Z_TOR,
                const float& F_RV, const float& F_NM, float& PSA_Ref, float& PSA, float& NL0,
                float& Tau, float& Sigma_N0, float& Total_Sigma);

}  // namespace orvika

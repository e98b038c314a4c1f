#pragma once
// The coefficient table `orvikacoefficients`, stored as `coef`: 33 columns of 24
// 32-bit floats, column after column, so column k of row i (1 to 24) is
// coef[k][i - 1]. It is constant data, filled by no code.
//
// Rows: 1 and 2 hold the code periods -1 and -2, rows 3 to 24 the spectral
// periods 0.01 s to 10 s in ascending order. Row 1 repeats row 3 value for value.
//
// The driver's period lookup reads `period` (column 0) in row order:
//     for (std::int32_t row = 1; row <= coef_rows; ++row)
//         if (coefficient(column::period, row) == PERIOD) ...
// The model reads columns 1 to 32 of the one row its PeriodIndex names. There is
// no bounds check: only the lookup makes a PeriodIndex.

#include <cstdint>

namespace orvika {

inline constexpr int coef_columns = 33;
inline constexpr std::int32_t coef_rows = 24;

extern const float coef[coef_columns][coef_rows];

// Column numbers, named for the role each coefficient plays in the equations.
namespace column {
inline constexpr int period = 0;           // spectral period, s; the lookup's key
inline constexpr int ref_const = 1;        // constant term of ln PSA_Ref
inline constexpr int rv_coef = 2;          // multiplies F_RV
inline constexpr int nm_coef = 3;          // multiplies F_NM
inline constexpr int mag_slope = 4;        // slope in (M - 6); large-magnitude slope of the bend
inline constexpr int mag_slope_small = 5;  // small-magnitude slope of the bend
inline constexpr int mag_bend_rate = 6;    // sharpness of the magnitude bend
inline constexpr int mag_bend = 7;         // magnitude at the centre of the bend
inline constexpr int geo_spread = 8;       // slope on ln(R_Rup + near-source offset)
inline constexpr int geo_spread_far = 9;   // slope on ln sqrt(R_Rup^2 + spread_knee^2)
inline constexpr int spread_knee = 10;     // distance scale of the far slope, km
inline constexpr int near_amp = 11;        // amplitude of the near-source offset
inline constexpr int near_rate = 12;       // growth of that offset with magnitude
inline constexpr int near_mag = 13;        // magnitude above which the offset grows
inline constexpr int ztor_coef = 14;       // slope on (Z_TOR - 4)
inline constexpr int hw_amp = 15;          // amplitude of the hanging-wall term
inline constexpr int hw_scale = 16;        // divisor inside the hanging-wall tanh
inline constexpr int atten_rate = 17;      // attenuation per km at large magnitude
inline constexpr int atten_extra = 18;     // extra attenuation per km, fading with M
inline constexpr int atten_mag = 19;       // magnitude above which the extra fades
inline constexpr int site_lin = 20;        // slope on min(ln(V_S30 / 1130), 0)
inline constexpr int nl_amp = 21;          // amplitude of the nonlinear site slope
inline constexpr int nl_rate = 22;         // rate of the nonlinear slope in V_S30
inline constexpr int nl_ref = 23;          // reference-motion offset of the nonlinear term
inline constexpr int deep_amp = 24;        // amplitude of the deep-sediment term
inline constexpr int deep_rate = 25;       // rate of the deep-sediment term per m of Z1
inline constexpr int deep_z1 = 26;         // Z1 above which the deep term grows, m
inline constexpr int shallow_amp = 27;     // amplitude of the shallow-sediment term
inline constexpr int tau_m5 = 28;          // Tau at M 5 and below
inline constexpr int tau_m7 = 29;          // Tau at M 7 and above
inline constexpr int sigma_m5 = 30;        // within-event factor at M 5 and below
inline constexpr int sigma_m7 = 31;        // within-event factor at M 7 and above
inline constexpr int sigma_fvs = 32;       // weight of F_VS under the root of Sigma_N0
}  // namespace column

// The value of a column (0 to 32) in row PeriodIndex (1 to 24).
inline float coefficient(int column_number, std::int32_t PeriodIndex) noexcept {
    return coef[column_number][PeriodIndex - 1];
}

}  // namespace orvika

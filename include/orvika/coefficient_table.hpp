#pragma once
// The model's coefficient table as data, for callers that show or check it.
//
// Contract: 24 rows (1 and 2 the code periods -1 and -2, 3 to 24 the
// spectral periods 0.01 s to 10 s in ascending order), 33 columns (0 the
// period, 1 to 32 the coefficients, named as the model's equations name
// them), every value a 32-bit float. table_coefficient gives the value of a
// row and column, NaN outside the table; table_periods the period column in
// row order. Constant data: any number of threads may read it at once.
// find_period (orvika/period.hpp) gives a period's row.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace orvika {

inline constexpr std::int32_t table_row_count = 24;
inline constexpr int table_column_count = 33;

// The columns' names, in column order.
inline constexpr std::array<std::string_view, table_column_count> coefficient_names{
    "period",      "ref_const",   "rv_coef",    "nm_coef",     "mag_slope",  "mag_slope_small",
    "mag_bend_rate", "mag_bend",  "geo_spread", "geo_spread_far", "spread_knee", "near_amp",
    "near_rate",   "near_mag",    "ztor_coef",  "hw_amp",      "hw_scale",   "atten_rate",
    "atten_extra", "atten_mag",   "site_lin",   "nl_amp",      "nl_rate",    "nl_ref",
    "deep_amp",    "deep_rate",   "deep_z1",    "shallow_amp", "tau_m5",     "tau_m7",
    "sigma_m5",    "sigma_m7",    "sigma_fvs",
};

// Column `column` (0 to 32) of row `row` (1 to 24); NaN for any other row or
// column.
float table_coefficient(std::int32_t row, int column) noexcept;

// The periods in row order.
std::span<const float, table_row_count> table_periods() noexcept;

}  // namespace orvika

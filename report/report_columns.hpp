#pragma once
// The result line of an orvika report: 18 fixed-point fields, 125 characters,
// no blank between fields. The names are the report's own column headings.

#include <array>
#include <cstddef>
#include <string_view>

namespace orvika::report {

struct Column {
    std::string_view name;
    std::size_t first;     // 0-based offset of the field on the line
    std::size_t width;
    std::size_t decimals;
};

inline constexpr std::size_t column_count = 18;

inline constexpr std::array<Column, column_count> result_columns{{
    {"PERIOD", 0, 7, 3},
    {"M", 7, 5, 2},
    {"R_Rup", 12, 8, 2},
    {"R_JB", 20, 8, 2},
    {"R_x", 28, 8, 2},
    {"V_S30", 36, 7, 1},
    {"F_VS", 43, 5, 1},
    {"Z1", 48, 7, 1},
    {"F_RV", 55, 5, 1},
    {"F_NM", 60, 5, 1},
    {"Z_TOR", 65, 5, 1},
    {"DIP", 70, 7, 2},
    {"PSA_Ref", 77, 8, 4},
    {"PSA", 85, 8, 4},
    {"NL0", 93, 8, 4},
    {"Tau", 101, 8, 4},
    {"Sigma_N0", 109, 8, 4},
    {"Total_Sigma", 117, 8, 4},
}};

// Field positions by name, for the code that needs particular columns.
enum ColumnIndex : std::size_t {
    col_period, col_m, col_r_rup, col_r_jb, col_r_x, col_v_s30, col_f_vs, col_z1,
    col_f_rv, col_f_nm, col_z_tor, col_dip, col_psa_ref, col_psa, col_nl0, col_tau,
    col_sigma_n0, col_total_sigma,
};

// The first column after the scenario's inputs: the results start here.
inline constexpr std::size_t first_result_column = col_psa_ref;

inline constexpr std::size_t result_line_width = 125;

inline constexpr std::string_view report_title = "Veltran and Osterby, 2008";

inline constexpr std::string_view report_heading =
    " PERIOD    M   R_Rup    R_JB     R_x  V_S30 F_VS     Z1 F_RV F_NM Z_TOR   DIP"
    " PSA_Ref     PSA     NL0     Tau Sigma_N0 Total_Sigma";

static_assert(report_heading.size() == 130);
static_assert(result_columns.back().first + result_columns.back().width == result_line_width);

}  // namespace orvika::report

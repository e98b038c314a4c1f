#pragma once
// The result line of an orvika report as the reader takes it apart: the
// report's 18 columns (<orvika/report_format.hpp>) with the offset of each
// field on the line. The title, heading and line widths are the format's own.

#include <array>
#include <cstddef>
#include <string_view>

#include <orvika/report_format.hpp>

namespace orvika::report {

struct Column {
    std::string_view name;
    std::size_t first;     // 0-based offset of the field on the line
    std::size_t width;
    std::size_t decimals;
};

inline constexpr std::size_t column_count = report_column_count;

constexpr std::array<Column, column_count> make_result_columns() {
    std::array<Column, column_count> columns{};
    std::size_t first = 0;
    for (std::size_t i = 0; i < column_count; ++i) {
        const ReportColumn& c = report_columns[i];
        columns[i] = {c.name, first, static_cast<std::size_t>(c.width), static_cast<std::size_t>(c.decimals)};
        first += columns[i].width;
    }
    return columns;
}

inline constexpr std::array<Column, column_count> result_columns = make_result_columns();

// Field positions by name, for the code that needs particular columns.
enum ColumnIndex : std::size_t {
    col_period, col_m, col_r_rup, col_r_jb, col_r_x, col_v_s30, col_f_vs, col_z1,
    col_f_rv, col_f_nm, col_z_tor, col_dip, col_psa_ref, col_psa, col_nl0, col_tau,
    col_sigma_n0, col_total_sigma,
};

// The first column after the scenario's inputs: the results start here.
inline constexpr std::size_t first_result_column = col_psa_ref;

static_assert(column_count == 18);
static_assert(col_total_sigma + 1 == column_count);
static_assert(result_columns.back().first + result_columns.back().width == result_line_width);

// Each name in the enumeration stands for the column of that heading.
static_assert(result_columns[col_period].name == "PERIOD" && result_columns[col_m].name == "M" &&
              result_columns[col_r_rup].name == "R_Rup" && result_columns[col_r_jb].name == "R_JB" &&
              result_columns[col_r_x].name == "R_x" && result_columns[col_v_s30].name == "V_S30" &&
              result_columns[col_f_vs].name == "F_VS" && result_columns[col_z1].name == "Z1" &&
              result_columns[col_f_rv].name == "F_RV" && result_columns[col_f_nm].name == "F_NM" &&
              result_columns[col_z_tor].name == "Z_TOR" && result_columns[col_dip].name == "DIP" &&
              result_columns[col_psa_ref].name == "PSA_Ref" && result_columns[col_psa].name == "PSA" &&
              result_columns[col_nl0].name == "NL0" && result_columns[col_tau].name == "Tau" &&
              result_columns[col_sigma_n0].name == "Sigma_N0" &&
              result_columns[col_total_sigma].name == "Total_Sigma");

}  // namespace orvika::report

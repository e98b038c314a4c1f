#pragma once
// The report file's format, the one place it is written down.
//
// Contract: the title line, the heading line and the result line's 18
// fixed-point fields (name, width, decimals, in report order, no blank
// between them), as constants; the program's layouts and the report reader
// both derive theirs from here. format_result_line gives a record's result
// line as the program writes it; write_report_start and write_result_fields
// write a report's opening lines and a line of fields through a port, as the
// program writes them to its report file.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include <orvika/line_port.hpp>
#include <orvika/record.hpp>

namespace orvika {

struct ReportColumn {
    std::string_view name;  // its heading word
    int width;
    int decimals;
};

inline constexpr std::size_t report_column_count = 18;

inline constexpr std::array<ReportColumn, report_column_count> report_columns{{
    {"PERIOD", 7, 3},
    {"M", 5, 2},
    {"R_Rup", 8, 2},
    {"R_JB", 8, 2},
    {"R_x", 8, 2},
    {"V_S30", 7, 1},
    {"F_VS", 5, 1},
    {"Z1", 7, 1},
    {"F_RV", 5, 1},
    {"F_NM", 5, 1},
    {"Z_TOR", 5, 1},
    {"DIP", 7, 2},
    {"PSA_Ref", 8, 4},
    {"PSA", 8, 4},
    {"NL0", 8, 4},
    {"Tau", 8, 4},
    {"Sigma_N0", 8, 4},
    {"Total_Sigma", 8, 4},
}};

inline constexpr std::string_view report_title = "Veltran and Osterby, 2008";

// The heading line as it stands in the report. It is written as a free-form
// line, whose writer puts the one leading blank before report_heading_text.
inline constexpr std::string_view report_heading =
    " PERIOD    M   R_Rup    R_JB     R_x  V_S30 F_VS     Z1 F_RV F_NM Z_TOR   DIP"
    " PSA_Ref     PSA     NL0     Tau Sigma_N0 Total_Sigma";
inline constexpr std::string_view report_heading_text = report_heading.substr(1);

inline constexpr std::size_t result_line_width = 125;
inline constexpr std::size_t heading_line_width = 130;

namespace report_format_checks {

constexpr std::size_t sum_of_widths() {
    std::size_t sum = 0;
    for (const ReportColumn& c : report_columns) sum += static_cast<std::size_t>(c.width);
    return sum;
}

// How far the heading word of each column ends past the end of its field;
// -1 when the heading's words are not the column names in order, each after
// at least one blank.
constexpr std::array<int, report_column_count> heading_overhang() {
    std::array<int, report_column_count> overhang{};
    std::size_t at = 0;
    std::size_t field_end = 0;
    for (std::size_t i = 0; i < report_column_count; ++i) {
        const ReportColumn& c = report_columns[i];
        field_end += static_cast<std::size_t>(c.width);
        const std::size_t word = report_heading.find_first_not_of(' ', at);
        if (word == at || word == std::string_view::npos ||
            report_heading.substr(word, c.name.size()) != c.name) {
            overhang[i] = -1;
            return overhang;
        }
        at = word + c.name.size();
        overhang[i] = static_cast<int>(at) - static_cast<int>(field_end);
    }
    if (at != report_heading.size()) overhang[report_column_count - 1] = -1;
    return overhang;
}

}  // namespace report_format_checks

static_assert(report_format_checks::sum_of_widths() == result_line_width);
static_assert(report_heading.size() == heading_line_width);

// Each heading word ends in the last column of its field, but for three that
// are longer or sit one column to the right: Z_TOR and Sigma_N0 end one past
// their field, Total_Sigma five past the end of the result line.
static_assert(report_format_checks::heading_overhang() ==
              std::array<int, report_column_count>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 5});

// The result line for a record and its outcome (status ok), exactly
// result_line_width characters without a line end: the record's 12 values
// with the Z1 the model used, then the six results, each field as the
// program's fixed-point format writes it.
std::string format_result_line(const ScenarioRecord& record, const ScenarioOutcome& outcome);

// The title line, then the heading line.
void write_report_start(LinePort& port);

// One result line of the 18 fields given in report order, each as the
// program's fixed-point format writes it.
void write_result_fields(LinePort& port, std::span<const float, report_column_count> fields);

}  // namespace orvika

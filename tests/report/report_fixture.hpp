#pragma once
// Small report texts for the tests, laid out as orvika writes them: fields of
// fixed width with no blank between them, numbers at the right of a field,
// Inf and NaN at its left, "*" standing for a field filled with asterisks,
// and CR LF after every line.

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_columns.hpp"

namespace orvika::test {

inline std::string result_line(const std::array<std::string_view, report::column_count>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::size_t width = report::result_columns[i].width;
        std::string_view f = fields[i];
        if (f == "*") {
            line += std::string(width, '*');
        } else if (f.find("Inf") != std::string_view::npos || f.find("NaN") != std::string_view::npos) {
            line += std::string(f) + std::string(width - f.size(), ' ');
        } else {
            line += std::string(width - f.size(), ' ') + std::string(f);
        }
    }
    return line;
}

// The title and heading of one report, each with its CR LF.
inline std::string report_start() {
    return std::string(report_title) + "\r\n" + std::string(report_heading) + "\r\n";
}

inline std::string report_text(const std::vector<std::string>& lines) {
    std::string text = report_start();
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The two result lines of the layout's worked examples, byte for byte.
inline constexpr std::string_view worked_line_1 =
    "  0.200 6.50   20.00   18.50   18.50  760.0  0.0   40.5  1.0  0.0  3.0  45.00  0.1235  0.0988 "
    "-0.0321  0.3456  0.5000  0.6123";
inline constexpr std::string_view worked_line_2 =
    " -1.000 7.25  105.30  100.00 -100.00  270.0  1.0  327.0  0.0  1.0  0.0  90.00 12.5000********  "
    "0.0000  0.0150  0.5500  0.6264";

// A spectrum line of one scenario: M 6.50, R_Rup 20, V_S30 760, reverse,
// at the given period with the given PSA_Ref, PSA and Total_Sigma.
inline std::string spectrum_line(std::string_view period, std::string_view psa_ref,
                                 std::string_view psa, std::string_view sigma = "0.6000",
                                 std::string_view m = "6.50") {
    return result_line({period, m, "20.00", "18.50", "18.50", "760.0", "0.0", "40.5", "1.0", "0.0",
                        "3.0", "45.00", psa_ref, psa, "-0.0321", "0.3456", "0.5000", sigma});
}

inline std::filesystem::path report_binary() {
    const char* orvika = std::getenv("ORVIKA_BIN");
    if (orvika == nullptr) return {};
    return std::filesystem::path(orvika).parent_path() / "orvika-report";
}

}  // namespace orvika::test

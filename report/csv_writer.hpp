#pragma once
// A report's result lines as CSV: a header row of the report's column names,
// then one row per result line, every report of the file in order. Numbers keep
// the digits the report shows; Inf, -Inf and NaN become inf, -inf and nan; a
// field of asterisks (a value too wide for its field) becomes an empty cell.

#include <cstddef>
#include <string>
#include <vector>

#include "report/report_reader.hpp"

namespace orvika::report {

struct CsvText {
    std::string text;
    std::size_t asterisk_fields = 0;        // cells left empty
    std::vector<std::size_t> asterisk_lines;  // report lines that hold them, once each
};

CsvText write_csv(const Report& report);

// The cell for one field.
std::string csv_cell(const Field& field);

}  // namespace orvika::report

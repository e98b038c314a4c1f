#pragma once
// Reads the text of a report file: one or more reports one after another, each
// a title line, the heading line and any number of result lines, every line
// ended by CR LF. Anything else is a ReportError naming the 1-based line.

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_columns.hpp"

namespace orvika::report {

enum class FieldKind {
    number,        // a fixed-point number; value holds it
    infinity,      // "Inf" or "-Inf" at the left of the field
    not_a_number,  // "NaN" or "-NaN"
    asterisks,     // the number did not fit its field: its value is lost
};

struct Field {
    std::string text;  // the field as it stands, blanks trimmed
    FieldKind kind = FieldKind::number;
    double value = 0.0;
};

struct ResultLine {
    std::size_t line_number = 0;    // 1-based line of the file
    std::size_t report_number = 0;  // 1-based: which report of the file it belongs to
    std::array<Field, column_count> fields;
};

struct Report {
    std::size_t report_count = 0;
    std::vector<ResultLine> lines;
};

struct ReportError : std::runtime_error {
    ReportError(std::size_t line, const std::string& what)
        : std::runtime_error(what), line_number(line) {}
    std::size_t line_number;
};

// Throws ReportError on the first line that no orvika report would hold.
Report read_report(std::string_view text);

// One field of a result line, checked against its column; throws ReportError.
Field read_field(std::string_view raw, const Column& column, std::size_t line_number);

}  // namespace orvika::report

#pragma once
// A report's result lines as CSV: a header row of the report's column names,
// then one row per result line, every report of the file in order. Numbers keep
// the digits the report shows; Inf, -Inf and NaN become inf, -inf and nan; a
// field of asterisks (a value too wide for its field) becomes an empty cell.
// Rows are made one line at a time, so a report of any length streams through.

#include <cstddef>
#include <string>
#include <vector>

#include "report/report_reader.hpp"

namespace orvika::report {

// The fields of asterisks met so far and where, for the note on them: the
// first asterisk_lines_listed lines are named, the rest only counted.
struct AsteriskTally {
    std::size_t fields = 0;
    std::size_t lines = 0;
    std::vector<std::size_t> first_lines;
    void add(const ResultLine& line);
};

inline constexpr std::size_t asterisk_lines_listed = 100;

// "N fields were filled with asterisks ...; lines 4, 9" (empty when none).
std::string asterisk_note(const AsteriskTally& tally);

// The header row, with its line end.
std::string csv_header();

// One result line's row, with its line end, appended to `out`.
void append_csv_row(std::string& out, const ResultLine& line);

struct CsvText {
    std::string text;
    std::size_t asterisk_fields = 0;          // cells left empty
    std::vector<std::size_t> asterisk_lines;  // report lines that hold them, once each
};

// The whole CSV of a report held in memory.
CsvText write_csv(const Report& report);

// The cell for one field.
std::string csv_cell(const Field& field);

}  // namespace orvika::report

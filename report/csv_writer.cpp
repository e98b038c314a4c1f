/*
 * Turns parsed result lines into CSV text and keeps count of the fields of asterisks, which become
 * empty cells. write_csv handles a report held in memory; a caller that streams writes csv_header
 * once, then passes each line to append_csv_row and AsteriskTally::add, and ends with
 * asterisk_note. Both ways take their cells from csv_cell, so the rows come out the same.
 */
#include "report/csv_writer.hpp"

namespace orvika::report {

std::string csv_cell(const Field& field) {
    switch (field.kind) {
    case FieldKind::number: return field.text;
    case FieldKind::infinity: return field.value < 0 ? "-inf" : "inf";
    // A NaN's sign carries no meaning in the model, but the report shows it,
    // so the cell keeps it rather than lose a character the report holds.
    case FieldKind::not_a_number: return field.text.front() == '-' ? "-nan" : "nan";
    case FieldKind::asterisks: return "";
    }
    return "";
}

void AsteriskTally::add(const ResultLine& line) {
    std::size_t here = 0;
    for (const Field& field : line.fields) here += field.kind == FieldKind::asterisks ? 1 : 0;
    if (here == 0) return;
    fields += here;
    ++lines;
    // With 120 such lines, 100 are named and asterisk_note ends in "and 20 more"; the cap bounds
    // what a long report can make this list hold.
    if (first_lines.size() < asterisk_lines_listed) first_lines.push_back(line.line_number);
}

std::string asterisk_note(const AsteriskTally& tally) {
    if (tally.fields == 0) return "";
    std::string text = std::to_string(tally.fields) +
                       (tally.fields == 1 ? " field was" : " fields were") +
                       " filled with asterisks in the report (a value too wide for its field) "
                       "and became an empty cell; line";
    text += tally.lines == 1 ? " " : "s ";
    for (std::size_t i = 0; i < tally.first_lines.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(tally.first_lines[i]);
    }
    if (tally.lines > tally.first_lines.size()) {
        text += " and " + std::to_string(tally.lines - tally.first_lines.size()) + " more";
    }
    return text;
}

std::string csv_header() {
    std::string header;
    for (std::size_t i = 0; i < column_count; ++i) {
        if (i > 0) header += ',';
        header += result_columns[i].name;
    }
    return header + '\n';
}

void append_csv_row(std::string& out, const ResultLine& line) {
    for (std::size_t i = 0; i < column_count; ++i) {
        if (i > 0) out += ',';
        // No quoting is needed: a cell from a field that read_field made holds digits, a point, a
        // minus, or the words inf and nan.
        out += csv_cell(line.fields[i]);
    }
    out += '\n';
}

CsvText write_csv(const Report& report) {
    CsvText csv;
    csv.text = csv_header();
    for (const ResultLine& line : report.lines) {
        append_csv_row(csv.text, line);
        // Comparing the count before and after the fields lists a line once, however many of its
        // fields are asterisks.
        std::size_t before = csv.asterisk_fields;
        for (const Field& field : line.fields) csv.asterisk_fields += field.kind == FieldKind::asterisks;
        if (csv.asterisk_fields > before) csv.asterisk_lines.push_back(line.line_number);
    }
    return csv;
}

}  // namespace orvika::report

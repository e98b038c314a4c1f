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

CsvText write_csv(const Report& report) {
    CsvText csv;
    for (std::size_t i = 0; i < column_count; ++i) {
        if (i > 0) csv.text += ',';
        csv.text += result_columns[i].name;
    }
    csv.text += '\n';
    for (const ResultLine& line : report.lines) {
        bool has_asterisks = false;
        for (std::size_t i = 0; i < column_count; ++i) {
            const Field& field = line.fields[i];
            if (i > 0) csv.text += ',';
            csv.text += csv_cell(field);
            if (field.kind == FieldKind::asterisks) {
                ++csv.asterisk_fields;
                has_asterisks = true;
            }
        }
        csv.text += '\n';
        if (has_asterisks) csv.asterisk_lines.push_back(line.line_number);
    }
    return csv;
}

}  // namespace orvika::report

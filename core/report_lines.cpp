/*
 * Sends the report's title, heading and result lines to a LinePort through the fixed and free line
 * writers. The shorter write_report_start only fills in the driver's places. format_result_line
 * uses a port that keeps its line in a string.
 */
#include "core/report_lines.hpp"

#include <orvika/unit.hpp>

#include "core/places.hpp"

namespace orvika {

void write_report_start(LinePort& port, const Place& title_place, const Place& heading_place) {
    write_fixed_line(port, title_layout, {report_title}, title_place);
    write_free_line(port, {report_heading_text}, heading_place);
}

void write_report_start(LinePort& port) {
    write_report_start(port, driver_place::title_line, driver_place::heading_line);
}

void write_result_fields(LinePort& port, std::span<const float, report_column_count> fields) {
    write_fixed_line(port, result_layout, fields, driver_place::result_line);
}

namespace {

// One line into a string, as a report file would get it but for its end.
struct StringPort : LinePort {
    explicit StringPort(std::string& out) : LinePort{unit_number(Unit::report_file), nullptr, &take}, text(&out) {}
    std::string* text;
    static void take(LinePort& port, std::string_view line, const Place&) {
        // The cast holds because only StringPort's constructor installs take. Assigning replaces
        // the text, so the string keeps the last line taken.
        static_cast<StringPort&>(port).text->assign(line);
    }
};

}  // namespace

std::string format_result_line(const ScenarioRecord& record, const ScenarioOutcome& outcome) {
    std::string line;
    StringPort port(line);
    // A copy takes the outcome's Z1, so the caller's record keeps the one it had.
    ScenarioRecord used = record;
    used.Z1 = outcome.Z1;
    write_result_line(port, used, outcome.results, driver_place::result_line);
    return line;
}

}  // namespace orvika

#include "core/report_lines.hpp"

namespace orvika {

void write_report_start(LinePort& port, const Place& title_place, const Place& heading_place) {
    write_fixed_line(port, title_layout, {report_title}, title_place);
    write_free_line(port, {report_heading_text}, heading_place);
}

}  // namespace orvika

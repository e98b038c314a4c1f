#include "textio/read_text_line.hpp"

#include <algorithm>

#include "runtime/error_report.hpp"

namespace orvika {

void read_text_line(LinePort& port, Text80& text, const Place& place) {
    std::string_view line;
    if (!port.read_line(port, line, place))
        report_error(ErrorCode::end_of_file, {.channel = port.channel}, place);
    std::size_t kept = std::min(line.size(), text.size());
    std::copy_n(line.begin(), kept, text.begin());
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(kept), text.end(), ' ');
}

}  // namespace orvika

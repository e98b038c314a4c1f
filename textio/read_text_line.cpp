#include "textio/read_text_line.hpp"

#include <algorithm>

namespace orvika {

ReadResult read_text_line(LinePort& port, Text80& text, const Place& place) {
    std::string_view line;
    if (!port.read_line(port, line, place))
        return {ReadResult::Status::end_of_file, ErrorCode::end_of_file, {.channel = port.channel}};
    // A port that gives the line in pieces shorter than the text gives more.
    while (port.line_goes_on && line.size() < text.size() && port.read_more != nullptr &&
           port.read_more(port, line.size(), line, place)) {
    }
    std::size_t kept = std::min(line.size(), text.size());
    std::copy_n(line.begin(), kept, text.begin());
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(kept), text.end(), ' ');
    return {};
}

}  // namespace orvika

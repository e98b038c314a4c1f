/*
 * Takes one line from the port and fits it to a fixed-width text, copying first and then
 * blank-filling the remainder.
 */
#include "textio/read_text_line.hpp"

#include <algorithm>

namespace orvika {

ReadResult read_text_line(LinePort& port, Text80& text, const Place& place) {
    std::string_view line;
    if (!port.read_line(port, line, place))
        return {ReadResult::Status::end_of_file, ErrorCode::end_of_file, {.channel = port.channel}};
    // A 3-character line keeps 3 and gets 77 blanks; a 100-character one keeps 80, leaving the
    // fill below an empty range.
    std::size_t kept = std::min(line.size(), text.size());
    std::copy_n(line.begin(), kept, text.begin());
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(kept), text.end(), ' ');
    return {};
}

}  // namespace orvika

#pragma once
// read_text_line: the next line into an 80-character text, padded with blanks
// or cut after 80 characters; the rest of the line is dropped. Returns done,
// or end_of_file (ErrorCode::end_of_file and the port's channel) when there is
// no next line; the text is then left as it was. Only the port's own transfer
// errors are reported (by the port, at `place`).

#include <orvika/line_port.hpp>
#include "textio/read_result.hpp"

namespace orvika {

ReadResult read_text_line(LinePort& port, Text80& text, const Place& place);

}  // namespace orvika

#pragma once
// read_text_line: the next line into an 80-character text, padded with blanks
// or cut after 80 characters; the rest of the line is dropped. The end of the
// input is the end-of-file run-time error for the port's channel.

#include "runtime/line_port.hpp"

namespace orvika {

void read_text_line(LinePort& port, Text80& text, const Place& place);

}  // namespace orvika

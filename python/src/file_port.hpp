#pragma once
// LinePorts over file descriptors that the Python side opened (so that a
// missing file is Python's own FileNotFoundError). Unlike the program's
// channels they report nothing and end nothing: a failed transfer is kept as
// an errno for the caller to raise, and the port then acts as if at its end.

#include <cstddef>
#include <string>

#include <orvika/line_port.hpp>
#include "core/line_reader.hpp"
#include "python/src/interrupt_poll.hpp"

namespace orvika::python {

// Lines split exactly as the program's channels split them (LineReader).
struct FileReadPort : LinePort {
    explicit FileReadPort(int descriptor);
    int fd;
    LineReader reader;
    std::size_t line_number = 0;  // 1-based number of the line last read
    int error = 0;                // errno of a failed read
    // Asked every 1024 lines when set; once it says so, the port acts as at
    // its end and `interrupted` is true.
    InterruptPoll* poll = nullptr;
    bool interrupted = false;
};

// Every line followed by CR LF, as on the program's report file; written out
// in large pieces and at flush().
struct FileWritePort : LinePort {
    explicit FileWritePort(int descriptor);
    int fd;
    std::string pending;
    int error = 0;  // errno of the first failed write; later lines are dropped
    void flush();
};

}  // namespace orvika::python

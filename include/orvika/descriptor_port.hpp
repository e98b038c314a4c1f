#pragma once
// LinePorts over a file descriptor that the caller opened and closes, for a
// library caller that has files but not the program's channels (the Python
// module opens its own, so that a missing file is its own error).
//
// Contract: DescriptorReadPort splits lines exactly as the program's
// channels split a file, and gives a line longer than a megabyte in pieces
// (LinePort::read_more), so that it never holds a line whole; DescriptorWritePort ends every line with CR LF as
// the program's report file does, writing in large pieces and at flush().
// Neither reports nor ends anything: a failed transfer is kept in `error` as
// its errno, and then a read port acts as at its end and a write port drops
// every later line. A read port given `stop_asked` asks it every 1024 lines;
// once it says so the port acts as at its end and `stopped` is true. The
// ports are not copied; one thread uses a port at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <orvika/line_port.hpp>
#include <orvika/unit.hpp>

namespace orvika {

struct DescriptorReadPort : LinePort {
    // `number` is the channel that error reports name.
    explicit DescriptorReadPort(int descriptor, std::int32_t number = unit_number(Unit::scenario_file));
    ~DescriptorReadPort();
    DescriptorReadPort(const DescriptorReadPort&) = delete;
    DescriptorReadPort& operator=(const DescriptorReadPort&) = delete;

    int fd;
    std::size_t line_number = 0;  // 1-based number of the line last read
    int error = 0;                // errno of a failed read
    bool (*stop_asked)(void* context) = nullptr;
    void* stop_context = nullptr;
    bool stopped = false;

    struct Lines;  // the line splitter's state
    std::unique_ptr<Lines> lines;
};

struct DescriptorWritePort : LinePort {
    explicit DescriptorWritePort(int descriptor, std::int32_t number = unit_number(Unit::report_file));

    int fd;
    std::string pending;  // lines not yet written
    int error = 0;        // errno of the first failed write
    void flush();
};

}  // namespace orvika

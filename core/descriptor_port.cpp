/*
 * Carries lines over file descriptors through the function pointers of a LinePort, each function
 * casting the port back to the class whose constructor installed it. Reading takes pieces from one
 * LineReader, with read_more fetching the rest of a long line. Writing gathers lines in pending
 * and sends them in blocks, so the last lines wait for a further flush. The first error stays in
 * the port and stops later transfers.
 */
#include <orvika/descriptor_port.hpp>

#include <cerrno>

#include "core/line_reader.hpp"
#include "core/write_all.hpp"

namespace orvika {

struct DescriptorReadPort::Lines {
    LineReader reader;
};

namespace {

constexpr std::size_t write_piece = 64 * 1024;

bool read_descriptor_line(LinePort& port, std::string_view& line, const Place&) {
    auto& self = static_cast<DescriptorReadPort&>(port);
    if (self.error != 0 || self.stopped) return false;
    // The callback is asked only when line_number is 1023, 2047 and so on, which keeps its cost
    // off most lines.
    if (self.stop_asked != nullptr && (self.line_number & 1023) == 1023 && self.stop_asked(self.stop_context)) {
        self.stopped = true;
        return false;
    }
    switch (next_piece(self.lines->reader, self.fd, line, line_hold_bytes, self.line_goes_on)) {
        case LineResult::line: ++self.line_number; return true;
        case LineResult::end: return false;
        // Zero means no error in this field, so a failure that left errno at 0 is stored as EIO.
        case LineResult::failed: self.error = errno != 0 ? errno : EIO; return false;
    }
    return false;
}

bool read_more_of_line(LinePort& port, std::size_t keep, std::string_view& piece, const Place&) {
    auto& self = static_cast<DescriptorReadPort&>(port);
    if (self.error != 0 || self.stopped) return false;
    // Even an end of input counts as a failure here.
    if (more_of_line(self.lines->reader, self.fd, keep, piece, line_hold_bytes, self.line_goes_on) == LineResult::line)
        return true;
    self.error = errno != 0 ? errno : EIO;
    return false;
}

void write_descriptor_line(LinePort& port, std::string_view line, const Place&) {
    auto& self = static_cast<DescriptorWritePort&>(port);
    if (self.error != 0) return;
    self.pending.append(line);
    self.pending.append("\r\n");
    if (self.pending.size() >= write_piece) self.flush();
}

}  // namespace

DescriptorReadPort::DescriptorReadPort(int descriptor, std::int32_t number)
    : LinePort{number, &read_descriptor_line, nullptr}, fd(descriptor), lines(std::make_unique<Lines>()) {
    read_more = &read_more_of_line;
}

// Defined here because the unique_ptr needs the complete Lines type to delete it.
DescriptorReadPort::~DescriptorReadPort() = default;

DescriptorWritePort::DescriptorWritePort(int descriptor, std::int32_t number)
    : LinePort{number, nullptr, &write_descriptor_line}, fd(descriptor) {}

void DescriptorWritePort::flush() {
    if (error == 0 && !pending.empty() && !write_all(fd, pending.data(), pending.size())) {
        error = errno != 0 ? errno : EIO;
    }
    // Cleared after a failure too, so unsent text is dropped and not retried.
    pending.clear();
}

}  // namespace orvika

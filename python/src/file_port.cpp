/*
 * Connects the line-port callbacks to a descriptor being read and to a buffer in front of one
 * being written. The callbacks report no failure themselves: the port keeps an errno, after which
 * reads return false and lines to write are dropped. So the caller looks at the error after the
 * last line, and when writing calls flush() first.
 */
#include "python/src/file_port.hpp"

#include <cerrno>
#include <limits>

#include <orvika/unit.hpp>
#include "core/write_all.hpp"

namespace orvika::python {
namespace {

constexpr std::size_t write_piece = 64 * 1024;

bool read_file_line(LinePort& port, std::string_view& line, const Place&) {
    auto& self = static_cast<FileReadPort&>(port);
    if (self.error != 0 || self.interrupted) return false;
    if (self.poll != nullptr && (self.line_number & 1023) == 1023 && (*self.poll)()) {
        self.interrupted = true;
        return false;
    }
    switch (next_line(self.reader, self.fd, line, std::numeric_limits<std::size_t>::max())) {
        case LineResult::line: ++self.line_number; return true;
        case LineResult::end: return false;
        case LineResult::failed: self.error = errno != 0 ? errno : EIO; return false;
    }
    return false;
}

void write_file_line(LinePort& port, std::string_view line, const Place&) {
    auto& self = static_cast<FileWritePort&>(port);
    if (self.error != 0) return;
    self.pending.append(line);
    self.pending.append("\r\n");
    if (self.pending.size() >= write_piece) self.flush();
}

}  // namespace

// The ports take the program's channel numbers, which error reports name.
FileReadPort::FileReadPort(int descriptor)
    : LinePort{unit_number(Unit::scenario_file), &read_file_line, nullptr}, fd(descriptor) {}

FileWritePort::FileWritePort(int descriptor)
    : LinePort{unit_number(Unit::report_file), nullptr, &write_file_line}, fd(descriptor) {}

void FileWritePort::flush() {
    if (error == 0 && !pending.empty() && !write_all(fd, pending.data(), pending.size())) {
        // Zero would mean no error, so EIO replaces it.
        error = errno != 0 ? errno : EIO;
    }
    pending.clear();
}

}  // namespace orvika::python

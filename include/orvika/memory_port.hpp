#pragma once
// MemoryPort: a LinePort over bytes in memory, for callers that have no files
// (the page in the browser, tests, fuzz targets, a library user's own text).
//
// Contract: lines are split from `input` as the program splits a file (the
// content up to the first CR or LF, the next line after the next LF, the last
// line needs no end; once at the end, every later read is at the end too);
// every line written is appended to `output` followed by "\r\n", as the
// program ends a report's lines. The record pipeline may take lines ahead of
// the position (LinePort::read_ahead), so the record workers can work on the
// input too. `reached`, where set, hears each offset in `input` that reading
// gets to: after a line read, and where lines are taken ahead from (the page
// shows its progress by it), the end too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <orvika/line_port.hpp>

namespace orvika {

// The read-ahead of every MemoryPort.
const LineReadAhead* memory_read_ahead() noexcept;

struct MemoryPort : LinePort {
    // 2 is the scenario file's channel, the number the error texts name.
    explicit MemoryPort(std::string text, std::int32_t number = 2)
        : LinePort{number, &read, &write, nullptr, nullptr, memory_read_ahead(), &write_ended_lines},
          input(std::move(text)) {}

    std::string input;
    std::size_t next = 0;
    std::string output;
    void (*reached)(MemoryPort& port, std::size_t offset) = nullptr;

    static bool read(LinePort& port, std::string_view& line, const Place&) {
        auto& self = static_cast<MemoryPort&>(port);
        if (self.next >= self.input.size()) {
            if (self.reached != nullptr) self.reached(self, self.next);
            return false;
        }
        const std::string_view rest = std::string_view(self.input).substr(self.next);
        line = rest.substr(0, rest.find_first_of("\r\n"));
        const std::size_t lf = rest.find('\n');
        self.next = lf == std::string_view::npos ? self.input.size() : self.next + lf + 1;
        if (self.reached != nullptr) self.reached(self, self.next);
        return true;
    }

    static void write(LinePort& port, std::string_view line, const Place&) {
        auto& self = static_cast<MemoryPort&>(port);
        self.output.append(line);
        self.output.append("\r\n");
    }

    static void write_ended_lines(LinePort& port, std::string_view bytes, const Place&) {
        static_cast<MemoryPort&>(port).output.append(bytes);
    }
};

}  // namespace orvika

#pragma once
// MemoryPort: a LinePort over bytes in memory, for callers that have no files
// (the page in the browser, tests, fuzz targets, a library user's own text).
//
// Contract: lines are split from `input` as the program splits a file (the
// content up to the first CR or LF, the next line after the next LF, the last
// line needs no end; once at the end, every later read is at the end too);
// every line written is appended to `output` followed by "\r\n", as the
// program ends a report's lines. Lines may be taken ahead of the position
// (LinePort::take_ahead), so the record workers can work on the input too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <orvika/line_port.hpp>

namespace orvika {

struct MemoryPort : LinePort {
    // 2 is the scenario file's channel, the number the error texts name.
    explicit MemoryPort(std::string text, std::int32_t number = 2)
        : LinePort{number, &read, &write, nullptr, nullptr, &position_of, &take_ahead_of, &move_position,
                   &write_ended_lines},
          input(std::move(text)) {}

    std::string input;
    std::size_t next = 0;
    std::string output;

    static bool read(LinePort& port, std::string_view& line, const Place&) {
        auto& self = static_cast<MemoryPort&>(port);
        if (self.next >= self.input.size()) return false;
        const std::string_view rest = std::string_view(self.input).substr(self.next);
        line = rest.substr(0, rest.find_first_of("\r\n"));
        const std::size_t lf = rest.find('\n');
        self.next = lf == std::string_view::npos ? self.input.size() : self.next + lf + 1;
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

    static std::uint64_t position_of(LinePort& port) { return static_cast<MemoryPort&>(port).next; }

    static bool take_ahead_of(LinePort& port, std::uint64_t from, std::size_t max_bytes, std::string& out) {
        const std::string_view in = static_cast<MemoryPort&>(port).input;
        if (from >= in.size()) return false;
        const std::string_view rest = in.substr(static_cast<std::size_t>(from));
        // The whole lines that end within max_bytes (the last line needs no end).
        if (rest.size() <= max_bytes) {
            out.append(rest);
            return true;
        }
        const std::size_t lf = max_bytes == 0 ? std::string_view::npos : rest.rfind('\n', max_bytes - 1);
        if (lf == std::string_view::npos) return false;
        out.append(rest.substr(0, lf + 1));
        return true;
    }

    static void move_position(LinePort& port, std::uint64_t to) {
        static_cast<MemoryPort&>(port).next = static_cast<std::size_t>(to);
    }
};

}  // namespace orvika

#pragma once
// A LinePort over bytes in memory, for callers that have no files (the page in
// the browser, tests, fuzz targets): lines are split from `input` as a channel
// splits a file (content up to the first CR or LF, the next line after the
// next LF, the last line needs no end; once at the end, every later read is at
// the end too), and every line written is appended to `output` with "\r\n", as
// a file channel ends it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/line_port.hpp"
#include "runtime/unit.hpp"

namespace orvika {

struct MemoryPort : LinePort {
    explicit MemoryPort(std::string text, std::int32_t number = unit_number(Unit::scenario_file))
        : LinePort{number, &read, &write}, input(std::move(text)) {}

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
};

}  // namespace orvika

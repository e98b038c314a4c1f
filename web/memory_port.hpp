#pragma once
// A LinePort over bytes in memory: lines are split from `input` as a channel
// splits a file (content up to the first CR or LF, the next line after the
// next LF, the last line needs no end), and every line written is appended to
// `output` with "\r\n", as a file channel ends it. The page has no files.

#include <string>
#include <string_view>

#include "runtime/line_port.hpp"

namespace orvika::web {

struct MemoryPort : LinePort {
    MemoryPort(std::string text, std::int32_t channel_number)
        : LinePort{channel_number, &read, &write}, input(std::move(text)) {}

    std::string input;
    std::size_t next = 0;
    std::string output;

    static bool read(LinePort& port, std::string_view& line, const Place&) {
        auto& self = static_cast<MemoryPort&>(port);
        if (self.next >= self.input.size()) return false;
        std::string_view rest = std::string_view(self.input).substr(self.next);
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

}  // namespace orvika::web

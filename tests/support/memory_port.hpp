#pragma once
// A LinePort over text in memory, for tests of the text services: lines are
// split from `input` as a channel splits a file (content up to the first CR or
// LF, the next line after the next LF, the last line needs no end), and every
// written line is appended to `output` followed by "\r\n", as on a file.

#include <string>
#include <string_view>

#include "runtime/line_port.hpp"

namespace orvika::test {

struct MemoryPort : LinePort {
    explicit MemoryPort(std::string text, std::int32_t number = 2)
        : LinePort{number, &read, &write}, input(std::move(text)) {}

    std::string input;
    std::size_t next = 0;
    bool at_end = false;
    std::string output;

    static bool read(LinePort& port, std::string_view& line, const Place&) {
        auto& self = static_cast<MemoryPort&>(port);
        if (self.at_end || self.next >= self.input.size()) {
            self.at_end = true;
            return false;
        }
        std::string_view rest(self.input);
        rest.remove_prefix(self.next);
        std::size_t stop = rest.find_first_of("\r\n");
        line = rest.substr(0, stop == std::string_view::npos ? rest.size() : stop);
        std::size_t lf = rest.find('\n');
        self.next = lf == std::string_view::npos ? self.input.size() : self.next + lf + 1;
        return true;
    }

    static void write(LinePort& port, std::string_view line, const Place&) {
        auto& self = static_cast<MemoryPort&>(port);
        self.output.append(line);
        self.output.append("\r\n");
    }
};

}  // namespace orvika::test

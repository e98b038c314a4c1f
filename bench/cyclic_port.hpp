#pragma once
// A LinePort that hands out a fixed set of lines round and round and never
// ends, so a benchmark of a reader measures the reader and not the port: one
// index step per line, no copy, no allocation.

#include <string>
#include <string_view>
#include <vector>

#include <orvika/line_port.hpp>

namespace orvika::bench {

struct CyclicPort : LinePort {
    // `text` is split at LF; each piece is one line (no line ends kept).
    explicit CyclicPort(std::string text) : LinePort{2, &read, &write}, storage(std::move(text)) {
        std::string_view rest(storage);
        while (!rest.empty()) {
            std::size_t lf = rest.find('\n');
            lines.push_back(rest.substr(0, lf));
            rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
        }
    }

    std::string storage;
    std::vector<std::string_view> lines;
    std::size_t next = 0;

    static bool read(LinePort& port, std::string_view& line, const Place&) {
        auto& self = static_cast<CyclicPort&>(port);
        line = self.lines[self.next];
        if (++self.next == self.lines.size()) self.next = 0;
        return true;
    }

    static void write(LinePort&, std::string_view, const Place&) {}
};

}  // namespace orvika::bench

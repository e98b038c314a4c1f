/*
 * Offers the text of a memory port to a line reader that takes lines ahead, through a table of
 * three functions: ask the position, copy lines out from an offset, then move the port. Copying
 * does not itself set next, so taken lines count as read only after the move.
 */
#include <orvika/memory_port.hpp>

#include "core/line_read_ahead.hpp"

namespace orvika {
namespace {

std::uint64_t memory_position(LinePort& port) { return static_cast<MemoryPort&>(port).next; }

bool memory_take_ahead(LinePort& port, std::uint64_t from, std::size_t max_bytes, std::string& out) {
    auto& self = static_cast<MemoryPort&>(port);
    const std::string_view in = self.input;
    if (self.reached != nullptr) self.reached(self, static_cast<std::size_t>(from));
    if (from >= in.size()) return false;
    const std::string_view rest = in.substr(static_cast<std::size_t>(from));
    // The whole lines that end within max_bytes (the last line needs no end).
    if (rest.size() <= max_bytes) {
        out.append(rest);
        return true;
    }
    // Searching from max_bytes - 1 makes the newline itself fit the limit: with "ab\ncd" and 3
    // bytes, "ab\n" goes out; with 2, nothing does. The zero case is split off because 0 - 1 would
    // wrap and search the whole text.
    const std::size_t lf = max_bytes == 0 ? std::string_view::npos : rest.rfind('\n', max_bytes - 1);
    if (lf == std::string_view::npos) return false;
    out.append(rest.substr(0, lf + 1));
    return true;
}

void memory_move_to(LinePort& port, std::uint64_t to) {
    static_cast<MemoryPort&>(port).next = static_cast<std::size_t>(to);
}

constexpr LineReadAhead memory_lines_ahead{&memory_position, &memory_take_ahead, &memory_move_to};

}  // namespace

const LineReadAhead* memory_read_ahead() noexcept { return &memory_lines_ahead; }

}  // namespace orvika

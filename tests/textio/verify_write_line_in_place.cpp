// The writers build a line in the room a port lends (reserve, then commit with
// the same length) and hand it over whole only where the port lends none; the
// numbers-only form of write_fixed_line gives the line the item form gives.

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>

#include <orvika/memory_port.hpp>
#include "textio/write_line.hpp"

namespace {

using orvika::LinePort;
using orvika::Place;
using orvika::MemoryPort;

const Place here{"in a test"};

// Lends a buffer that starts full of '#', so a byte the writer did not write
// shows; `lend` false makes it decline like a channel with too little room.
struct LendingPort : MemoryPort {
    explicit LendingPort(bool lend_room) : MemoryPort(""), lend(lend_room) {
        write_line = &take_whole_line;
        reserve = &lend_room_for;
        commit = &take_line;
    }
    bool lend;
    std::string room;
    std::size_t reserved = 0;
    int reserves = 0;
    int whole_lines = 0;  // lines that came by write_line

    static char* lend_room_for(LinePort& port, std::size_t n, const Place&) {
        auto& self = static_cast<LendingPort&>(port);
        ++self.reserves;
        if (!self.lend) return nullptr;
        self.room.assign(n + 16, '#');
        self.reserved = n;
        return self.room.data();
    }
    static void take_whole_line(LinePort& port, std::string_view line, const Place& place) {
        ++static_cast<LendingPort&>(port).whole_lines;
        MemoryPort::write(port, line, place);
    }
    static void take_line(LinePort& port, std::size_t n, const Place&) {
        auto& self = static_cast<LendingPort&>(port);
        EXPECT_EQ(n, self.reserved);
        EXPECT_EQ(self.room.substr(n), std::string(16, '#')) << "written past the line";
        self.output.append(self.room, 0, n);
        self.output.append("\r\n");
    }
};

constexpr float inf = std::numeric_limits<float>::infinity();

const std::array<float, 18> result_cases[] = {
    {0.2f, 6.5f, 20.0f, 18.5f, 18.5f, 760.0f, 0.0f, 40.5f, 1.0f, 0.0f, 3.0f, 45.0f, 0.1234567f,
     0.0987654f, -0.0321f, 0.3456f, 0.5f, 0.61234f},
    {-1.5f, -0.0f, 99999.99f, -9999.99f, 1e9f, inf, -inf, 99999.9f, 10.0f, 999.9f, -99.9f,
     -std::numeric_limits<float>::quiet_NaN(), -1.0f, 999.9999f, 0.00005f, 1.0f, -0.0f, 0.99996f},
};

// Every writer and every kind of port gives the same bytes; lent room is used
// whenever it is offered, write_line only when it is not.
void write_report_lines(LinePort& port) {
    orvika::write_fixed_line(port, orvika::title_layout, {"Veltran and Osterby, 2008"}, here);
    orvika::write_free_line(port, {"PERIOD    M", "   R_Rup"}, here);
    orvika::write_fixed_line(port, orvika::period_message_layout,
                             {"* ", 0.015f, "-sec period is not in ORVIKA model."}, here);
    for (const auto& fields : result_cases) {
        orvika::write_fixed_line(port, orvika::result_layout, fields, here);
    }
}

TEST(WriteLineInPlace, LentRoomAndWholeLinesGiveTheSameBytes) {
    MemoryPort plain("");
    write_report_lines(plain);

    for (bool lend : {true, false}) {
        LendingPort port(lend);
        write_report_lines(port);
        EXPECT_EQ(port.output, plain.output) << (lend ? "lent" : "declined");
        EXPECT_EQ(port.reserves, 5);
        EXPECT_EQ(port.whole_lines, lend ? 0 : 5);
    }
}

TEST(WriteLineInPlace, NumbersFormMatchesTheItemForm) {
    for (const auto& f : result_cases) {
        MemoryPort items("");
        orvika::write_fixed_line(items, orvika::result_layout,
                                 {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10],
                                  f[11], f[12], f[13], f[14], f[15], f[16], f[17]},
                                 here);
        MemoryPort numbers("");
        orvika::write_fixed_line(numbers, orvika::result_layout, f, here);
        EXPECT_EQ(numbers.output, items.output);
        EXPECT_EQ(numbers.output.size(), 127u);
    }
}

TEST(WriteLineInPlace, NumbersFormLeavesFieldsWithoutANumberBlank) {
    MemoryPort port("");
    const float two[] = {0.2f, 6.5f};
    orvika::write_fixed_line(port, orvika::result_layout, two, here);
    EXPECT_EQ(port.output, "  0.200 6.50" + std::string(113, ' ') + "\r\n");
}

}  // namespace

#pragma once
// find_period's table: the period's row by a hash of its bits, each slot
// holding its period's bits. The table's periods are distinct and none is
// zero or NaN, so a float equal to one of them has its bits, and the row
// found is the first match in table order. (A linear look-up costs more than
// the rest of a record's preparation where the periods of a batch vary.)
// Inline, for the batch's loop over a block.

#include <bit>
#include <cstddef>
#include <cstdint>

#include <orvika/period.hpp>

namespace orvika {

struct PeriodRows {
    static constexpr int bits = 7;
    struct Slot {
        std::uint32_t period_bits = 0;  // no period is +0
        std::int32_t row = 0;
    };
    std::uint32_t multiplier = 0;  // 0: no collision-free one, scan the table
    Slot slots[1 << bits] = {};

    std::size_t slot(std::uint32_t b) const noexcept { return (b * multiplier) >> (32 - bits); }
    std::int32_t operator()(float PERIOD) const noexcept {
        if (multiplier == 0) [[unlikely]] return scan(PERIOD);
        const std::uint32_t b = std::bit_cast<std::uint32_t>(PERIOD);
        const Slot& s = slots[slot(b)];
        return s.period_bits == b ? s.row : 0;
    }
    // The period column in row order, first match.
    static std::int32_t scan(float PERIOD) noexcept;
};

// Made on the first call, the same table for every thread afterwards.
const PeriodRows& period_rows() noexcept;

}  // namespace orvika

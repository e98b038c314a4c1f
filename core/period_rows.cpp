/*
 * Builds, on the first call, a hash table from a period's float bits to its row, trying
 * multipliers until no two periods share a slot. If none fits, look-ups go through the linear scan
 * instead.
 */
#include "core/period_rows.hpp"

#include "model/coefficient_table.hpp"

namespace orvika {

namespace {

// The first multiplier whose slots hold every period apart, each checked
// against the scan.
PeriodRows make_period_rows() noexcept {
    // Steps of 2 from an odd start keep m odd, 1000 candidates in all; an even one would lose the
    // period's sign bit from the product.
    for (std::uint32_t m = 0x9e3779b1u; m < 0x9e3779b1u + 2000u; m += 2) {
        PeriodRows h;
        h.multiplier = m;
        bool clash = false;
        for (std::int32_t r = 1; r <= coef_rows && !clash; ++r) {
            const float p = coefficient(column::period, r);
            const std::uint32_t b = std::bit_cast<std::uint32_t>(p);
            PeriodRows::Slot& s = h.slots[h.slot(b)];
            // A repeated period clashes under every multiplier, as scan returns its earlier row.
            clash = s.row != 0 || PeriodRows::scan(p) != r || p == 0.0f || p != p;
            s = PeriodRows::Slot{b, r};
        }
        if (!clash) return h;
    }
    return PeriodRows{};
}

}  // namespace

std::int32_t PeriodRows::scan(float PERIOD) noexcept {
    for (std::int32_t row = 1; row <= coef_rows; ++row) {
        if (coefficient(column::period, row) == PERIOD) return row;
    }
    return 0;
}

const PeriodRows& period_rows() noexcept {
    static const PeriodRows h = make_period_rows();
    return h;
}

std::int32_t find_period(float PERIOD) noexcept { return period_rows()(PERIOD); }

}  // namespace orvika

#pragma once
// The period's row of the coefficient table: the one look-up that the record
// step, the batch, Python and the page use.
//
// Contract: find_period gives the 1-based row (1 to 24) whose period equals
// PERIOD as a 32-bit float, the first in table order; 0 when none does (a
// NaN, or a period between rows: there is no tolerance, and +0 and -0 are
// not periods). It allocates nothing, keeps no state of its own beyond a
// table made once on first use, and any number of threads may call it at
// once.

#include <cstdint>

namespace orvika {

std::int32_t find_period(float PERIOD) noexcept;

}  // namespace orvika

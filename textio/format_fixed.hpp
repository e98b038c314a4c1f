#pragma once
// format_fixed: a 32-bit float as a fixed-point field, public in
// orvika/number_text.hpp. No allocation: it is the hot path of every report
// line.

#include <orvika/number_text.hpp>

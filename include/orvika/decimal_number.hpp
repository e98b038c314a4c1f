#pragma once
// A decimal read as the double nearest it: the rupture's east, north,
// strike, length and width (and a map's reach and place) that orvika-sites,
// the Python package and the page take as doubles, where a scenario's own
// values are the program's floats (number_text.hpp).
//
// read_decimal's grammar: the whole token is one number, an optional '+',
// then what std::from_chars reads in its general format: an optional '-',
// digits with an optional '.' and more digits (or '.' and digits), and an
// optional exponent, 'e' or 'E', an optional sign and digits. No blanks, no
// hexadecimal, no INF or NAN: only a finite value reads. The value is the
// double nearest the decimal, ties to even (shortest round trip: "34.2"
// reads as the double that prints as 34.2). A decimal beyond the double
// range, or one so small that from_chars gives it as out of range, does not
// read.
//
// Contract: `value` is written only when the token reads; no allocation, no
// state; any number of threads may call it at once.

#include <string_view>

namespace orvika {

enum class DecimalRead { ok, not_a_number, out_of_range };

DecimalRead read_decimal(std::string_view token, double& value) noexcept;

}  // namespace orvika

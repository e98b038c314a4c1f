#pragma once
// Numbers as the program reads and writes them: convert_number reads one
// free-form value token as a 32-bit float, format_fixed writes a float as a
// fixed-point field of the report. The tools and the page use them so that
// what they read and write is the program's own text.
//
// convert_number's grammar: a lead-in of any run of '+', '-' and '0'
// (negative when it holds a '-'); then INF or NAN in either case with nothing
// after it, or digits with an optional '.' and more digits, or '.' with
// optional digits, or nothing; then an optional exponent: D, E or Q (either
// case), an optional sign and digits, or a bare sign and digits right after
// the mantissa (`1.5-3`). A letter or sign with no digits after it is
// exponent 0. No nonzero digit reads as plus zero.
//
// Its conversion: only the first 10 significant digits count (the rest are
// cut, not rounded, but still place the decimal point). The value is scaled
// in double precision by an exact power of ten and one of seven rounded
// powers, then rounded to float, ties to even. The written exponent's
// running magnitude above 4968 is out of range at once, before the rest of
// the token is looked at; a decimal exponent above 39 or below -45, or a
// scaled value beyond the float range or not above the smallest subnormal,
// is out of range. The token is read in one pass with no length limit: a
// long token reads exactly as a short one with the same digits (300 leading
// zeros then 5 reads as 5).
//
// format_fixed: a field of width w (>= 1) with d (>= 0) decimals,
// right-justified, exactly w characters written to out. A number that does
// not fit fills the field with asterisks; Inf and NaN are written as text at
// the left. Rounds half away from zero on the value as computed in double
// precision, with a carry that also rounds up values just below the half-way
// point; digits beyond the ninth significant one are 0.
//
// Contract: neither allocates, keeps state or ends anything; any number of
// threads may call them at once.

#include <cstddef>
#include <string_view>

namespace orvika {

// The value is written through `value` only when the token is a number; it
// goes out by reference rather than inside the result so that it stays in a
// floating-point register on the hot path.
struct NumberResult {
    enum class Status { ok, invalid_character, out_of_range };
    Status status = Status::ok;
    std::size_t bad_index = 0;  // invalid_character: the offending character's index in the token
};

NumberResult convert_number(std::string_view token, float& value) noexcept;

void format_fixed(float v, int w, int d, char* out) noexcept;

}  // namespace orvika

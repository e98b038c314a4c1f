#include <orvika/decimal_number.hpp>

#include <charconv>
#include <cmath>
#include <system_error>

namespace orvika {
namespace {

bool decimal_character(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

}  // namespace

DecimalRead read_decimal(std::string_view token, double& value) noexcept {
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    // Only the characters of a plain decimal, and no second '+': whatever
    // from_chars stands on (a C library's strtod where the standard library
    // has no from_chars for double) then reads the same tokens.
    if (token.empty() || token.front() == '+') return DecimalRead::not_a_number;
    for (const char c : token) {
        if (!decimal_character(c)) return DecimalRead::not_a_number;
    }
    double read = 0.0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), read);
    if (ec == std::errc::result_out_of_range) return DecimalRead::out_of_range;
    if (ec != std::errc{} || end != token.data() + token.size()) return DecimalRead::not_a_number;
    if (!std::isfinite(read)) return DecimalRead::out_of_range;
    value = read;
    return DecimalRead::ok;
}

}  // namespace orvika

#include "sites/decimal_text.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>

#include <orvika/number_text.hpp>

namespace orvika::sites {
namespace {

// Wide enough for the largest float with every decimal a float below 1
// needs: 39 digits before the point, 50 after.
constexpr int field_width = 96;
constexpr int most_decimals = 54;

}  // namespace

std::string round_trip_decimal(float value) {
    if (!std::isfinite(value)) return {};
    if (value == 0.0f) return "0";
    char field[field_width];
    for (int decimals = 0; decimals <= most_decimals; ++decimals) {
        format_fixed(value, field_width, decimals, field);
        std::string_view text(field, field_width);
        text.remove_prefix(text.find_first_not_of(' '));
        if (decimals == 0) text.remove_suffix(1);  // "12." as "12"
        float back = 0.0f;
        if (convert_number(text, back).status == NumberResult::Status::ok &&
            std::bit_cast<std::uint32_t>(back) == std::bit_cast<std::uint32_t>(value)) {
            return std::string(text);
        }
    }
    return {};  // not reached: nine significant digits always read back
}

}  // namespace orvika::sites

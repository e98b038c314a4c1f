#pragma once
// The numbered channels of a run: 5, 6 and 0 are the standard streams from the
// start, 2 and 9 are bound by name to the scenario and report files. Error
// reports print a unit by its number.

#include <cstdint>

namespace orvika {

enum class Unit : std::int32_t {
    standard_error = 0,
    scenario_file = 2,
    standard_input = 5,
    standard_output = 6,
    report_file = 9,
};

constexpr std::int32_t unit_number(Unit unit) noexcept { return static_cast<std::int32_t>(unit); }

}  // namespace orvika

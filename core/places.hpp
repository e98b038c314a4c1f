#pragma once
// Every statement of the driver that calls a service, named in words. A
// run-time error report prints the name as its location line, so a user can
// tell which step of the dialogue or the record loop failed.

#include <orvika/place.hpp>

namespace orvika::driver_place {

inline constexpr Place first_prompt{"in the driver, writing the first prompt"};
inline constexpr Place input_name{"in the driver, reading the scenario file name"};
inline constexpr Place connect_input{"in the driver, connecting the scenario file"};
inline constexpr Place second_prompt{"in the driver, writing the second prompt"};
inline constexpr Place report_name{"in the driver, reading the report file name"};
inline constexpr Place connect_report{"in the driver, connecting the report file"};
inline constexpr Place title_line{"in the driver, writing the report's title line"};
inline constexpr Place heading_line{"in the driver, writing the report's heading line"};
inline constexpr Place first_line{"in the driver, reading the scenario file's first line"};
inline constexpr Place record{"in the driver, reading a scenario record"};
inline constexpr Place period_message{"in the driver, writing the period message"};
inline constexpr Place check_message{"in the driver, writing a check message"};
inline constexpr Place result_line{"in the driver, writing a result line"};

}  // namespace orvika::driver_place

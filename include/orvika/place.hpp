#pragma once
// Place of a failing statement, for the location lines of a run-time error
// report: the statement and routine in which the error arose and, for an error
// inside the model routine, the driver's call from which it was entered.

#include <string_view>

namespace orvika {

struct Place {
    std::string_view statement;  // e.g. "in the driver, reading a scenario record"
    std::string_view call = {};  // second location line; empty outside the model
};

}  // namespace orvika

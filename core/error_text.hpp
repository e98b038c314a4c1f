#pragma once
// The text of a run-time error report, apart from writing and ending: the
// message line, the position line, record and marker line where the condition
// shows them, then the location line(s). Every line ends with "\n".

#include <string>

#include "base/error_code.hpp"
#include <orvika/place.hpp>

namespace orvika {

std::string error_report_text(ErrorCode code, const ErrorDetail& detail, const Place& place);

// 4, 8, 12 or 16 by the condition's severity.
int error_exit_status(ErrorCode code);

}  // namespace orvika

#pragma once
// The console message of a rejected record, as the program's console shows
// it without the console line's leading blank: "* ", PERIOD as F6.3 and the
// period words for the look-up; the check's own words for the three checks.
// The file-pair job hands it to its callers, so that Python's run() says what
// the program's console says.

#include <string>

#include <orvika/record.hpp>

namespace orvika {

std::string console_message(const ScenarioRecord& record, ScenarioStatus status);

}  // namespace orvika

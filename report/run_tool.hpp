#pragma once
// The whole orvika-report run: reads the report, renders it, writes the output
// and the notes on standard error. Returns the exit status: 0 on success, 2 on
// a usage error, an unreadable or malformed report, or an output that cannot
// be written; on any failure no output file is left behind.

#include <string_view>
#include <vector>

namespace orvika::report {

int run_tool(const std::vector<std::string_view>& arguments);

}  // namespace orvika::report

#pragma once
// The console line discipline. A line's first character is a control blank:
// it is dropped for the first console line of the run and otherwise written as
// the line end still pending from the line before. A line goes out without its
// own end, which stays pending until the next console line or the end of the
// run. Reading a reply leaves the pending end alone.

#include <string>
#include <string_view>

namespace orvika {

struct ConsoleLines {
    bool line_end_pending = false;
};

// Appends to `out` the bytes that put `line` on the console.
inline void console_line_bytes(ConsoleLines& console, std::string_view line, std::string& out) {
    if (console.line_end_pending) out.push_back('\n');
    if (!line.empty()) line.remove_prefix(1);
    out.append(line);
    console.line_end_pending = true;
}

// The bytes the end of the run writes: the pending line end, if any.
inline std::string_view console_run_end(ConsoleLines& console) {
    bool pending = console.line_end_pending;
    console.line_end_pending = false;
    return pending ? "\n" : "";
}

}  // namespace orvika

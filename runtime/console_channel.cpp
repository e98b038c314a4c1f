// The console: standard output under the console line discipline
// (console_lines.hpp), whose pending line end the table keeps for the run.
#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "runtime/channel_table.hpp"
#include "runtime/run_handlers.hpp"
#include "core/write_all.hpp"

namespace orvika {
namespace detail {

void write_console(std::string_view line, const Place& place) {
    table.console_bytes.clear();
    console_line_bytes(table.console, line, table.console_bytes);
    if (!write_all(STDOUT_FILENO, table.console_bytes.data(), table.console_bytes.size())) {
        // A console that cannot be written is owed no line end: the end of the
        // run must not meet the same failure and report it a second time.
        const int error = errno;
        table.console.line_end_pending = false;
        system_failure(find_channel(Unit::standard_output), "write", error, place);
    }
}

void end_console(const Place& place) {
    std::fflush(stdout);
    std::string_view end = console_run_end(table.console);
    if (!write_all(STDOUT_FILENO, end.data(), end.size())) {
        system_failure(find_channel(Unit::standard_output), "write", errno, place);
    }
}

}  // namespace detail

void write_console_run_end() noexcept {
    if (detail::table.console.line_end_pending) {
        detail::table.console.line_end_pending = false;
        (void)write_all(STDOUT_FILENO, "\n", 1);
    }
}

}  // namespace orvika

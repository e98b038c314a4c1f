#include "runtime/error_report.hpp"

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <unistd.h>

#include "runtime/channel.hpp"
#include "core/error_text.hpp"
#include "runtime/exit_process.hpp"
#include "runtime/run_handlers.hpp"
#include "runtime/run_state.hpp"
#include <orvika/unit.hpp>
#include "core/write_all.hpp"

namespace orvika {

[[noreturn]] void report_error(ErrorCode code, const ErrorDetail& detail, const Place& place) {
    // The report is written in full before any channel is closed, so it is
    // seen even when closing a file fails afterwards. A failure while closing
    // reports itself the same way; the channel concerned is already dropped by
    // then, so this recursion ends after the remaining channels.
    std::string report;
    try {
        report = error_report_text(code, detail, place);
    } catch (const std::bad_alloc&) {
        report = {};  // no memory even for the report: the exit status still tells
    }
    // When standard error cannot take the report, the exit status still tells.
    (void)write_all(STDERR_FILENO, report.data(), report.size());
    raise_exit_status(error_exit_status(code));
    close_all_channels();
    exit_process(held_exit_status());
}

[[noreturn]] void report_out_of_memory() noexcept {
    const Place place = noted_service_place();
    report_error(ErrorCode::system_error,
                 {.channel = unit_number(Unit::scenario_file), .text = "allocate", .sys_errno = ENOMEM}, place);
}

[[noreturn]] void end_run() {
    close_all_channels();
    exit_process(held_exit_status());
}

[[noreturn]] void end_run_rejected() {
    raise_exit_status(1);
    close_all_channels();
    exit_process(held_exit_status());
}

}  // namespace orvika

#include <new>

#include "driver/driver_loop.hpp"
#include "runtime/channel.hpp"
#include "runtime/error_report.hpp"

// Memory that cannot be had anywhere in the run ends it as a run-time error,
// with every line written kept.
int main() {
    orvika::start_run();
    try {
        orvika::run_driver();
    } catch (const std::bad_alloc&) {
        orvika::report_out_of_memory();
    }
}

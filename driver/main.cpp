/*
 * Calls start_run before run_driver; if both return, the status is 0.
 */
#include "driver/driver_loop.hpp"
#include "runtime/channel.hpp"

int main() {
    orvika::start_run();
    orvika::run_driver();
}

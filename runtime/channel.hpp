#pragma once
// Numbered channels (unit.hpp). Standard input, output and error are bound
// from the start of the run; the driver binds the scenario file and the report
// file by name. A failure is never returned: it is a run-time error.

#include <cstdint>

#include <orvika/line_port.hpp>
#include <orvika/place.hpp>
#include <orvika/unit.hpp>

namespace orvika {

// Binds the channels of standard input, output and error (a descriptor of
// them closed at the start is held on /dev/null, so no file takes its number)
// and installs the handlers for processor faults and for a run stopped from
// outside.
void start_run();

// The line port of a channel. Standard output is the console's output and
// follows the console line discipline; standard input is its input.
LinePort& channel_port(Unit unit);

// Binds a channel to the named file; returns only on success.
void connect_channel(Unit unit, const Text80& name, const Place& place);

// Closes every channel at the end of the run, normal or not.
void close_all_channels();

}  // namespace orvika

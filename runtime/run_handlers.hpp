#pragma once
// The handlers for processor faults and for a run stopped from outside, and
// what they need of the channel table. A stop signal that arrives while the
// table is being changed waits until the change is complete (TableUpdate), so
// the handler only ever sees whole lines.

#include <orvika/place.hpp>

namespace orvika {

// SIGSEGV, SIGBUS, SIGILL (on an alternate stack, so a stack overflow is caught
// too), SIGINT, SIGTERM, SIGHUP; SIGPIPE is ignored so a failed write is
// reported like any other. Not installed in a fuzz build.
void install_run_handlers();

// Marks a change of the channel table; nests. A stop signal met inside is
// acted on when the outermost update ends.
class TableUpdate {
public:
    TableUpdate() noexcept;
    ~TableUpdate();
    TableUpdate(const TableUpdate&) = delete;
    TableUpdate& operator=(const TableUpdate&) = delete;
};

// The place of the latest service call, for a processor fault's location
// line. The texts must outlive the run (the driver's places are literals).
void note_service_place(const Place& place) noexcept;

// Provided by the channel table, async-signal-safe. Every written file gets
// the whole lines still in its buffer and is cut after the last whole line;
// for a fault the console also gets its pending line end.
void save_whole_lines() noexcept;
void write_console_run_end() noexcept;

}  // namespace orvika

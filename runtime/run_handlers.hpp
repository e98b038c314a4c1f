#pragma once
// The handlers for processor faults and for a run stopped from outside, and
// what they need of the channel table. A stop signal that arrives while the
// table is being changed waits until the change is complete (TableUpdate), so
// the handler only ever sees whole lines; one that arrives while the run waits
// on another process (WaitOnOthers) acts at once, so nothing outside the
// program can hold a stop back.

#include <signal.h>

#include <orvika/place.hpp>

namespace orvika {

// What each signal does (run_handlers.cpp): the processor faults end the run
// with status 240 (on an alternate stack, so a stack overflow is caught too);
// every other signal whose default ends the process stops the run, keeping
// the whole lines written, and then ends it by that signal; SIGPIPE and
// SIGXFSZ are ignored, so a write they would end is a failed write, reported
// like any other. A stop signal ignored at the start stays ignored. Not
// installed in a fuzz build.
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

// Marks a call that may wait on another process for as long as that process
// likes: a write to a pipe, a terminal or a device, the open of a FIFO. The
// table is whole while it lasts, so a stop signal acts at once, inside an
// update too; the descriptor `fd` (-1: none) is then left as it stands: the
// pieces written to it stand, the rest of its output is dropped.
class WaitOnOthers {
public:
    explicit WaitOnOthers(int fd) noexcept;
    ~WaitOnOthers();
    WaitOnOthers(const WaitOnOthers&) = delete;
    WaitOnOthers& operator=(const WaitOnOthers&) = delete;
};

// The place of the latest service call, for a processor fault's location
// line. The texts must outlive the run (the driver's places are literals).
void note_service_place(const Place& place) noexcept;
// The place last noted (an empty one before the first service call).
Place noted_service_place() noexcept;

// The two handlers (fault_handler.cpp, stop_handler.cpp).
void on_fault(int signal_number, siginfo_t* info, void* context);
void on_stop(int signal_number);
void note_main_stack();

// Provided by the channel table, async-signal-safe. Every written file but
// the descriptor `left_alone` gets the whole lines still in its buffer (a
// pipe or a device only what it takes without waiting) and a regular file is
// cut after the last whole line; for a fault the console also gets its
// pending line end.
void save_whole_lines(int left_alone) noexcept;
void write_console_run_end() noexcept;

}  // namespace orvika

#pragma once
// Only in a build with ORVIKA_FUZZ_HOOK: the end of a run throws RunEnded in
// place of ending the process, and the channel table can be put back to its
// state before start_run so the next input starts a fresh run.

#ifdef ORVIKA_FUZZ_HOOK

namespace orvika {

struct RunEnded {
    int status;
};

// Drops every binding without touching a file (descriptors are closed), clears
// the console's pending line end and the exit status held.
void reset_channels_for_fuzzing();

}  // namespace orvika

#endif

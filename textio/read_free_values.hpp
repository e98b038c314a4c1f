#pragma once
// read_free_values: free-form 32-bit floats into a list of targets, starting
// at a fresh line and dropping the rest of the line where it stops. Values are
// separated by blanks, tabs, commas or line ends; two commas make a null value
// (the target keeps its old value); r*v repeats a value, r* repeats a null
// (also straight before a slash: `2*/` is two nulls, then the slash ends the
// read); a slash ends the read.
//
// Returns done; end_of_file wherever the input ends; or error for a malformed
// value, with the report's values (see read_result.hpp). Targets filled before
// the end or the error keep their new values, the others their old ones. Only
// the port's own transfer errors are reported (by the port, at `place`).

#include <cstdint>
#include <span>
#include <string_view>

#include <orvika/line_port.hpp>
#include "textio/read_result.hpp"

namespace orvika {

ReadResult read_free_values(LinePort& port, std::span<float* const> targets, const Place& place);

// The same read over one line, as if the line were the whole input: done when
// the read ends within it (every target filled, or a slash), end_of_file when
// the line ends first, or error. `assigned` has bit i set for each target i
// (below 64) that got a value; a null leaves its target and its bit alone.
// The port reader above is this, line after line.
struct LineReadResult {
    ReadResult read;
    std::uint64_t assigned = 0;
};
LineReadResult read_free_values(std::string_view line, std::int32_t channel, std::span<float* const> targets);

// The same read with every value through the general conversion, none through
// the plain-decimal fast path: what the fast path must agree with, byte for
// byte of every result (tests and benchmarks).
ReadResult read_free_values_without_fast_path(LinePort& port, std::span<float* const> targets,
                                              const Place& place);

}  // namespace orvika

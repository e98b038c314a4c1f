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

#include <span>

#include "runtime/line_port.hpp"
#include "textio/read_result.hpp"

namespace orvika {

ReadResult read_free_values(LinePort& port, std::span<float* const> targets, const Place& place);

// The same read with every value through the general conversion, none through
// the plain-decimal fast path: what the fast path must agree with, byte for
// byte of every result (tests and benchmarks).
ReadResult read_free_values_without_fast_path(LinePort& port, std::span<float* const> targets,
                                              const Place& place);

}  // namespace orvika

#pragma once
// read_free_values: free-form 32-bit floats into a list of targets, starting
// at a fresh line and dropping the rest of the line where it stops. Values are
// separated by blanks, tabs, commas or line ends; two commas make a null value
// (the target keeps its old value); r*v repeats a value, r* repeats a null; a
// slash ends the read. Returns end_of_file wherever the input ends; a malformed
// value is a run-time error.

#include <span>

#include "runtime/line_port.hpp"

namespace orvika {

enum class ReadResult { done, end_of_file };

ReadResult read_free_values(LinePort& port, std::span<float* const> targets, const Place& place);

}  // namespace orvika

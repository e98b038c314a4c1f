#pragma once
// The batch API over numpy's memory as it stands: 12 columns of float32, each
// a base and a stride in bytes (0 for a scalar broadcast over every
// scenario), gathered a few hundred records at a time into the API's records
// and evaluated straight into the caller's outcomes. So neither a broadcast
// input nor the record layout costs a full copy, and the gather runs on every
// thread with the model, not before it on one.

#include <array>
#include <cstddef>

#include <orvika/scenario.hpp>

namespace orvika::python {

struct FloatColumn {
    const char* base = nullptr;
    std::ptrdiff_t stride = 0;  // bytes from one scenario's value to the next
};

// The columns in the record's file order (ScenarioRecord's fields).
using RecordColumns = std::array<FloatColumn, record_field_count>;

// out[i] for scenario i of n, on `threads` threads (at least 1; never more
// than n) in contiguous slices, as the batch API's threaded overload slices:
// the bits are those of one thread. Throws std::system_error when a thread
// cannot be started.
void evaluate_columns(const RecordColumns& columns, std::size_t n, ScenarioOutcome* out,
                      unsigned threads);

}  // namespace orvika::python

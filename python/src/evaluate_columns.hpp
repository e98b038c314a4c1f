#pragma once
// The batch API over numpy's memory as it stands: 12 columns of float32, each
// a base and a stride in bytes (0 for a scalar broadcast over every
// scenario), gathered a few hundred records at a time into the API's records
// and evaluated; the outcomes are scattered into one contiguous array per
// field, the columns a frame holds. So neither a broadcast input nor the
// record layout costs a full copy, and the gather and the scatter run on every
// thread with the model, not before or after it on one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include <orvika/scenario.hpp>

namespace orvika::python {

struct FloatColumn {
    const char* base = nullptr;
    std::ptrdiff_t stride = 0;  // bytes from one scenario's value to the next
};

// The columns in the record's file order (ScenarioRecord's fields).
using RecordColumns = std::array<FloatColumn, record_field_count>;

// One array of n values for each field of the outcome. cosh_step and
// cosh_argument are written only where the status is cosh_out_of_range (the
// caller hands zeroed memory, which then stays untouched for the rest).
// PERIOD_decimal, when not null, gets for each scenario the double of its
// period's decimal where the period is one of the table's (table_decimals,
// in table order), else the period's float as a double.
struct OutcomeColumns {
    std::array<float*, 6> results{};  // PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma
    float* Z1 = nullptr;
    std::uint8_t* status = nullptr;
    std::int32_t* cosh_step = nullptr;
    float* cosh_argument = nullptr;
    double* PERIOD_decimal = nullptr;
    const double* table_decimals = nullptr;
    // Where not null, a copy of that record column (n values): the inputs an
    // Evaluation keeps, written while they are in the cache anyway.
    std::array<float*, record_field_count> record_copies{};
};

// Scenarios [0, n) on up to `threads` threads (at least 1), the caller's among
// them and the others the module's pool's (worker_pool.hpp), taking blocks
// of scenarios in turn; the bits are those of one thread
// in any case. A thread that cannot be started leaves its share to the
// others. Between blocks the caller asks `interrupted` (when the call has
// more than one block); once it says true, no more blocks are started and
// the function returns false when every thread has stopped.
bool evaluate_columns(const RecordColumns& columns, std::size_t n, const OutcomeColumns& out,
                      unsigned threads, const std::function<bool()>& interrupted);

}  // namespace orvika::python

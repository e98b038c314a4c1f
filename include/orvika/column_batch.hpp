#pragma once
// The batch over columns, for callers whose scenarios are columns (numpy's
// arrays, a table's fields): no record or outcome array in between.
//
// Contract: scenario i's value of field k (record_fields' order) is the
// float at in[k].base + i * in[k].stride, read unaligned, stride 0 for one
// value for all; its outcome goes to element i of each output array, bit for
// bit evaluate_scenario's with NaN as a missing value (NanInputs::missing).
// cosh_step and cosh_argument are written only where the status is
// cosh_out_of_range. The batch takes the fastest kernel this CPU runs,
// whose results are the record step's bits. Nothing here ends the process,
// writes anywhere else or keeps state, so any number of threads may call it
// at once, each with its own workspace.
//
// A workspace is the memory the batch works its blocks in (about 270 KiB).
// A thread that steps batch after batch keeps one and hands it to each call;
// a call given none makes its own, and takes the record step scenario by
// scenario where it cannot have one. make_batch_workspace gives null where
// the memory cannot be had.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <orvika/record.hpp>

namespace orvika {

struct ValueColumn {
    const char* base = nullptr;
    std::ptrdiff_t stride = 0;  // bytes
};
using ScenarioColumns = std::array<ValueColumn, record_field_count>;

struct ScenarioOutcomeColumns {
    float* PSA_Ref = nullptr;
    float* PSA = nullptr;
    float* NL0 = nullptr;
    float* Tau = nullptr;
    float* Sigma_N0 = nullptr;
    float* Total_Sigma = nullptr;
    float* Z1 = nullptr;
    std::uint8_t* status = nullptr;  // a ScenarioStatus
    std::int32_t* cosh_step = nullptr;  // a ModelStep
    float* cosh_argument = nullptr;
};

// The number of scenarios the batch works at a time: calls of whole blocks
// fill the vector kernels best, as they group a block's scenarios by period.
inline constexpr std::size_t batch_block = 2048;

struct BatchWorkspace;
struct FreeBatchWorkspace {
    void operator()(BatchWorkspace* w) const noexcept;
};
using BatchWorkspaceHandle = std::unique_ptr<BatchWorkspace, FreeBatchWorkspace>;
BatchWorkspaceHandle make_batch_workspace() noexcept;

// The first n scenarios of `in`.
void evaluate_scenario_columns(const ScenarioColumns& in, std::size_t n, const ScenarioOutcomeColumns& out,
                               BatchWorkspace* workspace = nullptr) noexcept;

}  // namespace orvika

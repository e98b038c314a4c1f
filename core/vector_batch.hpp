#pragma once
// The batch API's kernels: which ones this CPU can run, and the batch on a
// chosen one. evaluate_scenarios takes the fastest; the tests and the
// benchmarks name one (and the tests may change the vector checks) to prove
// each against the scalar record step.
//
// Contract: whatever the path, the layout and the checks' margin (the
// planted faults aside), out[i] is bit for bit evaluate_scenario(in[i], nan):
// NanInputs::missing for the library's callers, as_numbers for the program's
// chunks, which compute with a NaN the program reads. A record takes the
// vector path only when all its values are finite and the period look-up and
// the three checks pass; every other record, and every lane the vector
// kernel cannot vouch for, goes through evaluate_scenario itself.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include <orvika/record.hpp>
#include <orvika/scenario.hpp>

#include "model/vector_kernel.hpp"

namespace orvika {

enum class KernelPath : std::uint8_t { scalar, avx2, avx512 };

// Whether this build has the path and this CPU (and its operating system)
// runs it; the scalar path always.
bool kernel_path_available(KernelPath path) noexcept;

// AVX-512 (F, DQ and VL) where the CPU has it, then AVX2, then the scalar path.
KernelPath fastest_kernel_path() noexcept;

// The vector kernel of the path where this build has it, null for the scalar
// path and a path the build lacks (whether this CPU runs it is
// kernel_path_available's).
VectorKernel vector_kernel(KernelPath path) noexcept;

// How many records each path took.
struct BatchTally {
    std::size_t vector = 0;  // kept from the vector kernel
    std::size_t scalar = 0;  // through evaluate_scenario
};

// The memory a vector batch works its blocks in, about 270 KiB. A thread
// that steps batch after batch keeps one and hands it to each; a batch given
// none makes its own for the call (and takes the record step where it
// cannot). Null where the memory cannot be had.
struct BatchWorkspace;
struct FreeBatchWorkspace {
    void operator()(BatchWorkspace* w) const noexcept;
};
using BatchWorkspaceHandle = std::unique_ptr<BatchWorkspace, FreeBatchWorkspace>;
BatchWorkspaceHandle make_batch_workspace() noexcept;

// The batch on `path`, which must be available.
BatchTally evaluate_scenarios_on(KernelPath path, std::span<const ScenarioRecord> in,
                                 std::span<ScenarioOutcome> out, const VectorChecks& checks = {},
                                 NanInputs nan = NanInputs::missing, BatchWorkspace* workspace = nullptr) noexcept;

// The same batch over columns, for callers whose scenarios are columns
// (numpy's arrays): no record or outcome array in between. Scenario i's value
// of field k (record_fields' order) is the float at in[k].base + i *
// in[k].stride, unaligned, stride 0 for one value for all; its outcome goes to
// element i of each output array. cosh_step and cosh_argument are written
// only where the status is cosh_out_of_range.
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
    std::uint8_t* status = nullptr;
    std::int32_t* cosh_step = nullptr;
    float* cosh_argument = nullptr;
};

BatchTally evaluate_scenario_columns_on(KernelPath path, const ScenarioColumns& in, std::size_t n,
                                        const ScenarioOutcomeColumns& out,
                                        const VectorChecks& checks = {},
                                        NanInputs nan = NanInputs::missing,
                                        BatchWorkspace* workspace = nullptr) noexcept;

// On the fastest path.
void evaluate_scenario_columns(const ScenarioColumns& in, std::size_t n, const ScenarioOutcomeColumns& out,
                               BatchWorkspace* workspace = nullptr) noexcept;

}  // namespace orvika

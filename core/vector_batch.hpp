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

#include <orvika/column_batch.hpp>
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

// The batch on `path`, which must be available, in a workspace of the
// column batch's (orvika/column_batch.hpp) or none.
BatchTally evaluate_scenarios_on(KernelPath path, std::span<const ScenarioRecord> in,
                                 std::span<ScenarioOutcome> out, const VectorChecks& checks = {},
                                 NanInputs nan = NanInputs::missing, BatchWorkspace* workspace = nullptr) noexcept;

// The column batch (orvika/column_batch.hpp) on `path`.
BatchTally evaluate_scenario_columns_on(KernelPath path, const ScenarioColumns& in, std::size_t n,
                                        const ScenarioOutcomeColumns& out,
                                        const VectorChecks& checks = {},
                                        NanInputs nan = NanInputs::missing,
                                        BatchWorkspace* workspace = nullptr) noexcept;

static_assert(batch_block == vector_block);

}  // namespace orvika

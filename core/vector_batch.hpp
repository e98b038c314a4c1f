#pragma once
// The batch API's kernels: which ones this CPU can run, and the batch on a
// chosen one. evaluate_scenarios takes the fastest; the tests and the
// benchmarks name one (and the tests may change the vector checks) to prove
// each against the scalar record step.
//
// Contract: whatever the path and the checks' margin (the planted faults
// aside), out[i] is bit for bit evaluate_scenario(in[i]). A record takes the
// vector path only when all its values are finite and the period look-up and
// the three checks pass; every other record, and every lane the vector
// kernel cannot vouch for, goes through evaluate_scenario itself.

#include <cstddef>
#include <span>

#include <orvika/record.hpp>

#include "model/vector_kernel.hpp"

namespace orvika {

enum class KernelPath : std::uint8_t { scalar, avx2, avx512 };

// Whether this build has the path and this CPU (and its operating system)
// runs it; the scalar path always.
bool kernel_path_available(KernelPath path) noexcept;

// AVX-512 where there is one, then AVX2, then the scalar path.
KernelPath fastest_kernel_path() noexcept;

// How many records each path took.
struct BatchTally {
    std::size_t vector = 0;  // kept from the vector kernel
    std::size_t scalar = 0;  // through evaluate_scenario
};

// The batch on `path`, which must be available.
BatchTally evaluate_scenarios_on(KernelPath path, std::span<const ScenarioRecord> in,
                                 std::span<ScenarioOutcome> out, const VectorChecks& checks = {}) noexcept;

}  // namespace orvika

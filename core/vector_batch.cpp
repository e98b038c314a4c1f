// The batch on the vector kernels: records in blocks, each block's ordinary
// records grouped by row into columns, the model run a row at a time, and
// the outcomes written back in the records' order. Everything the kernels do
// not take, or do not vouch for, is the record step's own.

#include "core/vector_batch.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include <orvika/scenario.hpp>

#include "core/scenario_checks.hpp"

namespace orvika {

namespace {

bool finite(float x) noexcept { return (std::bit_cast<std::uint32_t>(x) & 0x7f800000u) != 0x7f800000u; }

bool all_finite(const ScenarioRecord& r) noexcept {
    return finite(r.PERIOD) & finite(r.M) & finite(r.F_RV) & finite(r.F_NM) & finite(r.Z_TOR) &
           finite(r.DIP) & finite(r.V_S30) & finite(r.F_VS) & finite(r.Z1) & finite(r.R_Rup) &
           finite(r.R_JB) & finite(r.R_x);
}

// The period's row, remembered from the last record (files and columns
// mostly repeat a period).
struct RowLookup {
    std::uint32_t bits = 0xffffffffu;  // a NaN: no period has these bits
    std::int32_t row = 0;
    std::int32_t operator()(float PERIOD) noexcept {
        const std::uint32_t b = std::bit_cast<std::uint32_t>(PERIOD);
        if (b != bits) {
            bits = b;
            row = find_period(PERIOD);
        }
        return row;
    }
};

// The row of a record the vector kernel may take, 0 for the record step's.
std::int32_t vector_row(const ScenarioRecord& r, RowLookup& lookup) noexcept {
    if (!all_finite(r) || ends_scenario_file(r.PERIOD)) return 0;
    const std::int32_t row = lookup(r.PERIOD);
    if (row == 0 || first_failed_check(r) != ScenarioStatus::ok) return 0;
    return row;
}

void put_lane(LaneBlock& b, std::size_t p, const ScenarioRecord& r) noexcept {
    b.M[p] = r.M;
    b.R_Rup[p] = r.R_Rup;
    b.R_JB[p] = r.R_JB;
    b.R_x[p] = r.R_x;
    b.V_S30[p] = r.V_S30;
    b.F_VS[p] = r.F_VS;
    b.Z1[p] = r.Z1;
    b.DIP[p] = r.DIP;
    b.Z_TOR[p] = r.Z_TOR;
    b.F_RV[p] = r.F_RV;
    b.F_NM[p] = r.F_NM;
}

void take_lane(const LaneBlock& b, std::size_t p, ScenarioOutcome& o) noexcept {
    o.results.PSA_Ref = b.PSA_Ref[p];
    o.results.PSA = b.PSA[p];
    o.results.NL0 = b.NL0[p];
    o.results.Tau = b.Tau[p];
    o.results.Sigma_N0 = b.Sigma_N0[p];
    o.results.Total_Sigma = b.Total_Sigma[p];
    o.Z1 = b.Z1_used[p];
    o.status = ScenarioStatus::ok;
    o.cosh_step = ModelStep::angle_factor;
    o.cosh_argument = 0.0f;
}

struct Kernel {
    VectorKernel run;
    std::size_t lanes;
};

// One block of at most vector_block records.
void evaluate_block(Kernel kernel, const ModelConstants& k, const ScenarioRecord* in, ScenarioOutcome* out,
                    std::size_t count, LaneBlock& b, const VectorChecks& checks, RowLookup& lookup,
                    BatchTally& tally) noexcept {
    std::uint8_t row_of[vector_block];
    std::size_t in_row[coef_rows + 1] = {};
    for (std::size_t j = 0; j < count; ++j) {
        const std::int32_t row = vector_row(in[j], lookup);
        row_of[j] = static_cast<std::uint8_t>(row);
        if (row == 0) {
            out[j] = evaluate_scenario(in[j]);
            ++tally.scalar;
        } else {
            ++in_row[row];
        }
    }
    // Each row's group starts on a whole vector.
    std::size_t first[coef_rows + 1], next[coef_rows + 1];
    std::size_t p = 0;
    for (std::int32_t row = 1; row <= coef_rows; ++row) {
        first[row] = next[row] = p;
        p += (in_row[row] + kernel.lanes - 1) / kernel.lanes * kernel.lanes;
    }
    std::uint16_t record_of[lane_capacity];
    for (std::size_t j = 0; j < count; ++j) {
        if (row_of[j] == 0) continue;
        const std::size_t q = next[row_of[j]]++;
        record_of[q] = static_cast<std::uint16_t>(j);
        put_lane(b, q, in[j]);
    }
    for (std::int32_t row = 1; row <= coef_rows; ++row) {
        if (in_row[row] == 0) continue;
        const std::size_t end = first[row] + (in_row[row] + kernel.lanes - 1) / kernel.lanes * kernel.lanes;
        for (std::size_t q = next[row]; q < end; ++q) put_lane(b, q, in[record_of[first[row]]]);
        kernel.run(k, k.row[row - 1], b, first[row], end, checks);
        for (std::size_t q = first[row]; q < next[row]; ++q) {
            const std::size_t j = record_of[q];
            if (b.to_scalar[q]) {
                out[j] = evaluate_scenario(in[j]);
                ++tally.scalar;
            } else {
                take_lane(b, q, out[j]);
                ++tally.vector;
            }
        }
    }
}

Kernel kernel_for(KernelPath path) noexcept {
#if ORVIKA_VECTOR_KERNELS
    if (path == KernelPath::avx512) return {model_lanes_avx512, 8};
    if (path == KernelPath::avx2) return {model_lanes_avx2, 4};
#endif
    (void)path;
    return {nullptr, 1};
}

}  // namespace

bool kernel_path_available(KernelPath path) noexcept {
#if ORVIKA_VECTOR_KERNELS
    switch (path) {
        case KernelPath::avx512: return __builtin_cpu_supports("avx512f");
        case KernelPath::avx2: return __builtin_cpu_supports("avx2");
        case KernelPath::scalar: return true;
    }
    return false;
#else
    return path == KernelPath::scalar;
#endif
}

KernelPath fastest_kernel_path() noexcept {
    if (kernel_path_available(KernelPath::avx512)) return KernelPath::avx512;
    if (kernel_path_available(KernelPath::avx2)) return KernelPath::avx2;
    return KernelPath::scalar;
}

BatchTally evaluate_scenarios_on(KernelPath path, std::span<const ScenarioRecord> in,
                                 std::span<ScenarioOutcome> out, const VectorChecks& checks) noexcept {
    const std::size_t n = in.size() < out.size() ? in.size() : out.size();
    BatchTally tally;
    const Kernel kernel = kernel_for(path);
    if (kernel.run == nullptr) {
        for (std::size_t i = 0; i < n; ++i) out[i] = evaluate_scenario(in[i]);
        tally.scalar = n;
        return tally;
    }
    const ModelConstants& k = model_constants();
    LaneBlock block;
    RowLookup lookup;
    for (std::size_t start = 0; start < n; start += vector_block) {
        const std::size_t count = std::min(vector_block, n - start);
        evaluate_block(kernel, k, in.data() + start, out.data() + start, count, block, checks, lookup, tally);
    }
    return tally;
}

void evaluate_scenarios(std::span<const ScenarioRecord> in, std::span<ScenarioOutcome> out) noexcept {
    evaluate_scenarios_on(fastest_kernel_path(), in, out);
}

}  // namespace orvika

// The batch on the vector kernels: records in blocks, each block's ordinary
// records grouped by row into columns, the model run a row at a time, and
// the outcomes written back in the records' order. Everything the kernels do
// not take, or do not vouch for, is the record step's own.

#include "core/vector_batch.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include <orvika/scenario.hpp>

#include "core/period_rows.hpp"
#include "core/scenario_checks.hpp"
#include "model/coefficient_table.hpp"

namespace orvika {

namespace {

// A block's values column by column (record_fields' order), and the
// record each scenario is. Each column is a cache line longer than the block:
// columns 4 KiB apart would put a record's twelve values in one set of the
// cache, and its stores would wait on each other.
struct BlockColumns {
    static constexpr std::size_t column_floats = vector_block + 16;
    alignas(64) float value[record_field_count][column_floats];

    ScenarioRecord record(std::size_t j) const noexcept {
        ScenarioRecord r;
        for (std::size_t k = 0; k < record_field_count; ++k) r.*record_fields[k].member = value[k][j];
        return r;
    }
};

// Where each field stands in record_fields.
constexpr std::size_t field(float ScenarioRecord::*member) noexcept {
    std::size_t k = 0;
    while (record_fields[k].member != member) ++k;
    return k;
}

// For each scenario of the block, 1 where the vector kernel may take it: all
// its values finite and none of the screening table's tests holding (its
// period's row comes next). The tests are one loop over the block's columns
// without a branch, which the compiler takes a vector of scenarios at a time. An exponent field of all ones, and only that one,
// carries into the sign bit when one is added to it, so every value is
// tested by an and, an add and an or.
void vector_candidates(const BlockColumns& c, std::size_t count, std::uint8_t* ok) noexcept {
    const float* PERIOD = c.value[field(&ScenarioRecord::PERIOD)];
    const float* F_RV = c.value[field(&ScenarioRecord::F_RV)];
    const float* F_NM = c.value[field(&ScenarioRecord::F_NM)];
    const float* R_JB = c.value[field(&ScenarioRecord::R_JB)];
    const float* R_Rup = c.value[field(&ScenarioRecord::R_Rup)];
    const float* Z_TOR = c.value[field(&ScenarioRecord::Z_TOR)];
    for (std::size_t j = 0; j < count; ++j) {
        std::uint32_t carried = 0;
        for (std::size_t k = 0; k < record_field_count; ++k) {
            std::uint32_t b;
            std::memcpy(&b, &c.value[k][j], sizeof b);
            carried |= (b & 0x7f800000u) + 0x00800000u;
        }
        const bool finite = (carried & 0x80000000u) == 0;
        ScenarioRecord r;  // only the fields the tests read are loaded
        r.PERIOD = PERIOD[j], r.F_RV = F_RV[j], r.F_NM = F_NM[j], r.Z_TOR = Z_TOR[j], r.R_Rup = R_Rup[j],
        r.R_JB = R_JB[j];
        ok[j] = static_cast<std::uint8_t>(finite & passes_screening_tests(r));
    }
}

// The four kinds of lane in their order within a row: hanging wall with
// the default Z1, hanging wall, neither, the default Z1 alone.
constexpr std::size_t lane_kinds = 4;
// Worked out without a branch: a branch on the sign of R_x is a coin toss.
constexpr std::uint8_t lane_kind(bool hanging_wall, bool default_z1) noexcept {
    return static_cast<std::uint8_t>((!hanging_wall) << 1 | (default_z1 ^ hanging_wall));
}
static_assert(lane_kind(true, true) == 0 && lane_kind(true, false) == 1 && lane_kind(false, false) == 2 &&
              lane_kind(false, true) == 3);

// Lane p takes scenario j's inputs.
void put_lane(LaneBlock& b, std::size_t p, const BlockColumns& c, std::size_t j) noexcept {
    b.M[p] = c.value[field(&ScenarioRecord::M)][j];
    b.R_Rup[p] = c.value[field(&ScenarioRecord::R_Rup)][j];
    b.R_JB[p] = c.value[field(&ScenarioRecord::R_JB)][j];
    b.R_x[p] = c.value[field(&ScenarioRecord::R_x)][j];
    b.V_S30[p] = c.value[field(&ScenarioRecord::V_S30)][j];
    b.F_VS[p] = c.value[field(&ScenarioRecord::F_VS)][j];
    b.Z1[p] = c.value[field(&ScenarioRecord::Z1)][j];
    b.DIP[p] = c.value[field(&ScenarioRecord::DIP)][j];
    b.Z_TOR[p] = c.value[field(&ScenarioRecord::Z_TOR)][j];
    b.F_RV[p] = c.value[field(&ScenarioRecord::F_RV)][j];
    b.F_NM[p] = c.value[field(&ScenarioRecord::F_NM)][j];
}

// A block's records read from an array, and their outcomes written into one.
struct RecordSource {
    const ScenarioRecord* in;
    void read_block(BlockColumns& to, std::size_t count) const noexcept {
        for (std::size_t j = 0; j < count; ++j) {
            for (std::size_t k = 0; k < record_field_count; ++k) to.value[k][j] = in[j].*record_fields[k].member;
        }
    }
};
struct OutcomeSink {
    ScenarioOutcome* out;
    void put(std::size_t j, const ScenarioOutcome& o) const noexcept { out[j] = o; }
    // Lane p's outcome, field by field where it goes (a whole outcome made
    // first and copied costs twice the stores).
    void put_lane(std::size_t j, const LaneBlock& b, std::size_t p) const noexcept {
        ScenarioOutcome& o = out[j];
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
};

// A block's records read from columns, and their outcomes written into
// columns: the same records and outcomes in another layout. (The scalar
// path reads a record at a time.)
struct ColumnSource {
    const ScenarioColumns& in;
    std::size_t first;
    float value(std::size_t k, std::size_t j) const noexcept {
        float v;
        std::memcpy(&v, in[k].base + static_cast<std::ptrdiff_t>(first + j) * in[k].stride, sizeof v);
        return v;
    }
    ScenarioRecord operator[](std::size_t j) const noexcept {
        ScenarioRecord r;
        for (std::size_t k = 0; k < record_field_count; ++k) r.*record_fields[k].member = value(k, j);
        return r;
    }
    // One pointer and one stride a column, where a record at a time pays
    // for twelve of each; a column of whole floats is one copy.
    void read_block(BlockColumns& to, std::size_t count) const noexcept {
        for (std::size_t k = 0; k < record_field_count; ++k) {
            const char* from = in[k].base + static_cast<std::ptrdiff_t>(first) * in[k].stride;
            const std::ptrdiff_t stride = in[k].stride;
            if (stride == sizeof(float)) {
                std::memcpy(to.value[k], from, count * sizeof(float));
            } else {
                for (std::size_t j = 0; j < count; ++j) std::memcpy(&to.value[k][j], from + static_cast<std::ptrdiff_t>(j) * stride, sizeof(float));
            }
        }
    }
};
// The outcome columns from the block's first scenario on, held by value: a
// status byte may alias anything, so pointers read through a reference would
// be read again after every one.
struct ColumnSink {
    ScenarioOutcomeColumns out;
    ColumnSink(const ScenarioOutcomeColumns& all, std::size_t first) noexcept
        : out{all.PSA_Ref + first, all.PSA + first, all.NL0 + first, all.Tau + first,
              all.Sigma_N0 + first, all.Total_Sigma + first, all.Z1 + first, all.status + first,
              all.cosh_step + first, all.cosh_argument + first} {}
    void put(std::size_t j, const ScenarioOutcome& o) const noexcept {
        out.PSA_Ref[j] = o.results.PSA_Ref;
        out.PSA[j] = o.results.PSA;
        out.NL0[j] = o.results.NL0;
        out.Tau[j] = o.results.Tau;
        out.Sigma_N0[j] = o.results.Sigma_N0;
        out.Total_Sigma[j] = o.results.Total_Sigma;
        out.Z1[j] = o.Z1;
        out.status[j] = static_cast<std::uint8_t>(o.status);
        if (o.status == ScenarioStatus::cosh_out_of_range) [[unlikely]] {
            out.cosh_step[j] = static_cast<std::int32_t>(o.cosh_step);
            out.cosh_argument[j] = o.cosh_argument;
        }
    }
    void put_lane(std::size_t j, const LaneBlock& b, std::size_t p) const noexcept {
        out.PSA_Ref[j] = b.PSA_Ref[p];
        out.PSA[j] = b.PSA[p];
        out.NL0[j] = b.NL0[p];
        out.Tau[j] = b.Tau[p];
        out.Sigma_N0[j] = b.Sigma_N0[p];
        out.Total_Sigma[j] = b.Total_Sigma[p];
        out.Z1[j] = b.Z1_used[p];
        out.status[j] = static_cast<std::uint8_t>(ScenarioStatus::ok);
    }
};

struct Kernel {
    VectorKernel run;
    std::size_t lanes;
};

// One block of at most vector_block records. The outcomes are written in
// the records' order: stores scattered over the block by row would each wait
// for their line where the outcomes are not in the cache.
template <class Sink>
void evaluate_block(Kernel kernel, const ModelConstants& k, const BlockColumns& in, const Sink& out,
                    std::size_t count, LaneBlock& b, const VectorChecks& checks, NanInputs nan,
                    const PeriodRows& rows, BatchTally& tally) noexcept {
    std::uint8_t row_of[vector_block];
    vector_candidates(in, count, row_of);
    const float* PERIOD = in.value[field(&ScenarioRecord::PERIOD)];
    // Within a row, the lanes in four kinds: on the hanging wall or not,
    // asking for the default Z1 or not. A vector whose lanes are all of
    // one kind skips the other kinds' maths (the kernel's own tests, taken
    // per vector); the kinds go in an order where neighbours differ in one
    // test, so a vector across two computes one part more.
    const float* R_x = in.value[field(&ScenarioRecord::R_x)];
    const float* Z1 = in.value[field(&ScenarioRecord::Z1)];
    std::uint8_t kind_of[vector_block];
    std::size_t in_kind[coef_rows + 1][lane_kinds] = {};
    for (std::size_t j = 0; j < count; ++j) {
        // Row 0, the record step's, for a period off the table.
        if (row_of[j] != 0) row_of[j] = static_cast<std::uint8_t>(rows(PERIOD[j]));
        kind_of[j] = lane_kind(!(R_x[j] < 0.0f), asks_default_z1(Z1[j]));
        ++in_kind[row_of[j]][kind_of[j]];
    }
    // Each row's group starts on a whole vector.
    std::size_t first[coef_rows + 1], filled[coef_rows + 1], next[coef_rows + 1][lane_kinds];
    std::size_t p = 0;
    for (std::int32_t row = 1; row <= coef_rows; ++row) {
        first[row] = p;
        for (std::size_t kind = 0; kind < lane_kinds; ++kind) {
            next[row][kind] = p;
            p += in_kind[row][kind];
        }
        filled[row] = p;
        p = (p + kernel.lanes - 1) / kernel.lanes * kernel.lanes;
    }
    std::uint16_t lane_of[vector_block];
    for (std::size_t j = 0; j < count; ++j) {
        if (row_of[j] == 0) continue;
        const std::size_t q = next[row_of[j]][kind_of[j]]++;
        lane_of[j] = static_cast<std::uint16_t>(q);
        put_lane(b, q, in, j);
    }
    for (std::int32_t row = 1; row <= coef_rows; ++row) {
        if (filled[row] == first[row]) continue;
        // The padding repeats the last lane, of the kind of its neighbours.
        const std::size_t end = (filled[row] + kernel.lanes - 1) / kernel.lanes * kernel.lanes;
        for (std::size_t q = filled[row]; q < end; ++q) b.copy_lane(q, filled[row] - 1);
        kernel.run(k, k.row[row - 1], b, first[row], end, checks);
    }
    std::size_t kept = 0;  // counted here: the outcomes' stores may alias the caller's tally
    for (std::size_t j = 0; j < count; ++j) {
        if (row_of[j] != 0 && !b.to_scalar[lane_of[j]]) {
            out.put_lane(j, b, lane_of[j]);
            ++kept;
        } else {
            out.put(j, evaluate_scenario(in.record(j), nan));
        }
    }
    tally.vector += kept;
    tally.scalar += count - kept;
}

Kernel kernel_for(KernelPath path) noexcept {
    switch (path) {
        case KernelPath::avx512: return {vector_kernel(path), 8};
        case KernelPath::avx2: return {vector_kernel(path), 4};
        case KernelPath::scalar: break;
    }
    return {nullptr, 1};
}

}  // namespace

VectorKernel vector_kernel(KernelPath path) noexcept {
#if ORVIKA_VECTOR_KERNELS
    if (path == KernelPath::avx512) return model_lanes_avx512;
    if (path == KernelPath::avx2) return model_lanes_avx2;
#endif
    (void)path;
    return nullptr;
}

bool kernel_path_available(KernelPath path) noexcept {
#if ORVIKA_VECTOR_KERNELS
    switch (path) {
        case KernelPath::avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                   __builtin_cpu_supports("avx512vl");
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

// A block's columns and its lanes: on the heap, as a thread's stack (the
// page's WebAssembly stack above all) may be smaller than that.
struct BatchWorkspace {
    BlockColumns columns;
    LaneBlock lanes;
};

void FreeBatchWorkspace::operator()(BatchWorkspace* w) const noexcept { delete w; }

BatchWorkspaceHandle make_batch_workspace() noexcept {
    return BatchWorkspaceHandle(new (std::nothrow) BatchWorkspace);
}

namespace {

// The blocks on a vector kernel; make(start) gives the source and the sink
// of the block from scenario `start`. False, and nothing done, where there
// is no workspace and none can be had: the caller then takes the record step.
template <class Make>
bool vector_blocks(Kernel kernel, std::size_t n, const VectorChecks& checks, NanInputs nan, BatchTally& tally,
                   BatchWorkspace* given, Make make) noexcept {
    BatchWorkspaceHandle made;
    if (given == nullptr) {
        made = make_batch_workspace();
        if (made == nullptr) return false;
    }
    BatchWorkspace& work = given != nullptr ? *given : *made;
    const ModelConstants& k = model_constants();
    const PeriodRows& rows = period_rows();
    for (std::size_t start = 0; start < n; start += vector_block) {
        const std::size_t count = std::min(vector_block, n - start);
        const auto [in, out] = make(start);
        in.read_block(work.columns, count);
        evaluate_block(kernel, k, work.columns, out, count, work.lanes, checks, nan, rows, tally);
    }
    return true;
}

}  // namespace

BatchTally evaluate_scenarios_on(KernelPath path, std::span<const ScenarioRecord> in,
                                 std::span<ScenarioOutcome> out, const VectorChecks& checks, NanInputs nan,
                                 BatchWorkspace* workspace) noexcept {
    const std::size_t n = in.size() < out.size() ? in.size() : out.size();
    BatchTally tally;
    const Kernel kernel = kernel_for(path);
    const bool vector = kernel.run != nullptr && vector_blocks(kernel, n, checks, nan, tally, workspace, [&](std::size_t start) {
        return std::pair{RecordSource{in.data() + start}, OutcomeSink{out.data() + start}};
    });
    if (!vector) {
        for (std::size_t i = 0; i < n; ++i) out[i] = evaluate_scenario(in[i], nan);
        tally.scalar = n;
    }
    return tally;
}

BatchTally evaluate_scenario_columns_on(KernelPath path, const ScenarioColumns& in, std::size_t n,
                                        const ScenarioOutcomeColumns& out, const VectorChecks& checks,
                                        NanInputs nan, BatchWorkspace* workspace) noexcept {
    BatchTally tally;
    const Kernel kernel = kernel_for(path);
    const bool vector = kernel.run != nullptr && vector_blocks(kernel, n, checks, nan, tally, workspace, [&](std::size_t start) {
        return std::pair{ColumnSource{in, start}, ColumnSink{out, start}};
    });
    if (!vector) {
        const ColumnSource source{in, 0};
        const ColumnSink sink{out, 0};
        for (std::size_t i = 0; i < n; ++i) sink.put(i, evaluate_scenario(source[i], nan));
        tally.scalar = n;
    }
    return tally;
}

void evaluate_scenario_columns(const ScenarioColumns& in, std::size_t n, const ScenarioOutcomeColumns& out,
                               BatchWorkspace* workspace) noexcept {
    evaluate_scenario_columns_on(fastest_kernel_path(), in, n, out, {}, NanInputs::missing, workspace);
}

void evaluate_scenarios(std::span<const ScenarioRecord> in, std::span<ScenarioOutcome> out) noexcept {
    evaluate_scenarios_on(fastest_kernel_path(), in, out);
}

}  // namespace orvika

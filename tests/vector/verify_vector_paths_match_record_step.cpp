// Each vector path this CPU has against the record step, bit for bit, on ten
// million generated scenarios per path in batches of every size, and the
// public batch API (whichever path it takes) on a million more.

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include <orvika/scenario.hpp>

#include "core/vector_batch.hpp"
#include "tests/vector/scenario_mix.hpp"

namespace orvika {
namespace {

using test::Mix;

struct Comparison {
    std::size_t records = 0, mismatches = 0;
    BatchTally tally;
    ScenarioRecord first_mismatch{};
};

// Batches of 1 to 70,000 records, so blocks, rows and vectors end anywhere.
template <class Batch>
Comparison compare(std::uint64_t seed, std::size_t total, Batch batch) {
    Mix g{seed};
    Comparison c;
    std::vector<ScenarioOutcome> got, want;
    while (c.records < total) {
        const std::size_t n = g.chance(0.1) ? 1 + g.below(40) : 1 + g.below(70000);
        const std::vector<ScenarioRecord> in = test::scenarios(g, n);
        got.assign(n, ScenarioOutcome{});
        want.resize(n);
        batch(in, got, c.tally);
        for (std::size_t i = 0; i < n; ++i) {
            want[i] = evaluate_scenario(in[i]);
            if (!test::same_bits(got[i], want[i]) && c.mismatches++ == 0) c.first_mismatch = in[i];
        }
        c.records += n;
    }
    return c;
}

std::string describe(const ScenarioRecord& r) {
    char text[400];
    std::snprintf(text, sizeof text,
                  "PERIOD %a M %a F_RV %a F_NM %a Z_TOR %a DIP %a V_S30 %a F_VS %a Z1 %a R_Rup %a R_JB %a R_x %a",
                  double(r.PERIOD), double(r.M), double(r.F_RV), double(r.F_NM), double(r.Z_TOR), double(r.DIP),
                  double(r.V_S30), double(r.F_VS), double(r.Z1), double(r.R_Rup), double(r.R_JB), double(r.R_x));
    return text;
}

class VectorPath : public testing::TestWithParam<KernelPath> {};

TEST_P(VectorPath, verify_ten_million_scenarios_give_the_record_steps_bits) {
    const KernelPath path = GetParam();
    if (!kernel_path_available(path)) GTEST_SKIP() << "this CPU lacks the path";
    const Comparison c = compare(0x5eed0000u + static_cast<unsigned>(path), 10'000'000,
                                 [path](const std::vector<ScenarioRecord>& in, std::vector<ScenarioOutcome>& out,
                                        BatchTally& tally) {
                                     const BatchTally t = evaluate_scenarios_on(path, in, out);
                                     tally.vector += t.vector;
                                     tally.scalar += t.scalar;
                                 });
    EXPECT_EQ(c.mismatches, 0u) << "first: " << describe(c.first_mismatch);
    EXPECT_EQ(c.tally.vector + c.tally.scalar, c.records);
    // The vector kernel did the work: the scalar path took the unusual and
    // hostile records (about a sixth of this mix) and the lanes the checks
    // sent it (about 0.1 % of ordinary ones).
    EXPECT_GT(c.tally.vector, c.records * 3 / 4);
    std::printf("%zu records: %zu through the vector kernel, %zu through the record step\n", c.records,
                c.tally.vector, c.tally.scalar);
}

INSTANTIATE_TEST_SUITE_P(paths, VectorPath, testing::Values(KernelPath::avx512, KernelPath::avx2),
                         [](const testing::TestParamInfo<KernelPath>& p) {
                             return p.param == KernelPath::avx512 ? std::string("avx512") : std::string("avx2");
                         });

TEST(BatchApi, verify_evaluate_scenarios_gives_the_record_steps_bits) {
    const Comparison c = compare(0xba7c4u, 1'000'000,
                                 [](const std::vector<ScenarioRecord>& in, std::vector<ScenarioOutcome>& out,
                                    BatchTally&) { evaluate_scenarios(in, out); });
    EXPECT_EQ(c.mismatches, 0u) << "first: " << describe(c.first_mismatch);
}

}  // namespace
}  // namespace orvika

// The threaded batch gives every scenario the same bits, Z1 and status as one
// thread, however the scenarios are sliced: threads that divide the count and
// threads that do not, more threads than scenarios, and no scenarios at all.
// The output beyond the input is never written.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include <orvika/scenario.hpp>

namespace {

using orvika::ScenarioOutcome;
using orvika::ScenarioRecord;

// Every period of the table and a few that are not in it or out of range,
// both flags, faults that fail the checks, default Z1 and a cosh out of range.
std::vector<ScenarioRecord> varied(std::size_t count) {
    constexpr std::array<float, 28> periods = {-1,   -2,   0.01f, 0.02f, 0.03f, 0.04f, 0.05f,
                                               0.075f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.4f,
                                               0.5f, 0.75f, 1,    1.5f,  2,     3,     4,
                                               5,    7.5f, 10,   0.33f, 12,    -3,    0};
    std::vector<ScenarioRecord> list(count);
    for (std::size_t i = 0; i < count; ++i) {
        const float f = static_cast<float>(i);
        ScenarioRecord& r = list[i];
        r.PERIOD = periods[i % periods.size()];
        r.M = 4.5f + static_cast<float>(i % 37) * 0.1f;
        r.F_RV = static_cast<float>(i % 3 == 1);
        r.F_NM = static_cast<float>(i % 3 == 2 || i % 101 == 1);
        r.Z_TOR = static_cast<float>(i % 11);
        r.DIP = 30.0f + static_cast<float>(i % 61);
        r.V_S30 = 180.0f + f * 1.7f;
        r.F_VS = static_cast<float>(i % 2);
        r.Z1 = i % 4 == 0 ? -999.0f : (i % 97 == 5 ? 20000.0f : 10.0f + f);
        r.R_Rup = 12.0f + static_cast<float>(i % 250);
        r.R_JB = i % 89 == 3 ? r.R_Rup + 1 : r.R_Rup * 0.5f;
        r.R_x = static_cast<float>(static_cast<int>(i % 41) - 20);
        if (i % 83 == 7) r.Z_TOR = r.R_Rup + 2;
    }
    return list;
}

void expect_same(const ScenarioOutcome& a, const ScenarioOutcome& b, std::size_t i) {
    const auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
    EXPECT_EQ(a.status, b.status) << i;
    EXPECT_EQ(bits(a.Z1), bits(b.Z1)) << i;
    EXPECT_EQ(bits(a.results.PSA_Ref), bits(b.results.PSA_Ref)) << i;
    EXPECT_EQ(bits(a.results.PSA), bits(b.results.PSA)) << i;
    EXPECT_EQ(bits(a.results.NL0), bits(b.results.NL0)) << i;
    EXPECT_EQ(bits(a.results.Tau), bits(b.results.Tau)) << i;
    EXPECT_EQ(bits(a.results.Sigma_N0), bits(b.results.Sigma_N0)) << i;
    EXPECT_EQ(bits(a.results.Total_Sigma), bits(b.results.Total_Sigma)) << i;
    EXPECT_EQ(a.cosh_step, b.cosh_step) << i;
    EXPECT_EQ(bits(a.cosh_argument), bits(b.cosh_argument)) << i;
}

// A marker in the output's spare entry: a thread writing past its slice
// would overwrite it.
ScenarioOutcome marker() {
    ScenarioOutcome o;
    o.Z1 = 12345.0f;
    return o;
}

void check(std::size_t count, unsigned threads) {
    SCOPED_TRACE(testing::Message() << count << " scenarios, " << threads << " threads");
    const std::vector<ScenarioRecord> in = varied(count);
    std::vector<ScenarioOutcome> one(count);
    orvika::evaluate_scenarios(in, one);
    std::vector<ScenarioOutcome> many(count + 1, marker());
    orvika::evaluate_scenarios(in, many, threads);
    for (std::size_t i = 0; i < count; ++i) {
        expect_same(many[i], one[i], i);
        expect_same(one[i], orvika::evaluate_scenario(in[i]), i);
    }
    EXPECT_EQ(many[count].Z1, 12345.0f);
}

TEST(ScenarioBatchThreads, SameBitsAsOneThread) {
    for (const unsigned threads : {1u, 2u, 3u, 7u, 16u, 0u}) check(3001, threads);
}

TEST(ScenarioBatchThreads, MoreThreadsThanScenarios) {
    check(5, 16);
    check(1, 7);
}

TEST(ScenarioBatchThreads, NoScenarios) {
    check(0, 1);
    check(0, 16);
    std::vector<ScenarioOutcome> out(1, marker());
    orvika::evaluate_scenarios({}, out, 8);
    EXPECT_EQ(out[0].Z1, 12345.0f);
}

TEST(ScenarioBatchThreads, TheMixHoldsEveryStatus) {
    const std::vector<ScenarioRecord> in = varied(3001);
    std::vector<ScenarioOutcome> out(in.size());
    orvika::evaluate_scenarios(in, out);
    std::array<int, 7> seen{};
    for (const ScenarioOutcome& o : out) ++seen[static_cast<std::size_t>(o.status)];
    for (std::size_t s = 0; s < seen.size(); ++s) EXPECT_GT(seen[s], 0) << "status " << s;
}

}  // namespace

// The batch over columns against the record step, bit for bit, on every
// path this CPU has: the columns laid out as callers lay them (contiguous,
// interleaved as records, reversed, one value for all), unaligned too, and
// the cosh fields left alone where the status is not cosh_out_of_range.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include <orvika/scenario.hpp>

#include "core/vector_batch.hpp"
#include "tests/vector/scenario_mix.hpp"

namespace orvika {
namespace {

using test::Mix;

enum class Layout { contiguous, interleaved, reversed, unaligned, one_for_all };

// The scenarios' values column by column in `layout` (one_for_all: every
// column but M and R_Rup gives scenario 0's value to all), and the records
// the columns stand for.
struct Laid {
    std::vector<char> bytes;
    ScenarioColumns columns;
    std::vector<ScenarioRecord> records;
};

Laid lay_out(const std::vector<ScenarioRecord>& list, Layout layout) {
    const std::size_t n = list.size(), w = sizeof(float), fields = record_field_count;
    Laid l;
    l.records = list;
    l.bytes.assign(n * fields * w + 1, 0);
    char* base = l.bytes.data() + (layout == Layout::unaligned ? 1 : 0);
    for (std::size_t k = 0; k < fields; ++k) {
        const auto member = record_fields[k].member;
        const bool broadcast = layout == Layout::one_for_all && k != 1 && k != 9;
        for (std::size_t i = 0; i < n; ++i) {
            if (broadcast) l.records[i].*member = list[0].*member;
            const float v = l.records[i].*member;
            std::size_t at = 0;
            switch (layout) {
                case Layout::interleaved: at = (i * fields + k) * w; break;
                case Layout::reversed: at = (k * n + (n - 1 - i)) * w; break;
                default: at = (k * n + i) * w; break;
            }
            std::memcpy(base + at, &v, w);
        }
        switch (layout) {
            case Layout::interleaved: l.columns[k] = {base + k * w, static_cast<std::ptrdiff_t>(fields * w)}; break;
            case Layout::reversed: l.columns[k] = {base + (k * n + n - 1) * w, -static_cast<std::ptrdiff_t>(w)}; break;
            default: l.columns[k] = {base + k * n * w, broadcast ? 0 : static_cast<std::ptrdiff_t>(w)}; break;
        }
    }
    return l;
}

struct Outcomes {
    std::vector<float> PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma, Z1, cosh_argument;
    std::vector<std::uint8_t> status;
    std::vector<std::int32_t> cosh_step;
    explicit Outcomes(std::size_t n)
        : PSA_Ref(n), PSA(n), NL0(n), Tau(n), Sigma_N0(n), Total_Sigma(n), Z1(n), cosh_argument(n, -7.0f),
          status(n, 255), cosh_step(n, -7) {}
    ScenarioOutcomeColumns columns() {
        return {PSA_Ref.data(), PSA.data(), NL0.data(), Tau.data(), Sigma_N0.data(), Total_Sigma.data(),
                Z1.data(), status.data(), cosh_step.data(), cosh_argument.data()};
    }
    // Outcome i as the record step gives one; the cosh fields as written.
    ScenarioOutcome at(std::size_t i) const {
        ScenarioOutcome o;
        o.results = {PSA_Ref[i], PSA[i], NL0[i], Tau[i], Sigma_N0[i], Total_Sigma[i]};
        o.Z1 = Z1[i];
        o.status = static_cast<ScenarioStatus>(status[i]);
        o.cosh_step = static_cast<ModelStep>(cosh_step[i]);
        o.cosh_argument = cosh_argument[i];
        return o;
    }
};

// What the columns must hold for scenario i: the record step's outcome, the
// cosh fields untouched (-7) unless the status is cosh_out_of_range.
ScenarioOutcome wanted(const ScenarioRecord& r) {
    ScenarioOutcome o = evaluate_scenario(r);
    if (o.status != ScenarioStatus::cosh_out_of_range) {
        o.cosh_step = static_cast<ModelStep>(-7);
        o.cosh_argument = -7.0f;
    }
    return o;
}

class ColumnBatch : public testing::TestWithParam<KernelPath> {};

TEST_P(ColumnBatch, verify_every_layout_gives_the_record_steps_bits) {
    const KernelPath path = GetParam();
    if (!kernel_path_available(path)) GTEST_SKIP() << "this CPU lacks the path";
    Mix g{0xc01u + static_cast<unsigned>(path)};
    std::size_t records = 0, mismatches = 0, vector = 0;
    const Layout layouts[] = {Layout::contiguous, Layout::interleaved, Layout::reversed, Layout::unaligned,
                              Layout::one_for_all};
    while (records < 3'000'000) {
        for (const Layout layout : layouts) {
            const std::size_t n = g.chance(0.2) ? 1 + g.below(40) : 1 + g.below(20000);
            const Laid l = lay_out(test::scenarios(g, n), layout);
            Outcomes got(n);
            vector += evaluate_scenario_columns_on(path, l.columns, n, got.columns()).vector;
            for (std::size_t i = 0; i < n; ++i) {
                if (!test::same_bits(got.at(i), wanted(l.records[i])) && mismatches++ == 0) {
                    ADD_FAILURE() << "layout " << static_cast<int>(layout) << ", scenario " << i << " of " << n;
                }
            }
            records += n;
        }
    }
    EXPECT_EQ(mismatches, 0u);
    if (path != KernelPath::scalar) {
        EXPECT_GT(vector, records / 2);  // the kernel did the work
    }
}

INSTANTIATE_TEST_SUITE_P(paths, ColumnBatch,
                         testing::Values(KernelPath::scalar, KernelPath::avx2, KernelPath::avx512),
                         [](const testing::TestParamInfo<KernelPath>& p) {
                             return p.param == KernelPath::avx512 ? std::string("avx512")
                                    : p.param == KernelPath::avx2 ? std::string("avx2")
                                                                  : std::string("scalar");
                         });

}  // namespace
}  // namespace orvika

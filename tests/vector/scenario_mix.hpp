#pragma once
// Scenarios for comparing the batch paths with the record step: every row,
// the ranges users give, and the places where a path could go wrong (clamp
// bounds, DIP 90, cosh arguments at their limit, the default Z1, hostile
// magnitudes, NaN and infinities in any field), from a seed.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <orvika/record.hpp>

#include "model/coefficient_table.hpp"

namespace orvika::test {

struct Mix {
    std::uint64_t state;

    std::uint64_t next() noexcept {  // splitmix64
        std::uint64_t z = (state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
    double unit() noexcept { return static_cast<double>(next() >> 11) * 0x1p-53; }
    float uniform(double lo, double hi) noexcept { return static_cast<float>(lo + (hi - lo) * unit()); }
    bool chance(double p) noexcept { return unit() < p; }
    std::uint32_t below(std::uint32_t n) noexcept { return static_cast<std::uint32_t>(next() % n); }
    // x moved by a few float steps either way.
    float near(float x) noexcept {
        const int steps = static_cast<int>(below(9)) - 4;
        for (int s = 0; s < steps; ++s) x = std::nextafter(x, std::numeric_limits<float>::infinity());
        for (int s = 0; s > steps; --s) x = std::nextafter(x, -std::numeric_limits<float>::infinity());
        return x;
    }
};

inline float hostile(Mix& g) {
    constexpr float values[] = {0.0f, -0.0f, 1e-30f, -1e-30f, 1e30f, -1e30f, 3.4e38f, -3.4e38f,
                                1e-45f, -50.0f, 200.0f, 1e6f, -1e6f};
    return values[g.below(sizeof values / sizeof values[0])];
}

inline float unusual(Mix& g) {
    constexpr float values[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    return values[g.below(4)];
}

inline ScenarioRecord scenario(Mix& g, bool hostile_values = true) {
    ScenarioRecord r;
    const std::int32_t row = static_cast<std::int32_t>(g.below(coef_rows)) + 1;
    r.PERIOD = coefficient(column::period, row);
    auto c = [row](int k) { return static_cast<double>(coefficient(k, row)); };
    r.M = g.uniform(3.0, 8.5);
    r.Z_TOR = g.uniform(0.0, 15.0);
    r.R_Rup = g.uniform(static_cast<double>(r.Z_TOR), 300.0);
    r.R_JB = g.chance(0.2) ? 0.0f : g.uniform(0.0, static_cast<double>(r.R_Rup));
    r.R_x = g.chance(0.1) ? 0.0f : g.uniform(-100.0, 150.0);
    r.DIP = g.chance(0.25) ? 90.0f : g.uniform(10.0, 90.0);
    r.V_S30 = g.chance(0.05) ? 1130.0f : g.uniform(150.0, 1600.0);
    r.F_VS = static_cast<float>(g.below(2));
    const std::uint32_t style = g.below(4);
    r.F_RV = style == 1 ? 1.0f : style == 3 ? 0.5f : 0.0f;
    r.F_NM = style == 2 ? 1.0f : style == 3 ? 0.5f : 0.0f;
    const std::uint32_t depth = g.below(8);
    r.Z1 = depth < 3 ? -999.0f : depth == 3 ? g.uniform(0.0, 400.0) : g.uniform(0.0, 3000.0);
    if (!hostile_values) return r;

    // The edges, one or two per scenario where they fall.
    switch (g.below(16)) {
        case 0: r.Z1 = g.near(static_cast<float>(c(column::deep_z1))); break;
        case 1: r.Z1 = g.near(g.chance(0.5) ? 15.0f : 315.0f); break;
        case 2:  // the deep-sediment cosh at its limit
            r.Z1 = g.near(static_cast<float>(c(column::deep_z1) + 89.415 / c(column::deep_rate)));
            break;
        case 3: r.M = g.near(static_cast<float>(c(column::atten_mag) + 89.415)); break;
        case 4:
            r.M = g.near(static_cast<float>(c(column::near_mag) + 89.415 / c(column::near_rate)));
            break;
        case 5: r.V_S30 = g.near(1130.0f); break;
        case 6: r.Z1 = g.chance(0.5) ? -1e4f : g.near(-999.0f); break;
        case 7: r.M = g.uniform(-60.0, 3.0); break;
        case 8: r.DIP = g.near(90.0f); break;
        case 9: r.R_x = g.chance(0.5) ? -0.0f : g.uniform(-1e-3, 1e-3); break;
        default: break;
    }
    // A hostile or unusual value in one field now and then, a period off the table.
    if (g.chance(0.03)) {
        const std::size_t k = g.below(static_cast<std::uint32_t>(record_field_count));
        r.*record_fields[k].member = g.chance(0.5) ? hostile(g) : unusual(g);
    }
    if (g.chance(0.005)) r.PERIOD = g.uniform(-3.0, 11.0);
    if (g.chance(0.005)) r.R_JB = r.R_Rup + 1.0f;
    return r;
}

inline std::vector<ScenarioRecord> scenarios(Mix& g, std::size_t n, bool hostile_values = true) {
    std::vector<ScenarioRecord> list(n);
    for (ScenarioRecord& r : list) r = scenario(g, hostile_values);
    return list;
}

// Whether two outcomes are the same bits, field by field (the padding aside).
inline bool same_bits(const ScenarioOutcome& a, const ScenarioOutcome& b) {
    auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
    return bits(a.results.PSA_Ref) == bits(b.results.PSA_Ref) && bits(a.results.PSA) == bits(b.results.PSA) &&
           bits(a.results.NL0) == bits(b.results.NL0) && bits(a.results.Tau) == bits(b.results.Tau) &&
           bits(a.results.Sigma_N0) == bits(b.results.Sigma_N0) &&
           bits(a.results.Total_Sigma) == bits(b.results.Total_Sigma) && bits(a.Z1) == bits(b.Z1) &&
           a.status == b.status && a.cosh_step == b.cosh_step && bits(a.cosh_argument) == bits(b.cosh_argument);
}

}  // namespace orvika::test

#pragma once
// Scenario records for the model's benchmarks, the same on every run (a fixed
// seed), and the model's inputs the driver makes from them.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include <orvika/scenario.hpp>
#include "core/scenario_checks.hpp"
#include "model/coefficient_table.hpp"
#include <orvika/model.hpp>

namespace orvika::bench {

// Accepted records over every row, in the order a scenario file would bring
// them: R_JB <= R_Rup, R_Rup >= Z_TOR, at most one style flag; a third ask for
// the default Z1.
inline std::vector<orvika::ScenarioRecord> make_records(std::size_t count) {
    std::mt19937 rng(20260102);
    auto u = [&rng](double lo, double hi) {
        return static_cast<float>(std::uniform_real_distribution<double>(lo, hi)(rng));
    };
    std::vector<orvika::ScenarioRecord> list(count);
    for (std::size_t i = 0; i < count; ++i) {
        orvika::ScenarioRecord& r = list[i];
        const auto row = static_cast<std::int32_t>(i % 24) + 1;
        r.PERIOD = orvika::coefficient(orvika::column::period, row);
        r.M = u(4.5, 8);
        r.Z_TOR = u(0, 15);
        r.R_Rup = u(r.Z_TOR, 300);
        r.R_JB = u(0, r.R_Rup);
        r.R_x = u(-r.R_Rup, r.R_Rup);
        r.V_S30 = u(150, 1500);
        r.F_VS = static_cast<float>(i % 2);
        r.Z1 = i % 3 == 0 ? -999.0f : u(0, 2000);
        r.DIP = i % 4 == 0 ? 90.0f : u(10, 90);
        r.F_RV = static_cast<float>(i % 3 == 1);
        r.F_NM = static_cast<float>(i % 3 == 2);
    }
    return list;
}

// The model's inputs as the driver makes them from each record.
inline std::vector<orvika::ModelInputs> prepared(const std::vector<orvika::ScenarioRecord>& records) {
    std::vector<orvika::ModelInputs> list;
    for (const orvika::ScenarioRecord& r : records) {
        orvika::ScenarioRecord s = r;
        orvika::default_z1(s);
        list.push_back({orvika::find_period(s.PERIOD), s.M, s.R_Rup, s.R_JB, s.R_x, s.V_S30,
                        orvika::F_VS0_for(s.F_VS), s.F_VS, s.Z1, s.DIP, s.Z_TOR, s.F_RV, s.F_NM});
    }
    return list;
}

// The six results kept from the optimiser, so a call is not dropped.
inline void keep(float& PSA_Ref, float& PSA, float& NL0, float& Tau, float& Sigma_N0,
                 float& Total_Sigma) {
    benchmark::DoNotOptimize(PSA_Ref);
    benchmark::DoNotOptimize(PSA);
    benchmark::DoNotOptimize(NL0);
    benchmark::DoNotOptimize(Tau);
    benchmark::DoNotOptimize(Sigma_N0);
    benchmark::DoNotOptimize(Total_Sigma);
}

}  // namespace orvika::bench

#pragma once
// The tests and the completion of a record between its read and the model,
// as pure functions of the record, in the order the record step runs them:
// the period range, the period's row, F_VS0, the three consistency checks,
// then the default Z1. The record step turns them into a status; the program
// writes the messages and ends the run.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include <orvika/period.hpp>
#include <orvika/record.hpp>

#include "base/default_depth.hpp"

namespace orvika {

// A PERIOD below -2 or above 10 ends the scenario file: the driver goes back
// to its first prompt without a word. A NaN does not. Both comparisons are
// made, with no branch between, so that a loop of it over many records takes
// vectors of them (the batch's preparation), as the checks below do.
constexpr bool ends_scenario_file(float PERIOD) noexcept {
    return (PERIOD < -2.0f) | (PERIOD > 10.0f);
}

// The period's row: find_period (<orvika/period.hpp>).

// 1.0 when F_VS compares equal to zero (minus zero too), else 0.0 (NaN too).
float F_VS0_for(float F_VS) noexcept;

// The three consistency checks, each true where it fails. A NaN fails none.
// The flags are summed in double so that 0.5 + 0.5 is exactly 1 and passes.
constexpr bool fault_flags_above_one(float F_RV, float F_NM) noexcept {
    return static_cast<double>(F_RV) + static_cast<double>(F_NM) > 1.0;
}
constexpr bool r_jb_above_r_rup(float R_JB, float R_Rup) noexcept { return R_JB > R_Rup; }
constexpr bool r_rup_below_z_tor(float R_Rup, float Z_TOR) noexcept { return R_Rup < Z_TOR; }

// The screening of a record before the model: each test with the status it
// gives where it holds, in the order the record step runs them, which is the
// order of the statuses' numbers. The period's row has no test of its own
// here (null): find_period gives it, 0 where PERIOD is not in the table.
// The record step stops at the first test that holds; the batch's vector
// screening takes a record only where none does.
struct ScreeningTest {
    ScenarioStatus status;
    bool (*holds)(const ScenarioRecord&) noexcept;
};

inline constexpr std::array<ScreeningTest, 5> screening{{
    {ScenarioStatus::period_out_of_range,
     [](const ScenarioRecord& s) noexcept { return ends_scenario_file(s.PERIOD); }},
    {ScenarioStatus::period_not_in_table, nullptr},
    {ScenarioStatus::fault_flags_above_one,
     [](const ScenarioRecord& s) noexcept { return fault_flags_above_one(s.F_RV, s.F_NM); }},
    {ScenarioStatus::r_jb_above_r_rup,
     [](const ScenarioRecord& s) noexcept { return r_jb_above_r_rup(s.R_JB, s.R_Rup); }},
    {ScenarioStatus::r_rup_below_z_tor,
     [](const ScenarioRecord& s) noexcept { return r_rup_below_z_tor(s.R_Rup, s.Z_TOR); }},
}};

namespace screening_order {
constexpr bool in_status_order() {
    for (std::size_t i = 0; i < screening.size(); ++i) {
        if (static_cast<std::size_t>(screening[i].status) != i + 1) return false;
    }
    return true;
}
}  // namespace screening_order
static_assert(screening_order::in_status_order());

// f(test) for each test of the table in its order while f gives true; each
// test's function is a constant there, so it is inlined.
template <class F>
[[gnu::always_inline]] constexpr void for_each_screening_test(F&& f) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (f(std::integral_constant<std::size_t, I>{}) && ...);
    }(std::make_index_sequence<screening.size()>{});
}

// The first test of the table that holds, with the period's row found once
// the range has passed (into PeriodIndex, 0 until then); ok when none holds.
[[gnu::always_inline]] inline ScenarioStatus first_screening_status(const ScenarioRecord& r,
                                                                    std::int32_t& PeriodIndex) noexcept {
    ScenarioStatus status = ScenarioStatus::ok;
    PeriodIndex = 0;
    for_each_screening_test([&](auto i) {
        constexpr ScreeningTest test = screening[i];
        bool held;
        if constexpr (test.holds == nullptr) {
            PeriodIndex = find_period(r.PERIOD);
            held = PeriodIndex == 0;
        } else {
            held = test.holds(r);
        }
        if (held) status = test.status;
        return !held;
    });
    return status;
}

// Whether no test of the table with a function holds, every test made with
// no branch between, so that a loop of it over many records takes vectors
// of them (the batch's screening; the period's row is its next step).
[[gnu::always_inline]] constexpr bool passes_screening_tests(const ScenarioRecord& r) noexcept {
    bool any = false;
    for_each_screening_test([&](auto i) {
        constexpr ScreeningTest test = screening[i];
        if constexpr (test.holds != nullptr) any |= test.holds(r);
        return true;
    });
    return !any;
}

// The first consistency check that fails (the table's last three tests):
// fault_flags_above_one, r_jb_above_r_rup or r_rup_below_z_tor; ok when all
// pass.
inline ScenarioStatus first_failed_check(const ScenarioRecord& s) noexcept {
    ScenarioStatus status = ScenarioStatus::ok;
    for_each_screening_test([&](auto i) {
        constexpr ScreeningTest test = screening[i];
        if constexpr (test.status >= ScenarioStatus::fault_flags_above_one) {
            if (test.holds(s)) {
                status = test.status;
                return false;
            }
        }
        return true;
    });
    return status;
}

// The console message of the first check that fails; empty when all pass.
std::string_view check_scenario(const ScenarioRecord& record) noexcept;

// The Z1 the model takes: the default depth for V_S30 where Z1 asks for it,
// else Z1 itself.
float z1_used(float Z1, float V_S30) noexcept;

// Replaces the record's Z1 by z1_used.
inline void default_z1(ScenarioRecord& record) noexcept { record.Z1 = z1_used(record.Z1, record.V_S30); }

}  // namespace orvika

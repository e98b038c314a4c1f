/*
 * Turns a port's lines into scenario records. Each read fills the fields of one store through
 * pointers, and read_scenario_file copies that store out before preparing it for the next read.
 * The collected records thus keep Z1 as the store held it after the read.
 */
#include "driver/scenario_file.hpp"

#include <array>

#include "driver/places.hpp"
#include "driver/scenario.hpp"
#include "driver/scenario_checks.hpp"
#include "textio/read_free_values.hpp"
#include "textio/read_text_line.hpp"

namespace orvika {

ReadResult skip_first_line(LinePort& port, const Place& place) {
    Text80 first_line;
    return read_text_line(port, first_line, place);
}

ReadResult read_record(LinePort& port, ScenarioRecord& s, const Place& place) {
    const std::array<float*, 12> targets = {&s.PERIOD, &s.M,     &s.F_RV, &s.F_NM,
                                            &s.Z_TOR,  &s.DIP,   &s.V_S30, &s.F_VS,
                                            &s.Z1,     &s.R_Rup, &s.R_JB, &s.R_x};
    return read_free_values(port, targets, place);
}

void keep_prepared_z1(ScenarioRecord& store) noexcept {
    // Written as a negation so that a NaN returns here too.
    if (!(store.Z1 <= -999.0f)) return;
    Scenario s{};
    s.V_S30 = store.V_S30;
    s.Z1 = store.Z1;
    default_z1(s);
    store.Z1 = s.Z1;
}

ScenarioFileRead read_scenario_file(LinePort& port, std::vector<ScenarioRecord>& records) {
    if (ReadResult r = skip_first_line(port, driver_place::first_line);
        r.status != ReadResult::Status::done) {
        return {r, driver_place::first_line};
    }
    ScenarioRecord store{};
    for (;;) {
        ReadResult r = read_record(port, store, driver_place::record);
        if (r.status == ReadResult::Status::error) return {r, driver_place::record};
        // Either stop is a normal finish, so a fresh result is returned instead of r; end_of_file
        // stays reserved for a file with no first line.
        if (r.status == ReadResult::Status::end_of_file || ends_scenario_file(store.PERIOD)) {
            return {ReadResult{}, driver_place::record};
        }
        // The copy comes before the default. If one record gives Z1 as -999 and the next leaves it
        // null, the first is kept with -999 and the second with the default for the first one's
        // V_S30.
        records.push_back(store);
        keep_prepared_z1(store);
    }
}

}  // namespace orvika

#include "core/scenario_file.hpp"

#include "core/places.hpp"
#include "core/scenario_checks.hpp"
#include "textio/read_free_values.hpp"
#include "textio/read_text_line.hpp"

namespace orvika {

ReadResult skip_first_line(LinePort& port, const Place& place) {
    Text80 first_line;
    return read_text_line(port, first_line, place);
}

ReadResult read_record(LinePort& port, ScenarioRecord& store, const Place& place) {
    return read_free_values(port, record_targets(store), place);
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
        if (r.status == ReadResult::Status::end_of_file) return {ReadResult{}, driver_place::record};
        if (ends_scenario_file(store.PERIOD)) return {ReadResult{}, driver_place::record, true, store.PERIOD};
        records.push_back(store);
        default_z1(store);
    }
}

}  // namespace orvika

#include "driver/plain_records.hpp"

#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "driver/places.hpp"
#include "driver/report_lines.hpp"
#include "driver/scenario_batch.hpp"
#include "driver/scenario_checks.hpp"
#include "runtime/unit.hpp"
#include "textio/read_free_values.hpp"
#include "textio/report_format.hpp"

namespace orvika {
namespace {

// One line as a port: the read gets it once, then the end of the input, so a
// record that would go on to the next line reads as end of file.
struct OneLinePort {
    LinePort port;
    std::string_view line;
    bool taken;
};

bool read_once(LinePort& port, std::string_view& line, const Place&) {
    OneLinePort& one = reinterpret_cast<OneLinePort&>(port);
    if (one.taken) return false;
    one.taken = true;
    line = one.line;
    return true;
}

[[noreturn]] void no_write(LinePort&, std::string_view, const Place&) { __builtin_trap(); }

// The chunk's result lines as a port: each line is built in place at the end
// of `results`, with no line end (the report's port adds its own).
struct ResultsPort {
    LinePort port;
    std::string* results;
};

char* reserve_result(LinePort& port, std::size_t n, const Place&) {
    std::string& results = *reinterpret_cast<ResultsPort&>(port).results;
    const std::size_t at = results.size();
    results.resize(at + n);
    return results.data() + at;
}

void commit_result(LinePort&, std::size_t, const Place&) {}

void append_result(LinePort& port, std::string_view line, const Place&) {
    reinterpret_cast<ResultsPort&>(port).results->append(line);
}

// A value no token reads as (a NaN, but not the one a NaN token gives): a
// target that still holds it after the read was not given a value.
constexpr std::uint32_t untouched = 0x7FC0A5A5u;

bool all_given(const std::array<float, 12>& values) {
    for (float v : values) {
        if (std::bit_cast<std::uint32_t>(v) == untouched) return false;
    }
    return true;
}

}  // namespace

void handle_plain_records(RecordChunk& chunk) {
    chunk.results.clear();
    chunk.plain_records = 0;
    chunk.plain_bytes = 0;
    // Every result line has the same width, and a plain record takes 24 bytes
    // of its line at the least, so this is room enough.
    chunk.results.reserve((chunk.lines.size() / 24 + 1) * result_line_width);
    ResultsPort out{{unit_number(Unit::report_file), nullptr, &append_result, &reserve_result,
                     &commit_result},
                    &chunk.results};

    std::array<float, 12> values;
    std::array<float*, 12> targets;
    for (std::size_t i = 0; i < 12; ++i) targets[i] = &values[i];

    const char* const first = chunk.lines.data();
    const char* const last = first + chunk.lines.size();
    const char* at = first;
    while (at != last) {
        // The line's content runs to its first CR or LF; the next line starts
        // after its LF.
        const char* lf = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(last - at)));
        const char* line_end = lf != nullptr ? lf : last;
        const char* cr = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(line_end - at)));
        OneLinePort in{{unit_number(Unit::scenario_file), &read_once, &no_write},
                       std::string_view(at, static_cast<std::size_t>((cr != nullptr ? cr : line_end) - at)),
                       false};
        values.fill(std::bit_cast<float>(untouched));
        const ReadResult read = read_free_values(in.port, targets, driver_place::record);
        if (read.status != ReadResult::Status::done || !all_given(values)) break;
        const ScenarioRecord record{values[0], values[1], values[2], values[3], values[4],  values[5],
                  values[6], values[7], values[8], values[9], values[10], values[11]};
        const ScenarioOutcome outcome = evaluate_scenario(record);
        if (outcome.status != ScenarioStatus::ok) break;
        const Scenario s{record.PERIOD, record.M,     record.F_RV, record.F_NM, record.Z_TOR,
                         record.DIP,    record.V_S30, record.F_VS, outcome.Z1,  record.R_Rup,
                         record.R_JB,   record.R_x,   F_VS0_for(record.F_VS)};
        write_result_line(out.port, s, outcome.results, driver_place::result_line);
        chunk.last.scenario = s;
        chunk.last.result = outcome.results;
        ++chunk.plain_records;
        at = lf != nullptr ? lf + 1 : last;
        chunk.plain_bytes = static_cast<std::size_t>(at - first);
    }
    if (chunk.plain_records != 0) chunk.last.PeriodIndex = find_period(chunk.last.scenario.PERIOD);
}

}  // namespace orvika

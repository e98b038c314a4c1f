#include "core/plain_records.hpp"

#include <array>
#include <cstring>
#include <new>
#include <string_view>

#include <orvika/report_format.hpp>
#include <orvika/scenario.hpp>

#include "core/places.hpp"
#include "core/report_lines.hpp"
#include "core/scenario_file.hpp"
#include "textio/read_free_values.hpp"

namespace orvika {
namespace {

// The chunk's result lines as a port: each line is built in place at the end
// of `results`, with no line end (the report's port adds its own).
struct ResultsPort : LinePort {
    explicit ResultsPort(std::string& out)
        : LinePort{9, nullptr, &append_result, &reserve_result, &commit_result}, results(&out) {}
    std::string* results;

    static char* reserve_result(LinePort& port, std::size_t n, const Place&) {
        std::string& results = *static_cast<ResultsPort&>(port).results;
        const std::size_t at = results.size();
        results.resize(at + n);
        return results.data() + at;
    }
    static void commit_result(LinePort&, std::size_t, const Place&) {}
    static void append_result(LinePort& port, std::string_view line, const Place&) {
        static_cast<ResultsPort&>(port).results->append(line);
    }
};

constexpr std::uint64_t all_fields = (std::uint64_t{1} << record_field_count) - 1;

// Every result line has the same width, and a plain record takes 24 bytes of
// its line at the least.
constexpr std::size_t most_results_bytes(std::size_t line_bytes) {
    return (line_bytes / 24 + 1) * result_line_width;
}

bool room_for_results(RecordChunk& chunk) noexcept {
    try {
        chunk.results.reserve(most_results_bytes(chunk.lines.size()));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

void reserve_chunk(RecordChunk& chunk) {
    chunk.lines.reserve(record_chunk_bytes);
    chunk.results.reserve(most_results_bytes(record_chunk_bytes));
}

void handle_plain_records(RecordChunk& chunk) noexcept {
    chunk.results.clear();
    if (!room_for_results(chunk)) {
        chunk.plain_records = 0;  // the one-by-one loop takes the lines
        chunk.plain_bytes = 0;
        return;
    }
    ResultsPort out(chunk.results);

    ScenarioRecord record;
    ScenarioRecord kept;  // the store after the last plain record
    std::size_t plain_records = 0;
    const std::array<float*, record_field_count> targets = record_targets(record);

    const char* const first = chunk.lines.data();
    const char* const last = first + chunk.lines.size();
    const char* at = first;
    while (at != last) {
        // The line's content runs to its first CR or LF; the next line starts
        // after its LF.
        const char* lf = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(last - at)));
        const char* line_end = lf != nullptr ? lf : last;
        const char* cr = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(line_end - at)));
        const std::string_view line(at, static_cast<std::size_t>((cr != nullptr ? cr : line_end) - at));
        const LineReadResult read = read_free_values(line, 2, targets);
        if (read.read.status != ReadResult::Status::done || read.assigned != all_fields) break;
        const ScenarioOutcome outcome = evaluate_scenario(record, NanInputs::as_numbers);
        if (outcome.status != ScenarioStatus::ok) break;
        record.Z1 = outcome.Z1;  // the store keeps the default
        write_result_line(out, record, outcome.results, driver_place::result_line);
        kept = record;
        ++plain_records;
        at = lf != nullptr ? lf + 1 : last;
    }
    // Written once, at the end: the chunk shares its cache lines with the
    // state the pipeline's thread reads while the chunk is being handled.
    chunk.plain_records = plain_records;
    chunk.plain_bytes = static_cast<std::size_t>(at - first);
    if (plain_records != 0) chunk.last = kept;
}

}  // namespace orvika

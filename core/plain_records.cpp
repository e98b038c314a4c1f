#include "core/plain_records.hpp"

#include <array>
#include <cstring>
#include <span>

#include <orvika/scenario.hpp>
#include <orvika/unit.hpp>

#include "core/places.hpp"
#include "core/vector_batch.hpp"
#include "core/result_step.hpp"
#include "core/scenario_file.hpp"
#include "textio/read_free_values.hpp"

namespace orvika {
namespace {

// The chunk's result lines as a port: each line is built in place after the
// one before, and its commit ends it with CR LF, as the report file would.
struct ResultsPort : LinePort {
    explicit ResultsPort(char* room)
        : LinePort{unit_number(Unit::report_file), nullptr, &write_result, &reserve_result, &commit_result},
          next(room) {}
    char* next;

    static char* reserve_result(LinePort& port, std::size_t, const Place&) { return static_cast<ResultsPort&>(port).next; }
    static void commit_result(LinePort& port, std::size_t n, const Place&) {
        char*& next = static_cast<ResultsPort&>(port).next;
        next[n] = '\r';
        next[n + 1] = '\n';
        next += n + 2;
    }
    // Every result line is built in place; a line given whole goes where it
    // would have been built.
    static void write_result(LinePort& port, std::string_view line, const Place& place) {
        std::memcpy(reserve_result(port, line.size(), place), line.data(), line.size());
        commit_result(port, line.size(), place);
    }
};

constexpr std::uint64_t all_fields = (std::uint64_t{1} << record_field_count) - 1;

// The chunk's leading lines that read as a record each, into records and
// line_ends; their count.
std::size_t read_records(RecordChunk& chunk) noexcept {
    ScenarioRecord record;
    const std::array<float*, record_field_count> targets = record_targets(record);
    const char* const first = chunk.lines.data();
    const char* const last = first + chunk.lines.size();
    const char* at = first;
    std::size_t n = 0;
    chunk.records.clear();
    while (at != last && n < chunk_records_at_most) {
        // The line's content runs to its first CR or LF; the next line starts
        // after its LF.
        const char* lf = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(last - at)));
        const char* line_end = lf != nullptr ? lf : last;
        const char* cr = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(line_end - at)));
        const std::string_view line(at, static_cast<std::size_t>((cr != nullptr ? cr : line_end) - at));
        const LineReadResult read = read_free_values(line, 2, targets);
        if (read.read.status != ReadResult::Status::done || read.assigned != all_fields) break;
        at = lf != nullptr ? lf + 1 : last;
        chunk.records.push_back(record);
        chunk.line_ends[n] = static_cast<std::uint32_t>(at - first);
        ++n;
    }
    return n;
}

}  // namespace

void reserve_chunk(RecordChunk& chunk) {
    chunk.lines.reserve(record_chunk_bytes);
    chunk.records.reserve(chunk_records_at_most);
    chunk.outcomes.reserve(chunk_records_at_most);
    chunk.line_ends = std::make_unique_for_overwrite<std::uint32_t[]>(chunk_records_at_most);
    chunk.results = std::make_unique_for_overwrite<char[]>(chunk_records_at_most * chunk_result_bytes);
}

void handle_plain_records(RecordChunk& chunk, BatchWorkspace* workspace) noexcept {
    // Written once, at the end: the chunk shares its cache lines with the
    // state the pipeline's thread reads while the chunk is being handled.
    std::size_t plain = 0;
    if (chunk.results != nullptr) {
        const std::size_t n = read_records(chunk);
        chunk.outcomes.resize(n);
        evaluate_scenarios_on(fastest_kernel_path(), chunk.records, chunk.outcomes, {}, program_nan_inputs,
                              workspace);
        while (plain < n && chunk.outcomes[plain].status == ScenarioStatus::ok) ++plain;
        ResultsPort out(chunk.results.get());
        for (std::size_t i = 0; i < plain; ++i) write_accepted_record(out, chunk.records[i], chunk.outcomes[i]);
    }
    chunk.plain_records = plain;
    chunk.plain_bytes = plain == 0 ? 0 : chunk.line_ends[plain - 1];
    if (plain != 0) chunk.last = chunk.records[plain - 1];
}

}  // namespace orvika

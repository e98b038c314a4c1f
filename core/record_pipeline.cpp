#include "core/record_pipeline.hpp"

#include <deque>
#include <string_view>

#include <orvika/report_format.hpp>

#include "core/places.hpp"
#include "core/plain_records.hpp"
#include "core/record_loop.hpp"
#include "core/record_workers.hpp"
#include "textio/write_line.hpp"

namespace orvika {
namespace {

bool takes_lines_ahead(const LinePort& port) {
    return port.position != nullptr && port.take_ahead != nullptr && port.move_to != nullptr;
}

// Chunks of the lines after the read position are handed out in file order,
// and each chunk's result lines go to the report through the report's port,
// line by line as the one-by-one loop writes them, with the read position
// moved over their lines. At a chunk's first line that is not a plain
// record, the store is set as those records leave it and the one-by-one loop
// takes over, record by record, until a record ends where a chunk handed out
// begins (its work holds) or where none does (new chunks start there).
void run_records_in_chunks(LinePort& scenarios, LinePort& report, ScenarioRecord& store,
                           RecordWorkers& workers, FilePairEnd& end) {
    std::deque<RecordChunk*> ahead;  // handed out, in file order, the first at the read position
    bool lines_left = true;
    const auto give_back_all = [&] {
        for (RecordChunk* chunk : ahead) workers.give_back(chunk);
        ahead.clear();
    };
    for (;;) {
        while (lines_left) {
            RecordChunk* chunk = workers.take_free();
            if (chunk == nullptr) break;
            chunk->start = ahead.empty() ? scenarios.position(scenarios) : ahead.back()->end();
            chunk->lines.clear();
            if (!scenarios.take_ahead(scenarios, chunk->start, record_chunk_bytes, chunk->lines)) {
                workers.give_back(chunk);
                lines_left = false;
                break;
            }
            workers.hand_out(chunk);
            ahead.push_back(chunk);
        }
        if (ahead.empty()) {
            // Nothing more to take ahead: the end of the file, or a read that
            // failed, lies at the read position.
            run_records_one_by_one(scenarios, report, store, end);
            return;
        }
        RecordChunk* chunk = ahead.front();
        ahead.pop_front();
        workers.wait_for(chunk);
        for (std::size_t i = 0; i < chunk->plain_records; ++i) {
            write_built_line(report,
                             std::string_view(chunk->results).substr(i * result_line_width, result_line_width),
                             driver_place::result_line);
        }
        end.result_lines += chunk->plain_records;
        if (chunk->plain_records != 0) store = chunk->last;
        scenarios.move_to(scenarios, chunk->start + chunk->plain_bytes);
        const bool all_plain = chunk->all_plain();
        workers.give_back(chunk);
        if (all_plain) continue;
        for (;;) {
            if (!next_record(scenarios, report, store, end)) {
                give_back_all();
                return;
            }
            const std::uint64_t at = scenarios.position(scenarios);
            while (!ahead.empty() && ahead.front()->start < at) {
                workers.give_back(ahead.front());
                ahead.pop_front();
            }
            if (ahead.empty() || ahead.front()->start == at) break;
        }
    }
}

}  // namespace

void run_records(LinePort& scenarios, LinePort& report, ScenarioRecord& store, RecordWorkers* workers,
                 FilePairEnd& end) {
    if (workers == nullptr || workers->threads() == 0 || !takes_lines_ahead(scenarios)) {
        run_records_one_by_one(scenarios, report, store, end);
        return;
    }
    run_records_in_chunks(scenarios, report, store, *workers, end);
}

}  // namespace orvika

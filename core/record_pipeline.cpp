#include "core/record_pipeline.hpp"

#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include <orvika/report_format.hpp>

#include "core/line_read_ahead.hpp"
#include "core/places.hpp"
#include "core/plain_records.hpp"
#include "core/record_loop.hpp"
#include "core/record_workers.hpp"
#include "core/vector_batch.hpp"
#include "textio/write_line.hpp"

namespace orvika {
namespace {

bool takes_lines_ahead(const LinePort& port) {
    return port.read_ahead != nullptr;
}

// The chunks handed out, in file order, the first at the read position: a
// ring over as many places as there are chunks, so that it never allocates.
class ChunksAhead {
public:
    explicit ChunksAhead(std::size_t places) : ring_(places) {}
    bool empty() const { return count_ == 0; }
    RecordChunk* front() const { return ring_[first_]; }
    RecordChunk* back() const { return ring_[(first_ + count_ - 1) % ring_.size()]; }
    void push_back(RecordChunk* chunk) { ring_[(first_ + count_++) % ring_.size()] = chunk; }
    void pop_front() {
        first_ = (first_ + 1) % ring_.size();
        --count_;
    }

private:
    std::vector<RecordChunk*> ring_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

// Lines ahead from `from` into the chunk; false, with none taken, where the
// port has none to give or not the memory to give them.
bool take_lines(LinePort& scenarios, std::uint64_t from, RecordChunk& chunk) noexcept {
    chunk.start = from;
    chunk.lines.clear();
    try {
        return scenarios.read_ahead->take_ahead(scenarios, from, record_chunk_bytes, chunk.lines);
    } catch (const std::bad_alloc&) {
        chunk.lines.clear();
        return false;
    }
}

// The chunk's result lines into the report, the store and the read position
// as its plain records leave them.
void take_results(LinePort& scenarios, LinePort& report, ScenarioRecord& store, const RecordChunk& chunk,
                  FilePairEnd& end) {
    if (report.write_lines != nullptr) {
        if (chunk.plain_records != 0) report.write_lines(report, chunk.result_bytes(), driver_place::result_line);
    } else {
        for (std::size_t i = 0; i < chunk.plain_records; ++i)
            write_built_line(report, chunk.result_line(i), driver_place::result_line);
    }
    end.result_lines += chunk.plain_records;
    if (chunk.plain_records != 0) store = chunk.last;
    scenarios.read_ahead->move_to(scenarios, chunk.start + chunk.plain_bytes);
}

// One record by the one-by-one loop at least, then on until the position has
// passed a chunk's length after `refused_at`, where no lines were taken
// ahead; false when the records end.
bool records_past(std::uint64_t refused_at, LinePort& scenarios, LinePort& report, ScenarioRecord& store,
                  FilePairEnd& end) {
    do {
        if (!next_record(scenarios, report, store, end)) return false;
    } while (scenarios.read_ahead->position(scenarios) < refused_at + record_chunk_bytes);
    return true;
}

// One thread: chunk after chunk at the read position, handled here, each up
// to its first line that is not a plain record, and that line's record by
// the one-by-one loop.
void run_records_in_batches(LinePort& scenarios, LinePort& report, ScenarioRecord& store, RecordChunk& chunk,
                            BatchWorkspace* workspace, FilePairEnd& end) {
    for (;;) {
        const std::uint64_t from = scenarios.read_ahead->position(scenarios);
        if (!take_lines(scenarios, from, chunk)) {
            if (!records_past(from, scenarios, report, store, end)) return;
            continue;
        }
        handle_plain_records(chunk, workspace);
        take_results(scenarios, report, store, chunk, end);
        if (!chunk.all_plain() && !next_record(scenarios, report, store, end)) return;
    }
}

// Chunks of the lines after the read position are handed out in file order,
// and each chunk's result lines go to the report through the report's port,
// as the one-by-one loop would write them, with the read position moved over
// their lines. At a chunk's first line that is not a plain
// record, the store is set as those records leave it and the one-by-one loop
// takes over, record by record, until a record ends where a chunk handed out
// begins (its work holds) or where none does (new chunks start there).
// Where the port gives no lines ahead (a line longer than a chunk, the end of
// the input, a failed read, a port that cannot now), the one-by-one loop
// reads on until it has passed a chunk's length beyond that place, and lines
// are taken ahead again from there.
void run_records_in_chunks(LinePort& scenarios, LinePort& report, ScenarioRecord& store,
                           RecordWorkers& workers, ChunksAhead& ahead, FilePairEnd& end) {
    bool taking = true;
    std::uint64_t refused_at = 0;
    const auto give_back_all = [&] {
        for (; !ahead.empty(); ahead.pop_front()) workers.give_back(ahead.front());
    };
    for (;;) {
        while (taking) {
            RecordChunk* chunk = workers.take_free();
            if (chunk == nullptr) break;
            const std::uint64_t from = ahead.empty() ? scenarios.read_ahead->position(scenarios) : ahead.back()->end();
            if (!take_lines(scenarios, from, *chunk)) {
                workers.give_back(chunk);
                taking = false;
                refused_at = from;
                break;
            }
            workers.hand_out(chunk);
            ahead.push_back(chunk);
        }
        if (ahead.empty()) {
            if (!records_past(refused_at, scenarios, report, store, end)) return;
            taking = true;
            continue;
        }
        RecordChunk* chunk = ahead.front();
        ahead.pop_front();
        workers.wait_for(chunk);
        take_results(scenarios, report, store, *chunk, end);
        const bool all_plain = chunk->all_plain();
        workers.give_back(chunk);
        if (all_plain) continue;
        for (;;) {
            if (!next_record(scenarios, report, store, end)) {
                give_back_all();
                return;
            }
            const std::uint64_t at = scenarios.read_ahead->position(scenarios);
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
    if (!takes_lines_ahead(scenarios)) {
        run_records_one_by_one(scenarios, report, store, end);
        return;
    }
    if (workers != nullptr && workers->threads() != 0) {
        std::optional<ChunksAhead> ahead;
        try {
            ahead.emplace(workers->chunks());
        } catch (const std::bad_alloc&) {
        }
        if (ahead) {
            run_records_in_chunks(scenarios, report, store, *workers, *ahead, end);
            return;
        }
    }
    RecordChunk chunk;
    try {
        reserve_chunk(chunk);
    } catch (const std::bad_alloc&) {
        run_records_one_by_one(scenarios, report, store, end);
        return;
    }
    const BatchWorkspaceHandle workspace = make_batch_workspace();
    run_records_in_batches(scenarios, report, store, chunk, workspace.get(), end);
}

}  // namespace orvika

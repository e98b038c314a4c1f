#pragma once
// The threads that handle chunks of plain records (plain_records.hpp) beside
// the record pipeline's own thread, and the chunks they work on: a fixed set,
// a few per thread, all allocated when the threads start, so the memory is a
// constant per thread at any file size and any line length, and nothing is
// allocated while the records go through. The pipeline's thread takes a free
// chunk, fills its lines, hands it out, and later waits for it; chunks are
// handled in any order, and the pipeline takes the results in file order.
//
// The threads run with every signal blocked but the processor faults, so
// that a stop from outside is always taken by the caller's thread, the one
// that writes the files.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/plain_records.hpp"

namespace orvika {

// Beyond this many workers the writing thread cannot keep them busy, and
// their chunks would take the memory past 64 MiB at about 100.
inline constexpr unsigned max_record_workers = 64;

class RecordWorkers {
public:
    // Starts up to `threads` threads: fewer, down to none, when the system
    // has not the memory or the threads for more (see threads()). Throws
    // nothing.
    explicit RecordWorkers(unsigned threads) noexcept;
    ~RecordWorkers();  // waits for the chunks under way, then ends the threads
    RecordWorkers(const RecordWorkers&) = delete;
    RecordWorkers& operator=(const RecordWorkers&) = delete;

    unsigned threads() const { return static_cast<unsigned>(threads_.size()); }
    // How many chunks there are: at most this many are taken at once.
    std::size_t chunks() const { return slots_.size(); }

    // A chunk that nobody holds, or null when every chunk is taken.
    RecordChunk* take_free();
    // To be handled by the next thread free.
    void hand_out(RecordChunk* chunk);
    // Returns once the chunk is handled.
    void wait_for(RecordChunk* chunk);
    // Back to the free chunks, at once or once its thread is done with it; a
    // chunk no thread has begun is not handled.
    void give_back(RecordChunk* chunk);

private:
    enum class State { free, taken, queued, working, handled, dropped };
    struct Slot {
        RecordChunk chunk;
        State state = State::free;
    };
    Slot& slot_of(RecordChunk* chunk);
    void work();

    std::vector<std::unique_ptr<Slot>> slots_;
    // Handed out and not yet begun, oldest first: a ring over a slot's room each.
    std::vector<Slot*> queue_;
    std::size_t queue_first_ = 0;
    std::size_t queued_ = 0;
    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable chunk_handled_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace orvika

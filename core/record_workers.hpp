#pragma once
// The threads that handle chunks of plain records (plain_records.hpp) beside
// the record pipeline's own thread, and the chunks they work on: a fixed set,
// a few per thread, all allocated when the threads start, so the memory is a
// constant per thread at any file size and any line length, and nothing is
// allocated while the records go through. The pipeline's thread takes a free
// chunk, fills its lines, hands it out, and later waits for it; chunks are
// handled in any order, and the pipeline takes the results in file order.
//
// The threads are a ThreadPool's, started by the caller's `start_thread`:
// the program's gives threads that take no signal but the processor faults
// of their own work, so that a stop from outside is always taken by the
// caller's thread, the one that writes the files.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include <orvika/thread_pool.hpp>

#include "core/plain_records.hpp"

namespace orvika {

// Beyond this many workers the writing thread cannot keep them busy (it
// writes a record's line in about a tenth of the time a worker takes to make
// it), and their chunks, about 2 MiB each, would take the memory past 64 MiB.
inline constexpr unsigned max_record_workers = 24;

class RecordWorkers {
public:
    // Starts up to `threads` threads: fewer, down to none, when the system
    // has not the memory or the threads for more (see threads()). Throws
    // nothing.
    explicit RecordWorkers(unsigned threads, ThreadPool::StartThread start_thread = nullptr) noexcept;
    ~RecordWorkers();  // waits for the chunks under way, then ends the threads
    RecordWorkers(const RecordWorkers&) = delete;
    RecordWorkers& operator=(const RecordWorkers&) = delete;

    unsigned threads() const { return threads_; }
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
    unsigned threads_ = 0;
    struct Loop {
        RecordWorkers* workers;
        void operator()(std::size_t) const { workers->work(); }
    };
    Loop loop_{this};
    std::unique_ptr<ThreadPool> pool_;
};

}  // namespace orvika

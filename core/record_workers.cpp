#include "core/record_workers.hpp"

#include <cfenv>
#include <csignal>
#include <pthread.h>
#include <algorithm>
#include <exception>
#include <new>

#include "core/thread_signal_stack.hpp"
#include "core/vector_batch.hpp"

namespace orvika {

namespace {

// Chunks per thread: one being handled, one waiting to be written, one being
// filled or queued.
constexpr unsigned chunks_per_thread = 3;

// The signals a thread of these may take: the processor faults of its own
// work. Every other signal goes to the caller's thread.
sigset_t all_but_faults() {
    sigset_t set;
    sigfillset(&set);
    for (int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) sigdelset(&set, fault);
    return set;
}

}  // namespace

RecordWorkers::RecordWorkers(unsigned threads) noexcept {
    // As many threads as there is memory for their chunks, then as many of
    // those as the system starts.
    const std::size_t wanted = std::size_t{threads} * chunks_per_thread;
    try {
        slots_.reserve(wanted);
        queue_.reserve(wanted);
        threads_.reserve(threads);
        while (slots_.size() < wanted) {
            auto slot = std::make_unique<Slot>();
            reserve_chunk(slot->chunk);
            slots_.push_back(std::move(slot));
        }
    } catch (const std::bad_alloc&) {
        if (queue_.capacity() < wanted) slots_.clear();
    }
    slots_.resize(slots_.size() / chunks_per_thread * chunks_per_thread);
    queue_.resize(slots_.size());
    const sigset_t blocked = all_but_faults();
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    try {
        while (threads_.size() < slots_.size() / chunks_per_thread) threads_.emplace_back([this] { work(); });
    } catch (const std::exception&) {
        // Fewer threads than CPUs: the work is the same, only slower.
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // The chunks of threads that did not start; no thread looks at a chunk
    // before it is handed out.
    slots_.resize(threads_.size() * chunks_per_thread);
}

RecordWorkers::~RecordWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

RecordWorkers::Slot& RecordWorkers::slot_of(RecordChunk* chunk) {
    // The chunk is a Slot's first member.
    return *reinterpret_cast<Slot*>(chunk);
}

RecordChunk* RecordWorkers::take_free() {
    std::lock_guard lock(mutex_);
    for (const std::unique_ptr<Slot>& slot : slots_) {
        if (slot->state == State::free) {
            slot->state = State::taken;
            return &slot->chunk;
        }
    }
    return nullptr;
}

void RecordWorkers::hand_out(RecordChunk* chunk) {
    {
        std::lock_guard lock(mutex_);
        Slot& slot = slot_of(chunk);
        slot.state = State::queued;
        queue_[(queue_first_ + queued_++) % queue_.size()] = &slot;
    }
    work_ready_.notify_one();
}

void RecordWorkers::wait_for(RecordChunk* chunk) {
    Slot& slot = slot_of(chunk);
    std::unique_lock lock(mutex_);
    chunk_handled_.wait(lock, [&] { return slot.state == State::handled; });
}

void RecordWorkers::give_back(RecordChunk* chunk) {
    Slot& slot = slot_of(chunk);
    std::lock_guard lock(mutex_);
    const bool idle = slot.state == State::handled || slot.state == State::taken;
    slot.state = idle ? State::free : State::dropped;
}

void RecordWorkers::work() {
    // The results are the program's bits only under round-to-nearest.
    std::fesetround(FE_TONEAREST);
    const ThreadSignalStack fault_stack;
    const BatchWorkspaceHandle workspace = make_batch_workspace();
    std::unique_lock lock(mutex_);
    for (;;) {
        work_ready_.wait(lock, [this] { return stopping_ || queued_ != 0; });
        if (stopping_) return;
        Slot* slot = queue_[queue_first_];
        queue_first_ = (queue_first_ + 1) % queue_.size();
        --queued_;
        if (slot->state == State::dropped) {
            slot->state = State::free;
            continue;
        }
        slot->state = State::working;
        lock.unlock();
        handle_plain_records(slot->chunk, workspace.get());
        lock.lock();
        slot->state = slot->state == State::dropped ? State::free : State::handled;
        chunk_handled_.notify_all();
    }
}

}  // namespace orvika

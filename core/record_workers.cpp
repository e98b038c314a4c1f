#include "core/record_workers.hpp"

#include <new>

#include "core/vector_batch.hpp"

namespace orvika {

namespace {

// Chunks per thread: one being handled, one waiting to be written, one being
// filled or queued.
constexpr unsigned chunks_per_thread = 3;

}  // namespace

RecordWorkers::RecordWorkers(unsigned threads, ThreadPool::StartThread start_thread) noexcept {
    // As many threads as there is memory for their chunks, then as many of
    // those as the system starts.
    const std::size_t wanted = std::size_t{threads} * chunks_per_thread;
    try {
        slots_.reserve(wanted);
        queue_.reserve(wanted);
        while (slots_.size() < wanted) {
            auto slot = std::make_unique<Slot>();
            reserve_chunk(slot->chunk);
            slots_.push_back(std::move(slot));
        }
    } catch (const std::bad_alloc&) {
        if (queue_.capacity() < wanted) slots_.clear();
    }
    const auto room = static_cast<unsigned>(slots_.size() / chunks_per_thread);
    if (room != 0) pool_.reset(new (std::nothrow) ThreadPool(room, start_thread));
    // Each of the pool's threads takes one loop and keeps it until the end.
    if (pool_ && pool_->start(pool_->threads(), loop_)) threads_ = pool_->threads();
    // The chunks of threads that did not start; no thread looks at a chunk
    // before it is handed out.
    slots_.resize(std::size_t{threads_} * chunks_per_thread);
    queue_.resize(slots_.size());
}

RecordWorkers::~RecordWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_ready_.notify_all();
    if (threads_ != 0) pool_->finish();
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

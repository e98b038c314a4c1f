#pragma once
// A stack of a thread's own for the signal handlers of the program that runs
// it, held while the object lives: a handler installed to run on an
// alternate stack (the program's processor-fault report) then runs even when
// the thread has overflowed its stack. Installs no handler itself. Without
// memory for it, the thread runs without one.
//
// The stack is mapped, not taken from malloc: a thread's first malloc gives
// it an arena of its own, which reserves 64 MiB of address space, and a
// pool's thread that never allocates should not pay for one.

#include <sys/mman.h>

#include <csignal>
#include <cstddef>

namespace orvika {

class ThreadSignalStack {
public:
    ThreadSignalStack() noexcept {
        void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) return;
        memory_ = memory;
        stack_t stack{};
        stack.ss_sp = memory_;
        stack.ss_size = size;
        held_ = ::sigaltstack(&stack, nullptr) == 0;
    }
    ~ThreadSignalStack() {
        if (held_) {
            stack_t none{};
            none.ss_flags = SS_DISABLE;
            ::sigaltstack(&none, nullptr);
        }
        if (memory_ != nullptr) ::munmap(memory_, size);
    }
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

private:
    static constexpr std::size_t size = 64 * 1024;
    void* memory_ = nullptr;
    bool held_ = false;
};

}  // namespace orvika

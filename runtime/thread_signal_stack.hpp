#pragma once
// A stack of a thread's own for the signal handlers of the program that runs
// it, held while the object lives: a handler installed to run on an
// alternate stack (the program's processor-fault report) then runs even when
// the thread has overflowed its stack. Installs no handler itself. Without
// memory for it, the thread runs without one.

#include <csignal>
#include <memory>
#include <new>

namespace orvika {

class ThreadSignalStack {
public:
    ThreadSignalStack() noexcept : memory_(new (std::nothrow) char[size]) {
        if (!memory_) return;
        stack_t stack{};
        stack.ss_sp = memory_.get();
        stack.ss_size = size;
        held_ = ::sigaltstack(&stack, nullptr) == 0;
    }
    ~ThreadSignalStack() {
        if (!held_) return;
        stack_t none{};
        none.ss_flags = SS_DISABLE;
        ::sigaltstack(&none, nullptr);
    }
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

private:
    static constexpr std::size_t size = 64 * 1024;
    std::unique_ptr<char[]> memory_;
    bool held_ = false;
};

}  // namespace orvika

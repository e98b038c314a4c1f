#pragma once
// Ctrl-C during a long call that released the GIL.

#include <pybind11/pybind11.h>

#include <chrono>

#include <orvika/descriptor_port.hpp>

namespace orvika::python {

// A look for Ctrl-C from the thread that called, at most every 40 ms: the
// interpreter's signal handler only sets a flag, which PyErr_CheckSignals
// turns into KeyboardInterrupt (or what the handler raises). Taking the GIL
// more often would wait on any other Python thread that runs meanwhile.
class InterruptPoll {
public:
    bool operator()() {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(40)) return false;
        last_ = now;
        pybind11::gil_scoped_acquire locked;
        if (PyErr_CheckSignals() != 0) {
            raised_ = true;  // the exception stays set for the caller to throw
            return true;
        }
        return false;
    }
    bool raised() const { return raised_; }

    // A read port that asks this poll as it reads (every 1024 lines).
    void watch(DescriptorReadPort& port) {
        port.stop_asked = [](void* poll) { return (*static_cast<InterruptPoll*>(poll))(); };
        port.stop_context = this;
    }

private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    bool raised_ = false;
};

}  // namespace orvika::python

// The free-form reader over arbitrary bytes, as the driver uses it: the first
// line as text, then records of 12 values until the end of the input. A
// malformed value ends the run through the error service, which in this build
// throws RunEnded; the iteration ends there and the next starts afresh.
// Checked besides the sanitizers: every read that is done has taken a line,
// so the loop cannot stall, and reading the same bytes twice gives the same
// bits (nothing depends on memory the reader did not set).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/fuzz_hook.hpp"
#include "tests/support/memory_port.hpp"
#include "textio/read_free_values.hpp"
#include "textio/read_text_line.hpp"

namespace {

struct Outcome {
    std::vector<std::uint32_t> bits;  // every target after every read
    int status = -1;                  // exit status of the error, -1 at the end of the input
};

Outcome read_all(const std::string& text) {
    Outcome outcome;
    orvika::test::MemoryPort port(text);
    const orvika::Place place{"fuzzing the free-form reader"};
    float values[12] = {};
    float* const targets[12] = {&values[0], &values[1], &values[2], &values[3], &values[4],  &values[5],
                                &values[6], &values[7], &values[8], &values[9], &values[10], &values[11]};
    try {
        orvika::Text80 first{};
        orvika::read_text_line(port, first, place);
        for (;;) {
            std::size_t before = port.next;
            bool ended = port.at_end;
            if (orvika::read_free_values(port, targets, place) == orvika::ReadResult::end_of_file) break;
            // A done read takes at least one line, else the driver loops for ever.
            if (!ended && port.next == before && !port.at_end) std::abort();
            for (float v : values) {
                std::uint32_t b;
                std::memcpy(&b, &v, sizeof b);
                outcome.bits.push_back(b);
            }
        }
    } catch (const orvika::RunEnded& end) {
        outcome.status = end.status;
    }
    orvika::reset_channels_for_fuzzing();
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Outcome first = read_all(text);
    // A run-time error of the reader is one of its own statuses: 4 or 8, or
    // 12 for the end of the input met by the first-line read.
    if (first.status != -1 && first.status != 4 && first.status != 8 && first.status != 12) std::abort();
    Outcome again = read_all(text);
    if (again.bits != first.bits || again.status != first.status) std::abort();
    return 0;
}

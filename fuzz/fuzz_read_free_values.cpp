// The free-form reader over arbitrary bytes, as the driver uses it: the first
// line as text, then records of 12 values until the end of the input or the
// first error. Checked besides the sanitizers:
// - every read that is done has taken a line, so the driver cannot stall;
// - an error is one of the reader's own, and its detail is what its report
//   needs: the port's channel, a record that is a line of the input, the
//   offending character at its position in it, an out-of-range token inside
//   the input;
// - reading the same bytes twice gives the same bits and the same result
//   (nothing depends on memory the reader did not set);
// - the reader without its plain-decimal fast path gives the very same bits
//   and result: the fast path is an optimisation, never a reading of its own.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <orvika/memory_port.hpp>
#include "textio/read_free_values.hpp"
#include "textio/read_text_line.hpp"

namespace {

using orvika::ErrorCode;
using orvika::ReadResult;
using Status = ReadResult::Status;

constexpr std::int32_t unit = 2;

struct Outcome {
    std::vector<std::uint32_t> bits;  // every target after every read
    Status status = Status::done;     // of the last read
    ErrorCode code = ErrorCode::end_of_file;
    std::string record;  // the error's detail, copied out of the port's line
    std::string text;
    char character = 0;
    std::size_t position = 0;

    bool operator==(const Outcome&) const = default;
};

bool inside(std::string_view part, const std::string& whole) {
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

// The detail of an error result, checked against the input it came from.
void check_error(const ReadResult& r, const std::string& input) {
    const orvika::ErrorDetail& d = r.detail;
    if (d.channel != unit) std::abort();
    switch (r.code) {
        case ErrorCode::invalid_decimal_character:
            if (!inside(d.record, input) || d.position >= d.record.size()) std::abort();
            if (d.record[d.position] != d.character) std::abort();
            break;
        case ErrorCode::value_out_of_range:
            if (d.text.empty() || !inside(d.text, input)) std::abort();
            break;
        case ErrorCode::invalid_complex_number:
        case ErrorCode::invalid_repeat_count:
            if (d.record.empty() || !inside(d.record, input)) std::abort();
            break;
        case ErrorCode::text_for_number: break;
        default: std::abort();  // not a reader's error
    }
    // A record is a whole line: nothing of a line end in it.
    if (d.record.find_first_of("\r\n") != std::string_view::npos) std::abort();
}

template <ReadResult (*read)(orvika::LinePort&, std::span<float* const>, const orvika::Place&)>
Outcome read_all(const std::string& text) {
    Outcome outcome;
    orvika::MemoryPort port(text, unit);
    const orvika::Place place{"fuzzing the free-form reader"};
    float values[12] = {};
    float* const targets[12] = {&values[0], &values[1], &values[2], &values[3], &values[4],  &values[5],
                                &values[6], &values[7], &values[8], &values[9], &values[10], &values[11]};
    orvika::Text80 first{};
    ReadResult r = orvika::read_text_line(port, first, place);
    if (r.status == Status::error) std::abort();
    while (r.status == Status::done) {
        std::size_t before = port.next;
        const bool ended = port.next >= port.input.size();
        r = read(port, targets, place);
        // A done read takes at least one line, else the driver loops for ever.
        if (r.status == Status::done && !ended && port.next == before) std::abort();
        for (float v : values) {
            std::uint32_t b;
            std::memcpy(&b, &v, sizeof b);
            outcome.bits.push_back(b);
        }
    }
    outcome.status = r.status;
    outcome.code = r.code;
    if (r.status == Status::end_of_file) {
        if (r.code != ErrorCode::end_of_file || r.detail.channel != unit) std::abort();
    } else {
        check_error(r, port.input);
        outcome.record = r.detail.record;
        outcome.text = r.detail.text;
        outcome.character = r.detail.character;
        outcome.position = r.detail.position;
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const Outcome first = read_all<orvika::read_free_values>(text);
    if (!(read_all<orvika::read_free_values>(text) == first)) std::abort();
    if (!(read_all<orvika::read_free_values_without_fast_path>(text) == first)) std::abort();
    return 0;
}

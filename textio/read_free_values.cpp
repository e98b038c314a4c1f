#include "textio/read_free_values.hpp"

#include <array>
#include <cstdint>
#include <string_view>

#include "textio/number_conversion.hpp"
#include "textio/plain_decimal.hpp"

namespace orvika {
namespace {

using Status = ReadResult::Status;

constexpr bool is_blank(char c) noexcept { return c == ' ' || c == '\t'; }

// One look-up per character while a token is scanned.
enum CharClass : unsigned char { part_of_token, token_end, asterisk };

constexpr std::array<CharClass, 256> make_char_classes() {
    std::array<CharClass, 256> classes{};
    classes[' '] = classes['\t'] = classes[','] = classes['/'] = token_end;
    classes['*'] = asterisk;
    return classes;
}

constexpr std::array<CharClass, 256> char_class = make_char_classes();

constexpr CharClass class_of(char c) noexcept { return char_class[static_cast<unsigned char>(c)]; }

// A value (or the value after r*) may not start with these.
constexpr bool bad_value_start(char c) noexcept { return c == '"' || c == '\'' || c == '(' || c == '*'; }

// Beyond any list of targets; a larger repeat factor repeats just as far.
constexpr std::uint64_t repeat_ceiling = std::uint64_t{1} << 40;

// The results that end a read early, each built out of line so that neither
// the scan nor the general path carries their construction.

[[gnu::cold]] [[gnu::noinline]] ReadResult end_of_input(std::int32_t channel) {
    return {Status::end_of_file, ErrorCode::end_of_file, {.channel = channel}};
}

[[gnu::cold]] [[gnu::noinline]] ReadResult invalid_character(std::int32_t channel, std::string_view line,
                                                             std::size_t position) {
    return {Status::error, ErrorCode::invalid_decimal_character,
            {.channel = channel, .character = line[position], .record = line, .position = position}};
}

[[gnu::cold]] [[gnu::noinline]] ReadResult with_record(std::int32_t channel, std::string_view line,
                                                       ErrorCode code) {
    return {Status::error, code, {.channel = channel, .record = line}};
}

[[gnu::cold]] [[gnu::noinline]] ReadResult bad_start(std::int32_t channel, std::string_view line, char c) {
    if (c == '(') return with_record(channel, line, ErrorCode::invalid_complex_number);
    if (c == '*') return with_record(channel, line, ErrorCode::invalid_repeat_count);
    return {Status::error, ErrorCode::text_for_number, {.channel = channel}};
}

// The token line[start, end) that the conversion refused.
[[gnu::cold]] [[gnu::noinline]] ReadResult bad_value(std::int32_t channel, std::string_view line, std::size_t start,
                                                     std::size_t end, const NumberResult& r) {
    if (r.status == NumberResult::Status::invalid_character) return invalid_character(channel, line, start + r.bad_index);
    return {Status::error, ErrorCode::value_out_of_range,
            {.channel = channel, .text = line.substr(start, end - start)}};
}

// The repeat factor in line[start, star): a whole number with an optional
// sign, above zero. A count of 0 means it is not one: `bad` is then the index
// of a character that no whole number allows, or npos when the number is zero
// or negative.
struct RepeatFactor {
    std::uint64_t count;
    std::size_t bad;
};

RepeatFactor repeat_factor(std::string_view line, std::size_t start, std::size_t star) noexcept {
    std::size_t i = start;
    bool negative = false;
    if (line[i] == '+' || line[i] == '-') negative = line[i++] == '-';
    std::uint64_t r = 0;
    for (; i < star; ++i) {
        char c = line[i];
        if (c < '0' || c > '9') return {0, i};
        r = r * 10 + static_cast<std::uint64_t>(c - '0');
        if (r > repeat_ceiling) r = repeat_ceiling;
    }
    return {negative ? 0 : r, std::string_view::npos};
}

[[gnu::cold]] [[gnu::noinline]] ReadResult bad_repeat(std::int32_t channel, std::string_view line,
                                                      const RepeatFactor& r) {
    if (r.bad != std::string_view::npos) return invalid_character(channel, line, r.bad);
    return with_record(channel, line, ErrorCode::invalid_repeat_count);
}

// Where the general path leaves the scan: the position after its token and
// the next target to fill; `target` is npos when the token is an error (the
// error's result is then filled in).
struct Step {
    std::size_t pos;
    std::size_t target;
    bool given = true;  // false for r nulls, which fill nothing
};

constexpr Step failed{0, std::string_view::npos};

// The token at line[pos], which is not a separator, through the general path:
// a value, r*v or r*, into the targets from `target` on. Out of line, with
// the line and position by value: it holds the rare spellings and every
// error, and the loop over plain values stays small enough to keep its state
// in registers (with all of this inline, the scan spilled its state on the
// path from each plain value to the next, about 5% more instructions a
// record).
[[gnu::noinline]] Step general_token(std::int32_t channel, std::string_view line, std::size_t pos,
                                     std::span<float* const> targets, std::size_t target, ReadResult& error) {
    if (bad_value_start(line[pos])) [[unlikely]] {
        error = bad_start(channel, line, line[pos]);
        return failed;
    }
    const std::size_t start = pos;
    std::size_t star = std::string_view::npos;
    std::size_t end = start;
    for (; end < line.size(); ++end) {
        CharClass k = class_of(line[end]);
        if (k == token_end) break;
        if (k == asterisk && star == std::string_view::npos) star = end;
    }

    if (star == std::string_view::npos) {
        float value;
        NumberResult r = convert_number(line.substr(start, end - start), value);
        if (r.status != NumberResult::Status::ok) [[unlikely]] {
            error = bad_value(channel, line, start, end, r);
            return failed;
        }
        *targets[target] = value;
        return {end, target + 1};
    }

    const RepeatFactor r = repeat_factor(line, start, star);
    if (r.count == 0) [[unlikely]] {
        error = bad_repeat(channel, line, r);
        return failed;
    }
    const std::size_t remaining = targets.size() - target;
    const std::size_t count = r.count < remaining ? static_cast<std::size_t>(r.count) : remaining;
    if (star + 1 == end) {
        // r nulls; one blank or tab after the asterisk goes with it. A slash
        // straight after (`2*/`) is left to end the read.
        if (end < line.size() && is_blank(line[end])) ++end;
        return {end, target + count, false};
    }
    const std::size_t value_start = star + 1;
    if (bad_value_start(line[value_start])) [[unlikely]] {
        error = bad_start(channel, line, line[value_start]);
        return failed;
    }
    float value;
    NumberResult n = convert_number(line.substr(value_start, end - value_start), value);
    if (n.status != NumberResult::Status::ok) [[unlikely]] {
        error = bad_value(channel, line, value_start, end, n);
        return failed;
    }
    for (std::size_t k = 0; k < count; ++k) *targets[target + k] = value;
    return {end, target + count};
}

// The bits of targets [first, first + count) below 64, the ones `assigned` tracks.
constexpr std::uint64_t target_bits(std::size_t first, std::size_t count) noexcept {
    if (first >= 64) return 0;
    const std::uint64_t from_first = ~std::uint64_t{0} << first;
    return first + count >= 64 ? from_first : from_first & ~(~std::uint64_t{0} << (first + count));
}

// Where a read stands between one line and the next.
struct ReadState {
    std::size_t target = 0;
    bool comma_seen = true;
    std::uint64_t assigned = 0;
};

enum class LineEnd { read_ended, line_ended, went_wrong };

// The read through one line, from where `state` stands: read_ended when every
// target is filled or a slash ends the read, line_ended when the line runs
// out first (the read goes on at the next line), failed with `error` set.
// `track`: whether `assigned` is kept; the port reader has no use for it.
template <bool fast_path, bool track>
[[gnu::always_inline]] inline LineEnd read_through_line(std::int32_t channel, std::string_view line,
                                                        std::span<float* const> targets, ReadState& state,
                                                        ReadResult& error) {
    std::size_t pos = 0;
    std::size_t target = state.target;
    bool comma_seen = state.comma_seen;
    std::uint64_t assigned = state.assigned;
    LineEnd end = LineEnd::read_ended;
    while (target < targets.size()) {
        if (pos == line.size()) {
            end = LineEnd::line_ended;
            break;
        }
        char c = line[pos];
        if (is_blank(c)) {
            ++pos;
            continue;
        }
        if (c == ',') {
            ++pos;
            if (comma_seen)
                ++target;  // a null value: the target keeps its old value
            else
                comma_seen = true;
            continue;
        }
        if (c == '/') break;
        comma_seen = false;  // by every token, a value or a repeat factor
        if constexpr (fast_path) {
            if (read_plain_decimal(line, pos, *targets[target])) {
                if constexpr (track) assigned |= std::uint64_t{target < 64} << (target & 63);
                ++target;
                // The blank that usually follows, without another turn of the loop.
                if (pos < line.size() && line[pos] == ' ') ++pos;
                continue;
            }
        }
        // Made here, not at the start of the read: the general path is rare,
        // and a result made for every read costs its stores every read.
        ReadResult token_error;
        const Step step = general_token(channel, line, pos, targets, target, token_error);
        if (step.target == failed.target) [[unlikely]] {
            error = token_error;
            return LineEnd::went_wrong;
        }
        if constexpr (track) {
            if (step.given) assigned |= target_bits(target, step.target - target);
        }
        pos = step.pos;
        target = step.target;
    }
    state.target = target;
    state.comma_seen = comma_seen;
    state.assigned = assigned;
    return end;
}

// Of a piece that is not the end of its line, the part up to its last
// separator: no token is cut there, so the scan through it is the scan
// through those bytes of the whole line. Empty when the piece is all one
// token, which then grows piece by piece until it ends.
std::string_view up_to_last_separator(std::string_view piece) noexcept {
    std::size_t n = piece.size();
    while (n != 0 && class_of(piece[n - 1]) != token_end) --n;
    return piece.substr(0, n);
}

template <bool fast_path>
ReadResult read_values(LinePort& port, std::span<float* const> targets, const Place& place) {
    std::string_view line;
    if (!port.read_line(port, line, place)) return end_of_input(port.channel);
    ReadState state;
    ReadResult result;
    std::size_t line_start = 0;  // where line[0] stands in its line, when the port gives it in pieces
    for (;;) {
        // A long line comes in pieces: a piece's text after its last
        // separator is scanned at the start of the next piece.
        const std::string_view part = port.line_goes_on ? up_to_last_separator(line) : line;
        switch (read_through_line<fast_path, false>(port.channel, part, targets, state, result)) {
            case LineEnd::read_ended: return {};
            case LineEnd::went_wrong:
                if (!result.detail.record.empty()) result.detail.record_start = line_start;
                return result;
            case LineEnd::line_ended:
                if (port.line_goes_on) [[unlikely]] {
                    line_start += part.size();
                    if (!port.read_more(port, line.size() - part.size(), line, place)) return end_of_input(port.channel);
                    break;
                }
                if (!port.read_line(port, line, place)) return end_of_input(port.channel);
                line_start = 0;
                break;
        }
    }
}

}  // namespace

ReadResult read_free_values(LinePort& port, std::span<float* const> targets, const Place& place) {
    return read_values<true>(port, targets, place);
}

ReadResult read_free_values_without_fast_path(LinePort& port, std::span<float* const> targets,
                                              const Place& place) {
    return read_values<false>(port, targets, place);
}

LineReadResult read_free_values(std::string_view line, std::int32_t channel, std::span<float* const> targets) {
    ReadState state;
    LineReadResult out;
    switch (read_through_line<true, true>(channel, line, targets, state, out.read)) {
        case LineEnd::read_ended: out.read = {}; break;
        case LineEnd::line_ended: out.read = end_of_input(channel); break;
        case LineEnd::went_wrong: break;
    }
    out.assigned = state.assigned;
    return out;
}

}  // namespace orvika

#include "textio/read_free_values.hpp"

#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/error_report.hpp"
#include "textio/number_conversion.hpp"
#include "textio/plain_decimal.hpp"

namespace orvika {
namespace {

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

// Beyond any list of targets; a larger repeat factor repeats just as far.
constexpr std::uint64_t repeat_ceiling = std::uint64_t{1} << 40;

// The current line, for the reports of what is wrong with it. The line's text
// belongs to the port and stays valid until the next line is taken. The scan
// keeps its position and line in locals of its own: a cursor whose address
// goes to the error reports would keep them in memory, on the path from each
// value to the next.
struct Cursor {
    LinePort& port;
    const Place& place;
    std::string_view line;
};

[[noreturn]] void invalid_character(const Cursor& cur, std::size_t position) {
    report_error(ErrorCode::invalid_decimal_character,
                 {.channel = cur.port.channel, .character = cur.line[position], .record = cur.line,
                  .position = position},
                 cur.place);
}

[[noreturn]] void report_with_record(const Cursor& cur, ErrorCode code) {
    report_error(code, {.channel = cur.port.channel, .record = cur.line}, cur.place);
}

// The errors a value (or the value after r*) meets on its first character.
void check_value_start(const Cursor& cur, char c) {
    if (c == '"' || c == '\'')
        report_error(ErrorCode::text_for_number, {.channel = cur.port.channel}, cur.place);
    if (c == '(') report_with_record(cur, ErrorCode::invalid_complex_number);
    if (c == '*') report_with_record(cur, ErrorCode::invalid_repeat_count);
}

[[noreturn]] [[gnu::noinline]] void bad_value(const Cursor& cur, std::size_t start, std::string_view token,
                                              const NumberResult& r) {
    if (r.status == NumberResult::Status::invalid_character) invalid_character(cur, start + r.bad_index);
    report_error(ErrorCode::value_out_of_range, {.channel = cur.port.channel, .text = token}, cur.place);
}

// The value token in line[start, end), as a float.
float convert_value(const Cursor& cur, std::size_t start, std::size_t end) {
    std::string_view token = cur.line.substr(start, end - start);
    float value;
    NumberResult r = convert_number(token, value);
    if (r.status != NumberResult::Status::ok) [[unlikely]]
        bad_value(cur, start, token, r);
    return value;
}

// The repeat factor in line[start, star): a whole number with an optional
// sign, above zero.
std::uint64_t repeat_factor(const Cursor& cur, std::size_t start, std::size_t star) {
    std::size_t i = start;
    bool negative = false;
    if (cur.line[i] == '+' || cur.line[i] == '-') negative = cur.line[i++] == '-';
    std::uint64_t r = 0;
    for (; i < star; ++i) {
        char c = cur.line[i];
        if (c < '0' || c > '9') invalid_character(cur, i);
        r = r * 10 + static_cast<std::uint64_t>(c - '0');
        if (r > repeat_ceiling) r = repeat_ceiling;
    }
    if (negative || r == 0) report_with_record(cur, ErrorCode::invalid_repeat_count);
    return r;
}

}  // namespace

ReadResult read_free_values(LinePort& port, std::span<float* const> targets, const Place& place) {
    std::string_view line;
    std::size_t pos = 0;
    auto next_line = [&] {
        pos = 0;
        return port.read_line(port, line, place);
    };
    if (!next_line()) return ReadResult::end_of_file;
    bool comma_seen = true;

    std::size_t target = 0;
    while (target < targets.size()) {
        if (pos == line.size()) {
            if (!next_line()) return ReadResult::end_of_file;
            continue;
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
        if (c == '/') return ReadResult::done;
        if (read_plain_decimal(line, pos, *targets[target])) {
            ++target;
            comma_seen = false;
            // The blank that usually follows, without another turn of the loop.
            if (pos < line.size() && line[pos] == ' ') ++pos;
            continue;
        }
        const Cursor cur{port, place, line};
        check_value_start(cur, c);

        std::size_t start = pos;
        std::size_t star = std::string_view::npos;
        std::size_t end = start;
        for (; end < line.size(); ++end) {
            CharClass k = class_of(line[end]);
            if (k == token_end) break;
            if (k == asterisk && star == std::string_view::npos) star = end;
        }
        pos = end;
        comma_seen = false;

        if (star == std::string_view::npos) {
            *targets[target++] = convert_value(cur, start, end);
            continue;
        }

        std::uint64_t r = repeat_factor(cur, start, star);
        std::size_t remaining = targets.size() - target;
        std::size_t count = r < remaining ? static_cast<std::size_t>(r) : remaining;
        if (star + 1 == end) {
            // r nulls; one blank or tab after the asterisk goes with it.
            if (pos < line.size() && is_blank(line[pos])) ++pos;
            target += count;
            continue;
        }
        check_value_start(cur, line[star + 1]);
        float value = convert_value(cur, star + 1, end);
        for (std::size_t n = 0; n < count; ++n) *targets[target++] = value;
    }
    return ReadResult::done;
}

}  // namespace orvika

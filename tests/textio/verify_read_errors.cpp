// A malformed scenario value ends the read with an error result: the
// condition and every value its report puts in (the character and its place
// in the record, the token, the record being read, the port's channel). The
// reader reports nothing itself; the text and exit status of each report are
// the error service's (tests/runtime/verify_error_reports.cpp).

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <orvika/memory_port.hpp>
#include "textio/read_free_values.hpp"

namespace orvika {
namespace {

const Place here{"in the reader test, reading a record"};

// Any channel: the detail names the port's.
constexpr std::int32_t unit = 4;

struct Read {
    ReadResult result;
    std::vector<float> values;
};

Read read_twelve(MemoryPort& port) {
    Read read{{}, std::vector<float>(12, -1.0f)};
    std::vector<float*> targets;
    for (float& v : read.values) targets.push_back(&v);
    read.result = read_free_values(port, targets, here);
    return read;
}

struct ErrorCase {
    const char* text;
    ErrorCode code;
    ErrorDetail detail;
};

using enum ErrorCode;

const ErrorCase errors[] = {
    // Invalid decimal characters: the character, the record, its position.
    {"0.2x 6.5", invalid_decimal_character, {.channel = unit, .character = 'x', .record = "0.2x 6.5", .position = 3}},
    {"1 2 1.2.3", invalid_decimal_character, {.channel = unit, .character = '.', .record = "1 2 1.2.3", .position = 7}},
    {"1,5e3x", invalid_decimal_character, {.channel = unit, .character = 'x', .record = "1,5e3x", .position = 5}},
    {"12a", invalid_decimal_character, {.channel = unit, .character = 'a', .record = "12a", .position = 2}},
    {"Infinity", invalid_decimal_character, {.channel = unit, .character = 'i', .record = "Infinity", .position = 3}},
    {"0.2 1:5 1 0 3 45", invalid_decimal_character,
     {.channel = unit, .character = ':', .record = "0.2 1:5 1 0 3 45", .position = 5}},
    // A repeat factor must be a whole number.
    {"2.5*3", invalid_decimal_character, {.channel = unit, .character = '.', .record = "2.5*3", .position = 1}},
    {"--2*3", invalid_decimal_character, {.channel = unit, .character = '-', .record = "--2*3", .position = 1}},
    {"3*1x", invalid_decimal_character, {.channel = unit, .character = 'x', .record = "3*1x", .position = 3}},
    // The record is the line being read, not the first line of the read.
    {"1 2\n3 4x", invalid_decimal_character, {.channel = unit, .character = 'x', .record = "3 4x", .position = 3}},
    // Out of range: the token.
    {"1e50", value_out_of_range, {.channel = unit, .text = "1e50"}},
    {"1 1E39", value_out_of_range, {.channel = unit, .text = "1E39"}},
    {"3.4028236E38", value_out_of_range, {.channel = unit, .text = "3.4028236E38"}},
    {"1E-46", value_out_of_range, {.channel = unit, .text = "1E-46"}},
    {"0E5000", value_out_of_range, {.channel = unit, .text = "0E5000"}},
    {"1E5000x", value_out_of_range, {.channel = unit, .text = "1E5000x"}},
    {"2*1e50", value_out_of_range, {.channel = unit, .text = "1e50"}},
    // Quoted text names only the channel; complex numbers and bad repeat
    // counts show the record.
    {"'abc'", text_for_number, {.channel = unit}},
    {"1 \"5\"", text_for_number, {.channel = unit}},
    {"2*'a'", text_for_number, {.channel = unit}},
    {"(1,2)", invalid_complex_number, {.channel = unit, .record = "(1,2)"}},
    {"2*(1,2)", invalid_complex_number, {.channel = unit, .record = "2*(1,2)"}},
    {"*5", invalid_repeat_count, {.channel = unit, .record = "*5"}},
    {"0*5", invalid_repeat_count, {.channel = unit, .record = "0*5"}},
    {"-2*5", invalid_repeat_count, {.channel = unit, .record = "-2*5"}},
    {"-*5", invalid_repeat_count, {.channel = unit, .record = "-*5"}},
    {"+*5", invalid_repeat_count, {.channel = unit, .record = "+*5"}},
    {"2**5", invalid_repeat_count, {.channel = unit, .record = "2**5"}},
    {"1, *5", invalid_repeat_count, {.channel = unit, .record = "1, *5"}},
};

TEST(ReadErrors, EachFaultHasItsCodeAndDetail) {
    for (const ErrorCase& c : errors) {
        MemoryPort port(c.text, unit);
        const Read read = read_twelve(port);
        EXPECT_EQ(read.result.status, ReadResult::Status::error) << c.text;
        EXPECT_EQ(read.result.code, c.code) << c.text;
        const ErrorDetail& d = read.result.detail;
        EXPECT_TRUE(d == c.detail) << c.text << ": channel " << d.channel << ", character '" << d.character
                                   << "', text [" << d.text << "], record [" << d.record << "], position "
                                   << d.position;
    }
}

// The targets filled before the fault keep their new values, the rest their old.
TEST(ReadErrors, TargetsBeforeTheFaultKeepTheirValues) {
    MemoryPort port("1 2*3 0.5x 7", unit);
    const Read read = read_twelve(port);
    ASSERT_EQ(read.result.status, ReadResult::Status::error);
    const std::vector<float> expected = {1, 3, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(read.values[i]), std::bit_cast<std::uint32_t>(expected[i])) << i;
}

TEST(ReadErrors, TextAfterTheLastValueIsNeverLookedAt) {
    MemoryPort port("1 2 3 4 5 6 7 8 9 10 11 12 'x' (1,2) *5 0*5 1e50 12a\n13", unit);
    EXPECT_EQ(read_twelve(port).result.status, ReadResult::Status::done);
    EXPECT_EQ(read_twelve(port).result.status, ReadResult::Status::end_of_file);
}

}  // namespace
}  // namespace orvika

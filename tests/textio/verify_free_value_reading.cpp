// read_free_values over text in memory: separators, null values, repeat
// counts, the slash, values over several lines, the rest of a line dropped,
// targets left alone when the text does not supply them, and the end of the
// input wherever it comes.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <orvika/memory_port.hpp>
#include "textio/read_free_values.hpp"

namespace orvika {
namespace {

const Place here{"in the reader test"};

// Targets start at 101, 102, ... so that a target left alone shows.
std::vector<float> old_values(std::size_t n) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = 101.0f + static_cast<float>(i);
    return v;
}

using Status = ReadResult::Status;

Status read_into(MemoryPort& port, std::vector<float>& values) {
    std::vector<float*> targets;
    for (float& v : values) targets.push_back(&v);
    return read_free_values(port, targets, here).status;
}

void expect_bits(const std::vector<float>& got, const std::vector<float>& want, const std::string& text) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(want[i]))
            << "target " << i + 1 << " of \"" << text << "\"";
}

struct Case {
    std::string text;
    std::vector<float> expected;  // 101, 102, ... where the target keeps its old value
    Status result;
};

const std::vector<float> record = {0.2f, 6.5f, 1, 0, 3, 45, 760, 0, -999, 20, 18.5f, 18.5f};

const Case twelve_value_cases[] = {
    {"0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5", record, Status::done},
    {"0.2,6.5,1,0,3,45,760,0,-999,20,18.5,18.5", record, Status::done},
    {"0.2 6.5 1 0\n3 45 760 0\n-999 20 18.5 18.5", record, Status::done},
    {"0.2\t6.5 ,1, 0 ,3\t,\t45 760 0 -999 20 18.5 18.5", record, Status::done},
    {"\n\n  \n0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5", record, Status::done},
    {"0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5 junk", record, Status::done},
    {"0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5 x'(*1.2.3", record, Status::done},
    {"0.2 6.5 1 0 3 45 760 0 -999 20 18.5\n18.5 0.3 7", record, Status::done},
    {"0.2 6.5 1 0 3 45 760 0 -999 20 2*18.5", record, Status::done},
    {"0.2 6.5 1 0 3 45 760 0 -999 20 9*18.5", record, Status::done},
    // A last record too short: the targets filled keep their new values.
    {"0.2 6.5 1 0 3", {0.2f, 6.5f, 1, 0, 3, 106, 107, 108, 109, 110, 111, 112}, Status::end_of_file},
    {"0.2 6.5 1 0 3,\n\n", {0.2f, 6.5f, 1, 0, 3, 106, 107, 108, 109, 110, 111, 112}, Status::end_of_file},
    {"", old_values(12), Status::end_of_file},
    // The slash ends the read at once.
    {"0.2 6.5 /", {0.2f, 6.5f, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112}, Status::done},
    {"0.2 6.5/1 0", {0.2f, 6.5f, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112}, Status::done},
    {"0.2\n/", {0.2f, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112}, Status::done},
    {"/", old_values(12), Status::done},
};

TEST(FreeValueReading, TwelveValueRecords) {
    for (const Case& c : twelve_value_cases) {
        MemoryPort port(c.text);
        std::vector<float> values = old_values(12);
        EXPECT_EQ(read_into(port, values), c.result) << c.text;
        expect_bits(values, c.expected, c.text);
    }
}

const Case four_value_cases[] = {
    // Null values between commas and before the first value.
    {"0.2,,1,2", {0.2f, 102, 1, 2}, Status::done},
    {",6.5 1 2", {101, 6.5f, 1, 2}, Status::done},
    {"1,,,2", {1, 102, 103, 2}, Status::done},
    {"1 , , 2 3", {1, 102, 2, 3}, Status::done},
    {"1,\n,2 3", {1, 102, 2, 3}, Status::done},
    {",,,,", {101, 102, 103, 104}, Status::done},
    {"1 2 3 4,", {1, 2, 3, 4}, Status::done},
    // Repeat counts.
    {"2*0.5 1 2", {0.5f, 0.5f, 1, 2}, Status::done},
    {"3* 7", {101, 102, 103, 7}, Status::done},
    {"3*,7", {101, 102, 103, 7}, Status::done},
    {"2*,,7", {101, 102, 103, 7}, Status::done},
    {"3*\t\t7", {101, 102, 103, 7}, Status::done},
    {"3*\n7", {101, 102, 103, 7}, Status::done},
    {"1 2*/ 5", {1, 102, 103, 104}, Status::done},
    {"+3*5 6", {5, 5, 5, 6}, Status::done},
    {"03*-2.5E1,9", {-25, -25, -25, 9}, Status::done},
    {"1 9*4", {1, 4, 4, 4}, Status::done},
    {"1 99999999999999999999999*4", {1, 4, 4, 4}, Status::done},
    {"2*1 2*", {1, 1, 103, 104}, Status::done},
    {"1*inf 1*-nan 1*E5 1*--5",
     {std::bit_cast<float>(0x7F800000u), std::bit_cast<float>(0xFFFFFFFFu), 0, -5}, Status::done},
    {"2*7", {7, 7, 103, 104}, Status::end_of_file},
    {"5*", {101, 102, 103, 104}, Status::done},
};

TEST(FreeValueReading, NullValuesAndRepeatCounts) {
    for (const Case& c : four_value_cases) {
        MemoryPort port(c.text);
        std::vector<float> values = old_values(4);
        EXPECT_EQ(read_into(port, values), c.result) << c.text;
        expect_bits(values, c.expected, c.text);
    }
}

// `r*` straight before a slash is r nulls, and the slash then ends the read,
// as after `r* /`: the targets before keep their new values, the r nulls and
// every target after keep their old ones, and the next read starts on the
// next line. (Taking the empty text before the slash as the repeated value
// would store 0.0, a value nobody wrote.)
TEST(FreeValueReading, RepeatedNullsStraightBeforeASlashThenTheSlashEndsTheRead) {
    struct SlashCase {
        std::string line;
        std::vector<float> expected;  // six targets, olds 101..106
    };
    const SlashCase cases[] = {
        {"1 2*/ 5 6", {1, 102, 103, 104, 105, 106}},
        {"1 2* / 5 6", {1, 102, 103, 104, 105, 106}},
        {"2*/", old_values(6)},
        {"1,2*/,5", {1, 102, 103, 104, 105, 106}},
        {"1 2 3*/4", {1, 2, 103, 104, 105, 106}},
        {"1 9*/", {1, 102, 103, 104, 105, 106}},
        {"1 2\n3 2*/ 6", {1, 2, 3, 104, 105, 106}},
    };
    for (const SlashCase& c : cases) {
        MemoryPort port(c.line + "\n7 8 9 10 11 12");
        std::vector<float> values = old_values(6);
        EXPECT_EQ(read_into(port, values), Status::done) << c.line;
        expect_bits(values, c.expected, c.line);
        std::vector<float> next = old_values(6);
        EXPECT_EQ(read_into(port, next), Status::done) << c.line;
        expect_bits(next, {7, 8, 9, 10, 11, 12}, c.line + ", the read after");
    }
}

// Several reads on one port: each starts on a fresh line.
struct SequenceCase {
    std::string text;
    std::vector<std::vector<float>> reads;  // three targets each, olds 101..103
    std::vector<Status> results;
};

const SequenceCase sequences[] = {
    {"1 2 3 junk\n4 5 6", {{1, 2, 3}, {4, 5, 6}}, {Status::done, Status::done}},
    {"1 2\n3 4\n5 6 7", {{1, 2, 3}, {5, 6, 7}}, {Status::done, Status::done}},
    {"9*1\n2", {{1, 1, 1}, {2, 102, 103}}, {Status::done, Status::end_of_file}},
    {"1 /2 3\n4 5 6", {{1, 102, 103}, {4, 5, 6}}, {Status::done, Status::done}},
    // A carriage return alone ends the line's content; the line runs on to the line feed.
    {"1 2 3\r4 5 6\n7 8 9", {{1, 2, 3}, {7, 8, 9}}, {Status::done, Status::done}},
    {"1\r4 5 6\n2 3", {{1, 2, 3}, {101, 102, 103}}, {Status::done, Status::end_of_file}},
    {"1 2 3\r\n4 5 6\r\n", {{1, 2, 3}, {4, 5, 6}, {101, 102, 103}},
     {Status::done, Status::done, Status::end_of_file}},
    // Once the input has ended, every later read meets its end too.
    {"1 2", {{1, 2, 103}, {101, 102, 103}}, {Status::end_of_file, Status::end_of_file}},
};

TEST(FreeValueReading, EachReadStartsOnAFreshLine) {
    for (const SequenceCase& c : sequences) {
        MemoryPort port(c.text);
        for (std::size_t n = 0; n < c.reads.size(); ++n) {
            std::vector<float> values = old_values(3);
            EXPECT_EQ(read_into(port, values), c.results[n]) << c.text << " read " << n + 1;
            expect_bits(values, c.reads[n], c.text);
        }
    }
}

TEST(FreeValueReading, NoTargetsStillTakesALine) {
    MemoryPort port("1 2 3\n4");
    std::vector<float> none;
    EXPECT_EQ(read_into(port, none), Status::done);
    std::vector<float> one = old_values(1);
    EXPECT_EQ(read_into(port, one), Status::done);
    expect_bits(one, {4}, "second line");
    EXPECT_EQ(read_into(port, none), Status::end_of_file);
}

TEST(FreeValueReading, AValueTokenLongerThanAnyFieldReadsAsItsShortForm) {
    MemoryPort port("1 " + std::string(400, '0') + "2.5E0 3");
    std::vector<float> values = old_values(3);
    EXPECT_EQ(read_into(port, values), Status::done);
    expect_bits(values, {1, 2.5f, 3}, "long token");
}

}  // namespace
}  // namespace orvika

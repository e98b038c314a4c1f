// read_text_line: one line into exactly 80 characters, padded with blanks or
// cut, whatever the line end; the next read of either reader starts on the
// following line; and with no line left the read is end_of_file, naming the
// port's channel, with the text untouched.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <orvika/memory_port.hpp>
#include "textio/read_free_values.hpp"
#include "textio/read_text_line.hpp"

namespace orvika {
namespace {

const Place here{"in the reader test"};

std::string read_one(MemoryPort& port) {
    Text80 text;
    text.fill('#');  // nothing of this may survive a read
    EXPECT_EQ(read_text_line(port, text, here).status, ReadResult::Status::done);
    return std::string(text.begin(), text.end());
}

std::string padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

TEST(ReadTextLine, LinesArePaddedOrCutToEightyCharacters) {
    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred.push_back(static_cast<char>('0' + i % 10));
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {hundred + "\n", hundred.substr(0, 80)},
        {hundred.substr(0, 80), hundred.substr(0, 80)},
        {hundred.substr(0, 79) + "\r\n", padded(hundred.substr(0, 79))},
        {"\n", padded("")},
        {"\r\n", padded("")},
        {"q\r\n", padded("q")},
        {"q", padded("q")},
        {"  In\tPut.TXT  \n", padded("  In\tPut.TXT  ")},  // nothing trimmed, case kept
        {"abc\rdef\n", padded("abc")},
    };
    for (const Case& c : cases) {
        MemoryPort port(c.input, 5);
        EXPECT_EQ(read_one(port), c.expected) << c.input;
    }
}

TEST(ReadTextLine, EveryReadTakesTheNextLine) {
    MemoryPort port("first line\rskipped\n" + std::string(90, 'x') + "\n\nlast", 5);
    EXPECT_EQ(read_one(port), padded("first line"));
    EXPECT_EQ(read_one(port), std::string(80, 'x'));
    EXPECT_EQ(read_one(port), padded(""));
    EXPECT_EQ(read_one(port), padded("last"));
}

TEST(ReadTextLine, ReadsMixWithFreeFormReadsLineByLine) {
    MemoryPort port("title line\n1 2 3 rest\nnext title\n4,5");
    EXPECT_EQ(read_one(port), padded("title line"));
    float a = 0, b = 0;
    float* targets[] = {&a, &b};
    EXPECT_EQ(read_free_values(port, targets, here).status, ReadResult::Status::done);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 2.0f);
    EXPECT_EQ(read_one(port), padded("next title"));
    EXPECT_EQ(read_free_values(port, targets, here).status, ReadResult::Status::done);
    EXPECT_EQ(b, 5.0f);
}

TEST(ReadTextLine, WithNoLineLeftTheReadIsTheEndOfFileOfItsChannel) {
    struct Case {
        std::string input;
        std::int32_t channel;
        int lines;  // read before the one that meets the end
    };
    const Case cases[] = {
        {"", 2, 0},
        {"", 5, 0},
        {"first\nsecond\n", 5, 2},
        {"first\nsecond", 9, 2},
        {"\n", 5, 1},
    };
    for (const Case& c : cases) {
        MemoryPort port(c.input, c.channel);
        for (int n = 0; n < c.lines; ++n) read_one(port);
        Text80 text;
        text.fill('#');
        const ReadResult result = read_text_line(port, text, here);
        EXPECT_EQ(result.status, ReadResult::Status::end_of_file) << c.input;
        EXPECT_EQ(result.code, ErrorCode::end_of_file) << c.input;
        EXPECT_TRUE(result.detail == ErrorDetail{.channel = c.channel}) << c.input;
        EXPECT_EQ(std::string(text.begin(), text.end()), std::string(80, '#')) << c.input;
    }
}

}  // namespace
}  // namespace orvika

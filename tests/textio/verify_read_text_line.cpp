// read_text_line: one line into exactly 80 characters, padded with blanks or
// cut, whatever the line end; and the next read of either reader starts on
// the following line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/memory_port.hpp"
#include "textio/read_free_values.hpp"
#include "textio/read_text_line.hpp"

namespace orvika {
namespace {

const Place here{"in the reader test"};

std::string read_one(test::MemoryPort& port) {
    Text80 text;
    text.fill('#');  // nothing of this may survive a read
    read_text_line(port, text, here);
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
        test::MemoryPort port(c.input, 5);
        EXPECT_EQ(read_one(port), c.expected) << c.input;
    }
}

TEST(ReadTextLine, EveryReadTakesTheNextLine) {
    test::MemoryPort port("first line\rskipped\n" + std::string(90, 'x') + "\n\nlast", 5);
    EXPECT_EQ(read_one(port), padded("first line"));
    EXPECT_EQ(read_one(port), std::string(80, 'x'));
    EXPECT_EQ(read_one(port), padded(""));
    EXPECT_EQ(read_one(port), padded("last"));
}

TEST(ReadTextLine, ReadsMixWithFreeFormReadsLineByLine) {
    test::MemoryPort port("title line\n1 2 3 rest\nnext title\n4,5");
    EXPECT_EQ(read_one(port), padded("title line"));
    float a = 0, b = 0;
    float* targets[] = {&a, &b};
    EXPECT_EQ(read_free_values(port, targets, here), ReadResult::done);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 2.0f);
    EXPECT_EQ(read_one(port), padded("next title"));
    EXPECT_EQ(read_free_values(port, targets, here), ReadResult::done);
    EXPECT_EQ(b, 5.0f);
}

}  // namespace
}  // namespace orvika

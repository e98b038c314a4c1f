// Malformed scenario values end the run: each kind of fault gets its own
// report (the character, the token or the record it names) and exit status.
// Run as death tests, since the report ends the process.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/memory_port.hpp"
#include "textio/read_free_values.hpp"
#include "textio/read_text_line.hpp"

namespace orvika {
namespace {

const Place here{"in the reader test, reading a record"};

void read_twelve(const std::string& text) {
    test::MemoryPort port(text);
    std::vector<float> values(12, 0.0f);
    std::vector<float*> targets;
    for (float& v : values) targets.push_back(&v);
    read_free_values(port, targets, here);
    std::exit(0);  // not reached when the text holds a fault
}

struct ErrorCase {
    const char* text;
    int status;
    const char* pattern;  // on standard error
};

// The record and a "?" under the offending character follow the message.
const ErrorCase errors[] = {
    // Invalid decimal characters: the character, the record, the marker.
    {"0.2x 6.5", 4, "x.*unit= 2\n.*\n0\\.2x 6\\.5\n   \\?\n"},
    {"1 2 1.2.3", 4, "\\..*unit= 2\n.*\n1 2 1\\.2\\.3\n       \\?\n"},
    {"1,5e3x", 4, "x.*unit= 2\n.*\n1,5e3x\n     \\?\n"},
    {"12a", 4, "a.*\n12a\n  \\?\n"},
    {"Infinity", 4, "i.*\nInfinity\n   \\?\n"},
    {"2.5*3", 4, "\\..*\n2\\.5\\*3\n \\?\n"},  // a repeat factor must be whole
    {"--2*3", 4, "-.*\n--2\\*3\n \\?\n"},
    {"3*1x", 4, "x.*\n3\\*1x\n   \\?\n"},
    {"1 2\n3 4x", 4, "x.*\n3 4x\n   \\?\n"},  // the record is the line being read
    // Out of range: the token in parentheses.
    {"1e50", 8, "\\(1e50\\).*unit= 2"},
    {"1 1E39", 8, "\\(1E39\\)"},
    {"3.4028236E38", 8, "\\(3\\.4028236E38\\)"},
    {"1E-46", 8, "\\(1E-46\\)"},
    {"0E5000", 8, "\\(0E5000\\)"},
    {"1E5000x", 8, "\\(1E5000x\\)"},
    {"2*1e50", 8, "\\(1e50\\)"},
    // Quoted text, complex numbers and bad repeat counts.
    {"'abc'", 4, "[Tt]ext.*unit= 2"},
    {"1 \"5\"", 4, "[Tt]ext.*unit= 2"},
    {"2*'a'", 4, "[Tt]ext.*unit= 2"},
    {"(1,2)", 8, "[Cc]omplex.*unit= 2\n\\(1,2\\)\n"},
    {"2*(1,2)", 8, "[Cc]omplex.*\n2\\*\\(1,2\\)\n"},
    {"*5", 8, "[Rr]epeat.*unit= 2\n\\*5\n"},
    {"0*5", 8, "[Rr]epeat.*\n0\\*5\n"},
    {"-2*5", 8, "[Rr]epeat.*\n-2\\*5\n"},
    {"-*5", 8, "[Rr]epeat"},
    {"+*5", 8, "[Rr]epeat"},
    {"2**5", 8, "[Rr]epeat.*\n2\\*\\*5\n"},
    {"1, *5", 8, "[Rr]epeat"},
};

TEST(ReadErrorsDeathTest, EachFaultHasItsReportAndStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const ErrorCase& c : errors) {
        EXPECT_EXIT(read_twelve(c.text), testing::ExitedWithCode(c.status), c.pattern) << c.text;
    }
}

TEST(ReadErrorsDeathTest, TheReportNamesThePlaceOfTheRead) {
    EXPECT_EXIT(read_twelve("0.2x"), testing::ExitedWithCode(4), "in the reader test, reading a record");
}

TEST(ReadErrorsDeathTest, TextAfterTheLastValueIsNeverLookedAt) {
    EXPECT_EXIT(read_twelve("1 2 3 4 5 6 7 8 9 10 11 12 'x' (1,2) *5 0*5 1e50 12a"),
                testing::ExitedWithCode(0), "");
}

TEST(ReadErrorsDeathTest, TheEndOfInputIsAnErrorForAWholeLineRead) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto read_line_of = [](std::string text, std::int32_t channel, int reads) {
        test::MemoryPort port(std::move(text), channel);
        Text80 line;
        for (int n = 0; n < reads; ++n) read_text_line(port, line, here);
        std::exit(0);
    };
    EXPECT_EXIT(read_line_of("", 2, 1), testing::ExitedWithCode(12), "unit= 2\n");
    EXPECT_EXIT(read_line_of("", 5, 1), testing::ExitedWithCode(12), "unit= 5\n");
    EXPECT_EXIT(read_line_of("first\nsecond\n", 5, 3), testing::ExitedWithCode(12), "unit= 5\n");
    EXPECT_EXIT(read_line_of("first\nsecond", 5, 2), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvika

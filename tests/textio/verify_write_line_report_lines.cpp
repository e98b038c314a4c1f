// The line writers build whole report and console lines, control blank
// included, and hand each to the port as one line.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <orvika/memory_port.hpp>
#include "textio/write_line.hpp"

namespace {

using orvika::Place;
using orvika::MemoryPort;

const Place here{"in a test"};

// What the port received, without the "\r\n" the memory port adds per line.
std::string only_line(const MemoryPort& port) {
    EXPECT_GE(port.output.size(), 2u);
    EXPECT_EQ(port.output.substr(port.output.size() - 2), "\r\n");
    // The line end has to come off before the search below, or that search would find the port's
    // own "\r\n" and fail for every line.
    std::string line = port.output.substr(0, port.output.size() - 2);
    // A CR or LF still present here means a writer put a line end in its text or handed over more
    // than one line.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "more than one line";
    return line;
}

// Unlike a free line, a title line gets no control blank, so its text starts in the first
// position.
TEST(WriteFixedLine, TitleLineIsItsTextAlone) {
    MemoryPort port("");
    orvika::write_fixed_line(port, orvika::title_layout, {"Veltran and Osterby, 2008"}, here);
    EXPECT_EQ(port.output, "Veltran and Osterby, 2008\r\n");
}

// The length adds up as 1 leading blank + 60 + 58 + 11 characters. The blanks between the pieces
// are the trailing ones of the first two texts, since the writer adds none of its own there.
TEST(WriteFreeLine, HeadingIsOneLineOf130Characters) {
    MemoryPort port("");
    orvika::write_free_line(port,
                            {"PERIOD    M   R_Rup    R_JB     R_x  V_S30 F_VS     Z1 F_RV ",
                             "F_NM Z_TOR   DIP PSA_Ref     PSA     NL0     Tau Sigma_N0 ",
                             "Total_Sigma"},
                            here);
    const std::string line = only_line(port);
    EXPECT_EQ(line,
              " PERIOD    M   R_Rup    R_JB     R_x  V_S30 F_VS     Z1 F_RV F_NM Z_TOR   DIP "
              "PSA_Ref     PSA     NL0     Tau Sigma_N0 Total_Sigma");
    EXPECT_EQ(line.size(), 130u);
}

TEST(WriteFreeLine, OneBlankThenTextsJoinedTrailingBlanksKept) {
    struct Case {
        // The list only refers to an array of views. Aggregate initialization keeps that array
        // alive as long as `cases`; giving Case a constructor that takes the list would leave it
        // dangling.
        std::initializer_list<std::string_view> texts;
        const char* expected;
    };
    const Case cases[] = {
        {{"Give Input File Name (q to quit): "}, " Give Input File Name (q to quit): "},
        {{"Give Output File Name: "}, " Give Output File Name: "},
        {{"ab ", " ", "cd  "}, " ab  cd  "},
        {{""}, " "},
    };
    for (const Case& c : cases) {
        MemoryPort port("");
        orvika::write_free_line(port, c.texts, here);
        EXPECT_EQ(only_line(port), c.expected);
    }
}

// The result is one line of 1 + 1000 + 2 + 1000 = 2003 characters, with no break at any record
// length.
TEST(WriteFreeLine, LongLinesAreNotBroken) {
    const std::string long_text(1000, 'x');
    MemoryPort port("");
    orvika::write_free_line(port, {long_text, "yz", long_text}, here);
    EXPECT_EQ(only_line(port), " " + long_text + "yz" + long_text);
}

// A text field takes its width from the text, so 700 characters are neither cut nor replaced by
// asterisks as a number too wide for its field is.
TEST(WriteFixedLine, LongTextFieldIsWrittenWhole) {
    const std::string long_text(700, 't');
    MemoryPort port("");
    orvika::write_fixed_line(port, orvika::title_layout, {std::string_view(long_text)}, here);
    EXPECT_EQ(only_line(port), long_text);
}

// The 125 positions are fields of 7, 5, 8, 8, 8, 7, 5, 7, 5, 5, 5 and 7, then six of 8 with four
// decimals. Numbers are right-aligned and rounded: 0.1234567 becomes "  0.1235".
TEST(WriteFixedLine, ResultLineOfTheFirstWorkedScenario) {
    MemoryPort port("");
    orvika::write_fixed_line(port, orvika::result_layout,
                             {0.2f, 6.5f, 20.0f, 18.5f, 18.5f, 760.0f, 0.0f, 40.5f, 1.0f, 0.0f,
                              3.0f, 45.0f, 0.1234567f, 0.0987654f, -0.0321f, 0.3456f, 0.5f,
                              0.61234f},
                             here);
    const std::string line = only_line(port);
    EXPECT_EQ(line,
              "  0.200 6.50   20.00   18.50   18.50  760.0  0.0   40.5  1.0  0.0  3.0  45.00  "
              "0.1235  0.0988 -0.0321  0.3456  0.5000  0.6123");
    EXPECT_EQ(line.size(), 125u);
}

TEST(WriteFixedLine, ResultLineOfTheSecondWorkedScenario) {
    MemoryPort port("");
    orvika::write_fixed_line(port, orvika::result_layout,
                             {-1.0f, 7.25f, 105.3f, 100.0f, -100.0f, 270.0f, 1.0f, 326.9575f,
                              0.0f, 1.0f, 0.0f, 90.0f, 12.5f, 1234.5f, -0.00004f, 0.015f, 0.55f,
                              0.6264f},
                             here);
    // PSA needs 9 positions and fills its field with asterisks; NL0 rounds to
    // zeros and loses its minus sign.
    EXPECT_EQ(only_line(port),
              " -1.000 7.25  105.30  100.00 -100.00  270.0  1.0  327.0  0.0  1.0  0.0  90.00 "
              "12.5000********  0.0000  0.0150  0.5500  0.6264");
}

// Fields have no separator, so a value that fills its width touches its neighbour: 99999.99 and
// -9999.99 each take all 8 positions. 1e9 does not fit and becomes asterisks, while Inf and NaN
// stand at the left of their fields. 0.00005f gives 0.0000 because the nearest float lies just
// below 0.00005; 0.99996 rounds up to 1.0000.
TEST(WriteFixedLine, FullFieldsTouchAndTheLineKeepsItsWidth) {
    const float inf = std::numeric_limits<float>::infinity();
    MemoryPort port("");
    orvika::write_fixed_line(port, orvika::result_layout,
                             {-1.5f, -0.0f, 99999.99f, -9999.99f, 1e9f, inf, -inf, 99999.9f,
                              10.0f, 999.9f, -99.9f, -std::numeric_limits<float>::quiet_NaN(),
                              -1.0f, 999.9999f, 0.00005f, 1.0f, -0.0f, 0.99996f},
                             here);
    const std::string line = only_line(port);
    EXPECT_EQ(line,
              " -1.500 0.0099999.99-9999.99********Inf    -Inf 99999.9 10.0999.9-99.9-NaN   "
              " -1.0000999.9999  0.0000  1.0000  0.0000  1.0000");
    EXPECT_EQ(line.size(), 125u);
}

TEST(WriteFixedLine, PeriodMessageKeepsItsControlBlankAndSixWideField) {
    struct Case {
        float period;
        const char* expected;
    };
    // -1.500 just fills the six positions, whereas 1000.000 would need eight and turns into six
    // asterisks.
    const Case cases[] = {
        {0.015f, " *  0.015-sec period is not in ORVIKA model."},
        {-1.5f, " * -1.500-sec period is not in ORVIKA model."},
        {std::numeric_limits<float>::quiet_NaN(), " * NaN   -sec period is not in ORVIKA model."},
        {1000.0f, " * ******-sec period is not in ORVIKA model."},
    };
    for (const Case& c : cases) {
        MemoryPort port("");
        orvika::write_fixed_line(port, orvika::period_message_layout,
                                 {"* ", c.period, "-sec period is not in ORVIKA model."}, here);
        const std::string line = only_line(port);
        EXPECT_EQ(line, c.expected);
        // The length is the same for every period: 1 control blank + 2 for "* " + 6 for the number
        // + 35 for the closing text.
        EXPECT_EQ(line.size(), 44u);
    }
}

// An empty title still produces a line, with nothing before its "\r\n"; the free line between the
// two titles keeps its leading blank.
TEST(WriteLine, EachCallIsOneLineInOrder) {
    MemoryPort port("");
    orvika::write_fixed_line(port, orvika::title_layout, {"Veltran and Osterby, 2008"}, here);
    orvika::write_free_line(port, {"a", "b"}, here);
    orvika::write_fixed_line(port, orvika::title_layout, {""}, here);
    EXPECT_EQ(port.output, "Veltran and Osterby, 2008\r\n ab\r\n\r\n");
}

}  // namespace

// The reader's fast path for plain decimals gives exactly the float of the
// general conversion, ends the token where the general scan ends it, and
// leaves every other spelling to the general path untouched. Tokens are put at
// every kind of place in a line (start, middle, the last bytes, lines shorter
// than one 8-byte load) because the path loads 8 bytes at a time and treats
// the line's end specially.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "textio/number_conversion.hpp"
#include "textio/plain_decimal.hpp"
#include "textio/read_free_values.hpp"
#include <orvika/memory_port.hpp>

namespace orvika {
namespace {

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// A digit string biased towards the zeros that matter: leading zeros,
// trailing zeros, and all-zero parts.
std::string digits(std::mt19937_64& random, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        bool zero = random() % 3 == 0;
        out.push_back(zero ? '0' : static_cast<char>('0' + random() % 10));
    }
    return out;
}

std::string plain_token(std::mt19937_64& random) {
    std::string token;
    switch (random() % 4) {
        case 0: token.push_back('-'); break;
        case 1: token.push_back('+'); break;
        default: break;
    }
    token += digits(random, static_cast<int>(random() % 10));
    if (random() % 3 != 0) token += "." + digits(random, static_cast<int>(random() % 10));
    return token;
}

// What the general conversion makes of the token.
struct General {
    bool ok;
    float value;
};

General general(const std::string& token) {
    float value = 0.0f;
    NumberResult r = convert_number(token, value);
    return {r.status == NumberResult::Status::ok, value};
}

TEST(PlainDecimalFastPath, AgreesWithTheGeneralConversionAtEveryPlaceInALine) {
    std::mt19937_64 random(20081);
    const char ends[] = {' ', '\t', ',', '/'};
    for (int n = 0; n < 400000; ++n) {
        std::string token = plain_token(random);
        std::string before(static_cast<std::size_t>(random() % 12), ' ');
        std::string line = before + token;
        bool at_line_end = random() % 3 == 0;
        if (!at_line_end) line += ends[random() % 4] + std::string(random() % 10, 'x');
        std::size_t pos = before.size();
        float value = -7.0f;
        bool fast = read_plain_decimal(line, pos, value);
        General expected = general(token);
        ASSERT_TRUE(expected.ok) << token;
        if (!fast) {
            ASSERT_EQ(pos, before.size()) << "line [" << line << "]";
            ASSERT_EQ(bits(value), bits(-7.0f)) << "line [" << line << "]";
            continue;
        }
        ASSERT_EQ(pos, before.size() + token.size()) << "line [" << line << "]";
        ASSERT_EQ(bits(value), bits(expected.value)) << "token " << token << " in [" << line << "]";
    }
}

// The reader's whole result on one line, with its views copied out of the
// port's line.
struct Outcome {
    ReadResult::Status status;
    ErrorCode code;
    ErrorDetail detail;  // record and text point into the two strings below
    std::string record;
    std::string text;
    std::array<std::uint32_t, 4> bits;

    bool operator==(const Outcome& o) const {
        return status == o.status && code == o.code && detail.channel == o.detail.channel &&
               detail.character == o.detail.character && detail.position == o.detail.position &&
               record == o.record && text == o.text && bits == o.bits;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    out << "status " << static_cast<int>(o.status);
    if (o.status == ReadResult::Status::error)
        out << ", code " << static_cast<int>(o.code) << ", character " << static_cast<int>(o.detail.character)
            << ", position " << o.detail.position << ", record [" << o.record << "], text [" << o.text << "]";
    out << ", bits";
    for (std::uint32_t b : o.bits) out << ' ' << std::hex << b << std::dec;
    return out;
}

using Reader = ReadResult (*)(LinePort&, std::span<float* const>, const Place&);

Outcome read_line_with(Reader read, const std::string& line) {
    MemoryPort port(line);
    std::array<float, 4> values = {101.0f, 102.0f, 103.0f, 104.0f};
    float* targets[4] = {&values[0], &values[1], &values[2], &values[3]};
    const ReadResult r = read(port, std::span<float* const>(targets), {"test"});
    Outcome o{r.status, r.code, r.detail, std::string(r.detail.record), std::string(r.detail.text), {}};
    for (std::size_t i = 0; i < values.size(); ++i) o.bits[i] = bits(values[i]);
    return o;
}

// A byte just outside the digits ('/' and '.' below, ':', ';', '<' above),
// or any other, must read as the general path reads it: `1:5` stays an
// invalid character at its position, `1/5` is 1 and the slash. Every byte
// 0x21 to 0x7F and a few high ones goes into every position of short
// decimals (inserted and in place of a character), in lines long enough for
// the fast path's 8-byte loads, with the token at the start, in the middle
// and at the end of the line; the reader's whole result (every target's
// bits, the status, the error and its detail) must be that of the same read
// without the fast path.
TEST(PlainDecimalFastPath, NoOtherByteReadsAsADigitOrAPoint) {
    const std::string decimals[] = {"15", "1.5", "-2.25", "760.0", "0.075", "+4", "9", "1234567", ".5", "12.3456"};
    std::vector<char> bytes;
    for (int b = 0x21; b <= 0x7F; ++b) bytes.push_back(static_cast<char>(b));
    for (int b : {0x80, 0xAF, 0xB0, 0xB9, 0xBA, 0xC6, 0xFF}) bytes.push_back(static_cast<char>(b));
    const std::string before[] = {"", "1 2 ", "1 2 3 "};
    const std::string after[] = {" 2 3 4 5 6", " 4", ""};
    int compared = 0;
    for (const std::string& decimal : decimals) {
        std::vector<std::string> tokens;
        for (std::size_t at = 0; at <= decimal.size(); ++at) {
            for (char b : bytes) {
                tokens.push_back(decimal.substr(0, at) + b + decimal.substr(at));
                if (at < decimal.size()) tokens.push_back(decimal.substr(0, at) + b + decimal.substr(at + 1));
            }
        }
        for (const std::string& token : tokens) {
            for (std::size_t place = 0; place < std::size(before); ++place) {
                std::string line = before[place] + token + after[place];
                if (line.size() < 8) line += "        ";  // a blank tail keeps the token where it is
                const Outcome fast = read_line_with(read_free_values, line);
                const Outcome general = read_line_with(read_free_values_without_fast_path, line);
                ASSERT_EQ(fast, general) << "line [" << line << "]";
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 20000);
}

// The case that shows the fault plainly, through the reader with its fast path.
TEST(PlainDecimalFastPath, AColonInADecimalIsAnInvalidCharacter) {
    const Outcome o = read_line_with(read_free_values, "1 1:5 3 4 5 6");
    EXPECT_EQ(o.status, ReadResult::Status::error);
    EXPECT_EQ(o.code, ErrorCode::invalid_decimal_character);
    EXPECT_EQ(o.detail.character, ':');
    EXPECT_EQ(o.detail.position, 3u);
    EXPECT_EQ(o.record, "1 1:5 3 4 5 6");
    EXPECT_EQ(o.bits[0], bits(1.0f));
    EXPECT_EQ(o.bits[1], bits(102.0f));
}

// The spellings a scenario file uses nearly always take the fast path; only
// lines shorter than one load, or too many digits, fall back.
TEST(PlainDecimalFastPath, TakesTheUsualSpellings) {
    const char* lines[] = {"760.0 xyz", "-24.80 1", "0.075 2 3", "1 2 3 4 5 6", "-999 20.0", "12345.67 8", "   0.0100",
                           "1 2 3 4 5 .5", "1 2 3 4 5 6.", "1 2 3 4 5 -."};
    for (std::string_view line : lines) {
        std::size_t pos = line.find_first_not_of(' ');
        if (line.substr(0, 11) == "1 2 3 4 5 ") pos = 10;
        float value = 0.0f;
        EXPECT_TRUE(read_plain_decimal(line, pos, value)) << line;
    }
}

// Every other spelling goes to the general path, which owns its reading or
// its error; nothing is stored and the position does not move.
TEST(PlainDecimalFastPath, LeavesOtherSpellingsToTheGeneralPath) {
    const char* tokens[] = {"2.5E1",       "2.5+1",      "1.5-3",      "2*0.5",      "3*",        "1.2.3",
                            "--5",         "+-5",        "0-5",        "12a",        "inf",       "-NaN",
                            "12345678",    "1.12345678", "12345678901", "0.000000001", "99999999.5", "5\""};
    for (std::string_view token : tokens) {
        std::string line = "          " + std::string(token) + " 1.0 2.0";
        std::size_t pos = 10;
        float value = -7.0f;
        EXPECT_FALSE(read_plain_decimal(line, pos, value)) << token;
        EXPECT_EQ(pos, 10u) << token;
        EXPECT_EQ(bits(value), bits(-7.0f)) << token;
    }
}

// Through the whole reader: records mixing plain values with spellings the
// fast path refuses, nulls and repeats read as the general conversion reads
// each token.
TEST(PlainDecimalFastPath, RecordsMixingBothPathsReadAsTheGeneralConversion) {
    struct Case {
        const char* record;
        float expected[6];
    };
    const Case cases[] = {
        {"0.2 6.5 1 0 3 45", {0.2f, 6.5f, 1.0f, 0.0f, 3.0f, 45.0f}},
        {"0.2 6.5E0 1 0 3 45", {0.2f, 6.5f, 1.0f, 0.0f, 3.0f, 45.0f}},
        {"2*0.5 1.5-1 -0 760.0 -24.80", {0.5f, 0.5f, 0.15f, 0.0f, 760.0f, -24.8f}},
        {"1,2 , 3,4\t5 ,6", {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}},
        {"1,,3 4 5 6", {1.0f, 99.0f, 3.0f, 4.0f, 5.0f, 6.0f}},
        {"12345678 0.000000001 1 2 3 4", {12345678.0f, 1e-9f, 1.0f, 2.0f, 3.0f, 4.0f}},
        {"1 2 3 4 5 6/", {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}},
        {"1 2 3 4 5/", {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 99.0f}},
    };
    for (const Case& c : cases) {
        MemoryPort port(c.record);
        float values[6] = {99.0f, 99.0f, 99.0f, 99.0f, 99.0f, 99.0f};
        float* targets[6] = {&values[0], &values[1], &values[2], &values[3], &values[4], &values[5]};
        ASSERT_EQ(read_free_values(port, targets, {"test"}).status, ReadResult::Status::done) << c.record;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(bits(values[i]), bits(c.expected[i])) << c.record << " value " << i;
    }
}

}  // namespace
}  // namespace orvika

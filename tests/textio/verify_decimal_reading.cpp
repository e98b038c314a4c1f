// read_decimal gives the double nearest a decimal, as orvika-sites and the
// Python package read a rupture's geometry, not the program's float: 34.2
// reads as the double that prints as 34.2. Tokens that are not one finite
// decimal do not read, and leave the value as it was.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string_view>

#include <orvika/decimal_number.hpp>

namespace orvika {
namespace {

struct Case {
    std::string_view token;
    double value;
};

TEST(DecimalReading, ReadsTheNearestDouble) {
    const Case cases[] = {
        {"34.2", 34.2},     {"0.1", 0.1},       {"-25.3", -25.3},   {"+35.7", 35.7},
        {"60.1", 60.1},     {"-118.5", -118.5}, {".5", 0.5},        {"-.25", -0.25},
        {"7.", 7.0},        {"1e3", 1000.0},    {"2.5E-3", 2.5e-3}, {"1e+2", 100.0},
        {"0", 0.0},         {"-0", -0.0},       {"+-1", -1.0},      {"1.7976931348623157e308", 1.7976931348623157e308},
        {"0.30000000000000004", 0.30000000000000004},
    };
    for (const Case& c : cases) {
        double v = 99.0;
        EXPECT_EQ(read_decimal(c.token, v), DecimalRead::ok) << c.token;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(c.value)) << c.token;
    }
    double v = 0.0;
    ASSERT_EQ(read_decimal("34.2", v), DecimalRead::ok);
    EXPECT_NE(v, static_cast<double>(34.2f));  // a double, not the float 34.20000076293945
}

TEST(DecimalReading, RefusesWhatIsNotOneFiniteDecimal) {
    const std::string_view not_numbers[] = {"",    "+",    "-",    ".",   "++1", "-+1", " 1",  "1 ",  "1,2",
                                            "1e",  "1e+",  "e5",   "1.2.3", "0x10", "inf", "nan", "INF", "1d3",
                                            "1q3", "1.5-3", "12a"};
    for (const std::string_view token : not_numbers) {
        double v = 99.0;
        EXPECT_EQ(read_decimal(token, v), DecimalRead::not_a_number) << token;
        EXPECT_EQ(v, 99.0) << token;
    }
    for (const std::string_view token : {std::string_view("1e309"), std::string_view("-2e400")}) {
        double v = 99.0;
        EXPECT_EQ(read_decimal(token, v), DecimalRead::out_of_range) << token;
        EXPECT_EQ(v, 99.0) << token;
    }
}

}  // namespace
}  // namespace orvika

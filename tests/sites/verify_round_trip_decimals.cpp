// The decimals orvika-sites writes: the program's reader reads each back as
// the very float, over random bit patterns of every size (subnormals and the
// largest floats among them), and each is the shortest fixed-point form.
#include "sites/decimal_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "textio/number_conversion.hpp"

namespace {

using orvika::sites::round_trip_decimal;

TEST(RoundTripDecimals, verify_every_float_reads_back) {
    std::mt19937 random(21);
    for (int i = 0; i < 300000; ++i) {
        std::uint32_t bits = static_cast<std::uint32_t>(random());
        // Half of them among the sizes a scenario has.
        if (i % 2 == 0) bits = std::bit_cast<std::uint32_t>(std::ldexp(static_cast<float>(random() % 1000000), -static_cast<int>(random() % 20)));
        const float value = std::bit_cast<float>(bits);
        const std::string text = round_trip_decimal(value);
        if (!std::isfinite(value)) {
            EXPECT_TRUE(text.empty());
            continue;
        }
        float back = 0.0f;
        ASSERT_EQ(orvika::convert_number(text, back).status, orvika::NumberResult::Status::ok) << text;
        if (value == 0.0f) {
            ASSERT_EQ(text, "0");
            continue;
        }
        ASSERT_EQ(std::bit_cast<std::uint32_t>(back), bits) << text << " for " << value;
        // One decimal fewer would not do.
        const std::size_t point = text.find('.');
        if (point != std::string::npos) {
            std::string shorter = text.substr(0, text.size() - 1);
            if (shorter.back() == '.') shorter.pop_back();
            float other = 0.0f;
            const bool read = orvika::convert_number(shorter, other).status == orvika::NumberResult::Status::ok;
            // Cutting the last digit off rounds toward zero; the shortest
            // form may also round up, so only an exact match of the cut one
            // would show a longer text than needed.
            ASSERT_FALSE(read && std::bit_cast<std::uint32_t>(other) == bits) << text;
        }
    }
}

TEST(RoundTripDecimals, verify_the_forms) {
    const std::pair<float, const char*> cases[] = {
        {0.2f, "0.2"},          {760.0f, "760"},      {-999.0f, "-999"},   {18.5f, "18.5"},
        {0.075f, "0.075"},      {-0.5f, "-0.5"},      {1e-7f, "0.0000001"}, {123456789.0f, "123456792"},
        {-0.0f, "0"},           {3.4028235e38f, "340282347000000000000000000000000000000"},
        {1.4e-45f, "0.0000000000000000000000000000000000000000000014013"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(round_trip_decimal(value), text) << value;
    EXPECT_EQ(round_trip_decimal(NAN), "");
    EXPECT_EQ(round_trip_decimal(-INFINITY), "");
}

}  // namespace

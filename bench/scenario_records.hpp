#pragma once
// Deterministic scenario records for the benchmarks: every one passes the
// driver's checks and stays far inside the model's cosh range, so a file of
// them runs through the whole record path to its end. The same seed gives the
// same records on every machine (a splitmix64 stream, integer arithmetic
// only), so two runs of a benchmark read the same bytes.
//
// Values are drawn as whole numbers of hundredths (or tenths) and printed as
// decimals, so an ordering that holds between the integers holds between the
// decimals and, rounding being monotonic, between the floats read from them:
// R_JB <= R_Rup and Z_TOR <= R_Rup survive the reader.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvika::bench {

// The table's periods as a scenario file spells them, row 1 to 24.
inline constexpr std::array<std::string_view, 24> period_texts = {
    "-1",   "-2",  "0.01", "0.02", "0.03", "0.04", "0.05", "0.075", "0.1", "0.15", "0.2", "0.25",
    "0.3",  "0.4", "0.5",  "0.75", "1",    "1.5",  "2",    "3",     "4",   "5",    "7.5", "10",
};

struct ScenarioGenerator {
    std::uint64_t state = 0x6f72'7669'6b61'2008;  // fixed: the records never change

    std::uint64_t next() {
        std::uint64_t z = (state += 0x9e37'79b9'7f4a'7c15);
        z = (z ^ (z >> 30)) * 0xbf58'476d'1ce4'e5b9;
        z = (z ^ (z >> 27)) * 0x94d0'49bb'1331'11eb;
        return z ^ (z >> 31);
    }

    // A whole number in [low, high].
    std::int64_t between(std::int64_t low, std::int64_t high) {
        auto span = static_cast<std::uint64_t>(high - low) + 1;
        return low + static_cast<std::int64_t>(next() % span);
    }
};

// `units` / 10^decimals, as a scenario file would hold it; trailing zeros kept
// (a typical file says 760.0 or 18.50 as often as 760).
inline void append_decimal(std::string& out, std::int64_t units, int decimals) {
    if (units < 0) {
        out.push_back('-');
        units = -units;
    }
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + units % 10);
        units /= 10;
    } while (units > 0 || n <= decimals);
    for (int i = n - 1; i >= 0; --i) {
        out.push_back(digits[i]);
        if (i == decimals && decimals > 0) out.push_back('.');
    }
}

// One record of 12 values in file order, PERIOD M F_RV F_NM Z_TOR DIP V_S30
// F_VS Z1 R_Rup R_JB R_x, joined by `separator`, no line end.
inline void append_record(ScenarioGenerator& g, std::string& out, char separator = ' ') {
    out.append(period_texts[static_cast<std::size_t>(g.between(0, 23))]);
    out.push_back(separator);
    append_decimal(out, g.between(450, 800), 2);  // M 4.50 to 8.00
    out.push_back(separator);
    // Strike-slip, reverse or normal: F_RV + F_NM never above 1.
    std::int64_t style = g.between(0, 2);
    out.append(style == 1 ? "1" : "0");
    out.push_back(separator);
    out.append(style == 2 ? "1" : "0");
    out.push_back(separator);
    std::int64_t z_tor = g.between(0, 150);  // tenths of a km, 0 to 15
    append_decimal(out, z_tor, 1);
    out.push_back(separator);
    append_decimal(out, g.between(20, 90), 0);  // DIP
    out.push_back(separator);
    append_decimal(out, g.between(1500, 15000), 1);  // V_S30 150.0 to 1500.0
    out.push_back(separator);
    out.append(g.between(0, 1) == 0 ? "0" : "1");  // F_VS
    out.push_back(separator);
    if (g.between(0, 3) == 0)
        out.append("-999");  // asks for the default Z1
    else
        append_decimal(out, g.between(50, 10000), 1);  // Z1 5.0 to 1000.0 m
    out.push_back(separator);
    // R_Rup at least Z_TOR (in hundredths), up to 300 km; R_JB up to R_Rup.
    std::int64_t r_rup = g.between(z_tor * 10, 30000);
    append_decimal(out, r_rup, 2);
    out.push_back(separator);
    append_decimal(out, g.between(0, r_rup), 2);
    out.push_back(separator);
    append_decimal(out, g.between(-r_rup, r_rup), 2);  // R_x on either side
}

}  // namespace orvika::bench

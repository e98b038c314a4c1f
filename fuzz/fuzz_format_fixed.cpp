// format_fixed for any float bit pattern, every width from 1 to 40, decimals
// from 0 to 20, against a field built independently: the exact decimal value
// of the float (printf's exact digits), rounded half away from zero at the
// last shown decimal or at the ninth significant digit, whichever comes
// first, the digits beyond the ninth shown as zeros. Just below a half-way
// point (within a millionth of the last digit's unit) either neighbour is
// accepted, as the carry rounds such values up; at or just above it only
// the double arithmetic of the digit loop may differ, by its own error.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "textio/format_fixed.hpp"

namespace {

std::string strip_zeros(const std::string& digits) {
    std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

std::string plus_one(std::string digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}

// The field for a rounded magnitude of `shown` (digits, d of them decimals).
std::string place_number(const std::string& shown, bool negative, int w, int d) {
    bool zero = shown == "0";
    bool sign = negative && !zero;
    std::string text;
    int need;
    if (!zero && shown.size() > static_cast<std::size_t>(d)) {
        std::string whole = shown.substr(0, shown.size() - static_cast<std::size_t>(d));
        text = (sign ? "-" : "") + whole + "." + shown.substr(whole.size());
        need = static_cast<int>(text.size());
    } else {
        std::string fraction = zero ? std::string(static_cast<std::size_t>(d), '0')
                                    : std::string(static_cast<std::size_t>(d) - shown.size(), '0') + shown;
        need = (sign ? 1 : 0) + d + 1;
        text = std::string(sign ? "-" : "") + (w > need ? "0" : "") + "." + fraction;
    }
    if (need > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

// The rounded magnitudes the field may show; two near a half-way point.
std::vector<std::string> shown_digits(double x, int d) {
    if (x == 0.0) return {"0"};
    char exact[256];
    std::snprintf(exact, sizeof exact, "%.160f", x);  // exact for any float
    std::string text(exact);
    std::size_t dot = text.find('.');
    std::string whole = text.substr(0, dot);
    std::string all = whole + text.substr(dot + 1);
    int point = static_cast<int>(whole.size());
    // e: the value is 0.d1d2... x 10^e with d1 the first nonzero digit.
    int e = point - static_cast<int>(all.find_first_not_of('0'));
    int p = d < 9 - e ? d : 9 - e;  // decimals the rounding keeps
    int cut = point + p;
    std::string below = cut > 0 ? strip_zeros(all.substr(0, static_cast<std::size_t>(cut))) : "0";
    std::string rest = cut >= 0 ? all.substr(static_cast<std::size_t>(cut), 17)
                                : std::string(static_cast<std::size_t>(-cut), '0') + all.substr(0, 17);
    double r = std::strtod(("0." + rest).c_str(), nullptr);
    std::string zeros(static_cast<std::size_t>(d - p), '0');
    auto scaled = [&](const std::string& n) { return n == "0" ? n : n + zeros; };
    std::string up = plus_one(below);
    // Below half-way the carry reaches a millionth of the unit; at or above
    // it only the double error of the digit loop, which grows with the digits.
    double loop_error = 2e-15 * std::pow(10.0, static_cast<double>(up.size()));
    if (r < 0.5 && 0.5 - r < std::max(1e-6, loop_error)) return {scaled(below), scaled(up)};
    if (r >= 0.5 && r - 0.5 < loop_error) return {scaled(up), scaled(below)};
    return {scaled(r >= 0.5 ? up : below)};
}

std::vector<std::string> expected_fields(float v, int w, int d) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bool negative = (bits >> 31) != 0;
    if (((bits >> 23) & 0xFF) == 0xFF) {
        std::string text = std::string(negative ? "-" : "") + ((bits & 0x7FFFFF) == 0 ? "Inf" : "NaN");
        if (text.size() > static_cast<std::size_t>(w)) return {std::string(static_cast<std::size_t>(w), '*')};
        return {text + std::string(static_cast<std::size_t>(w) - text.size(), ' ')};
    }
    std::vector<std::string> fields;
    for (const std::string& shown : shown_digits(std::fabs(static_cast<double>(v)), d))
        fields.push_back(place_number(shown, negative, w, d));
    return fields;
}

void check_all_widths(float v, int d) {
    for (int w = 1; w <= 40; ++w) {
        // Exactly w bytes: a write past the field is a heap overflow.
        std::vector<char> field(static_cast<std::size_t>(w));
        orvika::format_fixed(v, w, d, field.data());
        std::string got(field.begin(), field.end());
        std::vector<std::string> allowed = expected_fields(v, w, d);
        bool ok = false;
        for (const std::string& want : allowed) ok = ok || got == want;
        if (!ok) {
            std::fprintf(stderr, "format_fixed(%.9g [0x%08x], %d, %d) gave [%s], want [%s]\n",
                         static_cast<double>(v), [&] { std::uint32_t b; std::memcpy(&b, &v, 4); return b; }(),
                         w, d, got.c_str(), allowed.front().c_str());
            std::abort();
        }
    }
}

}  // namespace

// Bytes 0-3: the float's bits; byte 4: the decimals. With byte 5 odd and four
// more bytes, the value is instead the float nearest a half-way point of the
// last shown decimal, (2k + 1) / (2 * 10^d), and its two neighbours: where the
// rounding and the carry are decided, which random bits seldom reach.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    int d = data[4] % 21;
    float v;
    std::memcpy(&v, data, sizeof v);
    if (size >= 10 && (data[5] & 1) != 0) {
        std::uint32_t k;
        std::memcpy(&k, data + 6, sizeof k);
        double half_way = (2.0 * (k % 100000000u) + 1.0) / (2.0 * std::pow(10.0, d));
        v = static_cast<float>(half_way);
        check_all_widths(std::nextafter(v, -INFINITY), d);
        check_all_widths(std::nextafter(v, INFINITY), d);
    }
    check_all_widths(v, d);
    return 0;
}

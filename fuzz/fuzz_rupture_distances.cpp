// Rupture distances for any rupture and sites the bytes pick, within the
// sizes of the Earth's faults and maps (any double the bytes make, clamped
// to them), some sites within a few metres of the top edge's first end: the
// checks the record step makes hold for the floats, every distance is
// finite, R_JB is not negative (nor -0), the span form is the one-site form,
// and each distance's shortest decimal reads back as its float (the sites
// tool's text).

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <orvika/rupture.hpp>

#include "sites/decimal_text.hpp"
#include "textio/number_conversion.hpp"

namespace {

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    double next(double low, double high) {
        std::uint64_t bits = 0;
        const std::size_t n = size < 8 ? size : 8;
        std::memcpy(&bits, data, n);
        data += n;
        size -= n;
        double v = std::bit_cast<double>(bits);
        // Any double, NaNs and infinities folded in, then held to the range.
        if (!std::isfinite(v)) v = static_cast<double>(bits >> 11) * 0x1p-53;
        if (std::fabs(v) <= 1.0) v = low + (high - low) * std::fabs(v);
        return v < low ? low : v > high ? high : v;
    }
};

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes b{data, size};
    orvika::Rupture r;
    r.east = b.next(-2e4, 2e4);
    r.north = b.next(-2e4, 2e4);
    r.strike = b.next(-720, 720);
    r.DIP = static_cast<float>(b.next(0, 90));
    r.Z_TOR = static_cast<float>(b.next(0, 100));
    r.length = b.next(0, 2000);
    r.width = b.next(0, 300);
    check(orvika::rupture_problem(r) == orvika::RuptureProblem::none);
    double east[4], north[4];
    for (int i = 0; i < 4; ++i) {
        east[i] = r.east + b.next(-5e3, 5e3) * (i == 0 ? 1.0 : 1e-6);
        north[i] = r.north + b.next(-5e3, 5e3) * (i == 0 ? 1.0 : 1e-6);
    }
    float R_Rup[4], R_JB[4], R_x[4];
    orvika::rupture_distances(r, east, north, R_Rup, R_JB, R_x);
    for (int i = 0; i < 4; ++i) {
        const orvika::SiteDistances d = orvika::site_distances(r, east[i], north[i]);
        check(d.R_Rup == R_Rup[i] && d.R_JB == R_JB[i] && d.R_x == R_x[i]);
        check(std::isfinite(d.R_Rup) && std::isfinite(d.R_JB) && std::isfinite(d.R_x));
        check(d.R_JB >= 0.0f && !std::signbit(d.R_JB) && d.R_JB <= d.R_Rup && d.R_Rup >= r.Z_TOR);
        for (const float v : {d.R_Rup, d.R_JB, d.R_x}) {
            float back = 0.0f;
            check(orvika::convert_number(orvika::sites::round_trip_decimal(v), back).status ==
                  orvika::NumberResult::Status::ok);
            check(std::bit_cast<std::uint32_t>(back) == std::bit_cast<std::uint32_t>(v));
        }
    }
    return 0;
}

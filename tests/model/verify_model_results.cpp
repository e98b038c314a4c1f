// orvika_wex's six results for scenarios around a base case, to six significant
// digits: the worked example, the effect of each input on its own, the limits
// of the clamps, and the infinities and NaNs that the equations let through.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "driver/orvika_wex.hpp"
#include <orvika/model.hpp>

namespace {

using orvika::ModelInputs;
using Results = orvika::ModelResults;

Results run(const ModelInputs& in) {
    Results r{};
    orvika::orvika_wex(in.PeriodIndex, in.M, in.R_Rup, in.R_JB, in.R_x, in.V_S30, in.F_VS0,
                       in.F_VS, in.Z1, in.DIP, in.Z_TOR, in.F_RV, in.F_NM, r.PSA_Ref, r.PSA,
                       r.NL0, r.Tau, r.Sigma_N0, r.Total_Sigma);
    return r;
}

// Row 3 (0.01 s), M 7, R_Rup 10, R_JB 8, R_x 5, V_S30 760, F_VS 0 (F_VS0 1),
// Z1 40, DIP 90, Z_TOR 2, strike-slip.
constexpr ModelInputs base{3, 7, 10, 8, 5, 760, 1, 0, 40, 90, 2, 0, 0};

struct Change {
    float ModelInputs::*field;
    float value;
};

ModelInputs changed(std::int32_t row, std::initializer_list<Change> changes) {
    ModelInputs in = base;
    in.PeriodIndex = row;
    for (const Change& c : changes) in.*c.field = c.value;
    return in;
}

// Six significant digits; "-0" keeps the sign of a zero; every NaN is "nan".
std::string six_digits(float x) {
    if (std::isnan(x)) return "nan";
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(x));
    return text;
}

// The expected results as six-digit texts; nullptr where a case states nothing.
struct Want {
    const char* PSA_Ref = nullptr;
    const char* PSA = nullptr;
    const char* NL0 = nullptr;
    const char* Tau = nullptr;
    const char* Sigma_N0 = nullptr;
    const char* Total_Sigma = nullptr;
};

struct Case {
    const char* name;
    ModelInputs inputs;
    Want want;
};

constexpr float nan = NAN;
constexpr auto M = &ModelInputs::M;
constexpr auto R_Rup = &ModelInputs::R_Rup;
constexpr auto R_JB = &ModelInputs::R_JB;
constexpr auto R_x = &ModelInputs::R_x;
constexpr auto V_S30 = &ModelInputs::V_S30;
constexpr auto F_VS0 = &ModelInputs::F_VS0;
constexpr auto F_VS = &ModelInputs::F_VS;
constexpr auto Z1 = &ModelInputs::Z1;
constexpr auto DIP = &ModelInputs::DIP;
constexpr auto Z_TOR = &ModelInputs::Z_TOR;
constexpr auto F_RV = &ModelInputs::F_RV;
constexpr auto F_NM = &ModelInputs::F_NM;

const Want base_want{"0.245961", "0.291176", "-0.00561071", "0.2637", "0.449512", "0.520404"};

const Case cases[] = {
    {"worked example, 0.2 s", {11, 6.5f, 20, 15, 10, 400, 0, 1, 800, 45, 3, 1, 0},
     {"0.311087", "0.586246", "-0.12434", "0.320725", "0.517019", "0.588373"}},
    {"base", base, base_want},

    // Hanging wall: at DIP 90 the term is about 3e-15, so these equal the base.
    {"R_x -5", changed(3, {{R_x, -5}}), base_want},
    {"DIP 0, R_x -5", changed(3, {{DIP, 0}, {R_x, -5}}), base_want},
    {"DIP 0, R_x 0", changed(3, {{DIP, 0}, {R_x, 0}}), base_want},
    {"R_JB 0", changed(3, {{R_JB, 0}}), {"0.245961", "0.291176"}},
    {"DIP 0", changed(3, {{DIP, 0}}), {"0.282431", "0.334086"}},
    {"DIP 45", changed(3, {{DIP, 45}}), {"0.279842", "0.331042"}},
    {"DIP 0, R_JB 0", changed(3, {{DIP, 0}, {R_JB, 0}}), {"0.462006", "0.544845"}},

    // Distances and depth.
    {"R_Rup 0, R_JB 0, Z_TOR 0", changed(3, {{R_Rup, 0}, {R_JB, 0}, {Z_TOR, 0}}),
     {"0.51253", "0.604016"}},
    {"Z_TOR 0", changed(3, {{Z_TOR, 0}}), {"0.222021", "0.262984"}},

    // Site velocity: from 1130 up the nonlinear slope is a negative zero.
    {"V_S30 1130", changed(3, {{V_S30, 1130}}),
     {"0.245961", "0.246771", "-0", "0.2637", "0.450998", "0.522434"}},
    {"V_S30 1500", changed(3, {{V_S30, 1500}}),
     {"0.245961", "0.246771", "-0", "0.2637", "0.450998", "0.522434"}},
    {"V_S30 200", changed(3, {{V_S30, 200}}),
     {"0.245961", "0.311313", "-0.306889", "0.2637", "0.375808", "0.417897"}},
    {"V_S30 100", changed(3, {{V_S30, 100}}),
     {"0.245961", nullptr, "-0.619076", "0.2637", "0.317984", "0.333473"}},

    // Sediment depth: below 15 m the shallow term is at its full amplitude.
    {"Z1 0", changed(3, {{Z1, 0}}), {"0.245961", "0.311263"}},
    {"Z1 15", changed(3, {{Z1, 15}}), {"0.245961", "0.311263"}},
    {"Z1 315", changed(3, {{Z1, 315}}), {"0.245961", "0.29022"}},
    {"Z1 1000", changed(3, {{Z1, 1000}}), {"0.245961", "0.364562"}},
    {"Z1 6000", changed(3, {{Z1, 6000}}), {"0.245961", "0.364869"}},

    // Magnitude, across the clip of the deviations at 5 and 7.
    {"M 3", changed(3, {{M, 3}}), {"0.000812714", "0.000971469", nullptr, "0.3437", "0.581231"}},
    {"M 5", changed(3, {{M, 5}}), {nullptr, nullptr, nullptr, "0.3437", "0.580083"}},
    {"M 6", changed(3, {{M, 6}}), {nullptr, nullptr, nullptr, "0.3037", "0.514674", "0.596861"}},
    {"M 7.5", changed(3, {{M, 7.5f}}), {nullptr, nullptr, nullptr, "0.2637", "0.449437"}},
    {"M 8", changed(3, {{M, 8}}), {"0.340844", "0.40273"}},
    {"M 90", changed(3, {{M, 90}}), {"8.34488", "9.6319"}},

    // Style of faulting.
    {"F_RV 1", changed(3, {{F_RV, 1}}), {"0.271829", "0.321616"}},
    {"F_NM 1", changed(3, {{F_NM, 1}}), {"0.190599", "0.225948"}},

    // The velocity flags move only the within-event and total deviations.
    {"F_VS 1", changed(3, {{F_VS, 1}, {F_VS0, 0}}),
     {"0.245961", "0.291176", "-0.00561071", "0.2637", "0.462629", "0.531775"}},
    {"F_VS 0.5", changed(3, {{F_VS, 0.5f}, {F_VS0, 0}}),
     {"0.245961", "0.291176", "-0.00561071", "0.2637", "0.407636", "0.484692"}},

    // Other rows: -2 has coefficients of its own; at 10 s nl_amp is +0.
    {"period -2", changed(2, {}),
     {"15.5647", "21.3079", "-0.00169247", "0.2381", "0.462924", "0.520383"}},
    {"period 10", changed(24, {}),
     {"0.00402117", "0.00544669", "0", "0.5542", "0.549308", "0.780306"}},

    // Infinities and NaNs pass through to the results.
    {"M -30: the bend's exponential overflows", changed(3, {{M, -30}}), {"0", "0", "-0"}},
    {"V_S30 0", changed(3, {{V_S30, 0}}), {"0.245961", "inf"}},
    {"V_S30 -100", changed(3, {{V_S30, -100}}), {"0.245961", "nan"}},
    {"F_VS -5: negative root", changed(3, {{F_VS, -5}, {F_VS0, 0}}),
     {"0.245961", "0.291176", "-0.00561071", "0.2637", "nan", "nan"}},
    {"R_Rup -0.001, R_x 5: hanging wall minus infinity", changed(3, {{R_Rup, -0.001f}}),
     {"0", "0"}},
    {"R_Rup -0.001, R_x 0: zero times infinity", changed(3, {{R_Rup, -0.001f}, {R_x, 0}}),
     {"nan", "nan", "nan", "0.2637", "nan", "nan"}},

    // NaN inputs meet the clamps: max(x, 0) drops a NaN, min(x, c) keeps it, and
    // only a negative R_x skips the hanging-wall term.
    {"M NaN: the deviations take the M 5 end", changed(3, {{M, nan}}),
     {"nan", "nan", "nan", "0.3437", "nan", "nan"}},
    {"Z1 NaN: as Z1 0", changed(3, {{Z1, nan}}), {"0.245961", "0.311263"}},
    {"V_S30 NaN", changed(3, {{V_S30, nan}}), {"0.245961", "nan", "nan", "0.2637", "nan", "nan"}},
    {"R_x NaN", changed(3, {{R_x, nan}}), {"nan", "nan", "nan", "0.2637", "nan", "nan"}},
};

void expect(const char* quantity, float got, const char* want) {
    if (want != nullptr) {
        EXPECT_EQ(six_digits(got), want) << quantity;
    }
}

TEST(ModelResults, AgreeInSixSignificantDigits) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Results r = run(c.inputs);
        expect("PSA_Ref", r.PSA_Ref, c.want.PSA_Ref);
        expect("PSA", r.PSA, c.want.PSA);
        expect("NL0", r.NL0, c.want.NL0);
        expect("Tau", r.Tau, c.want.Tau);
        expect("Sigma_N0", r.Sigma_N0, c.want.Sigma_N0);
        expect("Total_Sigma", r.Total_Sigma, c.want.Total_Sigma);
    }
}

std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }

TEST(ModelResults, PeriodMinusOneIsTheHundredthOfASecondBitForBit) {
    for (const Case& c : cases) {
        if (c.inputs.PeriodIndex != 3) continue;
        SCOPED_TRACE(c.name);
        ModelInputs as_row_1 = c.inputs;
        as_row_1.PeriodIndex = 1;
        const Results a = run(c.inputs);
        const Results b = run(as_row_1);
        EXPECT_EQ(bits(a.PSA_Ref), bits(b.PSA_Ref));
        EXPECT_EQ(bits(a.PSA), bits(b.PSA));
        EXPECT_EQ(bits(a.NL0), bits(b.NL0));
        EXPECT_EQ(bits(a.Tau), bits(b.Tau));
        EXPECT_EQ(bits(a.Sigma_N0), bits(b.Sigma_N0));
        EXPECT_EQ(bits(a.Total_Sigma), bits(b.Total_Sigma));
    }
}

TEST(ModelResults, NonlinearSlopeZeroTakesTheSignOfItsRow) {
    // Rows 1 to 21 have a negative nl_amp, rows 22 to 24 a zero one.
    for (std::int32_t row = 1; row <= 24; ++row) {
        const Results r = run(changed(row, {{V_S30, 1500}}));
        EXPECT_EQ(r.NL0, 0.0f) << "row " << row;
        EXPECT_EQ(std::signbit(r.NL0), row <= 21) << "row " << row;
    }
}

TEST(ModelResults, SameInputsGiveSameResults) {
    // No state is kept from one call to the next: a call in between with other
    // inputs changes nothing.
    const ModelInputs worked{11, 6.5f, 20, 15, 10, 400, 0, 1, 800, 45, 3, 1, 0};
    const Results first = run(worked);
    run(changed(2, {{M, 8}, {V_S30, 100}}));
    const Results again = run(worked);
    EXPECT_EQ(bits(first.PSA), bits(again.PSA));
    EXPECT_EQ(bits(first.Total_Sigma), bits(again.Total_Sigma));
}

}  // namespace

// The last bit of every result. Each rounding to 32 bits, each grouping of a
// sum and each use of a rounded earlier result moves some result by an ulp now
// and then, far below the six digits the published values show. These bit
// patterns, taken from the model as it stands, keep any rewrite of it (a faster
// one, with constants of the row worked out ahead) to the same bits: a few
// scenarios written out in full, and a digest per row of a grid of scenarios
// wide enough that a misplaced rounding moves at least one bit of it.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>

#include "driver/orvika_wex.hpp"
#include <orvika/model.hpp>

namespace {

using orvika::ModelInputs;

struct Case {
    const char* name;
    ModelInputs in;
    float want[6];  // PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma
};

const Case cases[] = {
    {"worked example",
     {11, 6.5f, 20, 15, 10, 400, 0, 1, 800, 45, 3, 1, 0},
     {0x1.3e8dbp-2f, 0x1.2c286cp-1f, -0x1.fd4c42p-4f, 0x1.486c22p-2f, 0x1.08b6bap-1f, 0x1.2d3f46p-1f}},
    {"base",
     {3, 7, 10, 8, 5, 760, 1, 0, 40, 90, 2, 0, 0},
     {0x1.f7ba44p-3f, 0x1.2a2a1cp-2f, -0x1.6fb40ep-8f, 0x1.0e076p-2f, 0x1.cc4cc8p-2f, 0x1.0a7264p-1f}},
    {"DIP 45",
     {3, 7, 10, 8, 5, 760, 1, 0, 40, 45, 2, 0, 0},
     {0x1.1e8f08p-2f, 0x1.52fcc2p-2f, -0x1.7d3f9ep-8f, 0x1.0e076p-2f, 0x1.cc3e72p-2f, 0x1.0a689ap-1f}},
    {"V_S30 200, F_VS 0.5",
     {3, 7, 10, 8, 5, 200, 0, 0.5f, 40, 90, 2, 0, 0},
     {0x1.f7ba44p-3f, 0x1.3ec8ccp-2f, -0x1.3a41p-2f, 0x1.0e076p-2f, 0x1.4c58c2p-2f, 0x1.7d6c32p-2f}},
    {"V_S30 1130",
     {3, 7, 10, 8, 5, 1130, 1, 0, 40, 90, 2, 0, 0},
     {0x1.f7ba44p-3f, 0x1.f9634ep-3f, -0x0p+0f, 0x1.0e076p-2f, 0x1.cdd288p-2f, 0x1.0b7c78p-1f}},
    {"M 3",
     {3, 3, 10, 8, 5, 760, 1, 0, 40, 90, 2, 0, 0},
     {0x1.aa189ep-11f, 0x1.fd5458p-11f, -0x1.06e56p-14f, 0x1.5ff2e4p-2f, 0x1.29971p-1f, 0x1.59b89p-1f}},
    {"M 6, Z1 315, reverse",
     {3, 6, 10, 8, 5, 760, 1, 0, 315, 90, 2, 1, 0},
     {0x1.5e49f2p-3f, 0x1.9e1dfap-3f, -0x1.45d29ap-8f, 0x1.36fd22p-2f, 0x1.077beep-1f, 0x1.318d8ap-1f}},
    {"period -2",
     {2, 7, 10, 8, 5, 760, 1, 0, 40, 90, 2, 0, 0},
     {0x1.f21228p+3f, 0x1.54ecf8p+4f, -0x1.bbabd8p-10f, 0x1.e7a0fap-3f, 0x1.da08acp-2f, 0x1.0a6f9cp-1f}},
    {"period 10",
     {24, 7, 10, 8, 5, 760, 1, 0, 40, 90, 2, 0, 0},
     {0x1.078808p-8f, 0x1.64f446p-8f, 0x0p+0f, 0x1.1bc01ap-1f, 0x1.193ee6p-1f, 0x1.8f843ap-1f}},
    {"1.5 s, near and deep",
     {18, 5.5f, 3, 0, 3, 300, 0, 1, 1500, 60, 0.5f, 0, 1},
     {0x1.a35cf2p-5f, 0x1.dfd14cp-3f, -0x1.547f6p-5f, 0x1.804188p-2f, 0x1.21510cp-1f, 0x1.56f25cp-1f}},
    {"0.3 s, hanging wall",
     {13, 7.8f, 5, 2, 12, 250, 0, 1, 700, 30, 1, 1, 0},
     {0x1.7877aap+0f, 0x1.a99caep+0f, -0x1.c202b8p-2f, 0x1.33b646p-2f, 0x1.ae3eap-2f, 0x1.cf87f8p-2f}},
};

TEST(ModelRounding, EveryResultKeepsItsBits) {
    constexpr const char* names[6] = {"PSA_Ref", "PSA", "NL0", "Tau", "Sigma_N0", "Total_Sigma"};
    for (const Case& c : cases) {
        const ModelInputs& in = c.in;
        float got[6];
        orvika::orvika_wex(in.PeriodIndex, in.M, in.R_Rup, in.R_JB, in.R_x, in.V_S30, in.F_VS0,
                           in.F_VS, in.Z1, in.DIP, in.Z_TOR, in.F_RV, in.F_NM, got[0], got[1],
                           got[2], got[3], got[4], got[5]);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(c.want[i]))
                << c.name << ", " << names[i] << ": got " << std::hexfloat << got[i] << ", want "
                << c.want[i];
        }
    }
}

// A grid of 384 scenarios per row: magnitudes across the bend and the clip,
// near to far distances, both sides of the hanging wall, soft rock to hard rock,
// shallow to deep sediment, both velocity flags and all three styles.
std::uint32_t grid_digest(std::int32_t row) {
    constexpr float Ms[] = {3.5f, 5.0f, 6.25f, 7.5f};
    constexpr float R_Rups[] = {0.5f, 15.0f, 80.0f, 200.0f};
    constexpr float R_xs[] = {-3.0f, 0.0f, 6.0f};
    constexpr float DIPs[] = {30.0f, 90.0f};
    constexpr float V_S30s[] = {180.0f, 450.0f, 900.0f, 1200.0f};
    constexpr float Z1s[] = {8.0f, 120.0f, 700.0f, 2500.0f, 4000.0f, 30.0f};
    std::uint32_t h = 2166136261u;  // FNV-1a over the bits of every result
    int n = 0;
    for (const float M : Ms)
        for (const float R_Rup : R_Rups)
            for (const float R_x : R_xs)
                for (const float DIP : DIPs)
                    for (const float V_S30 : V_S30s) {
                        const float Z1 = Z1s[n % 6];
                        const float F_VS = static_cast<float>(n % 2);
                        const float F_VS0 = 1.0f - F_VS;
                        const float F_RV = (n % 3 == 1) ? 1.0f : 0.0f;
                        const float F_NM = (n % 3 == 2) ? 1.0f : 0.0f;
                        const float R_JB = 0.75f * R_Rup;
                        const float Z_TOR = (n % 4 < 2) ? 0.0f : 4.5f;
                        ++n;
                        float r[6];
                        orvika::orvika_wex(row, M, R_Rup, R_JB, R_x, V_S30, F_VS0, F_VS, Z1, DIP,
                                           Z_TOR, F_RV, F_NM, r[0], r[1], r[2], r[3], r[4], r[5]);
                        for (const float x : r) {
                            const std::uint32_t b = std::bit_cast<std::uint32_t>(x);
                            for (int k = 0; k < 4; ++k) {
                                h = (h ^ ((b >> (8 * k)) & 0xffu)) * 16777619u;
                            }
                        }
                    }
    return h;
}

TEST(ModelRounding, GridDigestOfEveryRow) {
    constexpr std::uint32_t want[24] = {
        0x04c98e1d, 0x8aecb55b, 0x04c98e1d, 0x93ee61c3, 0x737c85c6, 0x50102b7c,
        0x0098b6e3, 0x3995190b, 0xe9abb803, 0xe183b9d2, 0x17c7ff79, 0x4c8762ed,
        0xe72bf7e6, 0x794176b5, 0x3a5284de, 0x80d27db8, 0x168ca87b, 0xf4a8a92d,
        0xca5459d1, 0x7dc13280, 0x37a9304b, 0x1bb18701, 0x377f4261, 0xcd23b7ad,
    };
    for (std::int32_t row = 1; row <= 24; ++row) {
        char got[16];
        std::snprintf(got, sizeof got, "0x%08x", grid_digest(row));
        char expected[16];
        std::snprintf(expected, sizeof expected, "0x%08x", want[row - 1]);
        EXPECT_STREQ(got, expected) << "row " << row;
    }
}

}  // namespace

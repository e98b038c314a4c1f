// orvikacoefficients: the 24 rows of the model's coefficients, written column by
// column. Each value is the shortest decimal of its 32-bit float, so the
// compiler's nearest-float conversion reproduces the stored value exactly.

#include "model/coefficient_table.hpp"

#include <iterator>
#include <limits>
#include <string_view>
#include <utility>

#include <orvika/coefficient_table.hpp>

namespace orvika {

// Holds the model's coefficients as constant data and hands them to outside callers through a
// bounds-checked lookup and a view of the period column. The table is column-major, so a 1-based
// row becomes the second index less one; in the layout below, row i is entry (i - 1) % 8 of source
// line (i - 1) / 8 of its column. The bounds are fixed: a surplus number fails to compile, but a
// dropped one shifts the later rows up and leaves 0.0f in row 24. Compile-time checks tie the
// table's shape and column numbers to the public constants and names; nothing here changes at run
// time.
const float coef[coef_columns][coef_rows] = {
    // 0: period
    {-1.0f, -2.0f, 0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.075f,
     0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.4f, 0.5f, 0.75f,
     1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 7.5f, 10.0f},
    // 1: ref_const
    {-1.2687f, 2.2884f, -1.2687f, -1.2515f, -1.1744f, -1.0671f, -0.9464f, -0.7051f,
     -0.5747f, -0.5309f, -0.6352f, -0.7766f, -0.9278f, -1.2176f, -1.4695f, -1.9278f,
     -2.2453f, -2.7307f, -3.1413f, -3.7413f, -4.1814f, -4.5187f, -5.1224f, -5.5872f},
    // 2: rv_coef
    {0.1f, 0.1094f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f,
     0.1f, 0.1f, 0.1f, 0.1f, 0.0999f, 0.0997f, 0.0991f, 0.0936f,
     0.0766f, 0.0022f, -0.0591f, -0.0931f, -0.0982f, -0.0994f, -0.0999f, -0.1f},
    // 3: nm_coef
    {-0.255f, -0.0626f, -0.255f, -0.255f, -0.255f, -0.255f, -0.255f, -0.254f,
     -0.253f, -0.25f, -0.2449f, -0.2382f, -0.2313f, -0.2146f, -0.1972f, -0.162f,
     -0.14f, -0.1184f, -0.11f, -0.104f, -0.102f, -0.101f, -0.101f, -0.1f},
    // 4: mag_slope
    {1.06f, 1.06f, 1.06f, 1.06f, 1.06f, 1.06f, 1.06f, 1.06f,
     1.06f, 1.06f, 1.06f, 1.06f, 1.06f, 1.06f, 1.06f, 1.06f,
     1.06f, 1.06f, 1.06f, 1.06f, 1.06f, 1.06f, 1.06f, 1.06f},
    // 5: mag_slope_small
    {3.45f, 3.45f, 3.45f, 3.45f, 3.45f, 3.45f, 3.45f, 3.45f,
     3.45f, 3.45f, 3.45f, 3.45f, 3.45f, 3.45f, 3.45f, 3.45f,
     3.45f, 3.45f, 3.45f, 3.45f, 3.45f, 3.45f, 3.45f, 3.45f},
    // 6: mag_bend_rate
    {2.996f, 1.648f, 2.996f, 3.292f, 3.514f, 3.563f, 3.547f, 3.448f,
     3.312f, 3.044f, 2.831f, 2.658f, 2.505f, 2.261f, 2.087f, 1.812f,
     1.648f, 1.511f, 1.47f, 1.456f, 1.465f, 1.478f, 1.498f, 1.502f},
    // 7: mag_bend
    {4.184f, 4.2979f, 4.184f, 4.1879f, 4.1556f, 4.1226f, 4.1011f, 4.086f,
     4.103f, 4.1717f, 4.2476f, 4.3184f, 4.3844f, 4.4979f, 4.5881f, 4.7571f,
     4.882f, 5.0697f, 5.2173f, 5.4385f, 5.5977f, 5.7276f, 5.9891f, 6.193f},
    // 8: geo_spread
    {-2.1f, -2.1f, -2.1f, -2.1f, -2.1f, -2.1f, -2.1f, -2.1f,
     -2.1f, -2.1f, -2.1f, -2.1f, -2.1f, -2.1f, -2.1f, -2.1f,
     -2.1f, -2.1f, -2.1f, -2.1f, -2.1f, -2.1f, -2.1f, -2.1f},
    // 9: geo_spread_far
    {-0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f,
     -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f,
     -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f},
    // 10: spread_knee
    {50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f,
     50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f,
     50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f},
    // 11: near_amp
    {6.16f, 5.17f, 6.16f, 6.158f, 6.155f, 6.1508f, 6.1441f, 6.12f,
     6.085f, 5.9871f, 5.8699f, 5.7547f, 5.6527f, 5.4997f, 5.4029f, 5.29f,
     5.248f, 5.2194f, 5.2099f, 5.204f, 5.202f, 5.201f, 5.2f, 5.2f},
    // 12: near_rate
    {0.4893f, 0.4407f, 0.4893f, 0.4892f, 0.489f, 0.4888f, 0.4884f, 0.4872f,
     0.4854f, 0.4808f, 0.4755f, 0.4706f, 0.4665f, 0.4607f, 0.4571f, 0.4531f,
     0.4517f, 0.4507f, 0.4504f, 0.4501f, 0.4501f, 0.45f, 0.45f, 0.45f},
    // 13: near_mag
    {3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f,
     3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f,
     3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f},
    // 14: ztor_coef
    {0.0512f, 0.0207f, 0.0512f, 0.0512f, 0.0511f, 0.0508f, 0.0504f, 0.0495f,
     0.0489f, 0.0479f, 0.0471f, 0.0464f, 0.0458f, 0.0445f, 0.0429f, 0.0387f,
     0.035f, 0.028f, 0.0213f, 0.0106f, 0.0041f, 0.001f, 0.0f, 0.0f},
    // 15: hw_amp
    {0.79f, 0.3079f, 0.79f, 0.8129f, 0.8439f, 0.874f, 0.8996f, 0.9442f,
     0.9677f, 0.966f, 0.9334f, 0.8946f, 0.859f, 0.8019f, 0.7578f, 0.6788f,
     0.6196f, 0.5101f, 0.3917f, 0.1244f, 0.0086f, 0.0f, 0.0f, 0.0f},
    // 16: hw_scale
    {1.5005f, 2.669f, 1.5005f, 1.5028f, 1.5071f, 1.5138f, 1.523f, 1.5597f,
     1.6104f, 1.7549f, 1.9157f, 2.0709f, 2.2005f, 2.3886f, 2.5f, 2.6224f,
     2.669f, 2.6985f, 2.7085f, 2.7145f, 2.7164f, 2.7172f, 2.7177f, 2.718f},
    // 17: atten_rate
    {-0.00804f, -0.00275f, -0.00804f, -0.00811f, -0.00839f, -0.00875f, -0.00912f, -0.00973f,
     -0.00975f, -0.00883f, -0.00778f, -0.00688f, -0.00612f, -0.00498f, -0.0042f, -0.00308f,
     -0.00246f, -0.0018f, -0.00147f, -0.00117f, -0.00106f, -0.00102f, -0.00096f, -0.00094f},
    // 18: atten_extra
    {-0.00785f, -0.00625f, -0.00785f, -0.00792f, -0.00819f, -0.00855f, -0.00891f, -0.0095f,
     -0.00952f, -0.00862f, -0.00759f, -0.00671f, -0.00598f, -0.00486f, -0.0041f, -0.003f,
     -0.00241f, -0.00176f, -0.00143f, -0.00114f, -0.00104f, -0.00099f, -0.00094f, -0.00091f},
    // 19: atten_mag
    {4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f,
     4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f,
     4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f},
    // 20: site_lin
    {-0.4417f, -0.7861f, -0.4417f, -0.434f, -0.4177f, -0.4f, -0.3903f, -0.404f,
     -0.4423f, -0.5162f, -0.5697f, -0.6109f, -0.6444f, -0.6931f, -0.7246f, -0.7708f,
     -0.799f, -0.8382f, -0.8663f, -0.9032f, -0.9231f, -0.9222f, -0.8346f, -0.7332f},
    // 21: nl_amp
    {-0.1417f, -0.0699f, -0.1417f, -0.1364f, -0.1403f, -0.1591f, -0.1862f, -0.2538f,
     -0.2943f, -0.3113f, -0.2927f, -0.2662f, -0.2405f, -0.1975f, -0.1633f, -0.1028f,
     -0.0699f, -0.0425f, -0.0302f, -0.0129f, -0.0016f, 0.0f, 0.0f, 0.0f},
    // 22: nl_rate
    {-0.00701f, -0.008444f, -0.00701f, -0.007279f, -0.007354f, -0.006977f, -0.006467f, -0.005734f,
     -0.005604f, -0.005845f, -0.006141f, -0.006439f, -0.006704f, -0.007125f, -0.007435f, -0.00812f,
     -0.008444f, -0.007707f, -0.004792f, -0.001828f, -0.001523f, -0.00144f, -0.001369f, -0.001361f},
    // 23: nl_ref
    {0.102151f, 5.41f, 0.102151f, 0.10836f, 0.119888f, 0.133641f, 0.148927f, 0.190596f,
     0.230662f, 0.266468f, 0.255253f, 0.231541f, 0.207277f, 0.165464f, 0.133828f, 0.085153f,
     0.058595f, 0.031787f, 0.019716f, 0.009643f, 0.005379f, 0.003223f, 0.001134f, 0.000515f},
    // 24: deep_amp
    {0.2289f, 0.2899f, 0.2289f, 0.2289f, 0.2289f, 0.2289f, 0.229f, 0.2292f,
     0.2297f, 0.2326f, 0.2386f, 0.2497f, 0.2674f, 0.312f, 0.361f, 0.4353f,
     0.4629f, 0.4756f, 0.4785f, 0.4796f, 0.4799f, 0.4799f, 0.48f, 0.48f},
    // 25: deep_rate
    {0.014996f, 0.006718f, 0.014996f, 0.014996f, 0.014996f, 0.014996f, 0.014996f, 0.014996f,
     0.014996f, 0.014988f, 0.014964f, 0.014881f, 0.014639f, 0.013493f, 0.011133f, 0.006739f,
     0.005749f, 0.005544f, 0.005521f, 0.005517f, 0.005517f, 0.005517f, 0.005517f, 0.005517f},
    // 26: deep_z1
    {580.0f, 459.0f, 580.0f, 580.0f, 580.0f, 579.9f, 579.9f, 579.6f,
     579.2f, 577.2f, 573.9f, 568.5f, 560.5f, 540.0f, 512.9f, 441.9f,
     391.8f, 348.1f, 332.5f, 324.1f, 321.7f, 320.9f, 320.3f, 320.1f},
    // 27: shallow_amp
    {0.07f, 0.1138f, 0.07f, 0.0699f, 0.0701f, 0.0702f, 0.0701f, 0.0686f,
     0.0646f, 0.0494f, -0.0019f, -0.0479f, -0.0756f, -0.096f, -0.0998f, -0.0765f,
     -0.0412f, 0.014f, 0.0544f, 0.1232f, 0.1859f, 0.2295f, 0.266f, 0.2682f},
    // 28: tau_m5
    {0.3437f, 0.2539f, 0.3437f, 0.3471f, 0.3603f, 0.3718f, 0.3848f, 0.3878f,
     0.3835f, 0.3719f, 0.3601f, 0.3522f, 0.3438f, 0.3351f, 0.3353f, 0.3429f,
     0.3577f, 0.3769f, 0.4023f, 0.4406f, 0.4784f, 0.5074f, 0.5328f, 0.5542f},
    // 29: tau_m7
    {0.2637f, 0.2381f, 0.2637f, 0.2671f, 0.2803f, 0.2918f, 0.3048f, 0.3129f,
     0.3152f, 0.3128f, 0.3076f, 0.3047f, 0.3005f, 0.2984f, 0.3036f, 0.3205f,
     0.3419f, 0.3703f, 0.4023f, 0.4406f, 0.4784f, 0.5074f, 0.5328f, 0.5542f},
    // 30: sigma_m5
    {0.4458f, 0.4496f, 0.4458f, 0.4458f, 0.4535f, 0.4589f, 0.463f, 0.4702f,
     0.4747f, 0.4798f, 0.4816f, 0.4815f, 0.4801f, 0.4758f, 0.471f, 0.4621f,
     0.4581f, 0.4493f, 0.4459f, 0.4433f, 0.4424f, 0.442f, 0.4416f, 0.4414f},
    // 31: sigma_m7
    {0.3459f, 0.3554f, 0.3459f, 0.3459f, 0.3537f, 0.3592f, 0.3635f, 0.3713f,
     0.3769f, 0.3847f, 0.3902f, 0.3946f, 0.3981f, 0.4036f, 0.4079f, 0.4157f,
     0.4213f, 0.4213f, 0.4213f, 0.4213f, 0.4213f, 0.4213f, 0.4213f, 0.4213f},
    // 32: sigma_fvs
    {0.8f, 0.7504f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f,
     0.8f, 0.8f, 0.8f, 0.7999f, 0.7997f, 0.7988f, 0.7966f, 0.7792f,
     0.7504f, 0.7136f, 0.7035f, 0.7006f, 0.7001f, 0.7f, 0.7f, 0.7f},
};

// The public counts and the table's own dimensions are separate constants, and this stops the
// build when they differ. table_periods depends on it: its span takes its length from
// table_row_count but points into an array of coef_rows floats, so a larger public count would let
// a reader run past the period column.
static_assert(table_row_count == coef_rows && table_column_count == coef_columns);

namespace {

// Each column's number is where its name stands in the public list.
constexpr bool names_in_column_order() {
    // Pairs each column constant with the spelling its public name must have. The order of the
    // pairs doesn't matter, because the loop below indexes by the number in the pair and not by
    // its place here. A new column needs an entry here as well as its constant, its 24 values, a
    // larger coef_columns and a public name.
    constexpr std::pair<int, std::string_view> named[] = {
        {column::period, "period"},           {column::ref_const, "ref_const"},
        {column::rv_coef, "rv_coef"},         {column::nm_coef, "nm_coef"},
        {column::mag_slope, "mag_slope"},     {column::mag_slope_small, "mag_slope_small"},
        {column::mag_bend_rate, "mag_bend_rate"}, {column::mag_bend, "mag_bend"},
        {column::geo_spread, "geo_spread"},   {column::geo_spread_far, "geo_spread_far"},
        {column::spread_knee, "spread_knee"}, {column::near_amp, "near_amp"},
        {column::near_rate, "near_rate"},     {column::near_mag, "near_mag"},
        {column::ztor_coef, "ztor_coef"},     {column::hw_amp, "hw_amp"},
        {column::hw_scale, "hw_scale"},       {column::atten_rate, "atten_rate"},
        {column::atten_extra, "atten_extra"}, {column::atten_mag, "atten_mag"},
        {column::site_lin, "site_lin"},       {column::nl_amp, "nl_amp"},
        {column::nl_rate, "nl_rate"},         {column::nl_ref, "nl_ref"},
        {column::deep_amp, "deep_amp"},       {column::deep_rate, "deep_rate"},
        {column::deep_z1, "deep_z1"},         {column::shallow_amp, "shallow_amp"},
        {column::tau_m5, "tau_m5"},           {column::tau_m7, "tau_m7"},
        {column::sigma_m5, "sigma_m5"},       {column::sigma_m7, "sigma_m7"},
        {column::sigma_fvs, "sigma_fvs"},
    };
    // The loop below walks this list and not the public one, so a public name without an entry
    // here would go unchecked. Comparing the lengths first, 33 entries against the public count,
    // makes such an addition fail the build.
    if (std::size(named) != coefficient_names.size()) return false;
    for (const auto& [number, name] : named) {
        // Uses the column number as the index into the public names: near_amp is 11, so
        // coefficient_names[11] must read "near_amp". The comparison is of characters, through
        // string_view, so a single misspelt letter is a mismatch. The cast is there because column
        // numbers are int while the index is unsigned.
        if (coefficient_names[static_cast<std::size_t>(number)] != name) return false;
    }
    return true;
}
// Evaluated by the compiler, so the check costs nothing at run time, and swapping two public names
// or renumbering a column constant alone stops the build. It covers names and numbers only:
// whether the values under a given column of coef belong to that name is not tested, so columns
// must be moved together with their constants.
static_assert(names_in_column_order());

}  // namespace

// The checked counterpart of coefficient(), which indexes without a test and takes its arguments
// in the opposite order. Here the row comes first and counts from 1, while the column counts from
// 0. A bad argument is answered with a value, so the function can stay noexcept.
float table_coefficient(std::int32_t row, int column) noexcept {
    // Must come before the indexing below: row 0 would give index -1 and row 25 index 24, both
    // outside a column of 24. Rows 1 to 24 and columns 0 to 32 pass.
    if (row < 1 || row > coef_rows || column < 0 || column >= coef_columns) {
        // NaN can't be mistaken for a coefficient, whereas 0 could: hw_amp is 0.0f in rows 22 to
        // 24. A caller has to test with std::isnan, since NaN compares unequal even to itself.
        return std::numeric_limits<float>::quiet_NaN();
    }
    // Row 17, column 1 reads coef[1][16], which is -2.2453f, the ref_const of the row whose period
    // is 1.0f.
    return coef[column][row - 1];
}

// Returns a view and copies nothing; the table has static storage, so the span stays valid for the
// whole run. Element i belongs to row i + 1. The sequence as a whole is not sorted: it starts -1,
// -2 and ascends only from element 2 (0.01) on, so a binary search must skip the first two.
std::span<const float, table_row_count> table_periods() noexcept {
    // The span type is spelled out because, for a fixed extent, the constructor from pointer and
    // count is explicit; the count passed must equal that extent.
    return std::span<const float, table_row_count>(coef[column::period], table_row_count);
}

}  // namespace orvika

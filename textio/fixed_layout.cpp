#include "textio/fixed_layout.hpp"

namespace orvika {
namespace {

constexpr Field title_fields[] = {
    {Field::text},
};

constexpr Field period_message_fields[] = {
    {Field::skip, 1},
    {Field::text},
    {Field::number, 6, 3},
    {Field::text},
};

// PERIOD, M, R_Rup, R_JB, R_x, V_S30, F_VS, Z1, F_RV, F_NM, Z_TOR, DIP,
// PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma; no gap between fields.
constexpr Field result_fields[] = {
    {Field::number, 7, 3}, {Field::number, 5, 2}, {Field::number, 8, 2}, {Field::number, 8, 2},
    {Field::number, 8, 2}, {Field::number, 7, 1}, {Field::number, 5, 1}, {Field::number, 7, 1},
    {Field::number, 5, 1}, {Field::number, 5, 1}, {Field::number, 5, 1}, {Field::number, 7, 2},
    {Field::number, 8, 4}, {Field::number, 8, 4}, {Field::number, 8, 4}, {Field::number, 8, 4},
    {Field::number, 8, 4}, {Field::number, 8, 4},
};

}  // namespace

const Layout title_layout{title_fields};
const Layout period_message_layout{period_message_fields};
const Layout result_layout{result_fields};

}  // namespace orvika

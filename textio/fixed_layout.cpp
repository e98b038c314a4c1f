/*
 * Builds the field tables at compile time and exposes each as a span, a view that owns nothing.
 */
#include "textio/fixed_layout.hpp"

#include <array>
#include <cstddef>

#include <orvika/report_format.hpp>

namespace orvika {
namespace {

constexpr Field title_fields[] = {
    {Field::text},
};

// Takes three items in order: text, float, text; the skip consumes none.
constexpr Field period_message_fields[] = {
    {Field::skip, 1},
    {Field::text},
    {Field::number, 6, 3},
    {Field::text},
};

// The report's result columns, one fixed-point field each, no gap between.
constexpr auto make_result_fields() {
    std::array<Field, report_column_count> fields{};
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i] = {Field::number, report_columns[i].width, report_columns[i].decimals};
    return fields;
}

// Kept as a named constant because result_layout points into it; a temporary would dangle.
constexpr auto result_fields = make_result_fields();

}  // namespace

const Layout title_layout{title_fields};
const Layout period_message_layout{period_message_fields};
const Layout result_layout{result_fields};

}  // namespace orvika

/*
 * Puts a record's status into words, in two forms. scenario_message uses the whole outcome: it
 * writes the period with as many digits as its float needs, names the missing values or tells the
 * failed step. console_message knows only the status and prints the period in a fixed field. Other
 * statuses get the text of status_text unchanged.
 */
#include <orvika/scenario.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/console_message.hpp"
#include "core/error_text.hpp"
#include "model/model_steps.hpp"
#include "textio/format_fixed.hpp"
#include "textio/number_conversion.hpp"

namespace orvika {
namespace {

bool reads_back(std::string_view token, float x) {
    float back = 0.0f;
    return convert_number(token, back).status == NumberResult::Status::ok && back == x;
}

// d1 d2 ... dn x 10^(exponent + 1 - n) written out: plainly for the
// magnitudes a period has, with an exponent far from them.
std::string lay_out(bool negative, std::string digits, int exponent) {
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string text = negative ? "-" : "";
    const int n = static_cast<int>(digits.size());
    // Outside -5 to 8 the exponent is written: digits 15 with exponent -7 give 1.5e-07.
    if (exponent < -5 || exponent > 8) {
        text += digits[0];
        if (n > 1) text += "." + digits.substr(1);
        char tail[8];
        std::snprintf(tail, sizeof tail, "e%+03d", exponent);
        return text + tail;
    }
    // Digits 5 with exponent -2 need one zero after the point: 0.05.
    if (exponent < 0) return text + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    // Digits 1 with exponent 1 get one zero, 10; digits 75 with exponent 0 are split below, 7.5.
    if (n <= exponent + 1) return text + digits + std::string(static_cast<std::size_t>(exponent + 1 - n), '0');
    const auto whole = static_cast<std::size_t>(exponent + 1);
    return text + digits.substr(0, whole) + "." + digits.substr(whole);
}

// The shortest decimal that this system's reader takes back to x: the
// nearest decimal of 1, 2, ... significant digits until one does (9 always
// do). printf gives the digits; only its digits and exponent are used, so the
// locale's decimal point does not matter.
std::string shortest_decimal(float x) {
    // NaN and the infinities must leave first: printf writes them as words, with no exponent for
    // the loop to find.
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-Inf" : "Inf";
    if (x == 0.0f) return std::signbit(x) ? "-0" : "0";
    std::string digits;
    int exponent = 0;
    for (int count = 1; count <= 9; ++count) {
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.*e", count - 1, static_cast<double>(x));
        const std::string_view p(printed);
        const std::size_t e = p.find('e');
        digits.clear();
        for (const char c : p.substr(0, e)) {
            if (c >= '0' && c <= '9') digits += c;
        }
        exponent = std::atoi(printed + e + 1);
        std::string token = x < 0 ? "-" : "";
        // The digits as a whole number with the exponent shifted to match. For 0.15 one digit
        // gives 2E-1, another float; two give 15E-2, which reads back.
        token += digits + "E" + std::to_string(exponent - (count - 1));
        if (reads_back(token, x)) break;
    }
    return lay_out(x < 0, digits, exponent);
}

}  // namespace

std::string scenario_message(const ScenarioRecord& record, const ScenarioOutcome& outcome) {
    const std::string_view words = status_text(outcome.status).message;
    switch (outcome.status) {
        case ScenarioStatus::period_not_in_table:
            return "* " + shortest_decimal(record.PERIOD) + std::string(words);
        case ScenarioStatus::cosh_out_of_range: {
            // The report's own formatter, so the words and digits cannot drift.
            const Place place = model_step_place(outcome.cosh_step);
            std::string report = error_report_text(
                ErrorCode::cosh_range, ErrorDetail{.value = outcome.cosh_argument}, place);
            // Keeps only the report's first line, which relies on the report holding a newline,
            // and puts the statement after it.
            report.resize(report.find('\n'));
            report.push_back(' ');
            report.append(place.statement);
            return report;
        }
        case ScenarioStatus::missing_input: {
            std::string text(words);
            bool first = true;
            for (const RecordField& f : record_fields) {
                const float v = record.*f.member;
                // Only a NaN differs from itself. Z1 is passed over because a missing one asks for
                // the default depth and stops nothing, as in the record step's own test.
                if (f.member == &ScenarioRecord::Z1 || v == v) continue;
                if (!first) text += ", ";
                text += f.name;
                first = false;
            }
            return text;
        }
        default: return std::string(words);
    }
}

std::string console_message(const ScenarioRecord& record, ScenarioStatus status) {
    const std::string_view words = status_text(status).message;
    if (status != ScenarioStatus::period_not_in_table) return std::string(words);
    char field[6];
    // Three decimals only, so close periods can look alike here. The field is appended by its size
    // and needs no terminator.
    format_fixed(record.PERIOD, 6, 3, field);
    std::string text = "* ";
    text.append(field, sizeof field);
    text.append(words);
    return text;
}

}  // namespace orvika

#include <orvika/scenario.hpp>

#include "core/error_text.hpp"
#include "model/model_steps.hpp"
#include "textio/format_fixed.hpp"

namespace orvika {

std::string scenario_message(const ScenarioRecord& record, const ScenarioOutcome& outcome) {
    const std::string_view words = status_text(outcome.status).message;
    switch (outcome.status) {
        case ScenarioStatus::period_not_in_table: {
            char field[6];
            format_fixed(record.PERIOD, 6, 3, field);
            std::string text = "* ";
            text.append(field, sizeof field);
            text.append(words);
            return text;
        }
        case ScenarioStatus::cosh_out_of_range: {
            // The report's own formatter, so the words and digits cannot drift.
            const Place place = model_step_place(outcome.cosh_step);
            std::string report = error_report_text(
                ErrorCode::cosh_range, ErrorDetail{.value = outcome.cosh_argument}, place);
            report.resize(report.find('\n'));
            report.push_back(' ');
            report.append(place.statement);
            return report;
        }
        default: return std::string(words);
    }
}

}  // namespace orvika

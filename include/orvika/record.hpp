#pragma once
// A scenario record and what the record step makes of it.
//
// Contract: ScenarioRecord holds a record's 12 values as 32-bit floats, named
// and ordered as a scenario file gives them; record_fields lists them in that
// order, with their names, for every reader and writer of columns (the
// scenario-file reader's targets, Python's columns, the page's fields).
// ScenarioStatus says what the record step found; its names and messages
// stand in scenario_statuses, the one table of them. The numbers stay as they
// are once given (callers keep them), so a status added later comes last
// whatever its place in the order of tests.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <orvika/model.hpp>

namespace orvika {

struct ScenarioRecord {
    float PERIOD = 0.0f;  // s; the codes -1 and -2 are periods of their own
    float M = 0.0f;       // magnitude
    float F_RV = 0.0f;    // reverse-faulting flag (a weight)
    float F_NM = 0.0f;    // normal-faulting flag (a weight)
    float Z_TOR = 0.0f;   // km, depth to the top of the rupture
    float DIP = 0.0f;     // degrees
    float V_S30 = 0.0f;   // m/s
    float F_VS = 0.0f;    // the flag that goes with V_S30
    float Z1 = 0.0f;      // m; -999 or less asks for the default from V_S30
    float R_Rup = 0.0f;   // km, closest distance to the rupture
    float R_JB = 0.0f;    // km, closest distance to its surface projection
    float R_x = 0.0f;     // km, across the strike, negative on the footwall
};

inline constexpr std::size_t record_field_count = 12;

struct RecordField {
    std::string_view name;
    float ScenarioRecord::*member;
};

// The fields in file order.
inline constexpr std::array<RecordField, record_field_count> record_fields{{
    {"PERIOD", &ScenarioRecord::PERIOD},
    {"M", &ScenarioRecord::M},
    {"F_RV", &ScenarioRecord::F_RV},
    {"F_NM", &ScenarioRecord::F_NM},
    {"Z_TOR", &ScenarioRecord::Z_TOR},
    {"DIP", &ScenarioRecord::DIP},
    {"V_S30", &ScenarioRecord::V_S30},
    {"F_VS", &ScenarioRecord::F_VS},
    {"Z1", &ScenarioRecord::Z1},
    {"R_Rup", &ScenarioRecord::R_Rup},
    {"R_JB", &ScenarioRecord::R_JB},
    {"R_x", &ScenarioRecord::R_x},
}};

// The first that holds is the status: missing_input first, then the others in
// the order of their numbers.
enum class ScenarioStatus : std::uint8_t {
    ok,
    period_out_of_range,    // PERIOD below -2 or above 10: the program stops reading the file
    period_not_in_table,    // the program writes the period message and ends the run
    fault_flags_above_one,  // F_RV + F_NM above 1
    r_jb_above_r_rup,       // R_JB above R_Rup
    r_rup_below_z_tor,      // R_Rup below Z_TOR
    cosh_out_of_range,      // a run-time error of the model: cosh_step and cosh_argument say where
    missing_input,          // a NaN in a value other than Z1, where NaN marks a missing value (NanInputs)
};

struct ScenarioStatusText {
    ScenarioStatus status;
    std::string_view name;  // as Python and the page name the status
    // The program's console message for the three checks; the words after
    // the period for the look-up; this library's own words for a period out
    // of range (the program goes back to its prompt without a word); empty
    // for ok and for the cosh range, whose message is the run-time error's;
    // for a missing value the words before the fields' names (scenario_message
    // puts each together).
    std::string_view message;
};

inline constexpr std::array<ScenarioStatusText, 8> scenario_statuses{{
    {ScenarioStatus::ok, "ok", ""},
    {ScenarioStatus::period_out_of_range, "period_out_of_range", "PERIOD outside -2 to 10"},
    {ScenarioStatus::period_not_in_table, "period_not_in_table", "-sec period is not in ORVIKA model."},
    {ScenarioStatus::fault_flags_above_one, "fault_flags_above_one", "F_RV and F_NM can not be 1 at the same time"},
    {ScenarioStatus::r_jb_above_r_rup, "r_jb_above_r_rup", "R_JB can not be greater than R_Rup"},
    {ScenarioStatus::r_rup_below_z_tor, "r_rup_below_z_tor", "R_Rup can not be less than Z_TOR"},
    {ScenarioStatus::cosh_out_of_range, "cosh_out_of_range", ""},
    {ScenarioStatus::missing_input, "missing_input", "missing value (NaN) in "},
}};

constexpr const ScenarioStatusText& status_text(ScenarioStatus status) noexcept {
    return scenario_statuses[static_cast<std::size_t>(status)];
}

namespace record_checks {
constexpr bool statuses_in_order() {
    for (std::size_t i = 0; i < scenario_statuses.size(); ++i)
        if (static_cast<std::size_t>(scenario_statuses[i].status) != i) return false;
    return true;
}
}  // namespace record_checks
static_assert(record_checks::statuses_in_order());
static_assert(sizeof(ScenarioRecord) == record_field_count * sizeof(float));

struct ScenarioOutcome {
    ModelResults results;  // ok: the model's six results; otherwise every one a NaN
    float Z1 = 0.0f;     // the Z1 the model used (the default where one was asked
                         // for); as given for a status found before the model
    ScenarioStatus status = ScenarioStatus::ok;
    ModelStep cosh_step = ModelStep::angle_factor;  // cosh_out_of_range only
    float cosh_argument = 0.0f;                     // cosh_out_of_range only
};

}  // namespace orvika

/*
 * Cuts a report's lines into runs of one scenario and names them for the legend. Each line is
 * compared with the first line of the open group, so a scenario that returns later in the file
 * starts a new group.
 */
#include "report/scenario_groups.hpp"

namespace orvika::report {
namespace {

bool is_flag(const Field& field, double flag) {
    return field.kind == FieldKind::number && field.value == flag;
}

}  // namespace

bool same_scenario(const ResultLine& a, const ResultLine& b) {
    if (a.report_number != b.report_number) return false;
    // Starting just after PERIOD covers the other input columns as long as PERIOD is the first.
    for (std::size_t i = col_period + 1; i < first_result_column; ++i) {
        // Text is compared, not value: 6.5 and 6.50 differ.
        if (a.fields[i].text != b.fields[i].text) return false;
    }
    return true;
}

std::vector<ScenarioGroup> group_scenarios(const Report& report) {
    std::vector<ScenarioGroup> groups;
    for (const ResultLine& line : report.lines) {
        if (groups.empty() || !same_scenario(*groups.back().lines.front(), line)) {
            // The size before the push plus one gives 1, 2, 3 in file order.
            groups.push_back(ScenarioGroup{groups.size() + 1, {}});
        }
        groups.back().lines.push_back(&line);
    }
    return groups;
}

std::string fault_style(const ResultLine& line) {
    const Field& rv = line.fields[col_f_rv];
    const Field& nm = line.fields[col_f_nm];
    if (is_flag(rv, 1.0) && is_flag(nm, 0.0)) return "reverse";
    if (is_flag(rv, 0.0) && is_flag(nm, 1.0)) return "normal";
    if (is_flag(rv, 0.0) && is_flag(nm, 0.0)) return "strike-slip";
    return "F_RV " + rv.text + ", F_NM " + nm.text;
}

std::string group_label(const ScenarioGroup& group) { return line_label(*group.lines.front()); }

std::string line_label(const ResultLine& line) {
    return "M " + line.fields[col_m].text + ", R_Rup " + line.fields[col_r_rup].text +
           " km, V_S30 " + line.fields[col_v_s30].text + " m/s, " + fault_style(line);
}

}  // namespace orvika::report

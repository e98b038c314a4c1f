#pragma once
// Splits a report's result lines into scenario groups: a group is a run of
// consecutive result lines of one report that agree, character for character,
// in every input column but PERIOD. Each group is one spectrum on the plot.

#include <cstddef>
#include <string>
#include <vector>

#include "report/report_reader.hpp"

namespace orvika::report {

struct ScenarioGroup {
    std::size_t number = 0;  // 1-based, in file order
    std::vector<const ResultLine*> lines;
};

// Whether two lines are of one scenario: the same report, and the same text
// in every input column but PERIOD.
bool same_scenario(const ResultLine& a, const ResultLine& b);

// The groups keep pointers into `report`, which must outlive them.
std::vector<ScenarioGroup> group_scenarios(const Report& report);

// "reverse", "normal" or "strike-slip" from F_RV and F_NM; any other pair of
// flags is shown as it stands.
std::string fault_style(const ResultLine& line);

// The legend's name of a group: magnitude, R_Rup, V_S30 and fault style,
// from any one of its lines.
std::string line_label(const ResultLine& line);
std::string group_label(const ScenarioGroup& group);

}  // namespace orvika::report

#pragma once
// The record step and the batch API: the model for scenarios as the program
// treats each record of a scenario file.
//
// Contract: evaluate_scenario is the one record step. It takes a record's 12
// values through the period range (-2 to 10), the period's row, F_VS0, the
// three checks in their order, the default Z1 and the model, and gives the
// outcome: the six results, the Z1 used and the status (with the step and
// argument of a model error). Where the program would stop, the outcome has a
// status instead; nothing here ends the process, writes anywhere, allocates
// per scenario or keeps state, so any number of threads may call it at once.
// The results are the program's bits as long as the caller's rounding mode is
// round-to-nearest (the default, and what the program sets). evaluate_scenarios
// gives for each record exactly what evaluate_scenario gives.

#include <span>
#include <string>

#include <orvika/record.hpp>

namespace orvika {

// One scenario.
ScenarioOutcome evaluate_scenario(const ScenarioRecord& record) noexcept;

// out[i] for in[i], for the first min(in.size(), out.size()) scenarios.
void evaluate_scenarios(std::span<const ScenarioRecord> in,
                        std::span<ScenarioOutcome> out) noexcept;

// The same, spread over `threads` threads (the caller's among them) in
// contiguous slices; 0 means one for each CPU this process may use
// (usable_cpus), and there are never more threads than scenarios. The bits
// are those of one thread. Throws std::system_error when a thread cannot be
// started (nothing is then left running).
void evaluate_scenarios(std::span<const ScenarioRecord> in, std::span<ScenarioOutcome> out,
                        unsigned threads);

// The CPUs this process may run on (its affinity mask, so taskset limits
// it); 1 when the system cannot tell.
unsigned usable_cpus() noexcept;

// The status as the program words it: the console message of the period
// look-up ("* " and PERIOD as F6.3, without the console line's leading blank)
// and of the three checks; for the cosh range, the first line of the run-time
// error report followed by the step, as in "Argument of cosh out of range:
// 96.000000 (limit 89.415) in orvika_wex, step 3 (attenuation coefficient)".
// The program says nothing for a period out of range (it goes back to its
// first prompt): that message is this library's own. Empty for ok.
std::string scenario_message(const ScenarioRecord& record, const ScenarioOutcome& outcome);

}  // namespace orvika

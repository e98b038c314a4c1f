#pragma once
// The record step and the batch API: the model for scenarios as the program
// treats each record of a scenario file.
//
// Contract: evaluate_scenario is the one record step. It takes a record's 12
// values through the test for missing values (NanInputs), the period range
// (-2 to 10), the period's row, F_VS0, the three checks in their order, the
// default Z1 and the model, and gives the
// outcome: the six results, the Z1 used and the status (with the step and
// argument of a model error). Where the program would stop, the outcome has a
// status instead; nothing here ends the process, writes anywhere, allocates
// per scenario or keeps state, so any number of threads may call it at once.
// The results are the program's bits as long as the caller's rounding mode is
// round-to-nearest (the default, and what the program sets). evaluate_scenarios
// gives for each record exactly what evaluate_scenario gives.

#include <cstdint>
#include <span>
#include <string>

#include <orvika/record.hpp>

namespace orvika {

class ThreadPool;

// What a NaN among a record's values stands for. To numpy, pandas and the
// page's callers it marks a missing value (`missing`): a NaN in any value but
// Z1 gives the status missing_input, and a NaN Z1 asks for the default as
// -999 does. The program reads the text NaN as a number like any other and
// computes with it (`as_numbers`), as its report shows.
enum class NanInputs : std::uint8_t { missing, as_numbers };

// One scenario.
ScenarioOutcome evaluate_scenario(const ScenarioRecord& record,
                                  NanInputs nan = NanInputs::missing) noexcept;

// out[i] for in[i], for the first min(in.size(), out.size()) scenarios, NaN
// as a missing value.
void evaluate_scenarios(std::span<const ScenarioRecord> in,
                        std::span<ScenarioOutcome> out) noexcept;

// The same, spread over `threads` threads (the caller's among them) in
// contiguous slices; 0 means one for each CPU this process may use
// (usable_cpus), and there are never more threads than scenarios. The bits
// are those of one thread. Where threads cannot be started, fewer do the
// work; nothing is left running.
void evaluate_scenarios(std::span<const ScenarioRecord> in, std::span<ScenarioOutcome> out,
                        unsigned threads);

// The same on a pool's threads and the caller's (orvika/thread_pool.hpp), in
// pool.threads() + 1 contiguous slices, with no thread started for the call.
void evaluate_scenarios(std::span<const ScenarioRecord> in, std::span<ScenarioOutcome> out,
                        ThreadPool& pool);

// The CPUs this process may run on (its affinity mask, so taskset limits
// it); 1 when the system cannot tell.
unsigned usable_cpus() noexcept;

// The status in words: the three checks' console messages; for the period
// look-up the program's words with PERIOD as the shortest decimal that reads
// back to its float ("* 0.1000001-sec period is not in ORVIKA model.", where
// the program's console shows PERIOD as F6.3, which can name a tabulated
// period); for the cosh range, the first line of the run-time error report
// followed by the step, as in "Argument of cosh out of range: 96.000000
// (limit 89.415) in orvika_wex, step 3 (attenuation coefficient)"; for a
// missing value the fields that are NaN ("missing value (NaN) in M, R_Rup").
// The program says nothing for a period out of range (it goes back to its
// first prompt): that message is this library's own. Empty for ok.
std::string scenario_message(const ScenarioRecord& record, const ScenarioOutcome& outcome);

}  // namespace orvika

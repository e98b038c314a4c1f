// Every run-time error a user can meet through the driver: its report on
// standard error (message, record lines where shown, the driver's location
// line), its exit status, and what the files hold afterwards.

#include <gtest/gtest.h>

#include "tests/e2e/report_lines.hpp"

namespace orvika::test {
namespace {

// One sound record behind the heading, so that in the console tests the only thing missing is a
// reply.
const std::string scenarios = scenario_heading + base_record;
// The console text of a run that stops after the second prompt, without the first prompt coming
// again.
const std::string two_prompts = first_prompt + "\n" + second_prompt + "\n";

// Builds a run that ends inside the scenario file. The reply q is supplied, yet the expected
// console text stops at the second prompt, so the program has to end before it asks for another
// file. The err text is a pattern, hence the ^, the $ and the escaped dots and brackets in the
// cases; the report must match exactly.
Case bad_record(std::string name, const std::string& records, const std::string& err, int status,
                const std::string& report) {
    const std::string text = scenario_heading + records;
    return {std::move(name), {{"in", text}}, "in\nout\nq\n", two_prompts, err, status,
            {exact("in", text), exact("out", report)}};
}

TEST(RunTimeErrors, ConsoleInputEnds) {
    // Running out of console input gives status 12 at either prompt, even after a finished pair,
    // where the reply q would have given 0. The third case still expects the complete report, so
    // the error must not cost any line already computed.
    const Case cases[] = {
        {"input closed at the first prompt",
         {},
         std::nullopt,
         first_prompt + "\n",
         "^End of file during read, unit= 5\nin the driver, reading the scenario file name\n$",
         12,
         {}},
        {"input ends after the scenario file name",
         {{"in", scenarios}},
         "in\n",
         two_prompts,
         "^End of file during read, unit= 5\nin the driver, reading the report file name\n$",
         12,
         {exact("in", scenarios)}},
        {"input ends after a whole file pair",
         {{"in", scenarios}},
         "in\nout\n",
         dialogue(1),
         "^End of file during read, unit= 5\nin the driver, reading the scenario file name\n$",
         12,
         {exact("in", scenarios), exact("out", title_and_heading + base_line)}},
    };
    for (const Case& c : cases) {
        check_case(c);
    }
}

TEST(RunTimeErrors, ScenarioFileWithoutAFirstLine) {
    // The expected reports hold the title and heading although no record was read: the program has
    // to write them before it reads the scenario file's first line.
    const std::string eof_at_first_line =
        "^End of file during read, unit= 2\nin the driver, reading the scenario file's first line\n$";
    const Case cases[] = {
        {"an empty scenario file",
         {{"in", ""}},
         "in\nout\nq\n",
         two_prompts,
         eof_at_first_line,
         12,
         {exact("in", ""), exact("out", title_and_heading)}},
        {"a missing scenario file is created empty and stays",
         {},
         "missing.txt\nout\nq\n",
         two_prompts,
         eof_at_first_line,
         12,
         {exact("missing.txt", ""), exact("out", title_and_heading)}},
    };
    for (const Case& c : cases) {
        check_case(c);
    }
}

TEST(RunTimeErrors, MalformedRecords) {
    const std::string location = "in the driver, reading a scenario record\n$";
    // The status depends on the error: 4 for a bad character or a quoted text, 8 for the range,
    // complex number and repeat count cases. In the first pattern three spaces and a literal
    // question mark put the marker under the x, the fourth character of 0.2x.
    const Case cases[] = {
        bad_record("an invalid character: the record with a marker under it",
                   base_record + "0.2x 6.5 1 0 3 45 400 1 800 20 15 10\n",
                   "^Invalid decimal character x, unit= 2\nPosition [0-9]+ in the record:\n"
                   "0\\.2x 6\\.5 1 0 3 45 400 1 800 20 15 10\n   \\?\n" + location,
                   4, title_and_heading + base_line),
        bad_record("a value beyond the float range", "0.2 1e50 1 0 3 45 400 1 800 20 15 10\n",
                   "^Value \\(1e50\\) out of range, unit= 2\n" + location, 8, title_and_heading),
        bad_record("a quoted text", "0.2 'M' 1 0 3 45 400 1 800 20 15 10\n",
                   "^Number expected but text given, unit= 2\n" + location, 4, title_and_heading),
        bad_record("a complex number", "0.2 (6.5,1) 1 0 3 45 400 1 800 20 15 10\n",
                   "^Invalid complex number, unit= 2\n0\\.2 \\(6\\.5,1\\) 1 0 3 45 400 1 800 20 15 10\n" +
                       location,
                   8, title_and_heading),
        bad_record("a zero repeat count", "0*0.2 6.5 1 0 3 45 400 1 800 20 15 10\n",
                   "^Invalid repeat count, unit= 2\n0\\*0\\.2 6\\.5 1 0 3 45 400 1 800 20 15 10\n" +
                       location,
                   8, title_and_heading),
    };
    for (const Case& c : cases) {
        check_case(c);
    }
}

// The model's own range error: two location lines, the model's step and the
// driver's call; the record gets no result line, the ones before keep theirs.
TEST(RunTimeErrors, HyperbolicCosineRange) {
    // The limit is where cosh leaves the float range: for large x it is about e^x / 2, and ln(2 *
    // 3.4028e38) is about 89.416. The pattern leaves the argument and the step open.
    const std::string err = "^Argument of cosh out of range: [-0-9.]+ \\(limit 89\\.415\\)\n"
                            "in orvika_wex, step [0-9]+ [^\n]*\n"
                            "called from the driver, computing a scenario's results\n$";
    // The worked_record after the failing one is sound, so its absence from the report shows that
    // the run stops at the error instead of skipping the record.
    const Case cases[] = {
        bad_record("M of 100", base_record + "0.01 100 0 0 2 90 760 0 40 10 8 5\n" + worked_record, err,
                   8, title_and_heading + base_line),
        bad_record("Z1 of 20000 m", "0.01 7 0 0 2 90 760 0 20000 10 8 5\n", err, 8, title_and_heading),
    };
    for (const Case& c : cases) {
        check_case(c);
    }
}

}  // namespace
}  // namespace orvika::test

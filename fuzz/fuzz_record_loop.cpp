// The program's job on a file pair over an arbitrary scenario file, through
// memory ports: the title and heading, the first line skipped, the record
// pipeline, as the program runs it. Checked besides the sanitizers:
// - the job with record workers, and the job on one thread in batches of
//   lines taken ahead, give the very bytes and the same end as the job that
//   reads record by record (a port without lines ahead): the workers and the
//   batches take lines ahead from the memory port as they do from a file;
// - the report holds only whole lines: the title, the heading and
//   125-character result lines, each ending in CR LF, as many result lines
//   as the job says it wrote;
// - the library's run_file_pair agrees with the job: the same report, the
//   same count, and an exit status of the program's own.
// The store lives on from one input to the next, as it does from one file
// pair to the next in a run.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <orvika/file_pair.hpp>
#include <orvika/memory_port.hpp>
#include <orvika/report_format.hpp>

#include "core/file_pair_job.hpp"
#include "core/record_workers.hpp"

namespace {

using namespace orvika;

void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_record_loop: %s: %s\n", what, detail.c_str());
    std::abort();
}

std::size_t check_report(const std::string& report) {
    std::size_t at = 0;
    std::size_t number = 0;
    while (at < report.size()) {
        const std::size_t end = report.find("\r\n", at);
        if (end == std::string::npos) fail("a torn last line", report.substr(at));
        const std::string line = report.substr(at, end - at);
        ++number;
        const bool whole = number == 1   ? line == report_title
                           : number == 2 ? line == report_heading
                                         : line.size() == result_line_width &&
                                               line.find_first_of("\r\n") == std::string::npos;
        if (!whole) fail("not a whole report line", line);
        at = end + 2;
    }
    // The report's title and heading come before the scenario file is read.
    if (number < 2) fail("no title and heading", report);
    return number - 2;
}

struct Run {
    std::string report;
    FilePairEnd end;
    ScenarioRecord store;
};

Run run_job(const std::string& input, ScenarioRecord store, RecordWorkers* workers, bool lines_ahead = true) {
    MemoryPort scenarios(input, 2);
    if (!lines_ahead) scenarios.read_ahead = nullptr;
    MemoryPort report(std::string(), 9);
    Run run;
    run.end = run_file_pair_job(scenarios, report, store, workers);
    run.report = std::move(report.output);
    run.store = store;
    return run;
}

bool same_bits(const ScenarioRecord& a, const ScenarioRecord& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

ScenarioRecord store{};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static RecordWorkers workers(2);
    const std::string input(reinterpret_cast<const char*>(data), size);

    const Run one = run_job(input, store, nullptr, false);
    const auto same_as_one = [&](const Run& other, const char* whose) {
        if (other.report != one.report) fail(whose, "report differs: " + input);
        if (other.end.status != one.end.status || other.end.result_lines != one.end.result_lines ||
            other.end.rejection != one.end.rejection || other.end.code != one.end.code)
            fail(whose, "end differs: " + input);
        if (!same_bits(other.store, one.store)) fail(whose, "store differs: " + input);
    };
    same_as_one(run_job(input, store, nullptr), "the batches'");
    same_as_one(run_job(input, store, &workers), "the workers'");
    if (check_report(one.report) != one.end.result_lines) fail("result lines miscounted", input);

    MemoryPort scenarios(input, 2);
    MemoryPort report(std::string(), 9);
    const FilePairOutcome outcome = run_file_pair(scenarios, report);
    if (outcome.result_lines != check_report(report.output)) fail("run_file_pair miscounted", input);
    const int status = outcome.exit_status;
    if (status != 0 && status != 1 && status != 4 && status != 8 && status != 12)
        fail("exit status", std::to_string(status));
    if ((outcome.status == FilePairStatus::finished) != (status == 0)) fail("status and exit status", input);

    store = one.store;
    return 0;
}

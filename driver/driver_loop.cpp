#include "driver/driver_loop.hpp"

#include <algorithm>
#include <cfenv>
#include <memory>
#include <string_view>

#include <orvika/record.hpp>
#include <orvika/scenario.hpp>

#include <orvika/worker_threads.hpp>

#include "core/file_pair_job.hpp"
#include "core/places.hpp"
#include "core/record_workers.hpp"
#include "runtime/channel.hpp"
#include "runtime/error_report.hpp"
#include "textio/read_text_line.hpp"
#include "textio/write_line.hpp"

namespace orvika {
namespace {

// The driver's whole state for the run. Nothing is reset between records or
// file pairs: a null value or a short last record leaves the previous value.
struct DriverStore {
    Text80 input_name{};
    Text80 report_name{};
    ScenarioRecord scenario{};  // Z1 after its default once a record is accepted
};

DriverStore store;

constexpr Text80 make_quit_reply() {
    Text80 text{};
    text.fill(' ');
    text[0] = 'q';
    return text;
}
constexpr Text80 quit_reply = make_quit_reply();

LinePort& console() { return channel_port(Unit::standard_output); }

// Overflow, division by zero and invalid operations must give infinities and
// NaNs that reach the report, never a trap; doubles are 53-bit here already.
void set_arithmetic() {
    std::fesetround(FE_TONEAREST);
    std::fenv_t previous;
    std::feholdexcept(&previous);
}

// A reply is never told of the end of the console's input: there it is a
// run-time error.
void ask(std::string_view prompt, Text80& reply, const Place& prompt_place, const Place& reply_place) {
    write_free_line(console(), {prompt}, prompt_place);
    const ReadResult result = read_text_line(channel_port(Unit::standard_input), reply, reply_place);
    if (result.status != ReadResult::Status::done) [[unlikely]]
        report_error(result.code, result.detail, reply_place);
}

// A rejected record: its message on the console, and the run ends.
[[noreturn]] void reject(ScenarioStatus status) {
    const std::string_view words = status_text(status).message;
    if (status == ScenarioStatus::period_not_in_table) {
        write_fixed_line(console(), period_message_layout, {"* ", store.scenario.PERIOD, words},
                         driver_place::period_message);
    } else {
        write_free_line(console(), {words}, driver_place::check_message);
    }
    end_run_rejected();
}

// The job on the pair of files just connected. It comes back at the end of
// the scenario file or at a PERIOD outside -2 to 10, with both files still
// connected; a rejected record or a run-time error ends the run.
void process_file_pair(RecordWorkers* workers) {
    const FilePairEnd end = run_file_pair_job(channel_port(Unit::scenario_file), channel_port(Unit::report_file),
                                              store.scenario, workers);
    switch (end.status) {
        case FilePairStatus::finished: return;
        case FilePairStatus::rejected: reject(end.rejection);
        case FilePairStatus::run_time_error: report_error(end.code, end.detail, end.place);
    }
}

// One CPU: one thread, the records one at a time. More: the workers, started
// at the first scenario file and kept for the run, one for each CPU but the
// one the writing thread needs for itself (with all of them as workers, it
// loses its CPU to them and the report waits); both at two CPUs. At most
// max_record_workers, which keeps the memory bounded on any machine and is
// more than the writing thread can keep busy.
RecordWorkers* workers_for(unsigned cpus, std::unique_ptr<RecordWorkers>& workers) {
    if (cpus > 1 && workers == nullptr)
        workers = std::make_unique<RecordWorkers>(std::min(cpus > 2 ? cpus - 1 : cpus, max_record_workers),
                                                  &start_worker_thread);
    return workers.get();
}

}  // namespace

void run_driver() {
    set_arithmetic();
    const unsigned cpus = usable_cpus();
    std::unique_ptr<RecordWorkers> workers;
    for (;;) {
        ask("Give Input File Name (q to quit): ", store.input_name, driver_place::first_prompt,
            driver_place::input_name);
        if (store.input_name == quit_reply) {
            end_run();
        }
        connect_channel(Unit::scenario_file, store.input_name, driver_place::connect_input);
        ask("Give Output File Name: ", store.report_name, driver_place::second_prompt,
            driver_place::report_name);
        connect_channel(Unit::report_file, store.report_name, driver_place::connect_report);
        process_file_pair(workers_for(cpus, workers));
    }
}

}  // namespace orvika

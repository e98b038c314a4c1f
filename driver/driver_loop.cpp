#include "driver/driver_loop.hpp"

#include <algorithm>
#include <array>
#include <cfenv>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>

#include "driver/places.hpp"
#include "driver/plain_records.hpp"
#include "driver/record_workers.hpp"
#include "driver/report_lines.hpp"
#include "driver/scenario.hpp"
#include "driver/scenario_checks.hpp"
#include "model/orvika_wex.hpp"
#include "runtime/channel.hpp"
#include "runtime/error_report.hpp"
#include "runtime/read_ahead.hpp"
#include "textio/read_free_values.hpp"
#include "textio/read_text_line.hpp"
#include "textio/write_line.hpp"

namespace orvika {
namespace {

// The driver's whole state for the run. Nothing is reset between records or
// file pairs: a null value or a short last record leaves the previous value.
struct DriverStore {
    Text80 input_name{};
    Text80 report_name{};
    Text80 first_line{};  // read only to be skipped
    Scenario scenario{};
    std::int32_t PeriodIndex = 0;
    ModelResult result{};
};

DriverStore store;

// The record's values in the order they stand in the scenario file.
constexpr std::array<float*, 12> record_targets = {
    &store.scenario.PERIOD, &store.scenario.M,     &store.scenario.F_RV,
    &store.scenario.F_NM,   &store.scenario.Z_TOR, &store.scenario.DIP,
    &store.scenario.V_S30,  &store.scenario.F_VS,  &store.scenario.Z1,
    &store.scenario.R_Rup,  &store.scenario.R_JB,  &store.scenario.R_x,
};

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

// A read's run-time error: the reader returns it, the driver reports it at
// the statement that read.
[[noreturn]] [[gnu::cold]] [[gnu::noinline]] void report_read(const ReadResult& result, const Place& place) {
    report_error(result.code, result.detail, place);
}

// Whole-line reads are never told of the end of their input: there it is a
// run-time error.
void read_whole_line(LinePort& port, Text80& text, const Place& place) {
    const ReadResult result = read_text_line(port, text, place);
    if (result.status != ReadResult::Status::done) [[unlikely]]
        report_read(result, place);
}

// One scenario record into the store: true when it was read, false at the end
// of the scenario file. A malformed value ends the run.
bool read_record(LinePort& scenarios) {
    const ReadResult result = read_free_values(scenarios, record_targets, driver_place::record);
    if (result.status == ReadResult::Status::error) [[unlikely]]
        report_read(result, driver_place::record);
    return result.status == ReadResult::Status::done;
}

void ask(std::string_view prompt, Text80& reply, const Place& prompt_place,
         const Place& reply_place) {
    write_free_line(console(), {prompt}, prompt_place);
    read_whole_line(channel_port(Unit::standard_input), reply, reply_place);
}

void start_report() {
    write_report_start(channel_port(Unit::report_file), driver_place::title_line,
                       driver_place::heading_line);
}

[[noreturn]] void reject(std::string_view message) {
    write_free_line(console(), {message}, driver_place::check_message);
    end_run_rejected();
}

// Look-up, velocity flag, checks and Z1 default, in that order: the checks see
// Z1 as read. A failure writes its message and ends the run.
void prepare_scenario() {
    Scenario& s = store.scenario;
    store.PeriodIndex = find_period(s.PERIOD);
    if (store.PeriodIndex == 0) {
        write_fixed_line(console(), period_message_layout,
                         {"* ", s.PERIOD, "-sec period is not in ORVIKA model."},
                         driver_place::period_message);
        end_run_rejected();
    }
    s.F_VS0 = F_VS0_for(s.F_VS);
    if (const std::string_view message = check_scenario(s); !message.empty()) {
        reject(message);
    }
    default_z1(s);
}

void evaluate_scenario() {
    const Scenario& s = store.scenario;
    ModelResult& r = store.result;
    orvika_wex(store.PeriodIndex, s.M, s.R_Rup, s.R_JB, s.R_x, s.V_S30, s.F_VS0, s.F_VS, s.Z1,
               s.DIP, s.Z_TOR, s.F_RV, s.F_NM, r.PSA_Ref, r.PSA, r.NL0, r.Tau, r.Sigma_N0,
               r.Total_Sigma);
}

// One record read, checked, evaluated and reported: false when the scenario
// file has ended or the period lies outside -2 to 10, and the caller goes back
// to the first prompt with both files still connected.
inline bool next_record(LinePort& scenarios, LinePort& report) {
    if (!read_record(scenarios)) return false;
    if (ends_scenario_file(store.scenario.PERIOD)) return false;
    prepare_scenario();
    evaluate_scenario();
    write_result_line(report, store.scenario, store.result, driver_place::result_line);
    return true;
}

// Record after record, one at a time. The two ports stay where they are for
// the whole file, so they are looked up once.
void process_records() {
    LinePort& scenarios = channel_port(Unit::scenario_file);
    LinePort& report = channel_port(Unit::report_file);
    while (next_record(scenarios, report)) {
    }
}

void adopt(const RecordState& state) {
    store.scenario = state.scenario;
    store.PeriodIndex = state.PeriodIndex;
    store.result = state.result;
}

// The same as process_records, with the workers handling the plain records:
// chunks of the lines after the read position are handed out in file order,
// and each chunk's result lines go to the report through the report's port,
// line by line as process_records writes them, with the read position moved
// over their lines. At a chunk's first line that is not a plain record, the
// store is set as those records leave it and process_records' own steps take
// over, record by record, until a record ends where a chunk handed out
// begins (its work holds) or where none does (new chunks start there). The
// end of the file, a failed read, every error and every stop thus come from
// the sequential steps, at the line where they would come anyway.
void process_records_in_chunks(RecordWorkers& workers) {
    LinePort& scenarios = channel_port(Unit::scenario_file);
    LinePort& report = channel_port(Unit::report_file);
    std::deque<RecordChunk*> ahead;  // handed out, in file order, the first at the read position
    bool lines_left = true;
    const auto give_back_all = [&] {
        for (RecordChunk* chunk : ahead) workers.give_back(chunk);
        ahead.clear();
    };
    for (;;) {
        while (lines_left) {
            RecordChunk* chunk = workers.take_free();
            if (chunk == nullptr) break;
            chunk->start = ahead.empty() ? read_position(Unit::scenario_file) : ahead.back()->end();
            chunk->lines.clear();
            if (!read_lines_ahead(Unit::scenario_file, chunk->start, record_chunk_bytes, chunk->lines)) {
                workers.give_back(chunk);
                lines_left = false;
                break;
            }
            workers.hand_out(chunk);
            ahead.push_back(chunk);
        }
        if (ahead.empty()) {
            // Nothing more to take ahead: the end of the file, or a read that
            // failed, lies at the read position.
            process_records();
            return;
        }
        RecordChunk* chunk = ahead.front();
        ahead.pop_front();
        workers.wait_for(chunk);
        for (std::size_t i = 0; i < chunk->plain_records; ++i) {
            write_built_line(report, std::string_view(chunk->results).substr(i * result_line_width, result_line_width),
                             driver_place::result_line);
        }
        if (chunk->plain_records != 0) adopt(chunk->last);
        move_read_position(Unit::scenario_file, chunk->start + chunk->plain_bytes);
        const bool all_plain = chunk->all_plain();
        workers.give_back(chunk);
        if (all_plain) continue;
        for (;;) {
            if (!next_record(scenarios, report)) {
                give_back_all();
                return;
            }
            const std::uint64_t at = read_position(Unit::scenario_file);
            while (!ahead.empty() && ahead.front()->start < at) {
                workers.give_back(ahead.front());
                ahead.pop_front();
            }
            if (ahead.empty() || ahead.front()->start == at) break;
        }
    }
}

// One CPU: one thread, the records one at a time. More: the workers, started
// at the first scenario file and kept for the run, one for each CPU but the
// one the writing thread needs for itself (with all of them as workers, it
// loses its CPU to them and the report waits); both at two CPUs. At most
// max_record_workers, which keeps the memory bounded on any machine and is
// more than the writing thread can keep busy.
void process_all_records(unsigned cpus, std::unique_ptr<RecordWorkers>& workers) {
    if (cpus > 1 && workers == nullptr)
        workers = std::make_unique<RecordWorkers>(std::min(cpus > 2 ? cpus - 1 : cpus, max_record_workers));
    if (workers == nullptr || workers->threads() == 0) {
        process_records();
        return;
    }
    process_records_in_chunks(*workers);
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
        start_report();
        read_whole_line(channel_port(Unit::scenario_file), store.first_line, driver_place::first_line);
        process_all_records(cpus, workers);
    }
}

}  // namespace orvika

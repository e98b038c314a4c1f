#include "driver/driver_loop.hpp"

#include <array>
#include <cfenv>
#include <cstdint>
#include <string_view>

#include "driver/places.hpp"
#include "driver/scenario.hpp"
#include "driver/scenario_checks.hpp"
#include "model/orvika_wex.hpp"
#include "runtime/channel.hpp"
#include "runtime/error_report.hpp"
#include "textio/read_free_values.hpp"
#include "textio/read_text_line.hpp"
#include "textio/report_format.hpp"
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
    LinePort& report = channel_port(Unit::report_file);
    write_fixed_line(report, title_layout, {report_title}, driver_place::title_line);
    write_free_line(report, {report_heading_text}, driver_place::heading_line);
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

void write_result_line(LinePort& report) {
    const Scenario& s = store.scenario;
    const ModelResult& r = store.result;
    const std::array<float, 18> fields = {
        s.PERIOD, s.M,    s.R_Rup, s.R_JB,      s.R_x,   s.V_S30, s.F_VS,   s.Z1,
        s.F_RV,   s.F_NM, s.Z_TOR, s.DIP,       r.PSA_Ref, r.PSA, r.NL0,    r.Tau,
        r.Sigma_N0, r.Total_Sigma};
    write_fixed_line(report, result_layout, fields, driver_place::result_line);
}

// Reads and reports records until the scenario file ends or a period lies
// outside -2 to 10; either way the caller goes back to the first prompt with
// both files still connected. The two ports stay where they are for the
// whole file, so they are looked up once.
void process_records() {
    LinePort& scenarios = channel_port(Unit::scenario_file);
    LinePort& report = channel_port(Unit::report_file);
    while (read_record(scenarios)) {
        const float PERIOD = store.scenario.PERIOD;
        if (PERIOD < -2.0f || PERIOD > 10.0f) {
            return;
        }
        prepare_scenario();
        evaluate_scenario();
        write_result_line(report);
    }
}

}  // namespace

void run_driver() {
    set_arithmetic();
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
        process_records();
    }
}

}  // namespace orvika

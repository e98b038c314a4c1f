// read_scenarios and run_file_pair: the driver's reading of a scenario file
// and its job on a file pair, over files the Python side opened.

#include <pybind11/numpy.h>

#include <memory>
#include <string>
#include <vector>

#include <orvika/file_pair.hpp>
#include "core/scenario_file.hpp"
#include "python/src/bindings.hpp"
#include "python/src/file_port.hpp"
#include "core/error_text.hpp"
#include "core/places.hpp"
#include <orvika/unit.hpp>

namespace py = pybind11;

namespace orvika::python {
namespace {

static_assert(sizeof(ScenarioRecord) == 12 * sizeof(float));

// (records as an (n, 12) float32 array in file order, None), or
// (None, (report text, line number)) for a malformed file.
py::tuple read_scenarios(int fd) {
    auto records = std::make_unique<std::vector<ScenarioRecord>>();
    FileReadPort port(fd);
    InterruptPoll poll;
    port.poll = &poll;
    std::string message;
    {
        py::gil_scoped_release unlocked;
        const ScenarioFileRead read = read_scenario_file(port, *records);
        if (read.result.status != ReadResult::Status::done) {
            message = without_last_line_end(
                error_report_text(read.result.code, read.result.detail, read.place));
        }
    }
    if (poll.raised()) throw py::error_already_set();
    if (port.error != 0) raise_os_error(port.error);
    if (!message.empty()) {
        return py::make_tuple(py::none(), py::make_tuple(latin1(message), port.line_number));
    }
    const auto n = static_cast<py::ssize_t>(records->size());
    // The records are 12 floats each with nothing between them: the array
    // takes over the vector's memory as it is.
    auto* data = reinterpret_cast<float*>(records->data());
    py::capsule owner(records.release(),
                      [](void* p) { delete static_cast<std::vector<ScenarioRecord>*>(p); });
    return py::make_tuple(py::array_t<float>({n, py::ssize_t{12}}, data, owner), py::none());
}

// (status name, message, result lines written, the program's exit status,
// line number reached in the scenario file).
py::tuple run_file_pair(int scenario_fd, int report_fd) {
    FileReadPort scenarios(scenario_fd);
    InterruptPoll poll;
    scenarios.poll = &poll;
    FileWritePort report(report_fd);
    FilePairOutcome outcome;
    {
        py::gil_scoped_release unlocked;
        outcome = orvika::run_file_pair(scenarios, report);
        report.flush();
    }
    if (poll.raised()) throw py::error_already_set();
    if (report.error != 0) raise_os_error(report.error);
    if (scenarios.error != 0) raise_os_error(scenarios.error);
    return py::make_tuple(std::string(status_name(outcome.status)), latin1(without_last_line_end(outcome.message)),
                          outcome.result_lines, outcome.exit_status, scenarios.line_number);
}

// (the program's report, its exit status) when the report would be the file
// the scenario channel reads: the run ends there, before a byte is written.
py::tuple report_is_input_error() {
    const ErrorDetail detail{.channel = unit_number(Unit::report_file)};
    return py::make_tuple(
        latin1(without_last_line_end(error_report_text(ErrorCode::report_is_input, detail, driver_place::connect_report))),
        error_exit_status(ErrorCode::report_is_input));
}

}  // namespace

void bind_scenario_files(py::module_& m) {
    m.def("report_is_input_error", &report_is_input_error);
    m.def("read_scenarios", &read_scenarios, py::arg("fd"));
    m.def("run_file_pair", &run_file_pair, py::arg("scenario_fd"), py::arg("report_fd"));
}

}  // namespace orvika::python

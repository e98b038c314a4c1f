// read_scenarios and run_file_pair: the driver's reading of a scenario file
// and its job on a file pair, over files the Python side opened.

#include <pybind11/numpy.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <orvika/descriptor_port.hpp>
#include <orvika/file_pair.hpp>
#include <orvika/scenario_file.hpp>

#include "python/src/bindings.hpp"
#include "python/src/interrupt_poll.hpp"

namespace py = pybind11;

namespace orvika::python {
namespace {

static_assert(sizeof(ScenarioRecord) == 12 * sizeof(float));

// (records as an (n, 12) float32 array in file order, None, stop), or
// (None, (report text, line number), None) for a malformed file; stop is
// None at the file's end, or (line number, PERIOD) where a PERIOD outside -2
// to 10 ended the reading as it ends the program's.
py::tuple read_scenarios(int fd) {
    auto records = std::make_unique<std::vector<ScenarioRecord>>();
    DescriptorReadPort port(fd);
    InterruptPoll poll;
    poll.watch(port);
    std::string message;
    py::object stop = py::none();
    ScenarioFileOutcome read;
    {
        py::gil_scoped_release unlocked;
        read = read_scenario_file(port, *records);
        if (read.status != ScenarioFileStatus::read) message = without_last_line_end(std::move(read.message));
    }
    if (poll.raised()) throw py::error_already_set();
    if (port.error != 0) raise_os_error(port.error);
    if (!message.empty()) {
        return py::make_tuple(py::none(), py::make_tuple(latin1(message), port.line_number), py::none());
    }
    if (read.period_stop) stop = py::make_tuple(port.line_number, read.stop_PERIOD);
    const auto n = static_cast<py::ssize_t>(records->size());
    // The records are 12 floats each with nothing between them: the array
    // takes over the vector's memory as it is.
    auto* data = reinterpret_cast<float*>(records->data());
    py::capsule owner(records.release(),
                      [](void* p) { delete static_cast<std::vector<ScenarioRecord>*>(p); });
    return py::make_tuple(py::array_t<float>({n, py::ssize_t{12}}, data, owner), py::none(), stop);
}

// (status name, message, result lines written, the program's exit status,
// line number reached in the scenario file).
py::tuple run_file_pair(int scenario_fd, int report_fd) {
    DescriptorReadPort scenarios(scenario_fd);
    InterruptPoll poll;
    poll.watch(scenarios);
    DescriptorWritePort report(report_fd);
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
    const FilePairOutcome outcome = report_is_input_outcome();
    return py::make_tuple(latin1(without_last_line_end(outcome.message)), outcome.exit_status);
}

}  // namespace

void bind_scenario_files(py::module_& m) {
    m.def("report_is_input_error", &report_is_input_error);
    m.def("read_scenarios", &read_scenarios, py::arg("fd"));
    m.def("run_file_pair", &run_file_pair, py::arg("scenario_fd"), py::arg("report_fd"));
}

}  // namespace orvika::python

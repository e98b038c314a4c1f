// write_report and read_report: the program's report writer and the report
// tool's reader, over files the Python side opened.

#include <pybind11/numpy.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include <orvika/descriptor_port.hpp>
#include <orvika/report_format.hpp>

#include "python/src/bindings.hpp"
#include "report/report_reader.hpp"

namespace py = pybind11;

namespace orvika::python {

// Sets errno first because PyErr_SetFromErrno reads it. Python picks the subclass from the number,
// so ENOENT becomes FileNotFoundError. Needs the GIL and does not return.
void raise_os_error(int error) {
    errno = error;
    PyErr_SetFromErrno(PyExc_OSError);
    throw py::error_already_set();
}

// Latin-1 gives each of the 256 byte values a character, so no text is refused, as bytes that are
// not UTF-8 would be by the usual conversion.
py::str latin1(std::string_view text) {
    PyObject* s = PyUnicode_DecodeLatin1(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr);
    if (s == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(s);
}

// Removes all the newlines at the end, not just one: "a\n\n" becomes "a". A carriage return stops
// it, so "a\r\n" becomes "a\r".
std::string without_last_line_end(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

namespace {

using FloatRows = py::array_t<float, py::array::c_style | py::array::forcecast>;

// rows: (n, 18) float32, the result line's fields in report order.
void write_report(int fd, const FloatRows& rows) {
    // The loop below steps through memory by a fixed number of columns, so another width would
    // shift the fields or read past the end. Zero rows are allowed and write only the report's
    // start.
    if (rows.ndim() != 2 || rows.shape(1) != 18) throw py::value_error("rows must be (n, 18)");
    DescriptorWritePort port(fd);
    {
        py::gil_scoped_release unlocked;
        write_report_start(port);
        const float* row = rows.data();
        for (py::ssize_t i = 0; i < rows.shape(0); ++i, row += report_column_count) {
            write_result_fields(port, std::span<const float, report_column_count>(row, report_column_count));
        }
        // Flushed before the error is looked at, so that a failure in writing the last lines is
        // raised too.
        port.flush();
    }
    if (port.error != 0) raise_os_error(port.error);
}

// (values (n, 18) float64 with NaN for asterisks, report numbers, line
// numbers, column names); a malformed line is a ValueError with `lineno`.
py::tuple read_report(const py::bytes& text) {
    // The view points into the bytes object, which cannot change and which the argument keeps
    // alive, so it may be read without the GIL.
    const std::string_view view = text;
    report::Report parsed;
    try {
        // Being inside the try block, this is destroyed before the handler runs, so the handler
        // holds the GIL it needs to build the exception.
        py::gil_scoped_release unlocked;
        parsed = report::read_report(view);
    } catch (const report::ReportError& e) {
        // Built as a Python object because py::value_error carries only a text and could not take
        // the lineno attribute.
        py::object error = py::module_::import("builtins").attr("ValueError")(latin1(e.what()));
        error.attr("lineno") = e.line_number;
        PyErr_SetObject(PyExc_ValueError, error.ptr());
        throw py::error_already_set();
    }
    const auto n = static_cast<py::ssize_t>(parsed.lines.size());
    py::array_t<double> values({n, static_cast<py::ssize_t>(report::column_count)});
    py::array_t<std::int64_t> report_numbers(n), line_numbers(n);
    auto v = values.mutable_unchecked<2>();
    auto rn = report_numbers.mutable_unchecked<1>();
    auto ln = line_numbers.mutable_unchecked<1>();
    for (py::ssize_t i = 0; i < n; ++i) {
        const report::ResultLine& line = parsed.lines[static_cast<std::size_t>(i)];
        for (std::size_t k = 0; k < report::column_count; ++k) {
            const report::Field& f = line.fields[k];
            v(i, static_cast<py::ssize_t>(k)) = f.kind == report::FieldKind::asterisks
                                                    ? std::numeric_limits<double>::quiet_NaN()
                                                    : f.value;
        }
        rn(i) = static_cast<std::int64_t>(line.report_number);
        ln(i) = static_cast<std::int64_t>(line.line_number);
    }
    py::list names;
    for (const report::Column& c : report::result_columns) names.append(std::string(c.name));
    return py::make_tuple(values, report_numbers, line_numbers, names);
}

}  // namespace

void bind_report_files(py::module_& m) {
    // The argument names are part of the Python interface: renaming one breaks calls by keyword.
    m.def("write_report", &write_report, py::arg("fd"), py::arg("rows"));
    m.def("read_report", &read_report, py::arg("text"));
}

}  // namespace orvika::python

// orvika._orvika: the C++ under the Python package. Glue only: every number
// comes from the batch API, the reader, the report writer or the report tool's
// reader; the package's Python code shapes arguments and results. The GIL is
// released wherever the C++ works on memory or files it was handed.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <orvika/coefficient_table.hpp>
#include <orvika/model.hpp>
#include <orvika/period.hpp>
#include <orvika/report_format.hpp>
#include <orvika/scenario.hpp>

#include "python/src/bindings.hpp"
#include "python/src/evaluate_columns.hpp"
#include "python/src/interrupt_poll.hpp"
#include "python/src/worker_pool.hpp"

namespace py = pybind11;

namespace orvika::python {
namespace {

using FloatArray = py::array_t<float, py::array::c_style | py::array::forcecast>;

py::list coefficient_names() {
    py::list names;
    for (const std::string_view name : orvika::coefficient_names) names.append(std::string(name));
    return names;
}

py::array_t<float> periods() {
    py::array_t<float> out(table_row_count);
    std::copy(table_periods().begin(), table_periods().end(), out.mutable_data());
    return out;
}

// find_period for each period, in an int32 array of the same shape.
py::array_t<std::int32_t> period_rows(const py::array_t<float, py::array::c_style | py::array::forcecast>& PERIOD) {
    py::array_t<std::int32_t> rows(std::vector<py::ssize_t>(PERIOD.shape(), PERIOD.shape() + PERIOD.ndim()));
    const float* p = PERIOD.data();
    std::int32_t* r = rows.mutable_data();
    for (py::ssize_t i = 0; i < PERIOD.size(); ++i) r[i] = find_period(p[i]);
    return rows;
}

// Row i, column k: coefficient k of period row i + 1.
py::array_t<float> coefficient_table() {
    py::array_t<float> out({static_cast<py::ssize_t>(table_row_count), static_cast<py::ssize_t>(table_column_count)});
    auto table = out.mutable_unchecked<2>();
    for (std::int32_t row = 1; row <= table_row_count; ++row) {
        for (int k = 0; k < table_column_count; ++k) table(row - 1, k) = table_coefficient(row, k);
    }
    return out;
}

template <class T>
T* column_of(const py::handle& h, std::size_t n, const char* name) {
    py::array a = py::reinterpret_borrow<py::array>(h);
    if (!py::isinstance<py::array_t<T>>(a) || a.ndim() != 1 || static_cast<std::size_t>(a.shape(0)) != n ||
        !(a.flags() & py::array::c_style) || !a.writeable()) {
        throw py::value_error(std::string(name) + " must be a writable contiguous array of the scenarios' length");
    }
    return static_cast<T*>(a.mutable_data());
}

// columns: 12 one-dimensional float32 arrays of n values each (any strides,
// 0 for a broadcast scalar) or of one value for all, in file order. out: the
// six results, Z1 (float32), status (uint8), cosh_step (int32),
// cosh_argument (float32), each contiguous of n values, then PERIOD's decimal
// (float64) or None; decimals: the table's periods as decimals (24 float64);
// copies: for each column None or an array of n float32 to copy it into.
void evaluate(const py::list& columns, const py::tuple& out, const py::array_t<double>& decimals,
              const py::list& copies, unsigned threads) {
    if (columns.size() != 12) throw py::value_error("evaluate needs 12 columns");
    if (out.size() != 11) throw py::value_error("evaluate needs 11 outputs");
    const auto n = static_cast<std::size_t>(py::reinterpret_borrow<py::array>(out[7]).size());
    OutcomeColumns o;
    static const char* const result_names[] = {"PSA_Ref", "PSA", "NL0", "Tau", "Sigma_N0", "Total_Sigma"};
    for (std::size_t k = 0; k < 6; ++k) o.results[k] = column_of<float>(out[k], n, result_names[k]);
    o.Z1 = column_of<float>(out[6], n, "Z1");
    o.status = column_of<std::uint8_t>(out[7], n, "status");
    o.cosh_step = column_of<std::int32_t>(out[8], n, "cosh_step");
    o.cosh_argument = column_of<float>(out[9], n, "cosh_argument");
    if (!out[10].is_none()) {
        o.PERIOD_decimal = column_of<double>(out[10], n, "PERIOD_decimal");
        if (decimals.ndim() != 1 || decimals.shape(0) != table_row_count) throw py::value_error("24 decimals");
        o.table_decimals = decimals.data();
    }
    if (copies.size() != 12) throw py::value_error("evaluate needs 12 copies or None");
    for (std::size_t k = 0; k < 12; ++k) {
        if (!copies[k].is_none()) o.record_copies[k] = column_of<float>(copies[k], n, "a copy");
    }
    RecordColumns record_columns;
    std::vector<py::array> held;  // alive until the work is done
    for (std::size_t k = 0; k < 12; ++k) {
        py::array a = py::reinterpret_borrow<py::array>(columns[k]);
        // An equivalent dtype, not the same object: one that crossed a pickle
        // is a new one.
        if (!py::isinstance<py::array_t<float>>(a) || a.ndim() != 1 ||
            (static_cast<std::size_t>(a.shape(0)) != n && a.shape(0) != 1)) {
            throw py::value_error("each column must be one-dimensional float32 of the outcomes' length, or of one value");
        }
        // One value stands for every scenario.
        const py::ssize_t stride = a.shape(0) == 1 ? 0 : a.strides(0);
        record_columns[k] = {static_cast<const char*>(a.data()), stride};
        held.push_back(std::move(a));
    }
    InterruptPoll poll;
    {
        py::gil_scoped_release unlocked;
        evaluate_columns(record_columns, n, o, threads, std::ref(poll));
    }
    if (poll.raised()) throw py::error_already_set();
}

// One scenario from its 12 float32 values in file order: the six results,
// Z1, status, cosh_step and cosh_argument, each a 0-d array of its own (what
// an Evaluation of one scenario holds), at the cost of a few allocations.
py::tuple evaluate_one(const py::array_t<float, py::array::c_style>& record) {
    if (record.size() != record_field_count) throw py::value_error("a record has 12 values");
    ScenarioRecord r;
    for (std::size_t k = 0; k < record_field_count; ++k) r.*record_fields[k].member = record.data()[k];
    const ScenarioOutcome o = evaluate_scenario(r);
    const auto scalar = [](auto value) {
        py::array_t<decltype(value)> a(std::vector<py::ssize_t>{});
        *a.mutable_data() = value;
        return a;
    };
    const ModelResults& w = o.results;
    return py::make_tuple(scalar(w.PSA_Ref), scalar(w.PSA), scalar(w.NL0), scalar(w.Tau),
                          scalar(w.Sigma_N0), scalar(w.Total_Sigma), scalar(o.Z1),
                          scalar(static_cast<std::uint8_t>(o.status)),
                          scalar(o.status == ScenarioStatus::cosh_out_of_range
                                     ? static_cast<std::int32_t>(o.cosh_step) : std::int32_t{0}),
                          scalar(o.status == ScenarioStatus::cosh_out_of_range ? o.cosh_argument : 0.0f));
}

py::str message_for(FloatArray record, int status, int cosh_step, float cosh_argument) {
    if (record.size() != record_field_count) throw py::value_error("a record has 12 values");
    ScenarioRecord r;
    for (std::size_t k = 0; k < record_field_count; ++k) r.*record_fields[k].member = record.data()[k];
    ScenarioOutcome o;
    o.status = static_cast<ScenarioStatus>(status);
    o.cosh_step = static_cast<ModelStep>(cosh_step);
    o.cosh_argument = cosh_argument;
    return latin1(scenario_message(r, o));
}

}  // namespace
}  // namespace orvika::python

PYBIND11_MODULE(_orvika, m) {
    using namespace orvika;
    using namespace orvika::python;
    m.doc() = "The C++ core of the orvika package; use the orvika module, not this one.";
    m.def("periods", &periods);
    m.def("period_rows", &period_rows);
    m.def("coefficient_table", &coefficient_table);
    m.def("coefficient_names", &orvika::python::coefficient_names);
    py::list statuses;
    for (const ScenarioStatusText& s : scenario_statuses) statuses.append(std::string(s.name));
    m.attr("status_names") = statuses;
    py::list fields;
    for (const RecordField& f : record_fields) fields.append(std::string(f.name));
    m.attr("record_fields") = fields;
    m.def("usable_cpus", &usable_cpus);
    py::list report_names;
    for (const ReportColumn& c : report_columns) report_names.append(std::string(c.name));
    m.attr("report_columns") = report_names;
    m.def("model_step_statement", [](int step) {
        return std::string(model_step_statement(static_cast<ModelStep>(step)));
    });
    m.def("evaluate", &evaluate, py::arg("columns"), py::arg("out"), py::arg("decimals"), py::arg("copies"),
          py::arg("threads"));
    m.def("scenario_message", &message_for);
    m.def("evaluate_one", &evaluate_one);
    bind_report_files(m);
    bind_scenario_files(m);
    bind_motion_spread(m);
    bind_rupture_maps(m);
    bind_site_files(m);
    bind_fresh_arrays(m);
    bind_fields(m);
    bind_hazard(m);
}

#pragma once
// The module's parts, each adding its functions to orvika._orvika.

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

namespace orvika::python {


void bind_report_files(pybind11::module_& m);  // write_report, read_report
void bind_scenario_files(pybind11::module_& m);  // read_scenarios, run_file_pair
void bind_motion_spread(pybind11::module_& m);   // quantile, epsilon, exceedance
void bind_rupture_maps(pybind11::module_& m);  // rupture distances, the local projection
void bind_site_files(pybind11::module_& m);  // read_sites, the core's sites-file reader
void bind_fresh_arrays(pybind11::module_& m);  // fresh_array, evaluate's large outputs
void bind_fields(pybind11::module_& m);        // ground-motion fields, correlations, conditional spectra
void bind_hazard(pybind11::module_& m);        // sources, hazard curves, uniform hazard, deaggregation

// Text as this system holds it, one byte a character: Python's str of the
// same bytes read as Latin-1, so that no byte above 127 fails to decode.
pybind11::str latin1(std::string_view text);

// An OSError for errno `error`, raised as Python raises its own.
[[noreturn]] void raise_os_error(int error);

// A run-time error report without its last line end.
std::string without_last_line_end(std::string text);

}  // namespace orvika::python

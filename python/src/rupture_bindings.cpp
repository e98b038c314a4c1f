// Rupture distances and maps for the package: glue over <orvika/rupture.hpp>
// and <orvika/motion_map.hpp>. The Python side hands over contiguous arrays
// of the right dtype and length; everything here works on them with the GIL
// released.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <span>
#include <string>

#include <orvika/motion_map.hpp>
#include <orvika/rupture.hpp>

#include "python/src/bindings.hpp"

namespace py = pybind11;

namespace orvika::python {
namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

template <class T>
std::span<T> writable(py::array& a, const char* what) {
    if (!py::isinstance<py::array_t<T>>(a) || a.ndim() != 1 || !(a.flags() & py::array::c_style) ||
        !a.writeable()) {
        throw py::value_error(std::string(what) + " must be a writable contiguous one-dimensional array");
    }
    return {static_cast<T*>(a.mutable_data()), static_cast<std::size_t>(a.shape(0))};
}

std::span<ScenarioOutcome> outcomes_of(py::array& a) {
    if (a.ndim() != 1 || a.itemsize() != static_cast<py::ssize_t>(sizeof(ScenarioOutcome)) ||
        !(a.flags() & py::array::c_style) || !a.writeable()) {
        throw py::value_error("outcomes must be a writable contiguous array of outcomes");
    }
    return {static_cast<ScenarioOutcome*>(a.mutable_data()), static_cast<std::size_t>(a.shape(0))};
}

template <class T>
std::span<const T> readable(const py::array_t<T, py::array::c_style | py::array::forcecast>& a) {
    return {a.data(), static_cast<std::size_t>(a.size())};
}

Rupture rupture_of(const py::tuple& t) {
    if (t.size() != 7) throw py::value_error("a rupture is 7 values");
    return Rupture{t[0].cast<double>(), t[1].cast<double>(), t[2].cast<double>(), t[3].cast<float>(),
                   t[4].cast<float>(),  t[5].cast<double>(), t[6].cast<double>()};
}

MapScenario scenario_of(const py::tuple& t) {
    if (t.size() != 6) throw py::value_error("a map's scenario is 6 values");
    return MapScenario{t[0].cast<float>(), t[1].cast<float>(), t[2].cast<float>(),
                       t[3].cast<float>(), t[4].cast<float>(), t[5].cast<float>()};
}

void check_length(std::size_t wanted, std::size_t have, const char* what) {
    if (have != wanted) throw py::value_error(std::string(what) + " has the wrong length");
}

void distances(const py::tuple& rupture, const Doubles& east, const Doubles& north, py::array R_Rup,
               py::array R_JB, py::array R_x) {
    const Rupture r = rupture_of(rupture);
    const auto e = readable(east), n = readable(north);
    const auto rup = writable<float>(R_Rup, "R_Rup"), jb = writable<float>(R_JB, "R_JB"),
               x = writable<float>(R_x, "R_x");
    check_length(e.size(), n.size(), "north");
    for (const auto* out : {&rup, &jb, &x}) check_length(e.size(), out->size(), "an output");
    py::gil_scoped_release unlocked;
    rupture_distances(r, e, n, rup, jb, x);
}

void project(double lon0, double lat0, const Doubles& lon, const Doubles& lat, py::array east, py::array north) {
    const auto lo = readable(lon), la = readable(lat);
    const auto e = writable<double>(east, "east"), n = writable<double>(north, "north");
    check_length(lo.size(), la.size(), "lat");
    check_length(lo.size(), e.size(), "east");
    check_length(lo.size(), n.size(), "north");
    py::gil_scoped_release unlocked;
    local_east_north(lon0, lat0, lo, la, e, n);
}

// grid: east and north are the axes, the sites their grid; else one site each.
void motion_map(const py::tuple& rupture, const py::tuple& scenario, const Doubles& east, const Doubles& north,
                bool grid, const py::array_t<float, py::array::c_style | py::array::forcecast>& V_S30,
                py::array R_Rup, py::array R_JB, py::array R_x, py::array outcomes, unsigned threads) {
    const Rupture r = rupture_of(rupture);
    const MapScenario s = scenario_of(scenario);
    const auto e = readable(east), n = readable(north);
    const auto v = readable(V_S30);
    const MapColumns out{writable<float>(R_Rup, "R_Rup"), writable<float>(R_JB, "R_JB"),
                         writable<float>(R_x, "R_x"), outcomes_of(outcomes)};
    const std::size_t sites = grid ? e.size() * n.size() : e.size();
    if (!grid) check_length(e.size(), n.size(), "north");
    if (v.size() != 1) check_length(sites, v.size(), "V_S30");
    check_length(sites, out.R_Rup.size(), "R_Rup");
    check_length(sites, out.R_JB.size(), "R_JB");
    check_length(sites, out.R_x.size(), "R_x");
    check_length(sites, out.outcomes.size(), "outcomes");
    py::gil_scoped_release unlocked;
    if (grid) {
        ground_motion_grid(r, s, e, n, v, out, threads);
    } else {
        ground_motion_sites(r, s, e, n, v, out, threads);
    }
}

void quantiles(py::array outcomes, double p, py::array out) {
    const auto o = outcomes_of(outcomes);
    const auto q = writable<float>(out, "out");
    check_length(o.size(), q.size(), "out");
    py::gil_scoped_release unlocked;
    quantile_map(o, p, q);
}

void exceedance(py::array outcomes, float level, py::array out) {
    const auto o = outcomes_of(outcomes);
    const auto q = writable<float>(out, "out");
    check_length(o.size(), q.size(), "out");
    py::gil_scoped_release unlocked;
    exceedance_map(o, level, q);
}

}  // namespace

void bind_rupture_maps(py::module_& m) {
    m.def("rupture_problem", [](const py::tuple& rupture) {
        return std::string(rupture_problem_text(rupture_problem(rupture_of(rupture))));
    });
    m.def("rupture_distances", &distances);
    m.def("local_east_north", &project);
    m.def("motion_map", &motion_map);
    m.def("quantile_map", &quantiles);
    m.def("exceedance_map", &exceedance);
    m.attr("earth_radius_km") = earth_radius_km;
}

}  // namespace orvika::python

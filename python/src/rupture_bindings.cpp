// Rupture distances for the package: glue over <orvika/rupture.hpp>. The
// Python side hands over contiguous arrays of the right dtype and length;
// the distances and the projection work on them with the GIL released. Maps
// are these distances through the package's evaluate.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <span>
#include <string>

#include <orvika/rupture.hpp>

#include "python/src/bindings.hpp"

namespace py = pybind11;

namespace orvika::python {
namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Takes a plain py::array and refuses what does not fit. A converting parameter type would make a
// copy, the results would land in it, and the caller's array would stay unchanged. A float64 array
// given for a float32 output therefore throws.
template <class T>
std::span<T> writable(py::array& a, const char* what) {
    if (!py::isinstance<py::array_t<T>>(a) || a.ndim() != 1 || !(a.flags() & py::array::c_style) ||
        !a.writeable()) {
        throw py::value_error(std::string(what) + " must be a writable contiguous one-dimensional array");
    }
    return {static_cast<T*>(a.mutable_data()), static_cast<std::size_t>(a.shape(0))};
}

// The argument type has already converted the input and made it contiguous. The span owns nothing,
// so the array must outlive it.
template <class T>
std::span<const T> readable(const py::array_t<T, py::array::c_style | py::array::forcecast>& a) {
    return {a.data(), static_cast<std::size_t>(a.size())};
}

// The values fill Rupture by position, so the tuple must follow the order of its members. Items 3
// and 4 are narrowed to float, the others stay double. A value that does not convert throws from
// cast.
Rupture rupture_of(const py::tuple& t) {
    if (t.size() != 7) throw py::value_error("a rupture is 7 values");
    return Rupture{t[0].cast<double>(), t[1].cast<double>(), t[2].cast<double>(), t[3].cast<float>(),
                   t[4].cast<float>(),  t[5].cast<double>(), t[6].cast<double>()};
}

// Called while the GIL is held, before any work starts, so a wrong length leaves the output arrays
// untouched.
void check_length(std::size_t wanted, std::size_t have, const char* what) {
    if (have != wanted) throw py::value_error(std::string(what) + " has the wrong length");
}

// The results go into the caller's three float32 arrays, and nothing is returned. The length of
// `east` is the measure for `north` and each output, since the core gets bare spans.
void distances(const py::tuple& rupture, const Doubles& east, const Doubles& north, py::array R_Rup,
               py::array R_JB, py::array R_x) {
    const Rupture r = rupture_of(rupture);
    const auto e = readable(east), n = readable(north);
    const auto rup = writable<float>(R_Rup, "R_Rup"), jb = writable<float>(R_JB, "R_JB"),
               x = writable<float>(R_x, "R_x");
    check_length(e.size(), n.size(), "north");
    for (const auto* out : {&rup, &jb, &x}) check_length(e.size(), out->size(), "an output");
    // Everything that can raise a Python error is done by now. The arrays behind the spans stay
    // alive through the function's arguments.
    py::gil_scoped_release unlocked;
    rupture_distances(r, e, n, rup, jb, x);
}

// Works like distances, with lon setting the length, but its outputs must be float64.
void project(double lon0, double lat0, const Doubles& lon, const Doubles& lat, py::array east, py::array north) {
    const auto lo = readable(lon), la = readable(lat);
    const auto e = writable<double>(east, "east"), n = writable<double>(north, "north");
    check_length(lo.size(), la.size(), "lat");
    check_length(lo.size(), e.size(), "east");
    check_length(lo.size(), n.size(), "north");
    py::gil_scoped_release unlocked;
    local_east_north(lon0, lat0, lo, la, e, n);
}

}  // namespace

void bind_rupture_maps(py::module_& m) {
    // The text is copied into a std::string, which pybind11 turns into a Python str.
    m.def("rupture_problem", [](const py::tuple& rupture) {
        return std::string(rupture_problem_text(rupture_problem(rupture_of(rupture))));
    });
    m.def("rupture_distances", &distances);
    m.def("local_east_north", &project);
    m.attr("earth_radius_km") = earth_radius_km;
}

}  // namespace orvika::python

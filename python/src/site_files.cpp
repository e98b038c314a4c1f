// Sites files for the package: the core's one reader of them
// (<orvika/sites.hpp>), so Sites.from_csv reads a file as orvika-sites does.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <string>
#include <vector>

#include <orvika/sites.hpp>

#include "python/src/bindings.hpp"

namespace py = pybind11;

namespace orvika::python {
namespace {

template <class T>
py::array_t<T> array_of(const std::vector<T>& values) {
    py::array_t<T> out(static_cast<py::ssize_t>(values.size()));
    std::copy(values.begin(), values.end(), out.mutable_data());
    return out;
}

// (error, line, column, geographic, x, y, V_S30, F_VS, Z1): error "" when
// read; a column the file does not hold is an empty array.
py::tuple read_sites_text(const py::bytes& text, bool geographic) {
    const std::string bytes = text;
    SitesRead read;
    {
        py::gil_scoped_release unlocked;
        read = read_sites(bytes, geographic ? SitePositions::lon_lat : SitePositions::east_north);
    }
    const Sites& s = read.sites;
    return py::make_tuple(latin1(read.error), read.line, read.column,
                          s.positions == SitePositions::lon_lat, array_of(s.x), array_of(s.y),
                          array_of(s.V_S30), array_of(s.F_VS), array_of(s.Z1));
}

}  // namespace

void bind_site_files(py::module_& m) {
    m.def("read_sites", &read_sites_text);
    m.attr("longest_sites_line") = longest_sites_line;
}

}  // namespace orvika::python

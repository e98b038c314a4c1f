// quantile, exceedance and epsilon over numpy arrays: the core's functions
// of the log-normal spread, element by element.

#include <pybind11/numpy.h>

#include <cstddef>

#include <orvika/motion_stats.hpp>
#include "python/src/bindings.hpp"

namespace py = pybind11;

namespace orvika::python {
namespace {

using Floats = py::array_t<float, py::array::c_style | py::array::forcecast>;
using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Every argument of the same length n, or of one value for all.
std::size_t common_length(std::initializer_list<py::ssize_t> sizes) {
    // Sizes of 1 are passed over, so 1, 5, 5 gives 5, and 5, 3 throws. An empty array beside
    // single values gives 0, and so an empty result.
    py::ssize_t n = 1;
    for (const py::ssize_t s : sizes) {
        if (s != 1) {
            if (n != 1 && s != n) throw py::value_error("arguments of different lengths");
            n = s;
        }
    }
    return static_cast<std::size_t>(n);
}

// Arg is a type of its own so that probabilities can arrive as double while levels stay float.
// Sizes, not shapes, are compared: a 2 by 3 array counts as 6 values and the result is flat.
template <class Arg, class F>
py::array_t<float> spread(const Floats& median, const Floats& sigma, const Arg& arg, F f) {
    const std::size_t n = common_length({median.size(), sigma.size(), arg.size()});
    py::array_t<float> out(static_cast<py::ssize_t>(n));
    const float* m = median.data();
    const float* s = sigma.data();
    const auto* a = arg.data();
    // A step of 0 rereads element 0 for every i, which repeats a single value along the longer
    // arrays without copying it.
    const std::size_t dm = median.size() == 1 ? 0 : 1, ds = sigma.size() == 1 ? 0 : 1,
                      da = arg.size() == 1 ? 0 : 1;
    float* o = out.mutable_data();
    {
        // The pointers and the output array are taken before this point, because the loop may
        // touch only raw memory while other Python threads run.
        py::gil_scoped_release unlocked;
        for (std::size_t i = 0; i < n; ++i) o[i] = f(m[i * dm], s[i * ds], a[i * da]);
    }
    return out;
}

}  // namespace

void bind_motion_spread(py::module_& m) {
    m.def("motion_quantile", [](const Floats& median, const Floats& sigma, const Doubles& p) {
        return spread(median, sigma, p, motion_quantile);
    });
    m.def("motion_epsilon", [](const Floats& median, const Floats& sigma, const Floats& level) {
        return spread(median, sigma, level, motion_epsilon);
    });
    m.def("exceedance_probability", [](const Floats& median, const Floats& sigma, const Floats& level) {
        return spread(median, sigma, level, exceedance_probability);
    });
    m.def("standard_normal_quantile", [](double p) { return standard_normal_quantile(p); });
}

}  // namespace orvika::python

// The hazard from one fault for the package: glue over <orvika/hazard.hpp>.
// A source comes as a tuple (rupture, F_RV, F_NM, M, rate, aspect_ratio,
// spacing); the curves are written into the caller's array with the GIL
// released, on the module's threads, Ctrl-C looked for between ruptures.
// Each error of the core's is raised as a ValueError with its words.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <span>
#include <string>
#include <utility>

#include <orvika/hazard.hpp>

#include "python/src/bindings.hpp"
#include "python/src/interrupt_poll.hpp"
#include "python/src/worker_pool.hpp"

namespace py = pybind11;

namespace orvika::python {
namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Floats = py::array_t<float, py::array::c_style | py::array::forcecast>;

// The span borrows the array's memory and keeps no reference, so the array must outlive it.
template <class T>
std::span<const T> view(const py::array_t<T, py::array::c_style | py::array::forcecast>& a) {
    return {a.data(), static_cast<std::size_t>(a.size())};
}

// The core returns its errors as text inside its results; an empty text means success.
void raise_if(const std::string& error) {
    if (!error.empty()) throw py::value_error(error);
}

// Looks at the list's error before its magnitudes. Entry k of both arrays belongs together, and an
// empty list gives two empty arrays.
py::tuple as_arrays(const MagnitudeList& list) {
    raise_if(list.error);
    const auto n = static_cast<py::ssize_t>(list.magnitudes.size());
    Doubles M(n), rate(n);
    for (py::ssize_t k = 0; k < n; ++k) {
        M.mutable_data()[k] = list.magnitudes[static_cast<std::size_t>(k)].M;
        rate.mutable_data()[k] = list.magnitudes[static_cast<std::size_t>(k)].rate;
    }
    return py::make_tuple(M, rate);
}

// Does not throw for a bad table itself: the error stays in the returned list, for as_arrays or
// source_of to raise.
MagnitudeList list_of(const Doubles& M, const Doubles& rate) {
    return tabulated_magnitudes(view(M), view(rate));
}

// The values are taken by position, in the order of Rupture's members; the fourth and fifth are
// float there, the others double. Reordering those members would need the same change here and in
// the Python code that builds the tuple.
Rupture rupture_of(const py::tuple& t) {
    if (t.size() != 7) throw py::value_error("a rupture is 7 values");
    return Rupture{t[0].cast<double>(), t[1].cast<double>(), t[2].cast<double>(), t[3].cast<float>(),
                   t[4].cast<float>(),  t[5].cast<double>(), t[6].cast<double>()};
}

// Turns the whole tuple into a plain C++ struct while the GIL is held, since each item read and
// each cast touches Python objects. The callers that release the GIL do so only after this has
// returned.
FaultSource source_of(const py::tuple& t) {
    if (t.size() != 7) throw py::value_error("a fault source is 7 values");
    FaultSource s;
    s.fault = rupture_of(t[0].cast<py::tuple>());
    s.F_RV = t[1].cast<float>();
    s.F_NM = t[2].cast<float>();
    // The two converted arrays are temporaries that live to the end of this statement, so the
    // spans list_of takes of them hold for the call.
    const MagnitudeList list = list_of(t[3].cast<Doubles>(), t[4].cast<Doubles>());
    raise_if(list.error);
    s.magnitudes = list.magnitudes;
    s.aspect_ratio = t[5].cast<double>();
    s.spacing = t[6].cast<double>();
    return s;
}

// Gives the ruptures as columns: entry k of each array describes rupture k. M and Z_TOR are
// float32, the rest float64.
py::dict ruptures(const py::tuple& source) {
    const FloatingRuptures out = floating_ruptures(source_of(source));
    raise_if(out.error);
    const auto n = static_cast<py::ssize_t>(out.ruptures.size());
    py::array_t<float> M(n), Z_TOR(n);
    Doubles rate(n), east(n), north(n), length(n), width(n), along(n), down(n);
    for (py::ssize_t k = 0; k < n; ++k) {
        const FloatingRupture& r = out.ruptures[static_cast<std::size_t>(k)];
        M.mutable_data()[k] = r.M;
        rate.mutable_data()[k] = r.rate;
        east.mutable_data()[k] = r.rupture.east;
        north.mutable_data()[k] = r.rupture.north;
        Z_TOR.mutable_data()[k] = r.rupture.Z_TOR;
        length.mutable_data()[k] = r.rupture.length;
        width.mutable_data()[k] = r.rupture.width;
        along.mutable_data()[k] = r.along_strike;
        down.mutable_data()[k] = r.down_dip;
    }
    py::dict d;
    d["M"] = M;
    d["rate"] = rate;
    d["east"] = east;
    d["north"] = north;
    d["Z_TOR"] = Z_TOR;
    d["length"] = length;
    d["width"] = width;
    d["along_strike"] = along;
    d["down_dip"] = down;
    return d;
}

// Holds references to the site columns, so the spans from view() stay valid as long as this object
// does, also while the GIL is released.
struct SiteArrays {
    Doubles east, north;
    Floats V_S30, F_VS, Z1;
    // The qualified name is needed because the member view hides the free function of that name
    // inside this struct.
    HazardSites view() const { return {python::view(east), python::view(north), python::view(V_S30),
                                       python::view(F_VS), python::view(Z1)}; }
};

// Fills the caller's array and returns the number skipped, as the core tallied it. The arguments
// are converted and checked first, then the core runs without the GIL, and errors are raised once
// it is held again.
std::size_t curves(const py::tuple& source, const SiteArrays& sites, const Floats& periods, const Doubles& levels,
                   double truncation, bool skip_invalid, unsigned threads, py::array out) {
    const FaultSource s = source_of(source);
    // A wrong array is refused rather than converted: a conversion would make a new array, and the
    // rates would be written there instead of into the caller's. The shape is not looked at here;
    // the core is handed the flat length.
    if (!py::isinstance<py::array_t<double>>(out) || !(out.flags() & py::array::c_style) || !out.writeable())
        throw py::value_error("the result must be a writable contiguous float64 array");
    const std::span<double> rate(static_cast<double*>(out.mutable_data()), static_cast<std::size_t>(out.size()));
    HazardOptions options;
    options.truncation = truncation;
    options.skip_invalid = skip_invalid;
    options.threads = threads;
    // One thread needs no pool; any other count, 0 included, gets the module's.
    options.pool = threads != 1 ? module_pool() : nullptr;
    InterruptPoll poll;
    // The core takes a plain function and a context pointer, so the lambda captures nothing and
    // finds the poll through its argument. The poll is declared outside the unlocked block because
    // it is asked for its result afterwards.
    options.stop_asked = [](void* p) { return (*static_cast<InterruptPoll*>(p))(); };
    options.stop_context = &poll;
    HazardTally tally;
    {
        // Within this block only spans and plain structs are used; creating a Python object or
        // changing a reference count here would need the GIL. The poll takes the GIL itself when
        // it looks for signals.
        py::gil_scoped_release unlocked;
        tally = hazard_curves(s, sites.view(), view(periods), view(levels), options, rate);
    }
    // Comes before the tally's error: the Python exception is already set, and raising a
    // ValueError first would put it in the place of KeyboardInterrupt.
    if (poll.raised()) throw py::error_already_set();
    raise_if(tally.error);
    return tally.skipped;
}

// Each row of `rates` (rows x levels) at each return period.
Doubles uniform_levels(const Doubles& levels, const Doubles& rates, const Doubles& return_periods) {
    const auto L = static_cast<std::size_t>(levels.size());
    // The test for no levels comes first, as the remainder by zero would be undefined. The rates
    // are read flat, whatever their shape: 6 rates at 3 levels are 2 rows, and 7 rates are
    // refused.
    if (L == 0 || static_cast<std::size_t>(rates.size()) % L != 0)
        throw py::value_error("the rates are not rows of the levels");
    const std::size_t rows = static_cast<std::size_t>(rates.size()) / L, R = static_cast<std::size_t>(return_periods.size());
    Doubles out({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(R)});
    double* o = out.mutable_data();
    const double* r = rates.data();
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t k = 0; k < R; ++k)
            o[i * R + k] = uniform_hazard_level(view(levels), {r + i * L, L}, return_periods.data()[k]);
    return out;
}

// The result has the shape of the rates. Both arrays are contiguous in C order, so one flat index
// names the same cell in each, whatever the number of dimensions.
Doubles exceedance_in(const Doubles& rates, double years) {
    Doubles out(rates.request().shape);
    for (py::ssize_t k = 0; k < rates.size(); ++k)
        out.mutable_data()[k] = probability_of_exceedance(rates.data()[k], years);
    return out;
}

// Splits the hazard at one site and one level into bins of magnitude, distance and epsilon. No
// stop function or pool is set here, so those options keep their defaults, unlike in curves.
py::dict deaggregation(const py::tuple& source, const SiteArrays& site, float period, double level,
                       const Doubles& M_edges, const Doubles& R_edges, const Doubles& eps_edges, bool R_JB,
                       double truncation, bool skip_invalid) {
    const FaultSource s = source_of(source);
    HazardOptions options;
    options.truncation = truncation;
    options.skip_invalid = skip_invalid;
    // The bins only borrow the edges, which the caller's arrays keep alive through the call.
    const DeaggregationBins bins{view(M_edges), view(R_edges), view(eps_edges),
                                 R_JB ? DeaggregationDistance::R_JB : DeaggregationDistance::R_Rup};
    Deaggregation d;
    {
        py::gil_scoped_release unlocked;
        d = deaggregate(s, site.view(), period, level, bins, options);
    }
    raise_if(d.tally.error);
    Doubles rate({static_cast<py::ssize_t>(d.magnitude_bins), static_cast<py::ssize_t>(d.distance_bins),
                  static_cast<py::ssize_t>(d.epsilon_bins)});
    // A flat copy, which relies on the core storing epsilon fastest and magnitude slowest. With 2,
    // 3 and 4 bins, cell (1, 2, 3) is element 1 * 12 + 2 * 4 + 3 = 23, the last of 24.
    std::copy(d.rate.begin(), d.rate.end(), rate.mutable_data());
    py::dict out;
    out["rate"] = rate;
    out["total_rate"] = d.total_rate;
    out["mean_M"] = d.mean_M;
    out["mean_R"] = d.mean_R;
    out["mean_epsilon"] = d.mean_epsilon;
    out["mean_epsilon_exceeding"] = d.mean_epsilon_exceeding;
    out["modal"] = py::make_tuple(d.modal_M, d.modal_R, d.modal_epsilon);
    out["skipped"] = d.tally.skipped;
    return out;
}

}  // namespace

// The functions that make or change a magnitude list go through as_arrays, so each returns a pair
// (M, rate) that can be put into a source tuple.
void bind_hazard(py::module_& m) {
    m.def("single_magnitude", [](double M, double rate) { return as_arrays(single_magnitude(M, rate)); });
    m.def("truncated_exponential", [](double m_min, double m_max, double b, double rate, double bin_width) {
        return as_arrays(truncated_exponential(m_min, m_max, b, rate, bin_width));
    });
    m.def("truncated_normal", [](double mean, double sigma, double m_min, double m_max, double rate,
                                 double bin_width) {
        return as_arrays(truncated_normal(mean, sigma, m_min, m_max, rate, bin_width));
    });
    m.def("tabulated_magnitudes", [](const Doubles& M, const Doubles& rate) { return as_arrays(list_of(M, rate)); });
    m.def("balance_moment", [](const Doubles& M, const Doubles& rate, double area, double slip, double rigidity) {
        return as_arrays(balance_moment(list_of(M, rate), area, slip, rigidity));
    });
    m.def("floating_ruptures", &ruptures);
    // The core's answer is returned, not raised; a tuple of the wrong length or a bad magnitude
    // table still raises, from source_of.
    m.def("fault_source_problem", [](const py::tuple& source) { return fault_source_problem(source_of(source)); });
    // The inputs may be converted to the dtype needed, but the result is taken as a plain
    // py::array, so that curves sees the caller's own array and can refuse it.
    m.def("hazard_curves", [](const py::tuple& source, const Doubles& east, const Doubles& north,
                              const Floats& V_S30, const Floats& F_VS, const Floats& Z1, const Floats& periods,
                              const Doubles& levels, double truncation, bool skip_invalid, unsigned threads,
                              py::array out) {
        return curves(source, SiteArrays{east, north, V_S30, F_VS, Z1}, periods, levels, truncation, skip_invalid,
                      threads, std::move(out));
    });
    m.def("uniform_hazard_levels", &uniform_levels);
    m.def("probability_of_exceedance", &exceedance_in);
    m.def("deaggregate", [](const py::tuple& source, double east, double north, float V_S30, float F_VS, float Z1,
                            float period, double level, const Doubles& M_edges, const Doubles& R_edges,
                            const Doubles& eps_edges, bool R_JB, double truncation, bool skip_invalid) {
        // One site becomes arrays of one element, so that it takes the same path through
        // SiteArrays as many sites do.
        const auto one_double = [](double x) { Doubles a(1); a.mutable_data()[0] = x; return a; };
        const auto one_float = [](float x) { Floats a(1); a.mutable_data()[0] = x; return a; };
        return deaggregation(source, SiteArrays{one_double(east), one_double(north), one_float(V_S30),
                                                one_float(F_VS), one_float(Z1)},
                             period, level, M_edges, R_edges, eps_edges, R_JB, truncation, skip_invalid);
    });
}

}  // namespace orvika::python

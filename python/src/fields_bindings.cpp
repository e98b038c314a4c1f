// Ground-motion fields and conditional spectra for the package: glue over
// <orvika/fields.hpp>. The factorisation is an object of its own
// (FieldFactor) that pickles as its arrays, so that a dask cluster's
// workers draw realizations from the one factorisation. The work runs with
// the GIL released, on the module's pool or on one made for the call.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <orvika/fields.hpp>
#include <orvika/hazard.hpp>
#include <orvika/scenario.hpp>
#include <orvika/thread_pool.hpp>
#include <orvika/worker_threads.hpp>

#include "python/src/bindings.hpp"
#include "python/src/worker_pool.hpp"

namespace py = pybind11;

namespace orvika::python {
namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Floats = py::array_t<float, py::array::c_style | py::array::forcecast>;

// Copies the elements out, so the vector needs no Python object once the GIL is released. The
// c_style and forcecast flags of Doubles make the elements contiguous doubles first, so one
// pointer range covers an array of any shape, flattened in row order; an empty array gives an
// empty vector.
std::vector<double> doubles(const Doubles& a) { return {a.data(), a.data() + a.size()}; }

template <class T>
py::array_t<T> array_of(std::vector<T>&& v) {
    // The vector moves to the heap and the array refers to its elements without copying them. The
    // capsule is the array's base: numpy drops it with the last reference to the memory, and only
    // then is the vector deleted. The result is one-dimensional whatever the values stand for.
    auto* held = new std::vector<T>(std::move(v));
    py::capsule owner(held, [](void* p) { delete static_cast<std::vector<T>*>(p); });
    return py::array_t<T>(static_cast<py::ssize_t>(held->size()), held->data(), owner);
}

// The module's pool for every CPU, else one for the call; on one thread,
// none.
template <class Work>
auto on_threads(unsigned threads, Work&& work) {
    // The caller counts as one of `threads`, hence the + 1: a module pool of 7 workers serves a
    // call for 8. A call for 3 then gets a pool of its own with 2 workers, and 0 or 1 gets one
    // with none. Work runs with the GIL released, so it must not touch Python objects.
    ThreadPool* shared = threads > 1 ? module_pool() : nullptr;
    if (shared != nullptr && threads == shared->threads() + 1) return work(*shared);
    ThreadPool own(threads > 0 ? threads - 1 : 0, &start_worker_thread);
    return work(own);
}

// pybind11 turns bad_alloc into MemoryError and value_error into ValueError, so only a lack of
// memory is told apart; every other problem reaches Python as its message.
[[noreturn]] void raise(const FieldsError& error) {
    if (error.problem == FieldsProblem::out_of_memory) throw std::bad_alloc();
    throw py::value_error(error.message);
}

// The match is exact and case-sensitive. factor calls this before it releases the GIL, so an
// unknown name fails before any factorisation starts.
FieldMethod method_of(const std::string& name) {
    if (name == "auto") return FieldMethod::automatic;
    if (name == "cholesky") return FieldMethod::cholesky;
    if (name == "circulant") return FieldMethod::circulant;
    throw py::value_error("method must be \"auto\", \"cholesky\" or \"circulant\", not \"" + name + "\"");
}

// Whatever is not circulant reads as "cholesky", automatic included. factor_from relies on these
// two spellings when it restores a pickled factor.
std::string method_name(FieldMethod m) { return m == FieldMethod::circulant ? "circulant" : "cholesky"; }

// Every input is copied into C++ values while the GIL is held; the factorisation then sees only
// those copies, and other Python threads may run or change the arrays meanwhile.
std::shared_ptr<WithinEventFactor> factor(const Doubles& east, const Doubles& north, bool grid, const Floats& PERIOD,
                                          bool clustered, const std::string& method, unsigned threads) {
    FieldSites sites;
    sites.east = doubles(east);
    sites.north = doubles(north);
    sites.grid = grid;
    const std::vector<float> periods(PERIOD.data(), PERIOD.data() + PERIOD.size());
    const FieldMethod m = method_of(method);
    FieldsResult<WithinEventFactor> result;
    {
        // The inner scope ends before the error is looked at, so the GIL is held again when the
        // result is turned into an exception or a Python object.
        py::gil_scoped_release unlocked;
        result = on_threads(threads, [&](ThreadPool& pool) {
            return factor_within_event(sites, periods, clustered, m, pool);
        });
    }
    if (result.error) raise(result.error);
    return std::make_shared<WithinEventFactor>(std::move(result.value));
}

// The ten items are read back by position in factor_from, so the order and the count must change
// in both together. The arrays are built without a base, which makes numpy copy the data: the
// state stays valid after the factor is gone.
py::tuple factor_state(const WithinEventFactor& f) {
    py::list site_factors;
    for (const auto& s : f.site_factors) site_factors.append(py::array_t<double>(static_cast<py::ssize_t>(s.size()), s.data()));
    return py::make_tuple(method_name(f.method), py::array_t<double>(static_cast<py::ssize_t>(f.sites.east.size()), f.sites.east.data()),
                          py::array_t<double>(static_cast<py::ssize_t>(f.sites.north.size()), f.sites.north.data()), f.sites.grid,
                          f.periods, f.period_cholesky, site_factors, f.embedding_rows, f.embedding_columns,
                          f.vs30_clustered);
}

std::shared_ptr<WithinEventFactor> factor_from(const py::tuple& t) {
    // Checked before any item is read, since the items are told apart by index alone. An item of
    // the wrong type fails in its own cast.
    if (t.size() != 10) throw py::value_error("not a FieldFactor's state");
    auto f = std::make_shared<WithinEventFactor>();
    f->method = t[0].cast<std::string>() == "circulant" ? FieldMethod::circulant : FieldMethod::cholesky;
    f->sites.east = doubles(t[1].cast<Doubles>());
    f->sites.north = doubles(t[2].cast<Doubles>());
    f->sites.grid = t[3].cast<bool>();
    f->periods = t[4].cast<std::vector<double>>();
    f->period_cholesky = t[5].cast<std::vector<double>>();
    // The list keeps the order in which factor_state appended the site factors, so each returns to
    // its old index.
    for (const py::handle& s : t[6].cast<py::list>()) f->site_factors.push_back(doubles(s.cast<Doubles>()));
    f->embedding_rows = t[7].cast<std::size_t>();
    f->embedding_columns = t[8].cast<std::size_t>();
    f->vs30_clustered = t[9].cast<bool>();
    return f;
}

// (eta, epsilon, PSA) of realizations [first, first + n), then the record
// step's PSA, NL0, Tau, Sigma_N0, Total_Sigma and status at each period and site.
py::tuple draw(const WithinEventFactor& f, const py::tuple& rupture, const py::tuple& scenario, const Floats& PERIOD,
               const Floats& V_S30, std::uint64_t seed, std::uint64_t first, std::size_t n, double truncation,
               unsigned threads) {
    // The rupture is seven values by position, the fourth and fifth 32-bit, in the same order as
    // the first item of a source in source_spectrum. The tuples are Python objects and so are
    // unpacked before the GIL is released.
    const Rupture r{rupture[0].cast<double>(), rupture[1].cast<double>(), rupture[2].cast<double>(),
                    rupture[3].cast<float>(), rupture[4].cast<float>(), rupture[5].cast<double>(),
                    rupture[6].cast<double>()};
    MapScenario s;
    s.M = scenario[0].cast<float>();
    s.F_RV = scenario[1].cast<float>();
    s.F_NM = scenario[2].cast<float>();
    s.F_VS = scenario[3].cast<float>();
    s.Z1 = scenario[4].cast<float>();
    const std::vector<float> periods(PERIOD.data(), PERIOD.data() + PERIOD.size());
    const std::vector<float> velocity(V_S30.data(), V_S30.data() + V_S30.size());
    FieldsResult<GroundMotionFields> result;
    {
        py::gil_scoped_release unlocked;
        result = on_threads(threads, [&](ThreadPool& pool) {
            return ground_motion_fields(r, s, periods, velocity, f, {seed, first, n, truncation}, pool);
        });
    }
    if (result.error) raise(result.error);
    // A reference, so that the large residual and PSA vectors can be moved into their arrays below
    // instead of copied.
    GroundMotionFields& g = result.value;
    const std::size_t cells = g.outcomes.size();
    std::vector<float> psa(cells), nl0(cells), tau(cells), sigma(cells), total(cells);
    std::vector<std::uint8_t> status(cells);
    // Splits the outcomes, one struct per period and site, into one column per field, all in the
    // outcomes' own order. PSA_Ref is not handed on.
    for (std::size_t k = 0; k < cells; ++k) {
        const ModelResults& w = g.outcomes[k].results;
        psa[k] = w.PSA;
        nl0[k] = w.NL0;
        tau[k] = w.Tau;
        sigma[k] = w.Sigma_N0;
        total[k] = w.Total_Sigma;
        status[k] = static_cast<std::uint8_t>(g.outcomes[k].status);
    }
    // Two PSA arrays go out: the third item holds the realizations' values, the fourth the record
    // step's. All nine are flat, so the caller must give them their shape and unpack them in this
    // order.
    return py::make_tuple(array_of(std::move(g.residuals.eta)), array_of(std::move(g.residuals.epsilon)),
                          array_of(std::move(g.PSA)), array_of(std::move(psa)), array_of(std::move(nl0)),
                          array_of(std::move(tau)), array_of(std::move(sigma)), array_of(std::move(total)),
                          array_of(std::move(status)));
}

py::tuple spectrum(const Floats& record, const Floats& PERIOD, float T_star, double epsilon) {
    if (record.size() != static_cast<py::ssize_t>(record_field_count)) throw py::value_error("a record has 12 values");
    ScenarioRecord r;
    // The field table gives a pointer to member for each position, so the values must come in the
    // table's order.
    for (std::size_t k = 0; k < record_field_count; ++k) r.*record_fields[k].member = record.data()[k];
    const std::vector<float> periods(PERIOD.data(), PERIOD.data() + PERIOD.size());
    auto result = conditional_spectrum(r, periods, T_star, epsilon);
    if (result.error) raise(result.error);
    std::vector<float> psa, total;
    for (const auto& o : result.value.outcomes) {
        psa.push_back(o.results.PSA);
        total.push_back(o.results.Total_Sigma);
    }
    return py::make_tuple(array_of(std::move(result.value.rho)), array_of(std::move(result.value.mean_ln_PSA)),
                          array_of(std::move(result.value.sd_ln_PSA)), array_of(std::move(psa)),
                          array_of(std::move(total)));
}

// The second form: over a fault's ruptures at one site, given T*'s level.
py::tuple source_spectrum(const py::tuple& source, double east, double north, float V_S30, float F_VS, float Z1,
                          const Floats& PERIOD, float T_star, double level, double truncation) {
    // The seven items are the rupture tuple, F_RV, F_NM, the magnitudes, their rates, the aspect
    // ratio and the spacing.
    if (source.size() != 7) throw py::value_error("a fault source is 7 values");
    const py::tuple r = source[0].cast<py::tuple>();
    FaultSource s;
    s.fault = Rupture{r[0].cast<double>(), r[1].cast<double>(), r[2].cast<double>(), r[3].cast<float>(),
                      r[4].cast<float>(), r[5].cast<double>(), r[6].cast<double>()};
    s.F_RV = source[1].cast<float>();
    s.F_NM = source[2].cast<float>();
    const std::vector<double> M = doubles(source[3].cast<Doubles>()), rates = doubles(source[4].cast<Doubles>());
    MagnitudeList list = tabulated_magnitudes(M, rates);
    // An empty error text means success; the magnitudes are taken from the list only after this
    // test.
    if (!list.error.empty()) throw py::value_error(list.error);
    s.magnitudes = std::move(list.magnitudes);
    s.aspect_ratio = source[5].cast<double>();
    s.spacing = source[6].cast<double>();
    // The site goes in as columns of length one. These arrays are locals of the whole function, so
    // they outlast the call that reads them through `site`.
    const double e[] = {east}, n[] = {north};
    const float v[] = {V_S30}, f[] = {F_VS}, z[] = {Z1};
    const HazardSites site{e, n, v, f, z};
    const std::vector<float> periods(PERIOD.data(), PERIOD.data() + PERIOD.size());
    FieldsResult<SourceConditionalSpectrum> result;
    {
        py::gil_scoped_release unlocked;
        // The FaultSource argument selects this overload rather than the one spectrum calls. It
        // takes no pool, so there is no thread count to pass.
        result = conditional_spectrum(s, site, periods, T_star, level, truncation);
    }
    if (result.error) raise(result.error);
    // The first three items are arrays; the rate, the mean epsilon and the ruptures are passed on
    // as they are.
    return py::make_tuple(array_of(std::move(result.value.rho)), array_of(std::move(result.value.mean_ln_PSA)),
                          array_of(std::move(result.value.sd_ln_PSA)), result.value.rate,
                          result.value.mean_epsilon, result.value.ruptures);
}

template <class F>
py::array_t<double> elementwise(const Doubles& a, const Doubles& b, F f) {
    // There is no broadcasting: lengths 1 and 5 are refused, not stretched. Sizes count all
    // elements, and the result is one-dimensional even for inputs of more dimensions.
    if (a.size() != b.size()) throw py::value_error("the arrays must be of one length");
    py::array_t<double> out(a.size());
    double* o = out.mutable_data();
    for (py::ssize_t i = 0; i < a.size(); ++i) o[i] = f(a.data()[i], b.data()[i]);
    return out;
}

}  // namespace

void bind_fields(py::module_& m) {
    // The holder is a shared_ptr because factor and factor_from both return one; the two must stay
    // the same type.
    py::class_<WithinEventFactor, std::shared_ptr<WithinEventFactor>>(m, "FieldFactor")
        .def_property_readonly("method", [](const WithinEventFactor& f) { return method_name(f.method); })
        .def_property_readonly("periods", [](const WithinEventFactor& f) { return f.periods; })
        .def_property_readonly("sites", [](const WithinEventFactor& f) { return f.sites.count(); })
        .def_property_readonly("embedding", [](const WithinEventFactor& f) {
            return py::make_tuple(f.embedding_rows, f.embedding_columns);
        })
        .def(py::pickle([](const WithinEventFactor& f) { return factor_state(f); }, &factor_from));
    // No argument names are registered here or below, so Python must pass every argument by
    // position and none has a default.
    m.def("factor_fields", &factor);
    m.def("draw_fields", &draw);
    m.def("conditional_spectrum", &spectrum);
    m.def("source_conditional_spectrum", &source_spectrum);
    m.def("period_correlation", [](const Doubles& T1, const Doubles& T2) {
        return elementwise(T1, T2, [](double a, double b) { return period_correlation(a, b); });
    });
    m.def("spatial_correlation", [](const Doubles& h, const Doubles& T, bool clustered) {
        return elementwise(h, T, [clustered](double a, double b) { return spatial_correlation(a, b, clustered); });
    });
    // Floats converts the input to 32 bits first, so a float64 period is rounded before the lookup
    // sees it.
    m.def("correlation_period", [](const Floats& PERIOD) {
        py::array_t<double> out(PERIOD.size());
        for (py::ssize_t i = 0; i < PERIOD.size(); ++i) out.mutable_data()[i] = correlation_period(PERIOD.data()[i]);
        return out;
    });
    // Takes one index and one distance and returns a single number. A negative index does not
    // convert to size_t, so pybind11 raises TypeError before the call.
    m.def("within_event_spatial_correlation", [](const std::vector<double>& periods, std::size_t i, double h,
                                                  bool clustered) {
        return within_event_spatial_correlation(periods, i, h, clustered);
    });
}

}  // namespace orvika::python

// The native half of the Hazard and Fields views' tests: the very
// calculations the page's second module runs (web/view_runs.cpp), natively.
//   print_views hazard KEY=VALUE...  the curves' rates ([period][level]),
//     the UHS ([return period][period]), the deaggregation's level, total,
//     means and bins, one value a line as %.17g (which names a double)
//   print_views field KEY=VALUE...   eta, then each site's epsilon and PSA
//     as %.9g (which names a float)
// Values are decimals read by strtod (a list: commas between); the keys are
// the page's request's, nested names joined by dots (fault.east, site.V_S30).

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "web/view_runs.hpp"

namespace {

using Args = std::map<std::string, std::string>;

// A missing key and an empty value both give an empty list. strtod leaves end on the first
// character it did not read: a comma moves p one past it, and anything else stops the loop.
// "0.1,0.2" gives 0.1 with end on the comma, then 0.2 with end on the terminator. An empty item
// counts as 0, so "0.1,,0.2" gives 0.1, 0, 0.2.
std::vector<double> list(const Args& a, const std::string& key) {
    std::vector<double> out;
    const auto it = a.find(key);
    if (it == a.end() || it->second.empty()) return out;
    const char* p = it->second.c_str();
    for (char* end = nullptr;; p = end + 1) {
        out.push_back(std::strtod(p, &end));
        if (*end != ',') break;
    }
    return out;
}

// The fallback stands in for an absent key only: a key given with text strtod cannot read, or with
// nothing after the equals sign, gives 0.
double number(const Args& a, const std::string& key, double fallback) {
    const auto it = a.find(key);
    return it == a.end() ? fallback : std::strtod(it->second.c_str(), nullptr);
}

// The text is read as a double and then narrowed, because a number from the page is a double too
// before the glue makes a float of it.
float single(const Args& a, const std::string& key, double fallback) {
    return static_cast<float>(number(a, key, fallback));
}

// p is the key prefix, so "fault" reads fault.east, fault.north and so on. The braces fill Rupture
// by position, so this order must follow its declaration.
orvika::Rupture rupture(const Args& a, const std::string& p) {
    return {number(a, p + ".east", 0), number(a, p + ".north", 0), number(a, p + ".strike", 0),
            single(a, p + ".DIP", 90), single(a, p + ".Z_TOR", 0), number(a, p + ".length", 0),
            number(a, p + ".width", 0)};
}

void print(double v) { std::printf("%.17g\n", v); }

// A failed run writes its words to stderr and returns 1 before any number is printed. No key sets
// the aspect ratio, spacing or rigidity: they keep the request's defaults of 2.0, 1.0 and 3e10, so
// a page request compared with this output has to use the same.
int hazard(const Args& a) {
    orvika::web::HazardAsk q;
    q.fault = rupture(a, "fault");
    q.F_RV = single(a, "F_RV", 0);
    q.F_NM = single(a, "F_NM", 0);
    orvika::web::MagnitudeAsk& m = q.magnitudes;
    // The request's own defaults serve as fallbacks, as in the glue's magnitudes_of, so a key left
    // out means the same on both sides.
    m.kind = a.count("magnitudes.kind") ? a.at("magnitudes.kind") : m.kind;
    m.M = number(a, "magnitudes.M", m.M);
    m.m_min = number(a, "magnitudes.m_min", m.m_min);
    m.m_max = number(a, "magnitudes.m_max", m.m_max);
    m.b = number(a, "magnitudes.b", m.b);
    m.bin_width = number(a, "magnitudes.bin_width", m.bin_width);
    m.mean = number(a, "magnitudes.mean", m.mean);
    m.sigma = number(a, "magnitudes.sigma", m.sigma);
    m.table_M = list(a, "magnitudes.table_M");
    m.table_rate = list(a, "magnitudes.table_rate");
    m.rate = number(a, "magnitudes.rate", m.rate);
    m.slip_rate = number(a, "magnitudes.slip_rate", 0);
    q.east = number(a, "site.east", 0);
    q.north = number(a, "site.north", 0);
    q.V_S30 = single(a, "site.V_S30", 760);
    q.F_VS = single(a, "site.F_VS", 0);
    q.Z1 = single(a, "site.Z1", -999);
    // Narrowed to float like the deaggregation period, because run_hazard looks for that period in
    // this list by exact equality: 0.2 given in both places becomes the same float.
    for (const double p : list(a, "periods")) q.periods.push_back(static_cast<float>(p));
    q.levels = list(a, "levels");
    q.truncation = number(a, "truncation", orvika::no_truncation);
    q.return_periods = list(a, "return_periods");
    q.deaggregation_period = single(a, "deaggregation.period", 0.2);
    q.deaggregation_return_period = number(a, "deaggregation.return_period", 475);
    q.magnitude_edges = list(a, "deaggregation.magnitude");
    q.distance_edges = list(a, "deaggregation.distance");
    q.epsilon_edges = list(a, "deaggregation.epsilon");
    const orvika::web::HazardRun run = orvika::web::run_hazard(q);
    if (!run.error.empty()) {
        std::fprintf(stderr, "print_views: %s\n", run.error.c_str());
        return 1;
    }
    // The output has no labels, so a reader splits it by counting. With 2 periods, 3 levels and 1
    // return period it is 6 rates, 2 UHS values, 5 single values, then the deaggregation's bins.
    for (const double v : run.rate) print(v);
    for (const double v : run.uhs) print(v);
    const orvika::Deaggregation& g = run.deaggregation;
    for (const double v : {run.deaggregation_level, g.total_rate, g.mean_M, g.mean_R, g.mean_epsilon}) print(v);
    for (const double v : g.rate) print(v);
    return 0;
}

int field(const Args& a) {
    orvika::web::FieldAsk q;
    q.rupture = rupture(a, "rupture");
    // Filled by position: PERIOD, M, F_RV, F_NM, F_VS, Z1. V_S30 shares the key prefix but belongs
    // to the request, not to the scenario.
    q.scenario = {single(a, "scenario.PERIOD", 0.2), single(a, "scenario.M", 6),    single(a, "scenario.F_RV", 0),
                  single(a, "scenario.F_NM", 0),     single(a, "scenario.F_VS", 0), single(a, "scenario.Z1", -999)};
    q.V_S30 = single(a, "scenario.V_S30", 760);
    // The counts are read as decimals and cut towards zero, so 3.9 gives 3. Without keys the grid
    // is a single point, not FieldGrid's 101 by 101.
    q.grid = {number(a, "grid.eastFrom", 0),  number(a, "grid.eastTo", 0),  static_cast<int>(number(a, "grid.eastCount", 1)),
              number(a, "grid.northFrom", 0), number(a, "grid.northTo", 0), static_cast<int>(number(a, "grid.northCount", 1))};
    q.vs30_clustered = number(a, "vs30_clustered", 0) != 0;
    // Read as 64-bit integers and not through number(), since a double would round large seeds:
    // 9007199254740993 would become 9007199254740992.
    q.seed = std::strtoull(a.count("seed") ? a.at("seed").c_str() : "1", nullptr, 10);
    q.realization = std::strtoull(a.count("realization") ? a.at("realization").c_str() : "0", nullptr, 10);
    q.truncation = number(a, "truncation", 0);
    orvika::web::FieldMaker maker;
    const orvika::web::FieldRun run = maker.draw(q);
    if (!run.error.empty()) {
        std::fprintf(stderr, "print_views: %s\n", run.error.c_str());
        return 1;
    }
    std::printf("%.9g\n", static_cast<double>(run.eta));
    for (std::size_t i = 0; i < run.PSA.size(); ++i) {
        std::printf("%.9g\t%.9g\n", static_cast<double>(run.epsilon[i]), static_cast<double>(run.PSA[i]));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: print_views hazard|field KEY=VALUE...\n");
        return 2;
    }
    Args a;
    for (int i = 2; i < argc; ++i) {
        const std::string s = argv[i];
        const auto eq = s.find('=');
        // The split is at the first equals sign, so a value may hold others. An argument without
        // one is passed over, and a repeated key keeps its last value.
        if (eq != std::string::npos) a[s.substr(0, eq)] = s.substr(eq + 1);
    }
    const std::string what = argv[1];
    return what == "hazard" ? hazard(a) : what == "field" ? field(a) : 2;
}

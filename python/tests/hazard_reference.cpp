// The C++ hazard curves on a case given as text on standard input, the rates
// out as raw float64 bytes on standard output: what the package's
// hazard_curves must match bit for bit. The input, whitespace-separated:
//   east north strike DIP Z_TOR length width   (the fault)
//   F_RV F_NM aspect_ratio spacing truncation threads
//   K, then K pairs M rate
//   S, then S triples east north V_S30
//   P, then P periods
//   L, then L levels
// each number the shortest decimal of its double (or float), which strtod
// reads back exactly.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <orvika/hazard.hpp>

namespace {

double next() {
    double x = 0.0;
    if (std::scanf("%lf", &x) != 1) {
        std::fputs("hazard_reference: input ends early\n", stderr);
        std::exit(2);
    }
    return x;
}

std::size_t count() { return static_cast<std::size_t>(next()); }

}  // namespace

int main() {
    orvika::FaultSource source;
    source.fault.east = next();
    source.fault.north = next();
    source.fault.strike = next();
    source.fault.DIP = static_cast<float>(next());
    source.fault.Z_TOR = static_cast<float>(next());
    source.fault.length = next();
    source.fault.width = next();
    source.F_RV = static_cast<float>(next());
    source.F_NM = static_cast<float>(next());
    source.aspect_ratio = next();
    source.spacing = next();
    orvika::HazardOptions options;
    options.truncation = next();
    options.threads = static_cast<unsigned>(next());
    for (std::size_t k = count(); k > 0; --k) {
        const double M = next();
        source.magnitudes.push_back({M, next()});
    }
    std::vector<double> east, north;
    std::vector<float> V_S30, F_VS{0.0f}, Z1{-999.0f};
    for (std::size_t k = count(); k > 0; --k) {
        east.push_back(next());
        north.push_back(next());
        V_S30.push_back(static_cast<float>(next()));
    }
    std::vector<float> periods;
    for (std::size_t k = count(); k > 0; --k) periods.push_back(static_cast<float>(next()));
    std::vector<double> levels;
    for (std::size_t k = count(); k > 0; --k) levels.push_back(next());
    const auto curves = orvika::hazard_curves(source, {east, north, V_S30, F_VS, Z1}, periods, levels, options);
    if (!curves.tally.error.empty()) {
        std::fprintf(stderr, "%s\n", curves.tally.error.c_str());
        return 1;
    }
    std::fwrite(curves.rate.data(), sizeof(double), curves.rate.size(), stdout);
    return 0;
}

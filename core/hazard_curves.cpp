// Hazard curves: for every site, period and level the annual rate of
// exceedance summed over the source's floating ruptures.
//
// The sites go in tiles; a tile's sums run on one thread, rupture after
// rupture in the source's order, so every value has the same bits whatever
// the tiles and the threads. For each rupture the tile's distances are taken
// once and each period's scenarios go through the batch (bit for bit the
// record step); memory is the result and a few tiles' columns, whatever the
// number of ruptures.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include <orvika/column_batch.hpp>
#include <orvika/hazard.hpp>
#include <orvika/scenario.hpp>

#include "core/hazard_inputs.hpp"
#include "core/hazard_threads.hpp"
#include "core/hazard_words.hpp"
#include "core/normal_tail.hpp"

namespace orvika {
namespace {

using namespace hazard_detail;

// The largest index, so a tile that met no refusal sorts after those that did, and no rupture lies
// beyond it while nothing has failed.
constexpr std::size_t no_rupture = std::numeric_limits<std::size_t>::max();

// The first refused scenario a tile met, in its order of rupture, period, site.
struct Failure {
    std::size_t rupture = no_rupture, period = 0, site = 0;
    // Compares rupture, then period, then site, the order in which run_tile visits them, so the
    // least over the tiles is the one a single pass would meet first.
    bool before(const Failure& other) const noexcept {
        if (rupture != other.rupture) return rupture < other.rupture;
        if (period != other.period) return period < other.period;
        return site < other.site;
    }
};

// Each tile has its own, written by the thread that runs it and read once the tiles are done.
struct TileOutcome {
    Failure failure;
    std::size_t skipped = 0;
    bool out_of_memory = false;
};

// One object shared by the threads. It is set up before they start and then read, apart from the
// two atomics and the rates, where each tile has its own block. It holds references and spans, so
// the source, ruptures, sites and levels must outlive it.
struct Curves {
    const FaultSource& source;
    std::span<const FloatingRupture> ruptures;
    const HazardSites& sites;
    std::span<const float> periods;
    std::span<const double> levels;
    std::vector<double> ln_levels;
    TailCut cut;
    bool step = false;      // truncation 0: no scatter
    bool may_stop = false;  // ln_levels never decrease, so neither does eps
    TailPath path = TailPath::scalar;
    bool skip = false;
    std::span<double> rate;
    std::size_t tile = 0;
    // No tile need look beyond the first rupture another refused at.
    std::atomic<std::size_t> failing_rupture{no_rupture};
    // The caller's thread asks whether to stop; every thread then does.
    std::thread::id caller = std::this_thread::get_id();
    bool (*stop_asked)(void*) = nullptr;
    void* stop_context = nullptr;
    std::atomic<bool> stopped{false};
};

// The callback runs on the caller's thread alone, so it need not be safe to call from several; the
// others see its answer through the flag. Relaxed order is enough, as the flag announces no other
// data.
bool stop_now(Curves& c) noexcept {
    if (c.stopped.load(std::memory_order_relaxed)) return true;
    if (c.stop_asked == nullptr || std::this_thread::get_id() != c.caller || !c.stop_asked(c.stop_context))
        return false;
    c.stopped.store(true, std::memory_order_relaxed);
    return true;
}

// One site-period row of levels: acc[j] += rate x P(Y > levels[j]).
void add_exceedance(const Curves& c, double rate, float PSA, float Total_Sigma, double* acc) noexcept {
    if (c.step || Total_Sigma == 0.0f) {
        // Without scatter: exceeded where the median lies above the level.
        const double median = PSA;
        // Stops at the first level not exceeded, which is right because the levels rise. A median
        // of 0.3 against 0.1, 0.2, 0.5 adds the rate to the first two; a median equal to a level
        // does not count.
        for (std::size_t j = 0; j < c.levels.size() && median > c.levels[j]; ++j) acc[j] += rate;
        return;
    }
    // The median goes in as a logarithm to match ln_levels, with the sigma beside it.
    const ExceedanceRow row{c.ln_levels.data(), c.levels.size(), std::log(static_cast<double>(PSA)),
                            static_cast<double>(Total_Sigma), rate, c.cut, c.may_stop};
    add_exceedance_row(c.path, row, acc);
}

// One thread's working columns, used again for each tile it runs; a shorter last tile uses the
// front of them.
struct TileColumns {
    std::vector<float> R_Rup, R_JB, R_x, PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma, Z1, cosh_argument;
    std::vector<std::uint8_t> status;
    std::vector<std::int32_t> cosh_step;
    BatchWorkspaceHandle workspace;

    explicit TileColumns(std::size_t n)
        : R_Rup(n), R_JB(n), R_x(n), PSA_Ref(n), PSA(n), NL0(n), Tau(n), Sigma_N0(n), Total_Sigma(n), Z1(n),
          cosh_argument(n), status(n), cosh_step(n), workspace(make_batch_workspace()) {}

    // The pointers go in by position, so their order must follow the fields of
    // ScenarioOutcomeColumns.
    ScenarioOutcomeColumns outcomes() noexcept {
        return {PSA_Ref.data(), PSA.data(), NL0.data(),      Tau.data(),       Sigma_N0.data(),
                Total_Sigma.data(), Z1.data(), status.data(), cosh_step.data(), cosh_argument.data()};
    }
};

// Stride 0 makes every lane read the same float. The address is kept, so the value must live until
// the batch has run; a temporary passed here would be gone by then.
ValueColumn one_for_all(const float& value) noexcept { return {reinterpret_cast<const char*>(&value), 0}; }

// A column of one value serves every site. Otherwise it starts at the tile's first site, so that
// lane 0 is that site.
ValueColumn per_site(std::span<const float> column, std::size_t first) noexcept {
    if (column.size() == 1) return one_for_all(column[0]);
    return {reinterpret_cast<const char*>(column.data() + first), sizeof(float)};
}

// These columns hold the tile's own values, so they start at 0 and not at the tile's first site.
ValueColumn per_lane(const std::vector<float>& column) noexcept {
    return {reinterpret_cast<const char*>(column.data()), sizeof(float)};
}

void run_tile(Curves& c, std::size_t tile, TileColumns& t, TileOutcome& out) noexcept {
    const std::size_t first = tile * c.tile;
    // The last tile takes what is left: 100 sites in tiles of 32 leave 4 for tile 3, which starts
    // at site 96.
    const std::size_t count = std::min(c.tile, c.sites.east.size() - first);
    const std::size_t periods = c.periods.size(), levels = c.levels.size();
    // The result runs by site, then period, then level, so a tile's sites are one unbroken block
    // that no other tile writes.
    double* const rows = c.rate.data() + first * periods * levels;
    // The sums are added to below, so what the caller left in the span is cleared first.
    std::fill(rows, rows + count * periods * levels, 0.0);
    const ScenarioOutcomeColumns outcomes = t.outcomes();
    for (std::size_t r = 0; r < c.ruptures.size(); ++r) {
        // The test is for later ruptures and not for the same one, since this tile may still meet
        // an earlier period or site at the rupture that failed elsewhere.
        if (r > c.failing_rupture.load(std::memory_order_relaxed) || stop_now(c)) return;
        const FloatingRupture& rupture = c.ruptures[r];
        rupture_distances(rupture.rupture, c.sites.east.subspan(first, count), c.sites.north.subspan(first, count),
                          t.R_Rup, t.R_JB, t.R_x);
        for (std::size_t p = 0; p < periods; ++p) {
            const ScenarioColumns in{{one_for_all(c.periods[p]), one_for_all(rupture.M),
                                      one_for_all(c.source.F_RV), one_for_all(c.source.F_NM),
                                      one_for_all(rupture.rupture.Z_TOR), one_for_all(rupture.rupture.DIP),
                                      per_site(c.sites.V_S30, first), per_site(c.sites.F_VS, first),
                                      per_site(c.sites.Z1, first), per_lane(t.R_Rup), per_lane(t.R_JB),
                                      per_lane(t.R_x)}};
            evaluate_scenario_columns(in, count, outcomes, t.workspace.get());
            for (std::size_t i = 0; i < count; ++i) {
                // A refused lane must be left out before its outputs are used for the sum.
                if (t.status[i] != static_cast<std::uint8_t>(ScenarioStatus::ok)) {
                    if (c.skip) {
                        // Counts scenarios, not sites: one site refused for two periods of a
                        // rupture adds 2.
                        ++out.skipped;
                        continue;
                    }
                    out.failure = {r, p, first + i};
                    std::size_t seen = c.failing_rupture.load(std::memory_order_relaxed);
                    // Lowers the shared index to r unless it is already as low. A failed exchange
                    // reloads seen: with 7 stored and r = 4, a thread that gets 2 in first ends
                    // the loop and the 2 stays.
                    while (r < seen && !c.failing_rupture.compare_exchange_weak(seen, r, std::memory_order_relaxed)) {
                    }
                    return;
                }
                // With 3 periods and 10 levels, site 2 of the tile at period 1 starts at (2 x 3 +
                // 1) x 10 = 70.
                add_exceedance(c, rupture.rate, t.PSA[i], t.Total_Sigma[i],
                               rows + (i * periods + p) * levels);
            }
        }
    }
}

// Sites a tile: enough tiles for every thread to get several, few enough
// that each batch is long.
std::size_t tile_size(std::size_t sites, unsigned threads) {
    const std::size_t parts = 4 * static_cast<std::size_t>(threads != 0 ? threads : usable_cpus());
    // The division rounds up and the result is held to 32 to 256: 1000 sites on 4 threads make 16
    // parts of 63, while 10 sites still make one tile of 32.
    return std::clamp<std::size_t>((sites + parts - 1) / parts, 32, 256);
}

// The tile kept just the indices, so the scenario is built again as one record and evaluated to
// get the outcome that the message needs.
std::string refusal(const Curves& c, const Failure& f) {
    const FloatingRupture& rupture = c.ruptures[f.rupture];
    const SiteDistances d = site_distances(rupture.rupture, c.sites.east[f.site], c.sites.north[f.site]);
    const ScenarioRecord record = hazard_record(c.source, rupture, c.sites, f.site, c.periods[f.period], d);
    return refused_scenario(f.rupture, rupture, c.sites, f.site, record, evaluate_scenario(record));
}

std::string input_problem(const FaultSource& source, const HazardSites& sites, std::span<const double> levels,
                          const HazardOptions& options) {
    if (auto p = fault_source_problem(source); !p.empty()) return p;
    if (auto p = sites_problem(sites); !p.empty()) return p;
    if (auto p = levels_problem(levels); !p.empty()) return p;
    return truncation_problem(options.truncation);
}

}  // namespace

// Writes into the caller's span and returns what went wrong in the tally. After a stop or a
// refusal the span may hold unfinished sums, so look at the error before using it.
HazardTally hazard_curves(const FaultSource& source, const HazardSites& sites, std::span<const float> periods,
                          std::span<const double> levels, const HazardOptions& options,
                          std::span<double> rate) try {
    HazardTally tally;
    tally.error = input_problem(source, sites, levels, options);
    if (!tally.error.empty()) return tally;
    const std::size_t n = sites.east.size();
    // Checked before the tiles start, because they index the span without looking at its size.
    if (rate.size() != n * periods.size() * levels.size()) {
        tally.error = "the result has room for " + hazard_detail::number(static_cast<double>(rate.size())) +
                      " values where the curves have sites x periods x levels = " +
                      hazard_detail::number(static_cast<double>(n * periods.size() * levels.size()));
        return tally;
    }
    FloatingRuptures ruptures = floating_ruptures(source);
    if (!ruptures.error.empty()) {
        tally.error = std::move(ruptures.error);
        return tally;
    }
    // No sites or no periods is an empty result and not an error.
    if (n == 0 || periods.empty()) return tally;
    // Filled by position in the order of the members; the empty list and the false hold the places
    // of ln_levels and may_stop, which are set below.
    Curves c{source, ruptures.ruptures, sites, periods, levels, {}, tail_cut(options.truncation),
             options.truncation == 0.0, false, fastest_tail_path(), options.skip_invalid, rate,
             tile_size(n, options.threads)};
    c.stop_asked = options.stop_asked;
    c.stop_context = options.stop_context;
    c.ln_levels.reserve(levels.size());
    for (const double y : levels) c.ln_levels.push_back(std::log(y));
    // Close levels may round to equal logarithms, so equal neighbours are let through.
    c.may_stop = std::is_sorted(c.ln_levels.begin(), c.ln_levels.end());
    const std::size_t tiles = (n + c.tile - 1) / c.tile;
    std::vector<TileOutcome> outcomes(tiles);
    for_each_hazard_tile(tiles, options.threads, options.pool, [&c, &outcomes] {
        // A thread's columns, made on it; where they cannot be had its tiles
        // say so.
        std::optional<TileColumns> columns;
        // Caught here so that the failure is told through the outcomes and does not leave the
        // thread as an exception.
        try {
            columns.emplace(c.tile);
        } catch (const std::bad_alloc&) {
        }
        // The columns move into the returned function, which keeps them from tile to tile; it is
        // mutable because run_tile writes to them.
        return [&c, &outcomes, columns = std::move(columns)](std::size_t k) mutable {
            if (columns) {
                run_tile(c, k, *columns, outcomes[k]);
            } else {
                outcomes[k].out_of_memory = true;
            }
        };
    });
    // Comes before the outcomes are read, since tiles cut short by a stop say nothing complete
    // about skips or refusals.
    if (c.stopped.load()) {
        tally.stopped = true;
        tally.error = "stopped";
        return tally;
    }
    Failure first;
    for (const TileOutcome& o : outcomes) {
        if (o.out_of_memory) {
            tally.error = "out of memory for the hazard curves' columns";
            return tally;
        }
        tally.skipped += o.skipped;
        // The earliest refusal wins whichever thread was quicker: the shared index cannot fall
        // below its rupture, so its tile is not cut short before reaching it.
        if (o.failure.before(first)) first = o.failure;
    }
    if (first.rupture != no_rupture) {
        tally.skipped = 0;
        tally.error = refusal(c, first);
    }
    return tally;
} catch (const std::bad_alloc&) {
    return {0, "out of memory for the hazard curves"};
}

// Owns its result: it makes the array, passes it to the overload above and keeps that one's tally,
// errors included, beside the rates.
HazardCurves hazard_curves(const FaultSource& source, const HazardSites& sites, std::span<const float> periods,
                           std::span<const double> levels, const HazardOptions& options) try {
    HazardCurves out;
    out.sites = sites.east.size();
    out.periods = periods.size();
    out.levels = levels.size();
    out.rate.assign(out.sites * out.periods * out.levels, 0.0);
    out.tally = hazard_curves(source, sites, periods, levels, options, out.rate);
    return out;
} catch (const std::bad_alloc&) {
    HazardCurves out;
    out.tally.error = "out of memory for the hazard curves";
    return out;
}

// The chance of at least one event in a Poisson process, 1 - exp(-rate x years). expm1 keeps the
// digits that the subtraction would lose for small rates; 0.0001 a year over 50 years gives about
// 0.004988.
double probability_of_exceedance(double rate, double years) noexcept { return -std::expm1(-rate * years); }

}  // namespace orvika

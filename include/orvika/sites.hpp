#pragma once
// Site collections: where a calculation's sites are and what ground each
// stands on, the one form that maps (and every calculation over many sites)
// take.
//
// Contract: a Sites holds size() sites at (x[i], y[i]): east and north (km,
// in the rupture's plane) or longitude and latitude (degrees, projected
// through local_east_north around a geographic rupture's first end). V_S30,
// F_VS and Z1 each hold one value for every site or one a site; an empty
// F_VS is 0 and an empty Z1 -999 (the model's default depth) for every site,
// while an empty V_S30 is a problem (sites_problem): a caller that takes one
// V_S30 for all from elsewhere fills it in first.
//
// read_sites reads a sites file's text; it never throws but for memory, and
// says which line and column are wrong. Two layouts:
//   - a header line naming the columns, separated by commas, blanks or tabs:
//     `east` and `north`, or `lon` and `lat`, and any of `V_S30`, `F_VS` and
//     `Z1`, each once, in any order; then one site a line with a value for
//     every column, the fields separated as the header's;
//   - no header (the first line starts with a number): two numbers a line,
//     the positions in the `headerless` form, or three, the third the site's
//     V_S30; every line the same count.
// Empty lines and the rest of a line from '#' are skipped; a line may end in
// CR LF, and the text may start with UTF-8's byte order mark; a line longer than longest_sites_line characters is refused
// ("line N: longer than 65536 characters"), so a caller that reads a file
// may stop reading once a line is that long. Positions are decimal doubles; V_S30, F_VS and Z1 are read as the
// program reads a scenario value (the same float for the same text); every
// value must be finite.
//
// ground_motion_at_sites is the record step at each site, bit for bit, with
// its own V_S30, F_VS and Z1 (the scenario's F_VS and Z1 are not used), as
// ground_motion_sites gives it for a site with the same values. Sites with a
// problem (sites_problem) give nothing: the outputs are left as they were.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <orvika/motion_map.hpp>
#include <orvika/rupture.hpp>
#include <orvika/thread_pool.hpp>

namespace orvika {

enum class SitePositions : std::uint8_t {
    east_north,  // km in the rupture's plane
    lon_lat,     // degrees
};

struct Sites {
    SitePositions positions = SitePositions::east_north;
    std::vector<double> x, y;  // east and north, or lon and lat
    std::vector<float> V_S30;  // m/s
    std::vector<float> F_VS;   // flag; empty: 0
    std::vector<float> Z1;     // m; empty: -999, the default from V_S30
    std::size_t size() const noexcept { return x.size(); }
};

enum class SitesProblem : std::uint8_t {
    none,
    no_sites,
    unequal_positions,  // x and y of different lengths
    no_V_S30,
    value_count,        // V_S30, F_VS or Z1 neither one value nor one a site
};

SitesProblem sites_problem(const Sites& sites) noexcept;

// "no sites", ... ; empty for none.
std::string_view sites_problem_text(SitesProblem problem) noexcept;

struct SitesRead {
    Sites sites;
    std::vector<std::size_t> lines;  // each site's 1-based line of the text
    std::string error;        // empty when the text was read
    std::size_t line = 0;     // the wrong line, 1-based; 0 for the text as a whole
    std::size_t column = 0;   // its wrong field, 1-based; 0 for the line as a whole
    bool ok() const noexcept { return error.empty(); }
};

inline constexpr std::size_t longest_sites_line = 65536;

SitesRead read_sites(std::string_view text, SitePositions headerless = SitePositions::east_north);

// The value of site i for one of V_S30, F_VS and Z1: the one value, the
// site's own, or `absent` for an empty column.
inline float site_value(const std::vector<float>& column, std::size_t i, float absent) noexcept {
    if (column.empty()) return absent;
    return column.size() == 1 ? column[0] : column[i];
}

// The sites' east and north in a rupture's plane: as given for east/north
// sites; lon/lat ones projected around (lon0, lat0), a geographic rupture's
// first end (whose Rupture is then the one at east = north = 0). For the
// first min(size(), east.size(), north.size()) sites.
void site_plane_positions(const Sites& sites, double lon0, double lat0, std::span<double> east,
                          std::span<double> north) noexcept;

// Every site's distances and outcome, the sites at east[i], north[i] in the
// rupture's plane (site_plane_positions); for the first min(size) sites of
// the spans and of `sites`. `threads`, or a pool, as for ground_motion_sites.
void ground_motion_at_sites(const Rupture& rupture, const MapScenario& scenario, const Sites& sites,
                            std::span<const double> east, std::span<const double> north,
                            const MapColumns& out, unsigned threads);
void ground_motion_at_sites(const Rupture& rupture, const MapScenario& scenario, const Sites& sites,
                            std::span<const double> east, std::span<const double> north,
                            const MapColumns& out, ThreadPool& pool);

}  // namespace orvika

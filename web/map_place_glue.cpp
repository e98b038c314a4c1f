// The map view's glue in the second module, loaded when a map is first
// placed by longitude and latitude or given a sites file: a geographic map
// (a grid of lon and lat around the rupture's first end, each site
// projected by the core's local_east_north, as ground_motion_map takes a
// geographic rupture) and a map at a sites file's sites, read by the core's
// read_sites and computed by ground_motion_at_sites with each site's own
// V_S30, F_VS and Z1.
//   geographicMap(rupture, place {lon, lat}, scenario, grid {reach, count})
//     -> {east: lon axis, north: lat axis, aspect, outline, ...the map}
//   sitesMap(text, rupture, place {geographic, lon, lat}, scenario)
//     -> {error, line, column} or {x, y, lines, V_S30, F_VS, Z1, ...the map}
// The map's arrays are map_answer.hpp's. A site's F_VS and Z1 absent from
// the file are the scenario's, as orvika-sites takes them.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

#include <orvika/motion_map.hpp>
#include <orvika/rupture.hpp>
#include <orvika/sites.hpp>

#include "web/js_values.hpp"
#include "web/map_answer.hpp"

namespace orvika::web {
namespace {

using emscripten::val;

constexpr double km_per_degree = earth_radius_km * std::numbers::pi / 180.0;

std::string rupture_problem_of(const val& r) {
    return std::string(rupture_problem_text(rupture_problem(rupture_of(r))));
}

// The point of the plane centred on (lon0, lat0) at (east, north), in
// degrees: the core's projection solved for it by Newton's method, so that
// the page draws the rupture where the core puts it.
std::array<double, 2> lon_lat_at(double lon0, double lat0, double east, double north) {
    double lon = lon0 + east / (km_per_degree * std::cos(lat0 * std::numbers::pi / 180.0));
    double lat = lat0 + north / km_per_degree;
    constexpr double h = 1e-6;
    for (int step = 0; step < 8; ++step) {
        const EastNorth p = local_east_north(lon0, lat0, lon, lat);
        const EastNorth px = local_east_north(lon0, lat0, lon + h, lat);
        const EastNorth py = local_east_north(lon0, lat0, lon, lat + h);
        const double a = (px.east - p.east) / h, b = (py.east - p.east) / h;
        const double c = (px.north - p.north) / h, d = (py.north - p.north) / h;
        const double det = a * d - b * c;
        if (!(std::fabs(det) > 0.0)) break;
        const double fe = p.east - east, fn = p.north - north;
        lon -= (d * fe - b * fn) / det;
        lat -= (a * fn - c * fe) / det;
    }
    return {lon, lat};
}

// The rupture's corners (first end, along the strike, then down the dip)
// and its epicentre, the middle of the plane on the surface, in degrees.
val outline_of(const Rupture& r, double lon0, double lat0) {
    const double s = r.strike * std::numbers::pi / 180.0;
    const double across = r.width * std::cos(static_cast<double>(r.DIP) * std::numbers::pi / 180.0);
    const auto at = [&](double a, double b) {
        const auto p = lon_lat_at(lon0, lat0, a * r.length * std::sin(s) + b * across * std::cos(s),
                                  a * r.length * std::cos(s) - b * across * std::sin(s));
        val point = val::array();
        point.call<void>("push", p[0]);
        point.call<void>("push", p[1]);
        return point;
    };
    val corners = val::array();
    for (const auto& [a, b] : std::array<std::array<double, 2>, 4>{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}) {
        corners.call<void>("push", at(a, b));
    }
    val out = val::object();
    out.set("corners", corners);
    out.set("epicentre", at(0.5, 0.5));
    return out;
}

Rupture at_origin(Rupture r) {
    r.east = r.north = 0.0;
    return r;
}

val geographic_map(const val& rupture, const val& place, const val& scenario, const val& grid) {
    const Rupture r = at_origin(rupture_of(rupture));
    const double lon0 = place["lon"].as<double>(), lat0 = place["lat"].as<double>();
    const MapScenario s = map_scenario_of(scenario);
    const float V_S30 = scenario["V_S30"].as<float>();
    const int count = grid["count"].as<int>();
    // reach km either way: along the meridian exactly, along the parallel
    // as its degrees are long there.
    const double reach = grid["reach"].as<double>() / km_per_degree;
    const double aspect = std::cos(lat0 * std::numbers::pi / 180.0);
    const double wide = std::min(180.0, reach / std::max(aspect, 1e-6));
    const std::vector<double> lon = grid_axis_of(lon0 - wide, lon0 + wide, count);
    const std::vector<double> lat = grid_axis_of(std::max(-90.0, lat0 - reach), std::min(90.0, lat0 + reach), count);
    const std::size_t n = lon.size() * lat.size();
    std::vector<double> east(n), north(n);
    for (std::size_t j = 0; j < lat.size(); ++j) {
        for (std::size_t i = 0; i < lon.size(); ++i) {
            const EastNorth p = local_east_north(lon0, lat0, lon[i], lat[j]);
            east[j * lon.size() + i] = p.east;
            north[j * lon.size() + i] = p.north;
        }
    }
    std::vector<float> R_Rup(n), R_JB(n), R_x(n);
    std::vector<ScenarioOutcome> outcomes(n);
    ground_motion_sites(r, s, east, north, {&V_S30, 1}, {R_Rup, R_JB, R_x, outcomes});
    val out = val::object();
    out.set("east", typed_copy("Float64Array", lon));
    out.set("north", typed_copy("Float64Array", lat));
    out.set("geographic", true);
    out.set("aspect", aspect);
    out.set("outline", outline_of(r, lon0, lat0));
    put_map_answer(out, scenario, R_Rup, R_JB, R_x, outcomes,
                   [&](std::size_t i) { return map_record(s, r, V_S30, {R_Rup[i], R_JB[i], R_x[i]}); });
    return out;
}

std::vector<float> each_site(const std::vector<float>& column, std::size_t n, float absent) {
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = site_value(column, i, absent);
    return out;
}

val sites_map(const std::string& text, const val& rupture, const val& place, const val& scenario) {
    const bool geographic = place["geographic"].as<bool>();
    SitesRead read = read_sites(text, geographic ? SitePositions::lon_lat : SitePositions::east_north);
    val out = val::object();
    const auto refuse = [&](const std::string& error, std::size_t line, std::size_t column) {
        out.set("error", error);
        out.set("line", static_cast<double>(line));
        out.set("column", static_cast<double>(column));
        return out;
    };
    if (!read.ok()) return refuse(read.error, read.line, read.column);
    Sites& sites = read.sites;
    if ((sites.positions == SitePositions::lon_lat) != geographic) {
        return refuse(geographic ? "the sites are east and north, not lon and lat: place the rupture by east and north"
                                 : "the sites are lon and lat: place the rupture by lon and lat",
                      1, 0);
    }
    const MapScenario s = map_scenario_of(scenario);
    if (sites.V_S30.empty()) sites.V_S30 = {scenario["V_S30"].as<float>()};
    if (sites.F_VS.empty()) sites.F_VS = {s.F_VS};
    if (sites.Z1.empty()) sites.Z1 = {s.Z1};
    if (const SitesProblem problem = sites_problem(sites); problem != SitesProblem::none) {
        return refuse(std::string(sites_problem_text(problem)), 0, 0);
    }
    Rupture r = rupture_of(rupture);
    const double lon0 = geographic ? place["lon"].as<double>() : r.east;
    const double lat0 = geographic ? place["lat"].as<double>() : r.north;
    if (geographic) r = at_origin(r);
    const std::size_t n = sites.size();
    std::vector<double> east(n), north(n);
    site_plane_positions(sites, lon0, lat0, east, north);
    std::vector<float> R_Rup(n), R_JB(n), R_x(n);
    std::vector<ScenarioOutcome> outcomes(n);
    ground_motion_at_sites(r, s, sites, east, north, {R_Rup, R_JB, R_x, outcomes}, 1);
    const std::vector<float> V_S30 = each_site(sites.V_S30, n, 0.0f);
    const std::vector<float> F_VS = each_site(sites.F_VS, n, 0.0f);
    const std::vector<float> Z1 = each_site(sites.Z1, n, -999.0f);
    out.set("x", typed_copy("Float64Array", sites.x));
    out.set("y", typed_copy("Float64Array", sites.y));
    std::vector<double> lines(read.lines.begin(), read.lines.end());
    out.set("lines", typed_copy("Float64Array", lines));
    out.set("V_S30", typed_copy("Float32Array", V_S30));
    out.set("F_VS", typed_copy("Float32Array", F_VS));
    out.set("Z1", typed_copy("Float32Array", Z1));
    out.set("geographic", geographic);
    if (geographic) {
        out.set("aspect", std::cos(lat0 * std::numbers::pi / 180.0));
        out.set("outline", outline_of(r, lon0, lat0));
    }
    put_map_answer(out, scenario, R_Rup, R_JB, R_x, outcomes, [&](std::size_t i) {
        MapScenario own = s;
        own.F_VS = F_VS[i];
        own.Z1 = Z1[i];
        return map_record(own, r, V_S30[i], {R_Rup[i], R_JB[i], R_x[i]});
    });
    return out;
}

}  // namespace
}  // namespace orvika::web

EMSCRIPTEN_BINDINGS(orvika_map_place) {
    emscripten::function("ruptureProblem", &orvika::web::rupture_problem_of);
    emscripten::function("geographicMap", &orvika::web::geographic_map);
    emscripten::function("sitesMap", &orvika::web::sites_map);
}

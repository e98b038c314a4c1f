/*
 * Draws PSA and PSA_Ref against period as an SVG page with logarithmic axes. Each line added
 * becomes a point or a code row of its scenario group's curve; past a limit on groups or on held
 * items, everything is folded into histograms by period and later lines go straight there. At the
 * end either form becomes a list of curves, the axes are fitted and the bands clipped, and only
 * then are grid, curves, legend and code table appended to one string. Values without a logarithm
 * are kept out of the curves and reported through the note sink.
 */
#include "report/svg_plot.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>

#include "report/log_axis.hpp"
#include "report/scenario_groups.hpp"

namespace orvika::report {
namespace {

constexpr double page_width = 900;
constexpr double plot_left = 90;
constexpr double plot_top = 56;
constexpr double plot_width = 780;
constexpr double plot_height = 440;
constexpr double plot_bottom = plot_top + plot_height;
constexpr double row_height = 18;
constexpr std::string_view psa_ref_dashes = "7 4";

constexpr std::array<std::string_view, 10> palette{
    "#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
    "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf",
};

// The has_ flags say which values may be used; the others stay 0 and must not reach a logarithm. A
// band implies a PSA. Line number 0 marks a summary point, which belongs to no single line.
struct Point {
    double period = 0;
    double psa_ref = 0;
    double psa = 0;
    double sigma = 0;
    double band_low = 0;   // PSA divided by exp(Total_Sigma), or the band's own edge
    double band_high = 0;  // PSA times exp(Total_Sigma)
    std::size_t line_number = 0;
    bool has_psa_ref = false;
    bool has_psa = false;
    bool has_band = false;
};

// Sizes both CodeRow's texts and code_columns, so that a row and the table's headings stay in
// step.
constexpr std::size_t code_column_count = 7;

// A line with PERIOD -1 or -2: the fields its table row shows.
struct CodeRow {
    std::size_t line_number = 0;
    std::array<std::string, code_column_count> texts;
};

struct Curve {
    std::size_t group = 0;
    std::string label;
    std::vector<Point> points;
    std::vector<CodeRow> codes;
};

// Starts inverted, with min at infinity and max at minus infinity, so the first value added sets
// both ends and min > max means nothing was added.
struct Extent {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    void add(double v) {
        min = std::min(min, v);
        max = std::max(max, v);
    }
    bool empty() const { return min > max; }
};

// Maps values to page coordinates. The ranges hold exponents of ten, and high must exceed low or
// the division breaks down. With x from -2 to 1, a period of 0.1 has logarithm -1, a third of the
// way along: 90 + 260 = 350.
struct Frame {
    DecadeRange x;
    DecadeRange y;
    double px(double period) const {
        return plot_left + (std::log10(period) - x.low) / (x.high - x.low) * plot_width;
    }
    double py(double value) const {
        // Measured down from the top because y grows downwards in SVG. With y from -3 to 0, a
        // value of 0.1 lands at 56 + 146.67 = 202.67.
        return plot_top + (y.high - std::log10(value)) / (y.high - y.low) * plot_height;
    }
};

std::string num(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

// A value as the report printed it, with its four decimals.
std::string num_exact(double v) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.4f", v);
    return buffer;
}

// Groups count from 1, and the palette repeats after ten: group 11 gets index 10 % 10 = 0, the
// colour of group 1. A group of 0 would wrap round in the subtraction.
std::string colour(std::size_t group) { return std::string(palette[(group - 1) % palette.size()]); }

// The kind is tested first because a field of asterisks has no usable value. Zero and negative
// numbers fail since they have no logarithm.
bool on_log_axis(const Field& field) {
    return field.kind == FieldKind::number && field.value > 0 && std::isfinite(field.value);
}

bool is_code(const Field& period) {
    return period.kind == FieldKind::number && (period.value == -1.0 || period.value == -2.0);
}

std::string described(const Field& field) {
    if (field.kind == FieldKind::asterisks) return "is a field of asterisks (too wide to print)";
    // A small positive value also prints as zeros; say so, since it is the usual case.
    if (field.kind == FieldKind::number && field.value == 0)
        return "is " + field.text + " (zero to the report's decimals)";
    return "is " + field.text;
}

std::string left_out(const ResultLine& line, std::size_t column, const std::string& what) {
    return "line " + std::to_string(line.line_number) + ": " +
           std::string(result_columns[column].name) + " " + described(line.fields[column]) +
           ", which cannot stand on a log axis; " + what;
}

// One line's point, noting every value that cannot be drawn.
Point point_of(const ResultLine& line, bool sigma, std::vector<std::string>& notes) {
    Point p;
    // The period is taken unchecked: State::add has already passed it through on_log_axis.
    p.period = line.fields[col_period].value;
    // PSA and PSA_Ref are judged separately, so a line that lacks one still adds to the other's
    // curve.
    p.has_psa = on_log_axis(line.fields[col_psa]);
    p.has_psa_ref = on_log_axis(line.fields[col_psa_ref]);
    if (p.has_psa) p.psa = line.fields[col_psa].value;
    if (p.has_psa_ref) p.psa_ref = line.fields[col_psa_ref].value;
    if (!p.has_psa) notes.push_back(left_out(line, col_psa, "left out of the PSA curve"));
    if (!p.has_psa_ref) notes.push_back(left_out(line, col_psa_ref, "left out of the PSA_Ref curve"));
    p.line_number = line.line_number;
    // The band is a multiple of PSA, so without a PSA there is none, and no note about sigma
    // either.
    if (sigma && p.has_psa) {
        const Field& s = line.fields[col_total_sigma];
        // Zero is accepted and gives a band of no height; a negative sigma would put the lower
        // edge above the upper one.
        p.has_band = s.kind == FieldKind::number && std::isfinite(s.value) && s.value >= 0;
        if (p.has_band) {
            // exp overflows from 709.79 on: the edges are then Inf and 0,
            // which the frame clips like any edge too far out.
            p.sigma = s.value;
            // For PSA 0.2 and sigma 0.7, exp(0.7) is about 2.014, so the edges are about 0.403 and
            // 0.099.
            p.band_high = p.psa * std::exp(s.value);
            p.band_low = p.psa / std::exp(s.value);
        } else {
            notes.push_back("line " + std::to_string(line.line_number) + ": Total_Sigma " +
                            described(s) + "; no shading at this period");
        }
    }
    return p;
}

// The order here is the order of the table's columns, for headings and rows alike.
constexpr std::array<std::size_t, code_column_count> code_columns{
    col_period, col_psa_ref, col_psa, col_nl0, col_tau, col_sigma_n0, col_total_sigma};

// Copies the texts, since the caller reuses its ResultLine for the next line.
CodeRow code_row(const ResultLine& line) {
    CodeRow row;
    row.line_number = line.line_number;
    for (std::size_t i = 0; i < code_columns.size(); ++i) row.texts[i] = line.fields[code_columns[i]].text;
    return row;
}

// Counts of a positive value in bins of 1/100 of a decade from 0.0001, the
// smallest a report shows, to 1000, past the largest.
class Histogram {
public:
    // The value must be positive. For 0.2 the logarithm is -0.699, which is 3.301 decades above
    // the lowest, so it falls in bin 330.
    void add(double value) {
        // The bins are allocated on the first value, so a histogram that receives none stays
        // small.
        if (counts_.empty()) counts_.assign(bins, 0);
        const double at = std::floor((std::log10(value) - lowest_decade) * per_decade);
        // Clamping before the cast puts values beyond either end in the first or last bin and
        // keeps the index in range.
        counts_[static_cast<std::size_t>(std::clamp(at, 0.0, static_cast<double>(bins - 1)))] += 1;
        ++total_;
    }
    std::uint64_t total() const { return total_; }
    // The middle of the bin that holds the value of rank ceil(q x total).
    double quantile(double q) const {
        // At least one value must have been added, since there are no bins before that. With four
        // values, q 0.5 gives rank 2 and q 0.16 gives ceil(0.64) = 1; the lower limit of 1 covers
        // q = 0.
        const auto rank = std::max<std::uint64_t>(
            1, static_cast<std::uint64_t>(std::ceil(q * static_cast<double>(total_))));
        std::uint64_t below = 0;
        std::size_t i = 0;
        while (i + 1 < bins && below + counts_[i] < rank) below += counts_[i++];
        // The half step aims at the bin's middle: bin 330 gives 10 to the power -0.695, about
        // 0.2018.
        return std::pow(10.0, lowest_decade + (static_cast<double>(i) + 0.5) / per_decade);
    }

private:
    static constexpr double lowest_decade = -4;
    static constexpr double per_decade = 100;
    // Seven decades of 100 bins each; it has to change together with per_decade and the range
    // covered.
    static constexpr std::size_t bins = 700;
    std::vector<std::uint64_t> counts_;
    std::uint64_t total_ = 0;
};

struct PeriodBin {
    // The exact period while the bin has seen just one, and the bin's middle once it has pooled
    // several.
    double period = 0;
    bool pooled = false;  // holds more than one period
    Histogram psa, psa_ref;
};

// Many groups at once: their values at each period, binned.
struct Summary {
    static constexpr double periods_per_decade = 200;
    // Keyed by the period's position on the log scale, so walking the map gives the periods in
    // ascending order.
    std::map<long, PeriodBin> periods;
    std::size_t code_lines = 0;
    bool pooled = false;

    void add(const Point& p) {
        // A period of 0.2 gives -139.79 and so key -140. Rounding down, not towards zero, keeps
        // periods just below and just above 1 s out of the same bin.
        const auto key = static_cast<long>(std::floor(std::log10(p.period) * periods_per_decade));
        auto [at, fresh] = periods.try_emplace(key);
        PeriodBin& bin = at->second;
        if (fresh) bin.period = p.period;
        // A second, different period in the bin switches it to the middle: key -140 becomes 10 to
        // the power -0.6975, about 0.2007. The pooled test keeps this from being repeated, as
        // bin.period then no longer equals an input period.
        if (bin.period != p.period && !bin.pooled) {
            bin.pooled = pooled = true;
            bin.period = std::pow(10.0, (static_cast<double>(key) + 0.5) / periods_per_decade);
        }
        if (p.has_psa) bin.psa.add(p.psa);
        if (p.has_psa_ref) bin.psa_ref.add(p.psa_ref);
    }

    // The summary's curve: medians, and the 16th to 84th percentiles as its band.
    std::vector<Point> points() const {
        std::vector<Point> out;
        for (const auto& [key, bin] : periods) {
            Point p;
            p.period = bin.period;
            // Quantiles may be asked only of a histogram that holds values, so the flags are set
            // from the totals first.
            p.has_psa = p.has_band = bin.psa.total() > 0;
            p.has_psa_ref = bin.psa_ref.total() > 0;
            if (p.has_psa) {
                p.psa = bin.psa.quantile(0.5);
                p.band_low = bin.psa.quantile(0.16);
                p.band_high = bin.psa.quantile(0.84);
            }
            if (p.has_psa_ref) p.psa_ref = bin.psa_ref.quantile(0.5);
            // A period whose lines had no drawable value still yields a point, with its flags
            // false, and so breaks the curves there.
            out.push_back(p);
        }
        return out;
    }
};

// The axes' decades. Band edges widen the value axis up to
// band_reach_decades past the curves' own decades and are clipped there,
// with a note for each point clipped.
Frame frame_for(std::vector<Curve>& curves, const PlotBuilder::NoteSink& note) {
    // Works in two passes: the curves' own values fix how far bands may reach, then the band edges
    // are clipped and widen the value axis. It changes the points it is given, so it must run
    // before any band is drawn.
    Extent periods;
    Extent values;
    for (const Curve& curve : curves) {
        for (const Point& p : curve.points) {
            // A point with nothing to draw does not stretch the period axis.
            if (!p.has_psa && !p.has_psa_ref) continue;
            periods.add(p.period);
            if (p.has_psa) values.add(p.psa);
            if (p.has_psa_ref) values.add(p.psa_ref);
        }
    }
    Frame frame;
    // An empty plot still shows the model's usual ranges.
    frame.x = periods.empty() ? DecadeRange{-2, 1} : decade_range(periods.min, periods.max);
    // Without values there are no bands either, so there is nothing to clip.
    if (values.empty()) {
        frame.y = DecadeRange{-3, 0};
        return frame;
    }
    // Taken from the curves alone, so that one huge sigma cannot move the limit it is held to.
    const DecadeRange own = decade_range(values.min, values.max);
    const double lowest = power_of_ten(own.low - band_reach_decades);
    const double highest = power_of_ten(own.high + band_reach_decades);
    for (Curve& curve : curves) {
        for (Point& p : curve.points) {
            if (!p.has_band) continue;
            if (p.band_high > highest || p.band_low < lowest) {
                // The min brings an infinite edge down to the limit and the max lifts a zero edge
                // up to it, so both edges have a finite logarithm from here on.
                p.band_high = std::min(p.band_high, highest);
                p.band_low = std::max(p.band_low, lowest);
                // Summary points carry line number 0 and are clipped without a note.
                if (p.line_number != 0) {
                    note("line " + std::to_string(p.line_number) + ": Total_Sigma is " +
                         num_exact(p.sigma) + ": the sigma band reaches more than " +
                         std::to_string(band_reach_decades) +
                         " decades past the curves' values; clipped to the plot there");
                }
            }
            // Edges are added after clipping, so the final range takes in curves and bands but no
            // edge beyond the limits.
            values.add(p.band_low);
            values.add(p.band_high);
        }
    }
    frame.y = decade_range(values.min, values.max);
    return frame;
}

void draw_axes(std::string& out, const Frame& f) {
    out += "<g class=\"grid\" stroke=\"#dddddd\" stroke-width=\"1\">\n";
    // The faint lines inside each decade come first, so that the decade lines are painted over
    // them. For k = -1 they stand at 0.2 to 0.9; k stops before high because the last decade ends
    // there.
    for (int k = f.x.low; k < f.x.high; ++k) {
        for (int m = 2; m <= 9; ++m) {
            std::string x = num(f.px(m * power_of_ten(k)));
            out += "<line x1=\"" + x + "\" y1=\"" + num(plot_top) + "\" x2=\"" + x + "\" y2=\"" +
                   num(plot_bottom) + "\" stroke=\"#f0f0f0\"/>\n";
        }
    }
    for (int k = f.y.low; k < f.y.high; ++k) {
        for (int m = 2; m <= 9; ++m) {
            std::string y = num(f.py(m * power_of_ten(k)));
            out += "<line x1=\"" + num(plot_left) + "\" y1=\"" + y + "\" x2=\"" +
                   num(plot_left + plot_width) + "\" y2=\"" + y + "\" stroke=\"#f0f0f0\"/>\n";
        }
    }
    // Includes high, unlike the loops above, to draw the line that closes the last decade.
    for (int k = f.x.low; k <= f.x.high; ++k) {
        std::string x = num(f.px(power_of_ten(k)));
        out += "<line x1=\"" + x + "\" y1=\"" + num(plot_top) + "\" x2=\"" + x + "\" y2=\"" +
               num(plot_bottom) + "\"/>\n";
    }
    for (int k = f.y.low; k <= f.y.high; ++k) {
        std::string y = num(f.py(power_of_ten(k)));
        out += "<line x1=\"" + num(plot_left) + "\" y1=\"" + y + "\" x2=\"" +
               num(plot_left + plot_width) + "\" y2=\"" + y + "\"/>\n";
    }
    out += "</g>\n";
    out += "<rect class=\"plot-frame\" x=\"" + num(plot_left) + "\" y=\"" + num(plot_top) +
           "\" width=\"" + num(plot_width) + "\" height=\"" + num(plot_height) +
           "\" fill=\"none\" stroke=\"#333333\"/>\n";
    for (int k = f.x.low; k <= f.x.high; ++k) {
        out += "<text class=\"decade-x\" x=\"" + num(f.px(power_of_ten(k))) + "\" y=\"" +
               num(plot_bottom + 20) + "\" text-anchor=\"middle\">" + decade_label(k) +
               "</text>\n";
    }
    for (int k = f.y.low; k <= f.y.high; ++k) {
        out += "<text class=\"decade-y\" x=\"" + num(plot_left - 8) + "\" y=\"" +
               num(f.py(power_of_ten(k)) + 4) + "\" text-anchor=\"end\">" + decade_label(k) +
               "</text>\n";
    }
    out += "<text class=\"axis-title\" x=\"" + num(plot_left + plot_width / 2) + "\" y=\"" +
           num(plot_bottom + 44) + "\" text-anchor=\"middle\">Period (s)</text>\n";
    // Used both as the text's y and as the centre of its rotation; the two must agree, or the
    // title swings away from its place.
    std::string mid = num(plot_top + plot_height / 2);
    out += "<text class=\"axis-title\" x=\"24\" y=\"" + mid +
           "\" text-anchor=\"middle\" transform=\"rotate(-90 24 " + mid +
           ")\">Pseudo-spectral acceleration (g)</text>\n";
}

// A polyline through the points that have the value; a missing value breaks it,
// so that no segment claims a value the report does not hold.
template <typename Has, typename Value>
std::string line_path(const Frame& f, const std::vector<Point>& points, Has has, Value value) {
    // The caller's has and value choose the quantity, so one routine serves both PSA and PSA_Ref.
    // The value is read only for points that pass has.
    std::string d;
    bool open = false;
    for (const Point& p : points) {
        if (!has(p)) {
            open = false;
            continue;
        }
        d += d.empty() ? "" : " ";
        // M starts a new piece and L continues it: points A, a gap, B, C give M A M B L C. A point
        // alone between gaps gets just an M, which draws no line; its marker shows it.
        d += open ? "L" : "M";
        d += num(f.px(p.period)) + " " + num(f.py(value(p)));
        open = true;
    }
    return d;
}

// One closed outline per run of points that carry a sigma: the upper edge left
// to right, then the lower edge back.
std::string band_path(const Frame& f, const std::vector<Point>& points) {
    std::string d;
    std::size_t i = 0;
    while (i < points.size()) {
        if (!points[i].has_band) {
            ++i;
            continue;
        }
        // The run covers i up to but not including end.
        std::size_t end = i;
        while (end < points.size() && points[end].has_band) ++end;
        for (std::size_t j = i; j < end; ++j) {
            const Point& p = points[j];
            if (!d.empty()) d += ' ';
            d += j == i ? 'M' : 'L';
            d += num(f.px(p.period)) + " " + num(f.py(p.band_high));
        }
        // The test comes before the decrement, so j runs from end - 1 down to i and the unsigned
        // index does not go below zero inside the loop, even when i is 0.
        for (std::size_t j = end; j-- > i;) {
            const Point& p = points[j];
            d += " L" + num(f.px(p.period)) + " " + num(f.py(p.band_low));
        }
        // Closes the outline. A run of one point encloses no area, so its band is not visible as
        // shading.
        d += " Z";
        i = end;
    }
    return d;
}

// One group's curves, or the summary's (group "summary", its band the spread).
void draw_curve(std::string& out, const Frame& f, const Curve& curve, bool summary = false) {
    const std::string group =
        "data-group=\"" + (summary ? std::string("summary") : std::to_string(curve.group)) + "\"";
    // The summary arrives as group 1, so its colour matches the one draw_legend gives it.
    const std::string c = colour(curve.group);
    // The band goes out before the curves because later SVG elements are painted over earlier
    // ones.
    std::string band = band_path(f, curve.points);
    if (!band.empty()) {
        out += "<path class=\"" + std::string(summary ? "spread" : "sigma") + "\" " + group +
               " d=\"" + band + "\" fill=\"" + c +
               "\" fill-opacity=\"0.15\" stroke=\"none\"/>\n";
    }
    std::string ref = line_path(
        f, curve.points, [](const Point& p) { return p.has_psa_ref; },
        [](const Point& p) { return p.psa_ref; });
    if (!ref.empty()) {
        out += "<path class=\"psa-ref\" " + group + " d=\"" + ref + "\" fill=\"none\" stroke=\"" +
               c + "\" stroke-width=\"1.5\" stroke-dasharray=\"" + std::string(psa_ref_dashes) +
               "\"/>\n";
    }
    std::string psa = line_path(
        f, curve.points, [](const Point& p) { return p.has_psa; },
        [](const Point& p) { return p.psa; });
    if (!psa.empty()) {
        out += "<path class=\"psa\" " + group + " d=\"" + psa + "\" fill=\"none\" stroke=\"" + c +
               "\" stroke-width=\"2\"/>\n";
    }
    // Markers keep a spectrum of a single period visible.
    out += "<g class=\"markers\" " + group + " fill=\"" + c + "\">\n";
    for (const Point& p : curve.points) {
        if (p.has_psa) {
            out += "<circle cx=\"" + num(f.px(p.period)) + "\" cy=\"" + num(f.py(p.psa)) +
                   "\" r=\"2.5\"/>\n";
        }
        if (p.has_psa_ref) {
            // Filled white with a coloured rim, to tell PSA_Ref markers from the solid PSA ones.
            out += "<circle cx=\"" + num(f.px(p.period)) + "\" cy=\"" + num(f.py(p.psa_ref)) +
                   "\" r=\"2.5\" fill=\"white\" stroke=\"" + c + "\"/>\n";
        }
    }
    out += "</g>\n";
}

std::string sample_line(double x, double y, const std::string& stroke, std::string_view dashes) {
    std::string s = "<line x1=\"" + num(x) + "\" y1=\"" + num(y) + "\" x2=\"" + num(x + 32) +
                    "\" y2=\"" + num(y) + "\" stroke=\"" + stroke + "\" stroke-width=\"2\"";
    if (!dashes.empty()) s += " stroke-dasharray=\"" + std::string(dashes) + "\"";
    return s + "/>\n";
}

// Returns the baseline for whatever comes below, from which finish works out the page height. A
// summary text that is not empty switches the legend to summary form.
double draw_legend(std::string& out, double y, const std::vector<Curve>& curves, bool sigma,
                   const std::string& summary = "") {
    out += "<g class=\"key\">\n";
    out += sample_line(plot_left, y - 4, "#333333", "");
    out += "<text x=\"" + num(plot_left + 40) + "\" y=\"" + num(y) + "\">PSA, at the site</text>\n";
    out += sample_line(plot_left + 200, y - 4, "#333333", psa_ref_dashes);
    out += "<text x=\"" + num(plot_left + 240) + "\" y=\"" + num(y) +
           "\">PSA_Ref, on reference rock</text>\n";
    // The same grey swatch stands for the sigma band or the percentile spread, so its caption
    // follows the mode.
    if (sigma || !summary.empty()) {
        out += "<rect x=\"" + num(plot_left + 450) + "\" y=\"" + num(y - 10) +
               "\" width=\"32\" height=\"12\" fill=\"#333333\" fill-opacity=\"0.15\"/>\n";
        out += "<text x=\"" + num(plot_left + 490) + "\" y=\"" + num(y) +
               "\">" + (summary.empty() ? "PSA times and divided by exp(Total_Sigma)"
                                        : "PSA's 16th to 84th percentiles") +
               "</text>\n";
    }
    out += "</g>\n";
    y += row_height + 4;
    if (!summary.empty()) {
        out += "<g class=\"legend\" data-group=\"summary\">\n";
        out += sample_line(plot_left, y - 4, colour(1), "");
        out += "<text class=\"summary-note\" x=\"" + num(plot_left + 40) + "\" y=\"" + num(y) +
               "\">" + xml_escaped(summary) + "</text>\n";
        out += "</g>\n";
        // One entry stands for all groups, so the curves are not listed.
        return y + row_height;
    }
    for (const Curve& curve : curves) {
        out += "<g class=\"legend\" data-group=\"" + std::to_string(curve.group) + "\">\n";
        out += sample_line(plot_left, y - 4, colour(curve.group), "");
        out += "<text x=\"" + num(plot_left + 40) + "\" y=\"" + num(y) + "\">" +
               std::to_string(curve.group) + ": " + xml_escaped(curve.label) + "</text>\n";
        out += "</g>\n";
        y += row_height;
    }
    return y;
}

// Returns y unchanged when no group has a code row, so the table then takes no room on the page.
double draw_codes_table(std::string& out, double y, const std::vector<Curve>& curves) {
    bool any = std::any_of(curves.begin(), curves.end(),
                           [](const Curve& c) { return !c.codes.empty(); });
    if (!any) return y;
    y += 14;
    out += "<g class=\"codes\">\n";
    out += "<text x=\"" + num(plot_left) + "\" y=\"" + num(y) +
           "\" font-weight=\"bold\">PERIOD codes -1 and -2 (not periods, so not drawn)</text>\n";
    y += row_height + 2;
    // These are right edges, as the cells are anchored at their end: 240 for the first column, 325
    // for the second, 750 for the seventh.
    auto cell_x = [](std::size_t i) { return plot_left + 150 + 85 * static_cast<double>(i); };
    out += "<text x=\"" + num(plot_left) + "\" y=\"" + num(y) + "\">Group</text>\n";
    for (std::size_t i = 0; i < code_columns.size(); ++i) {
        out += "<text x=\"" + num(cell_x(i)) + "\" y=\"" + num(y) + "\" text-anchor=\"end\">" +
               std::string(result_columns[code_columns[i]].name) + "</text>\n";
    }
    y += row_height;
    for (const Curve& curve : curves) {
        for (const CodeRow& row : curve.codes) {
            out += "<g class=\"code-row\" data-group=\"" + std::to_string(curve.group) +
                   "\" data-line=\"" + std::to_string(row.line_number) + "\">\n";
            out += "<rect x=\"" + num(plot_left) + "\" y=\"" + num(y - 10) +
                   "\" width=\"12\" height=\"12\" fill=\"" + colour(curve.group) + "\"/>\n";
            out += "<text x=\"" + num(plot_left + 18) + "\" y=\"" + num(y) + "\">" +
                   std::to_string(curve.group) + "</text>\n";
            for (std::size_t i = 0; i < code_columns.size(); ++i) {
                out += "<text x=\"" + num(cell_x(i)) + "\" y=\"" + num(y) +
                       "\" text-anchor=\"end\">" +
                       xml_escaped(row.texts[i]) + "</text>\n";
            }
            out += "</g>\n";
            y += row_height;
        }
    }
    out += "</g>\n";
    return y;
}

}  // namespace

// For text placed in element content or in a double-quoted attribute; a single quote passes
// unchanged.
std::string xml_escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // The cast matters where char is signed: bytes of 128 and up, as in UTF-8 text, would
        // count as negative and turn into question marks. Tab and line feed are below 32 and are
        // replaced too.
        default:
            // A control byte is not allowed in XML 1.0 at all.
            out += static_cast<unsigned char>(c) < 32 ? '?' : c;
        }
    }
    return out;
}

// Has two modes. While summary is null, the lines are kept in curves; once it is set, curves stays
// empty and lines go into the histograms. There is no way back.
struct PlotBuilder::State {
    PlotOptions options;
    NoteSink note;
    std::vector<Curve> curves;  // the groups drawn one by one, the last one open
    // A copy, not a pointer, because the caller overwrites its line with the next one.
    ResultLine group_start;     // the open group's first line
    std::size_t groups = 0;
    std::size_t held = 0;  // points and table rows in `curves`
    std::unique_ptr<Summary> summary;

    // Replays the points kept so far into the histograms. Their sigma bands are dropped, since
    // Summary::add reads only the period, PSA and PSA_Ref.
    void summarise() {
        summary = std::make_unique<Summary>();
        for (const Curve& curve : curves) {
            for (const Point& p : curve.points) summary->add(p);
            summary->code_lines += curve.codes.size();
        }
        // Swapping with an empty vector releases the storage, which clear would keep.
        std::vector<Curve>().swap(curves);
        held = 0;
    }

    void add(const ResultLine& line) {
        // The groups test keeps the first line from being compared with a group_start that has not
        // been filled.
        if (groups == 0 || !same_scenario(group_start, line)) {
            ++groups;
            group_start = line;
            if (!summary) curves.push_back(Curve{groups, line_label(line), {}, {}});
            // Tested after the push, so the first group past the limit sets it off. That group's
            // curve is still empty, and the current line goes into the summary further down.
            if (!summary && curves.size() > summary_group_limit) summarise();
        }
        const Field& period = line.fields[col_period];
        // Must come before the log axis test, which the negative codes would fail and be noted as
        // undrawable.
        if (is_code(period)) {
            if (summary) {
                ++summary->code_lines;
            } else {
                curves.back().codes.push_back(code_row(line));
                ++held;
            }
        } else if (!on_log_axis(period)) {
            // The line has already opened or joined its group, so a group made up of such lines
            // still appears in the legend.
            note(left_out(line, col_period, "the line is not drawn"));
        } else {
            std::vector<std::string> notes;
            // Once there is a summary no band is asked for, and so no note about Total_Sigma is
            // made.
            Point p = point_of(line, options.sigma && !summary, notes);
            for (const std::string& text : notes) note(text);
            if (summary) {
                summary->add(p);
            } else {
                curves.back().points.push_back(p);
                ++held;
            }
        }
        // Tested after the line is stored; held counts code rows as well as points, so either can
        // bring on the summary.
        if (!summary && held > summary_point_limit) summarise();
    }

    std::string scenario_groups_text() const {
        return std::to_string(groups) + (groups == 1 ? " scenario group" : " scenario groups");
    }

    std::string summary_text() const {
        std::string text = "Summary of " + scenario_groups_text() + ": the median " +
                           "of PSA (solid) and of PSA_Ref (dashed) at each period";
        if (summary->pooled) text += ", nearby periods pooled";
        return text;
    }

    // The 1.2% follows from the histogram: half a bin is a factor of 10 to the power 0.005, about
    // 1.0116. The 1/200 of a decade is periods_per_decade. Both texts must follow if those
    // constants change.
    std::string summary_note() const {
        std::string text = "the report holds " + scenario_groups_text() + "; more than " +
                           std::to_string(summary_group_limit) + " groups or " + std::to_string(summary_point_limit) +
                           " points are drawn as a summary: the median and the 16th to 84th "
                           "percentiles of PSA and the median of PSA_Ref at each period, each "
                           "within 1.2%";
        if (summary->pooled) text += ", periods within 1/200 of a decade pooled";
        if (options.sigma) text += "; a summary has no sigma bands";
        if (summary->code_lines > 0) {
            text += "; the " + std::to_string(summary->code_lines) +
                    " lines with the PERIOD codes -1 and -2 are not listed";
        }
        return text;
    }
};

PlotBuilder::PlotBuilder(PlotOptions options, NoteSink note)
    : state_(std::make_unique<State>()) {
    state_->options = std::move(options);
    state_->note = std::move(note);
}

// Defined here, where State is complete, because the unique_ptr needs the full type to delete it.
PlotBuilder::~PlotBuilder() = default;

void PlotBuilder::add(const ResultLine& line) { state_->add(line); }

// Call it once, after the last add: outside summary mode it takes the curves out of the state.
std::string PlotBuilder::finish() {
    State& s = *state_;
    std::vector<Curve> curves;
    if (s.summary) {
        s.note(s.summary_note());
        // Points come from the map already in period order, so they need no sorting. The label
        // stays empty because the legend uses summary_text instead.
        curves.push_back(Curve{1, "", s.summary->points(), {}});
    } else {
        curves.swap(s.curves);
        // A scenario file may list its periods in any order; a curve runs left to right.
        for (Curve& curve : curves) {
            // A stable sort keeps lines with the same period in file order.
            std::stable_sort(curve.points.begin(), curve.points.end(),
                             [](const Point& a, const Point& b) { return a.period < b.period; });
        }
    }
    const Frame frame = frame_for(curves, s.note);
    const PlotOptions& options = s.options;

    std::string body;
    body += "<text class=\"title\" x=\"" + num(plot_left) +
            "\" y=\"30\" font-size=\"16\" font-weight=\"bold\">Response spectra" +
            (options.title.empty() ? "" : ": " + xml_escaped(options.title)) + "</text>\n";
    draw_axes(body, frame);
    // An inner svg whose viewBox equals its own position and size: page coordinates hold inside it
    // unchanged, and whatever falls outside the plot frame is cut off.
    body += "<svg x=\"" + num(plot_left) + "\" y=\"" + num(plot_top) + "\" width=\"" +
            num(plot_width) + "\" height=\"" + num(plot_height) + "\" viewBox=\"" +
            num(plot_left) + " " + num(plot_top) + " " + num(plot_width) + " " +
            num(plot_height) + "\" overflow=\"hidden\">\n";
    bool drawn = false;
    for (const Curve& curve : curves) {
        draw_curve(body, frame, curve, s.summary != nullptr);
        // Code rows do not count here, so a report with nothing but PERIOD codes gets the message
        // as well as its table.
        drawn = drawn || std::any_of(curve.points.begin(), curve.points.end(), [](const Point& p) {
                    return p.has_psa || p.has_psa_ref;
                });
    }
    body += "</svg>\n";
    if (!drawn) {
        body += "<text class=\"empty\" x=\"" + num(plot_left + plot_width / 2) + "\" y=\"" +
                num(plot_top + plot_height / 2) +
                "\" text-anchor=\"middle\" fill=\"#777777\">No spectral values to draw</text>\n";
    }
    double y = 0;
    if (s.summary) {
        y = draw_legend(body, plot_bottom + 76, curves, false, s.summary_text());
    } else {
        y = draw_legend(body, plot_bottom + 76, curves, options.sigma);
        y = draw_codes_table(body, y, curves);
    }
    // Known only once legend and table are laid out, which is why the body is built before the
    // root element. With one group and no codes, y goes 572, 594, 612, and the height is 624.
    double height = y + 12;

    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(page_width) +
           "\" height=\"" + num(height) + "\" viewBox=\"0 0 " + num(page_width) + " " +
           num(height) +
           "\" font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\" font-size=\"13\">\n"
           "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n" +
           body + "</svg>\n";
}

PlotText render_plot(const Report& report, const PlotOptions& options) {
    PlotText plot;
    // The sink writes into plot through a reference, so notes made by add and by finish collect in
    // the order they arise.
    PlotBuilder builder(options, [&](const std::string& text) { plot.notes.push_back(text); });
    for (const ResultLine& line : report.lines) builder.add(line);
    plot.svg = builder.finish();
    return plot;
}

}  // namespace orvika::report

#pragma once
// The response spectra of a report as one SVG document: PSA (solid) and
// PSA_Ref (dashed) against PERIOD on log-log axes, one colour per scenario
// group, a legend naming each group, and a table of the lines whose PERIOD is
// one of the codes -1 and -2, which are not periods and are not drawn.
// A value that cannot stand on a log axis (zero, negative, Inf, NaN or a field
// of asterisks) is left out of its curve, and a note says so. A sigma band
// that reaches more than band_reach_decades past the decades of the curves is
// clipped there, with a note.
//
// The plot holds what it draws: up to summary_group_limit groups, and
// summary_point_limit points and table rows, are drawn one by one. A report
// with more is drawn as a summary: at each period the median and the 16th to
// 84th percentiles of PSA over the groups, and the median of PSA_Ref, from
// counts in bins of 1/100 of a decade (each shown at its bin's middle, within
// 1.2% of the value), periods pooled in bins of 1/200 of a decade; the SVG and
// a note say so.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "report/report_reader.hpp"

namespace orvika::report {

struct PlotOptions {
    std::string title;   // shown above the plot, e.g. the report's file name
    bool sigma = false;  // shade PSA times and divided by exp(Total_Sigma)
};

inline constexpr int band_reach_decades = 3;
inline constexpr std::size_t summary_group_limit = 300;
inline constexpr std::size_t summary_point_limit = 30000;

// Takes the result lines one at a time; each note ("line N: ...") goes to
// `note` as soon as it is known.
class PlotBuilder {
public:
    using NoteSink = std::function<void(const std::string&)>;
    PlotBuilder(PlotOptions options, NoteSink note);
    ~PlotBuilder();
    PlotBuilder(const PlotBuilder&) = delete;
    PlotBuilder& operator=(const PlotBuilder&) = delete;

    void add(const ResultLine& line);
    std::string finish();  // the SVG document

private:
    struct State;
    std::unique_ptr<State> state_;
};

struct PlotText {
    std::string svg;
    std::vector<std::string> notes;  // "line N: ..." for every value left out
};

PlotText render_plot(const Report& report, const PlotOptions& options);

// Text made safe for SVG character data and attribute values.
std::string xml_escaped(std::string_view text);

}  // namespace orvika::report

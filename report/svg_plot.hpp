#pragma once
// The response spectra of a report as one SVG document: PSA (solid) and
// PSA_Ref (dashed) against PERIOD on log-log axes, one colour per scenario
// group, a legend naming each group, and a table of the lines whose PERIOD is
// one of the codes -1 and -2, which are not periods and are not drawn.
// A value that cannot stand on a log axis (zero, negative, Inf, NaN or a field
// of asterisks) is left out of its curve, and a note says so.

#include <string>
#include <vector>

#include "report/report_reader.hpp"

namespace orvika::report {

struct PlotOptions {
    std::string title;   // shown above the plot, e.g. the report's file name
    bool sigma = false;  // shade PSA times and divided by exp(Total_Sigma)
};

struct PlotText {
    std::string svg;
    std::vector<std::string> notes;  // "line N: ..." for every value left out
};

PlotText render_plot(const Report& report, const PlotOptions& options);

// Text made safe for SVG character data and attribute values.
std::string xml_escaped(std::string_view text);

}  // namespace orvika::report

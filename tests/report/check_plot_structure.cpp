// The SVG plot's structure: one solid PSA path and one dashed PSA_Ref path per
// scenario group, axes whose decades cover every drawn value, a legend naming
// each group, the codes -1 and -2 in a table rather than on the axis, and every
// value that a log axis cannot hold left out with a note naming its line.

#include <gtest/gtest.h>

#include "report/svg_plot.hpp"
#include "tests/report/report_fixture.hpp"
#include "tests/report/svg_elements.hpp"

namespace {

using namespace orvika::report;
using namespace orvika::test;

// The period and the inputs that vary come from the caller, while the distances R_JB and R_x stay
// at 1.00, where spectrum_line has 18.50. A line from here and one from spectrum_line therefore
// differ in an input and fall into different groups, even with the same M, R_Rup and V_S30. The
// arguments are plain strings in column order, with PSA_Ref before PSA, so the compiler does not
// notice a swapped pair.
std::string scenario(std::string_view period, std::string_view m, std::string_view r_rup,
                     std::string_view v_s30, std::string_view f_rv, std::string_view f_nm,
                     std::string_view psa_ref, std::string_view psa,
                     std::string_view sigma = "0.6000") {
    return result_line({period, m, r_rup, "1.00", "1.00", v_s30, "0.0", "40.5", f_rv, f_nm, "3.0",
                        "45.00", psa_ref, psa, "-0.0321", "0.3456", "0.5000", sigma});
}

PlotText plot(const std::vector<std::string>& lines, bool sigma = false) {
    return render_plot(read_report(report_text(lines)), PlotOptions{"r.txt", sigma});
}

// Keeps document order, so a comparison with a list also checks the order in which the labels are
// written. Entities such as &amp; come back undecoded.
std::vector<std::string> texts(const std::string& svg, const std::string& css_class) {
    std::vector<std::string> out;
    for (const SvgElement& e : svg_elements(svg, "text", css_class)) out.push_back(e.text);
    return out;
}

// Four groups: a run ends where any input but PERIOD changes, and a scenario
// that comes back after another one starts a group of its own.
const std::vector<std::string> four_groups = {
    scenario("0.010", "6.50", "20.00", "760.0", "1.0", "0.0", "0.2687", "0.2986"),
    scenario("0.100", "6.50", "20.00", "760.0", "1.0", "0.0", "0.3100", "0.3300"),
    scenario("1.000", "6.50", "20.00", "760.0", "1.0", "0.0", "0.0500", "0.0612"),
    scenario("0.010", "7.50", "50.00", "270.0", "0.0", "1.0", "0.1000", "0.1500"),
    scenario("10.000", "7.50", "50.00", "270.0", "0.0", "1.0", "0.0021", "0.0030"),
    scenario("0.200", "5.50", "10.00", "400.0", "0.0", "0.0", "0.2000", "0.2500"),
    scenario("0.300", "5.50", "10.00", "400.0", "0.5", "0.0", "0.2000", "0.2500"),
    scenario("0.500", "6.50", "20.00", "760.0", "1.0", "0.0", "0.1000", "0.1200"),
};

TEST(PlotStructure, OneSolidAndOneDashedPathPerGroup) {
    std::string svg = plot(four_groups).svg;
    auto psa = svg_elements(svg, "path", "psa");
    auto ref = svg_elements(svg, "path", "psa-ref");
    const std::vector<std::size_t> points_per_group = {3, 2, 1, 1, 1};
    // Both counts must hold before the loop indexes the two vectors by group.
    ASSERT_EQ(psa.size(), points_per_group.size());
    ASSERT_EQ(ref.size(), points_per_group.size());
    for (std::size_t g = 0; g < points_per_group.size(); ++g) {
        SCOPED_TRACE(g + 1);
        EXPECT_EQ(psa[g].attr("data-group"), std::to_string(g + 1));
        EXPECT_EQ(ref[g].attr("data-group"), std::to_string(g + 1));
        // attr() gives an empty string for a missing attribute, so the solid path needs has() to
        // show that the attribute is absent. The dashed path must carry a value that is not empty.
        EXPECT_FALSE(psa[g].has("stroke-dasharray"));
        EXPECT_FALSE(ref[g].attr("stroke-dasharray").empty());
        // The shared colour ties the two curves of a group together; the dashes alone tell them
        // apart.
        EXPECT_EQ(psa[g].attr("stroke"), ref[g].attr("stroke"));
        // Groups 3 to 5 hold one point each and must still give a path.
        EXPECT_EQ(path_data(psa[g].attr("d")).points.size(), points_per_group[g]);
        EXPECT_EQ(path_data(ref[g].attr("d")).pieces, 1u);
    }
    EXPECT_NE(psa[0].attr("stroke"), psa[1].attr("stroke"));
}

TEST(PlotStructure, LegendNamesEachGroup) {
    std::string svg = plot(four_groups).svg;
    std::vector<std::string> legend;
    for (const SvgElement& g : svg_elements(svg, "g", "legend")) legend.push_back(g.attr("data-group"));
    EXPECT_EQ(legend, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // F_RV and F_NM of 1.0/0.0 read as reverse, 0.0/1.0 as normal and 0.0/0.0 as strike-slip.
    // Group 4 has 0.5/0.0, which fits none of these, so its label shows both numbers.
    for (const char* label : {
             "1: M 6.50, R_Rup 20.00 km, V_S30 760.0 m/s, reverse",
             "2: M 7.50, R_Rup 50.00 km, V_S30 270.0 m/s, normal",
             "3: M 5.50, R_Rup 10.00 km, V_S30 400.0 m/s, strike-slip",
             "4: M 5.50, R_Rup 10.00 km, V_S30 400.0 m/s, F_RV 0.5, F_NM 0.0",
             "5: M 6.50, R_Rup 20.00 km, V_S30 760.0 m/s, reverse",
         }) {
        // The ">" in front and the closing tag behind pin the label as the whole content of its
        // element; extra words at either end would fail.
        EXPECT_NE(svg.find(std::string(">") + label + "</text>"), std::string::npos) << label;
    }
}

// Reports appended in one file are separate runs: the same scenario in two of
// them is drawn as two curves.
TEST(PlotStructure, AGroupEndsWithItsReport) {
    // The two lines differ in PERIOD and in their results but in no other input, so within one
    // report they would form one group. The second title and heading are all that parts them here.
    std::string text = report_text({spectrum_line("0.100", "0.1000", "0.2000")}) +
                       report_text({spectrum_line("1.000", "0.0500", "0.0600")});
    std::string svg = render_plot(read_report(text), PlotOptions{}).svg;
    EXPECT_EQ(svg_elements(svg, "path", "psa").size(), 2u);
}

// Points sorted by period, whatever order the scenario file used.
TEST(PlotStructure, CurvesRunLeftToRight) {
    std::string svg = plot({scenario("1.000", "6.50", "20.00", "760.0", "1.0", "0.0", "0.1000", "0.1000"),
                            scenario("0.010", "6.50", "20.00", "760.0", "1.0", "0.0", "0.2000", "0.2000"),
                            scenario("0.100", "6.50", "20.00", "760.0", "1.0", "0.0", "0.3000", "0.3000")})
                          .svg;
    auto points = path_data(svg_elements(svg, "path", "psa").at(0).attr("d")).points;
    ASSERT_EQ(points.size(), 3u);
    // Comparing x is enough: in input order the point for 1.000 would come first and lie to the
    // right of the one for 0.010.
    EXPECT_LT(points[0].first, points[1].first);
    EXPECT_LT(points[1].first, points[2].first);
}

// One row of the range test. The decades are the expected label texts, x from left to right and y
// from the lowest value up, and must match in number, order and spelling.
struct RangeCase {
    const char* name;
    std::vector<std::string> lines;
    bool sigma;
    std::vector<std::string> x_decades;
    std::vector<std::string> y_decades;
};

TEST(PlotStructure, DecadesCoverTheDataAndNoMore) {
    // Each end of an axis goes out to the next whole decade, and a value already on one stays
    // there: 0.0021 leads down to 0.001, 0.3300 up to 1, and 0.1000 stays at 0.1. PSA_Ref counts
    // as well as PSA, so 0.1235 and 0.0988 need the decades on both sides of 0.1. A lone period of
    // 0.010 still gets a full decade, up to 0.1. With sigma 1, PSA 0.5 has an upper edge of 0.5 *
    // e, about 1.36, which brings in the 10.
    const std::vector<RangeCase> cases = {
        {"periods 0.01 to 10, values 0.0021 to 0.3300", four_groups, false,
         {"0.01", "0.1", "1", "10"}, {"0.001", "0.01", "0.1", "1"}},
        {"values on whole decades stay inside them",
         {spectrum_line("0.100", "0.1000", "1.0000"), spectrum_line("1.000", "0.1000", "1.0000")},
         false, {"0.1", "1"}, {"0.1", "1"}},
        {"one point gets one decade",
         {spectrum_line("0.200", "0.1235", "0.0988")}, false, {"0.1", "1"}, {"0.01", "0.1", "1"}},
        {"the sigma band widens the range",
         {spectrum_line("0.100", "0.1000", "0.5000", "1.0000"),
          spectrum_line("1.000", "0.1000", "0.5000", "1.0000")},
         true, {"0.1", "1"}, {"0.1", "1", "10"}},
        {"tiny and huge values", {spectrum_line("0.010", "0.0001", "999.9999")}, false,
         {"0.01", "0.1"}, {"0.0001", "0.001", "0.01", "0.1", "1", "10", "100", "1000"}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string svg = plot(c.lines, c.sigma).svg;
        EXPECT_EQ(texts(svg, "decade-x"), c.x_decades);
        EXPECT_EQ(texts(svg, "decade-y"), c.y_decades);
    }
}

// Every drawn coordinate lies inside the plot frame.
TEST(PlotStructure, EveryPointLiesInsideTheFrame) {
    std::vector<std::string> lines = four_groups;
    // This line has the R_JB of spectrum_line and so forms a sixth group. With sigma 2 its band
    // reaches 999.9999 * exp(2), about 7389, so an axis that covered the medians alone would let
    // the band leave the frame.
    lines.push_back(spectrum_line("7.500", "0.0001", "999.9999", "2.0000"));
    std::string svg = plot(lines, true).svg;
    auto frame = svg_elements(svg, "rect", "plot-frame").at(0);
    double x0 = std::stod(frame.attr("x")), y0 = std::stod(frame.attr("y"));
    double x1 = x0 + std::stod(frame.attr("width")), y1 = y0 + std::stod(frame.attr("height"));
    std::size_t checked = 0;
    for (const char* kind : {"psa", "psa-ref", "sigma"}) {
        for (const SvgElement& path : svg_elements(svg, "path", kind)) {
            for (auto [x, y] : path_data(path.attr("d")).points) {
                // The slack of 0.01 lets a point sit on the frame's edge when its printed
                // coordinate is rounded.
                EXPECT_GE(x, x0 - 0.01);
                EXPECT_LE(x, x1 + 0.01);
                EXPECT_GE(y, y0 - 0.01);
                EXPECT_LE(y, y1 + 0.01);
                ++checked;
            }
        }
    }
    // Without this count the loops would pass on a plot with no paths. The nine lines give nine
    // PSA and nine PSA_Ref points, 18 together, so going over 20 also needs points from the sigma
    // bands.
    EXPECT_GT(checked, 20u);
}

TEST(PlotStructure, SigmaBandOnlyWhenAsked) {
    std::vector<std::string> lines = {spectrum_line("0.100", "0.1000", "0.5000", "0.6000"),
                                      spectrum_line("1.000", "0.1000", "0.2000", "0.6000")};
    EXPECT_TRUE(svg_elements(plot(lines, false).svg, "path", "sigma").empty());
    auto band = svg_elements(plot(lines, true).svg, "path", "sigma");
    ASSERT_EQ(band.size(), 1u);
    auto data = path_data(band[0].attr("d"));
    EXPECT_EQ(data.pieces, 1u);
    // Two periods with an upper and a lower edge each make four corners, in a single closed
    // outline.
    ASSERT_EQ(data.points.size(), 4u);
    // Upper edge out, lower edge back: exp(0.6) above and below each median,
    // the same distance on a log axis.
    auto psa = path_data(svg_elements(plot(lines, true).svg, "path", "psa")[0].attr("d")).points;
    // Points 0 and 1 are the upper edge from left to right, 2 and 3 the lower edge from right to
    // left, so 0 and 3 both belong to the first period. There PSA 0.5 has edges near 0.911 and
    // 0.274. SVG's y grows downwards, which is why the upper edge is subtracted from the median.
    EXPECT_NEAR(psa[0].second - data.points[0].second, data.points[3].second - psa[0].second, 0.02);
    EXPECT_EQ(data.points[0].first, data.points[3].first);
}

TEST(PlotStructure, CodesGoToTheTableNotTheAxis) {
    std::string svg = plot({spectrum_line("-1.000", "0.3000", "0.3300"),
                            spectrum_line("0.010", "0.2687", "0.2986"),
                            spectrum_line("-2.000", "12.5000", "30.2000"),
                            spectrum_line("1.000", "0.0500", "0.0612"),
                            scenario("-1.000", "7.00", "5.00", "300.0", "0.0", "0.0", "0.4000", "0.5000")})
                          .svg;
    auto psa = svg_elements(svg, "path", "psa");
    ASSERT_EQ(psa.size(), 1u);  // the second group holds only a code: no curve
    // The codes stand before and between the two real periods, yet the curve keeps both points in
    // one group: a code does not end a scenario.
    EXPECT_EQ(path_data(psa[0].attr("d")).points.size(), 2u);
    // -2's PSA of 30.2 g is not on the plot, so the value axis stops at 1 g.
    EXPECT_EQ(texts(svg, "decade-y").back(), "1");
    std::vector<std::pair<std::string, std::string>> rows;
    for (const SvgElement& row : svg_elements(svg, "g", "code-row"))
        rows.emplace_back(row.attr("data-group"), row.attr("data-line"));
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{
                        {"1", "3"}, {"1", "5"}, {"2", "7"}}));
    // The table repeats numbers with the decimals of the report, so 30.2000 must not be shortened
    // to 30.2.
    EXPECT_NE(svg.find(">30.2000</text>"), std::string::npos);
    EXPECT_NE(svg.find(">-2.000</text>"), std::string::npos);
    // The group that holds just a code has no curve but keeps its legend entry, since the table
    // refers to it by number.
    EXPECT_EQ(svg_elements(svg, "g", "legend").size(), 2u);
}

TEST(PlotStructure, NoCodesNoTable) {
    EXPECT_TRUE(svg_elements(plot(four_groups).svg, "g", "codes").empty());
}

TEST(PlotStructure, ValuesALogAxisCannotHoldAreLeftOutAndNoted) {
    PlotText p = plot({spectrum_line("0.010", "0.2687", "0.2986"),
                       spectrum_line("0.020", "0.2700", "0.0000"),
                       spectrum_line("0.030", "NaN", "0.3100"),
                       spectrum_line("0.050", "0.2900", "-Inf"),
                       spectrum_line("0.075", "*", "*"),
                       spectrum_line("0.000", "0.3000", "0.3000"),
                       spectrum_line("0.100", "-0.1000", "0.3200", "NaN"),
                       spectrum_line("0.150", "Inf", "0.3300")},
                      true);
    auto psa = path_data(svg_elements(p.svg, "path", "psa").at(0).attr("d"));
    auto ref = path_data(svg_elements(p.svg, "path", "psa-ref").at(0).attr("d"));
    // PSA at 0.01 | 0.03 | 0.1, 0.15: broken by the zero, the -Inf and the
    // asterisks; the line with PERIOD 0 is no point at all, so it breaks nothing.
    EXPECT_EQ(psa.points.size(), 4u);
    // A gap starts a new piece only when a good point follows it, and neighbouring bad values,
    // here at 0.05 and 0.075, make one gap.
    EXPECT_EQ(psa.pieces, 3u);
    // PSA_Ref at 0.01, 0.02 and 0.05, broken by the NaN at 0.03.
    EXPECT_EQ(ref.points.size(), 3u);
    // After 0.05 no usable PSA_Ref follows, so the asterisks, the negative value and the Inf add
    // no further piece.
    EXPECT_EQ(ref.pieces, 2u);
    const std::vector<std::string> expected_starts = {
        "line 4: PSA is 0.0000",   "line 5: PSA_Ref is NaN",   "line 6: PSA is -Inf",
        "line 7: PSA is a field of asterisks", "line 7: PSA_Ref is a field of asterisks",
        "line 8: PERIOD is 0.000", "line 9: PSA_Ref is -0.1000", "line 9: Total_Sigma is NaN",
        "line 10: PSA_Ref is Inf",
    };
    // An equal count catches surplus notes and keeps the index below within both lists.
    ASSERT_EQ(p.notes.size(), expected_starts.size());
    for (std::size_t i = 0; i < p.notes.size(); ++i) {
        // rfind with position 0 can match at the very start alone, so this is a prefix test.
        EXPECT_EQ(p.notes[i].rfind(expected_starts[i], 0), 0u) << p.notes[i];
    }
}

TEST(PlotStructure, AnEmptyReportStillGivesAPlot) {
    // Two reports with no result line between them: the reader must accept this, and the plot must
    // cope with having no values to take a range from.
    PlotText p = render_plot(read_report(report_start() + report_start()), PlotOptions{});
    EXPECT_TRUE(svg_elements(p.svg, "path", "psa").empty());
    EXPECT_EQ(texts(p.svg, "empty"), std::vector<std::string>{"No spectral values to draw"});
    // With no period to go by, the x axis falls back to a fixed range with four decade labels.
    EXPECT_EQ(texts(p.svg, "decade-x").size(), 4u);
    EXPECT_TRUE(p.notes.empty());
}

TEST(PlotStructure, TitleIsEscaped) {
    PlotText p = render_plot(read_report(report_start()), PlotOptions{"a&b<\"c\">.txt", false});
    // The element text is returned as written, so the entities are expected here in their escaped
    // form.
    EXPECT_EQ(texts(p.svg, "title"),
              std::vector<std::string>{"Response spectra: a&amp;b&lt;&quot;c&quot;&gt;.txt"});
}

TEST(PlotStructure, ElementsAreBalanced) {
    std::string svg = plot(four_groups, true).svg;
    // Counts a plain substring, so "<g" also matches any other tag that begins with g. Drawing
    // such a tag would upset the comparison with "</g>" even in well-formed output.
    auto count = [&](const std::string& s) {
        std::size_t n = 0;
        for (std::size_t at = svg.find(s); at != std::string::npos; at = svg.find(s, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_EQ(count("<g"), count("</g>"));
    EXPECT_EQ(count("<svg"), count("</svg>"));
    EXPECT_EQ(count("<text"), count("</text>"));
}

}  // namespace

// orvika-report's memory does not grow with the report: csv streams (a
// report of 100 MB needs a few MB), plot keeps what it draws and draws a
// report of many scenario groups as a summary, /dev/zero as the report ends
// with a message, and the note on asterisks names a bounded number of lines.

#include <sys/resource.h>

#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "report/csv_writer.hpp"
#include "report/svg_plot.hpp"
#include "tests/report/report_fixture.hpp"
#include "tests/report/run_report_binary.hpp"
#include "tests/report/svg_elements.hpp"
#include "tests/support/sanitizers.hpp"

namespace {

using namespace orvika::report;
using namespace orvika::test;

// A report of `groups` scenarios (M from 5.00 up) at three periods each,
// group g's PSA g/10000 at every period.
std::string many_groups(std::size_t groups) {
    std::string text = report_start();
    for (std::size_t g = 1; g <= groups; ++g) {
        char m[8], psa[16];
        std::snprintf(m, sizeof m, "%.2f", 5.0 + 0.01 * static_cast<double>(g % 400));
        std::snprintf(psa, sizeof psa, "%.4f", static_cast<double>(g) / 10000.0);
        // R_Rup tells apart groups that share a magnitude.
        char r[16];
        std::snprintf(r, sizeof r, "%.2f", 1.0 + static_cast<double>(g / 400));
        for (const char* period : {"0.100", "1.000", "3.000"}) {
            text += result_line({period, m, r, "1.00", "1.00", "760.0", "0.0", "40.5", "1.0", "0.0", "3.0",
                                 "45.00", psa, psa, "-0.0321", "0.3456", "0.5000", "0.6000"}) +
                    "\r\n";
        }
    }
    return text;
}

// The largest resident size of any child this test has waited for, in bytes.
long peak_child_bytes() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss * 1024L;
}

TEST(StreamLargeReports, CsvAndPlotMemoryStaysFarBelowTheReportsSize) {
    ORVIKA_NEED_REPORT_BINARY();
    if (under_sanitizer) GTEST_SKIP() << "a sanitizer's shadow memory is no measure of the tool's own";
    ScratchDir dir;
    {
        // Written to a file and let go: a forked child starts with the
        // test's pages, which its peak would count.
        const std::string report = many_groups(270000);  // 810,000 lines, 103 MB
        ASSERT_GT(report.size(), 100'000'000u);
        write_file(dir.path / "r.txt", report);
    }
    const long bound = 40L << 20;
    for (std::string command : {"csv", "plot"}) {
        SCOPED_TRACE(command);
        ChildSetup setup;
        setup.program = report_binary().string();
        setup.args = {command, "r.txt", "-o", "/dev/null"};
        setup.cwd = dir.path.string();
        const ChildResult r = run_child(setup, 120.0);
        EXPECT_TRUE(r.exited && r.status == 0) << r.err;
        EXPECT_LT(peak_child_bytes(), bound);
    }
}

TEST(StreamLargeReports, DevZeroAsTheReportEndsWithAMessage) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    for (std::string command : {"csv", "plot"}) {
        SCOPED_TRACE(command);
        RunResult r = run_report(dir, {command, "/dev/zero", "-o", "out"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "orvika-report: /dev/zero: line 1: no line end in the first 1048576 characters; "
                         "no line of a report has more than 130\n");
        EXPECT_EQ(dir.entries(), std::vector<std::string>{});
        EXPECT_LT(peak_child_bytes(), 40L << 20);
    }
}

// Up to the limit every group is a curve; one more and the plot is a summary.
TEST(StreamLargeReports, PastTheGroupLimitThePlotIsASummary) {
    PlotText plot = render_plot(read_report(many_groups(summary_group_limit)), PlotOptions{"r.txt", true});
    EXPECT_EQ(svg_elements(plot.svg, "path", "psa").size(), summary_group_limit);
    EXPECT_EQ(svg_elements(plot.svg, "path", "sigma").size(), summary_group_limit);
    EXPECT_TRUE(plot.notes.empty());

    plot = render_plot(read_report(many_groups(summary_group_limit + 1)), PlotOptions{"r.txt", true});
    const auto psa = svg_elements(plot.svg, "path", "psa");
    ASSERT_EQ(psa.size(), 1u);
    EXPECT_EQ(psa[0].attr("data-group"), "summary");
    EXPECT_EQ(path_data(psa[0].attr("d")).points.size(), 3u);
    EXPECT_EQ(svg_elements(plot.svg, "path", "psa-ref").size(), 1u);
    EXPECT_EQ(svg_elements(plot.svg, "path", "spread").size(), 1u);
    EXPECT_TRUE(svg_elements(plot.svg, "path", "sigma").empty());
    const auto legend = svg_elements(plot.svg, "text", "summary-note");
    ASSERT_EQ(legend.size(), 1u);
    EXPECT_EQ(legend[0].text, "Summary of 301 scenario groups: the median of PSA (solid) and of PSA_Ref "
                              "(dashed) at each period");
    ASSERT_EQ(plot.notes.size(), 1u);
    EXPECT_EQ(plot.notes[0], "the report holds 301 scenario groups; more than 300 groups or 30000 points are "
                             "drawn as a summary: the median and the 16th to 84th percentiles of PSA and the "
                             "median of PSA_Ref at each period, each within 1.2%; a summary has no sigma bands");
}

// One group of more points than the limit is a summary of one group, so named.
TEST(StreamLargeReports, ASummaryOfOneGroupSaysGroupOnce) {
    std::string text = report_start();
    for (std::size_t i = 0; i <= summary_point_limit; ++i) {
        text += result_line({"0.100", "6.00", "10.00", "8.00", "5.00", "760.0", "0.0", "40.5", "1.0", "0.0", "3.0",
                             "45.00", "0.2000", "0.2500", "-0.0321", "0.3456", "0.5000", "0.6000"}) +
                "\r\n";
    }
    const PlotText plot = render_plot(read_report(text), PlotOptions{"r.txt", false});
    const auto legend = svg_elements(plot.svg, "text", "summary-note");
    ASSERT_EQ(legend.size(), 1u);
    EXPECT_EQ(legend[0].text, "Summary of 1 scenario group: the median of PSA (solid) and of PSA_Ref (dashed) at "
                              "each period");
    ASSERT_EQ(plot.notes.size(), 1u);
    EXPECT_EQ(plot.notes[0].substr(0, 50), "the report holds 1 scenario group; more than 300 g");
}

// The vertical position of a value on the plot's log axis, from where two of
// its decade labels stand (each 4 below its grid line, to sit centred on it).
double y_of(const std::string& svg, double value) {
    const auto labels = svg_elements(svg, "text", "decade-y");
    const double k0 = std::log10(std::stod(labels.front().text)), k1 = std::log10(std::stod(labels.back().text));
    const double y0 = std::stod(labels.front().attr("y")), y1 = std::stod(labels.back().attr("y"));
    return y0 + (std::log10(value) - k0) / (k1 - k0) * (y1 - y0) - 4;
}

// Groups 1..1001 with PSA g/10000: the median is 0.0501, the 16th percentile
// the 161st value, 0.0161, the 84th the 841st, 0.0841; each drawn within 1.2%.
TEST(StreamLargeReports, TheSummaryDrawsTheMedianAndPercentiles) {
    const std::string svg = render_plot(read_report(many_groups(1001)), PlotOptions{}).svg;
    const auto median = path_data(svg_elements(svg, "path", "psa").at(0).attr("d")).points;
    const auto spread = path_data(svg_elements(svg, "path", "spread").at(0).attr("d")).points;
    ASSERT_EQ(median.size(), 3u);
    ASSERT_EQ(spread.size(), 6u);  // the upper edge out, the lower one back
    // 1.2% is 0.005 of a decade; the plot's decade is tens of pixels.
    const double tolerance = std::abs(y_of(svg, 1.0) - y_of(svg, 10.0)) * 0.0052 + 0.01;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(median[i].second, y_of(svg, 0.0501), tolerance) << i;
        EXPECT_NEAR(spread[i].second, y_of(svg, 0.0841), tolerance) << i;
        EXPECT_NEAR(spread[5 - i].second, y_of(svg, 0.0161), tolerance) << i;
    }
}

TEST(StreamLargeReports, TheAsteriskNoteNamesAtMostAHundredLines) {
    AsteriskTally tally;
    ResultLine line;
    line.fields[col_psa].kind = FieldKind::asterisks;
    line.fields[col_m].kind = FieldKind::asterisks;
    for (std::size_t n = 3; n < 3 + 150; ++n) {
        line.line_number = n;
        tally.add(line);
    }
    std::string expected = "300 fields were filled with asterisks in the report (a value too wide for its "
                           "field) and became an empty cell; lines 3";
    for (std::size_t n = 4; n < 103; ++n) expected += ", " + std::to_string(n);
    EXPECT_EQ(asterisk_note(tally), expected + " and 50 more");
}

}  // namespace

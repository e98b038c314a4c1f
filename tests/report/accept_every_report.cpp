// orvika-report takes every report the program writes and ends with status
// 0 or 2, never a crash: a Total_Sigma so large that exp overflows (a weight
// of F_VS 6e6 gives 854.8854) shades a band clipped to the plot, with a note;
// Inf, -Inf, NaN, -NaN and asterisks in any field, and sigmas up to the
// widest the field holds, give a plot and a CSV.

#include <gtest/gtest.h>

#include "report/csv_writer.hpp"
#include "report/svg_plot.hpp"
#include "tests/report/report_fixture.hpp"
#include "tests/report/run_report_binary.hpp"
#include "tests/report/svg_elements.hpp"
#include "tests/support/run_orvika.hpp"

namespace {

using namespace orvika::report;
using namespace orvika::test;

struct Box {
    double x0, y0, x1, y1;
};

Box plot_frame(const std::string& svg) {
    const SvgElement frame = svg_elements(svg, "rect", "plot-frame").at(0);
    const double x = std::stod(frame.attr("x")), y = std::stod(frame.attr("y"));
    return {x, y, x + std::stod(frame.attr("width")), y + std::stod(frame.attr("height"))};
}

// Every point of every drawn path; false if one lies outside the frame.
bool drawn_inside(const std::string& svg, std::size_t& points) {
    const Box box = plot_frame(svg);
    points = 0;
    for (const char* kind : {"psa", "psa-ref", "sigma", "spread"}) {
        for (const SvgElement& path : svg_elements(svg, "path", kind)) {
            for (auto [x, y] : path_data(path.attr("d")).points) {
                ++points;
                if (x < box.x0 - 0.01 || x > box.x1 + 0.01 || y < box.y0 - 0.01 || y > box.y1 + 0.01) return false;
            }
        }
    }
    return true;
}

TEST(AcceptEveryReport, TheProgramsReportWithASigmaPastExpsRangeIsPlotted) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    write_file(dir.path / "s.txt", "h\n0.2 7 0 0 2 90 760 6e6 -999 10 8 5\n1 7 0 0 2 90 760 6e6 -999 10 8 5\n");
    const RunOutput run = run_orvika(dir.path, "s.txt\nr.txt\nq\n");
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::string report = read_file(dir.path / "r.txt");
    ASSERT_NE(report.find("854.8854854.8854\r\n"), std::string::npos) << report;

    RunResult r = run_report(dir, {"plot", "r.txt", "--sigma"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("orvika-report: r.txt: line 3: Total_Sigma is 854.8854: the sigma band reaches "
                         "more than 3 decades past the curves' values; clipped to the plot there\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("line 4: Total_Sigma is"), std::string::npos) << r.err;
    std::size_t points = 0;
    EXPECT_TRUE(drawn_inside(r.out, points));
    EXPECT_EQ(svg_elements(r.out, "path", "sigma").size(), 1u);
    // The value axis: the curves' decade and three more either way.
    std::vector<std::string> decades;
    for (const SvgElement& e : svg_elements(r.out, "text", "decade-y")) decades.push_back(e.text);
    EXPECT_EQ(decades, (std::vector<std::string>{"0.0001", "0.001", "0.01", "0.1", "1", "10", "100", "1000"}))
        << r.out;

    r = run_report(dir, {"csv", "r.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
}

// Each special text in each of the 18 fields, and the sigmas at and past the
// end of exp's range.
TEST(AcceptEveryReport, SpecialValuesInAnyFieldGiveAPlotAndACsv) {
    std::vector<std::string> lines;
    for (std::size_t column = 0; column < column_count; ++column) {
        for (std::string_view special : {"Inf", "-Inf", "NaN", "-NaN", "*"}) {
            std::array<std::string_view, column_count> fields{
                "0.200", "6.50", "20.00", "18.50", "18.50", "760.0", "0.0", "40.5", "1.0",
                "0.0",   "3.0",  "45.00", "0.1235", "0.0988", "-0.0321", "0.3456", "0.5000", "0.6000"};
            fields[column] = special;
            lines.push_back(result_line(fields));
        }
    }
    for (std::string_view sigma : {"709.7800", "709.7900", "999.9999", "0.0000", "-99.9999"}) {
        lines.push_back(spectrum_line("0.500", "0.0001", "999.9999", sigma));
        lines.push_back(spectrum_line("1.000", "999.9999", "0.0001", sigma));
    }
    const Report report = read_report(report_text(lines));
    for (bool sigma : {false, true}) {
        SCOPED_TRACE(sigma);
        const PlotText plot = render_plot(report, PlotOptions{"r.txt", sigma});
        std::size_t points = 0;
        EXPECT_TRUE(drawn_inside(plot.svg, points));
        EXPECT_GT(points, 10u);
        EXPECT_FALSE(plot.notes.empty());
    }
    EXPECT_EQ(write_csv(report).asterisk_lines.size(), column_count);
}

}  // namespace

/*
 * Carries one run from arguments to exit status: parse the command line, read the report file,
 * parse it, render, write. Each step that reports a failure puts a note on standard error and ends
 * the run with status 2. The output is built whole in memory before the writing starts, so a
 * malformed report is found before the output path is touched.
 */
#include "report/run_tool.hpp"

#include <cstdio>
#include <string>

#include "report/command_line.hpp"
#include "report/csv_writer.hpp"
#include "report/output_file.hpp"
#include "report/report_reader.hpp"
#include "report/svg_plot.hpp"

namespace orvika::report {
namespace {

constexpr int status_failure = 2;

// Notes go to standard error, which keeps standard output free for the rendered result.
void note(const std::string& text) { std::fprintf(stderr, "orvika-report: %s\n", text.c_str()); }

std::string base_name(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string asterisk_note(const CsvText& csv) {
    std::string text = std::to_string(csv.asterisk_fields) +
                       (csv.asterisk_fields == 1 ? " field was" : " fields were") +
                       " filled with asterisks in the report (a value too wide for its field) "
                       "and became an empty cell; line";
    text += csv.asterisk_lines.size() == 1 ? " " : "s ";
    for (std::size_t i = 0; i < csv.asterisk_lines.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(csv.asterisk_lines[i]);
    }
    return text;
}

// Renders the output, with its notes on standard error.
std::string render(const Invocation& invocation, const Report& report) {
    if (invocation.command == Command::csv) {
        CsvText csv = write_csv(report);
        if (csv.asterisk_fields > 0) note(asterisk_note(csv));
        // Returning a member does not move by itself; std::move saves copying the whole text.
        return std::move(csv.text);
    }
    PlotText plot = render_plot(report, PlotOptions{base_name(invocation.report_path),
                                                    invocation.sigma});
    for (const std::string& text : plot.notes) note(invocation.report_path + ": " + text);
    return std::move(plot.svg);
}

}  // namespace

int run_tool(const std::vector<std::string_view>& arguments) {
    Invocation invocation;
    std::string error;
    if (!parse_command_line(arguments, invocation, error)) {
        note(error);
        std::fwrite(usage_text.data(), 1, usage_text.size(), stderr);
        return status_failure;
    }
    if (invocation.command == Command::help) {
        std::fwrite(usage_text.data(), 1, usage_text.size(), stdout);
        return 0;
    }
    std::string text;
    if (!read_file_whole(invocation.report_path, text, error)) {
        note(error);
        return status_failure;
    }
    Report report;
    try {
        report = read_report(text);
    } catch (const ReportError& e) {
        // what() already names the line, so just the path is added.
        note(invocation.report_path + ": " + e.what());
        return status_failure;
    }
    std::string output = render(invocation, report);
    // error is reused here: both writers return an empty string on success. An empty output_path
    // selects standard output.
    error = invocation.output_path.empty() ? write_standard_output(output)
                                           : write_file_whole(invocation.output_path, output);
    if (!error.empty()) {
        note(error);
        return status_failure;
    }
    return 0;
}

}  // namespace orvika::report

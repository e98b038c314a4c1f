/*
 * Carries out one run from argument list to exit status. run_tool parses the arguments, answers
 * help on standard output, and otherwise gives run the output object; run opens the report, then
 * the output, and lets the reader feed result lines one by one to the CSV rows or to the plot.
 * Both writers commit the output as their last step, so a report error or a failed write in the
 * middle leaves by another path, with a note and status 2. ReportError and InputError are caught
 * in run, memory failures in run_tool.
 */
#include "report/run_tool.hpp"

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "report/command_line.hpp"
#include "report/csv_writer.hpp"
#include "report/report_reader.hpp"
#include "report/svg_plot.hpp"
#include "tool_io/input_file.hpp"
#include "tool_io/output_file.hpp"
#include "tool_io/standard_descriptors.hpp"

namespace orvika::report {
namespace {

constexpr int status_failure = 2;
// A threshold, not a cap: a chunk is written once it has reached this size, so it can exceed it by
// part of a row.
constexpr std::size_t csv_chunk = 65536;

void note(const std::string& text) { std::fprintf(stderr, "orvika-report: %s\n", text.c_str()); }

std::string base_name(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Lets ReportReader pull bytes from an open file. It holds a reference, so the InputFile must
// outlive it.
struct FileSource final : ByteSource {
    explicit FileSource(tool_io::InputFile& f) : file(f) {}
    long read(char* into, std::size_t most, std::string& error) override {
        return file.read(into, most, error);
    }
    tool_io::InputFile& file;
};

// A failure of the output itself ends the run at once: true when it did.
bool failed(const std::string& error, const tool_io::OutputFile& output) {
    // An empty error string means success throughout these calls.
    if (error.empty()) return false;
    note(error + output.left_behind());
    return true;
}

// The rows go out as they are made: memory stays that of a line and a chunk.
int write_csv_rows(ReportReader& reader, tool_io::OutputFile& output) {
    AsteriskTally tally;
    std::string chunk = csv_header();
    ResultLine line;
    while (reader.next(line)) {
        append_csv_row(chunk, line);
        tally.add(line);
        if (chunk.size() >= csv_chunk) {
            if (failed(output.write(chunk), output)) return status_failure;
            chunk.clear();
        }
    }
    // Writes what is left below the threshold; for a report without result lines that is the
    // header alone.
    if (failed(output.write(chunk), output)) return status_failure;
    if (tally.fields > 0) note(asterisk_note(tally));
    return failed(output.commit(), output) ? status_failure : 0;
}

int write_plot(const Invocation& invocation, ReportReader& reader, tool_io::OutputFile& output) {
    const std::string& path = invocation.report_path;
    PlotBuilder plot(PlotOptions{base_name(path), invocation.sigma},
                     [&](const std::string& text) { note(path + ": " + text); });
    ResultLine line;
    while (reader.next(line)) plot.add(line);
    // The whole SVG is built in memory here, and the notes finish makes come out before anything
    // is written.
    if (failed(output.write(plot.finish()), output)) return status_failure;
    return failed(output.commit(), output) ? status_failure : 0;
}

int run(const Invocation& invocation, tool_io::OutputFile& output) {
    tool_io::InputFile input;
    std::string error = input.open(invocation.report_path);
    if (error.empty()) {
        const tool_io::FileIdentity inputs[] = {input.identity()};
        // Reached only when the report opened, so an unreadable report never gets as far as the
        // output.
        error = output.open(invocation.output_path, inputs);
    }
    if (!error.empty()) {
        note(error);
        return status_failure;
    }
    FileSource source(input);
    ReportReader reader(source);
    try {
        return invocation.command == Command::csv ? write_csv_rows(reader, output)
                                                  : write_plot(invocation, reader, output);
    } catch (const ReportError& e) {
        note(invocation.report_path + ": " + e.what() + output.left_behind());
    } catch (const InputError& e) {
        note(e.what() + output.left_behind());
    }
    return status_failure;
}

}  // namespace

int run_tool(const std::vector<std::string_view>& arguments) {
    tool_io::reserve_standard_descriptors();
    Invocation invocation;
    std::string error;
    if (!parse_command_line(arguments, invocation, error)) {
        note(error);
        std::fwrite(usage_text.data(), 1, usage_text.size(), stderr);
        return status_failure;
    }
    if (invocation.command == Command::help) {
        std::fwrite(usage_text.data(), 1, usage_text.size(), stdout);
        // Standard output is buffered, so a failed write may show only at this flush.
        return std::fflush(stdout) == 0 ? 0 : status_failure;
    }
    // Declared out here so that a failure's message can say what it left.
    tool_io::OutputFile output;
    try {
        return run(invocation, output);
    } catch (const std::bad_alloc&) {
        note(invocation.report_path + ": not enough memory" + output.left_behind());
    } catch (const std::length_error&) {
        // A string or vector asked to grow past its maximum size throws this instead of bad_alloc.
        note(invocation.report_path + ": not enough memory" + output.left_behind());
    }
    return status_failure;
}

}  // namespace orvika::report

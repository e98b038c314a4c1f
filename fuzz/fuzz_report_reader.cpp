// The report tool's reader over arbitrary bytes, then its CSV and its plot
// (with and without sigma bands) of whatever it reads. Checked besides the
// sanitizers:
// - the bytes read whole and read in pieces of any size (the file reader's
//   case, a line cut anywhere) give the same lines, or the same refusal;
// - a refusal names a line of the input (1-based, at most one past the last);
// - the CSV has a row per result line;
// - the plot is a whole SVG document, and every note names a line of it or
//   is the summary's.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "report/csv_writer.hpp"
#include "report/report_reader.hpp"
#include "report/svg_plot.hpp"

namespace {

using namespace orvika::report;

void check(bool holds) {
    if (!holds) std::abort();
}

// The text handed over `piece` bytes at a time.
struct Pieces final : ByteSource {
    Pieces(std::string_view t, std::size_t p) : text(t), piece(p) {}
    long read(char* into, std::size_t most, std::string&) override {
        std::size_t n = std::min({most, piece, text.size()});
        text.copy(into, n);
        text.remove_prefix(n);
        return static_cast<long>(n);
    }
    std::string_view text;
    std::size_t piece;
};

struct Outcome {
    std::vector<std::string> rows;  // each line's CSV row
    std::string error;
    std::size_t error_line = 0;
    std::size_t reports = 0;
    bool operator==(const Outcome&) const = default;
};

template <typename Reader>
Outcome read_all(Reader& reader, Report* report) {
    Outcome outcome;
    ResultLine line;
    try {
        while (reader.next(line)) {
            std::string row;
            append_csv_row(row, line);
            outcome.rows.push_back(row);
            if (report != nullptr) report->lines.push_back(line);
        }
    } catch (const ReportError& e) {
        outcome.error = e.what();
        outcome.error_line = e.line_number;
    }
    outcome.reports = reader.report_count();
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Report report;
    ReportReader whole(text);
    const Outcome first = read_all(whole, &report);
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{131}, std::size_t{4096}}) {
        Pieces source(text, piece);
        ReportReader reader(source);
        check(read_all(reader, nullptr) == first);
    }
    if (!first.error.empty()) {
        std::size_t lines = 0;
        for (char c : text) lines += c == '\n';
        check(first.error_line >= 1 && first.error_line <= lines + 1);
        check(first.error.rfind("line " + std::to_string(first.error_line) + ": ", 0) == 0);
        return 0;
    }
    report.report_count = first.reports;
    check(write_csv(report).text == csv_header() + [&] {
        std::string rows;
        for (const std::string& row : first.rows) rows += row;
        return rows;
    }());
    for (bool sigma : {false, true}) {
        const PlotText plot = render_plot(report, PlotOptions{"fuzz", sigma});
        check(plot.svg.rfind("<?xml", 0) == 0);
        check(plot.svg.size() >= 7 && plot.svg.compare(plot.svg.size() - 7, 7, "</svg>\n") == 0);
        for (const std::string& note : plot.notes) {
            check(note.rfind("line ", 0) == 0 || note.rfind("the report holds ", 0) == 0);
        }
    }
    return 0;
}

/*
 * Reads report text strictly, one result line per call of ReportReader::next, and throws
 * ReportError with the line number at the first departure from the format. Bytes come from a text
 * in memory or in chunks from a ByteSource; next_line joins the chunks into lines, and next checks
 * each line end and steps through title, heading and result lines, where a further title may start
 * another report. A result line is cut at the offsets in result_columns, and read_field sorts each
 * piece into a kind and a value. read_report collects everything into one Report.
 */
#include "report/report_reader.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

namespace orvika::report {
namespace {

std::string line_prefix(std::size_t line_number) {
    return "line " + std::to_string(line_number) + ": ";
}

// Strips blanks only, so a tab or a CR stays in the text; a field of blanks becomes empty.
std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The writer right-justifies a number: blanks, an optional minus, whole digits
// (possibly none in a narrow field), the point and exactly `decimals` digits.
bool is_fixed_point(std::string_view raw, std::size_t decimals) {
    // For "  -1.250" with 3 decimals, i stands at 5 once past the point, and 8 - 5 = 3 characters
    // remain, all digits, so it passes. "1.25" fails the count, and "1.250 " fails because the
    // trailing blank counts as a decimal.
    std::size_t i = 0;
    while (i < raw.size() && raw[i] == ' ') ++i;
    if (i < raw.size() && raw[i] == '-') ++i;
    while (i < raw.size() && is_digit(raw[i])) ++i;
    if (i == raw.size() || raw[i] != '.') return false;
    ++i;
    if (raw.size() - i != decimals) return false;
    return std::all_of(raw.begin() + static_cast<std::ptrdiff_t>(i), raw.end(), is_digit);
}

// Inf and NaN stand at the left of their field with blanks after them.
bool is_special(std::string_view raw, std::string_view word) {
    // A field shorter than the word gives a shorter substr and fails here, which keeps the
    // iterator offset below within the field.
    if (raw.substr(0, word.size()) != word) return false;
    return std::all_of(raw.begin() + static_cast<std::ptrdiff_t>(word.size()), raw.end(),
                       [](char c) { return c == ' '; });
}

// Quotes a field for an error message with bytes outside printable ASCII as hex, so a CR (13)
// appears as \x0d: 13 >> 4 is 0 and 13 & 15 is 13, the digit d.
std::string shown(std::string_view raw) {
    std::string out = "\"";
    for (char c : raw) {
        // Where char is signed, a byte of 128 or more would be negative and index outside the hex
        // table; the cast prevents that.
        auto u = static_cast<unsigned char>(c);
        if (u < 32 || u >= 127) {
            static constexpr char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

ResultLine read_result_line(std::string_view line, std::size_t line_number,
                            std::size_t report_number) {
    // The width is checked before any cutting, since the offsets in result_columns hold only for a
    // line of exactly this length; their last field ends at result_line_width.
    if (line.size() != result_line_width) {
        throw ReportError(line_number,
                          line_prefix(line_number) + "a result line has " +
                              std::to_string(result_line_width) + " characters, this one has " +
                              std::to_string(line.size()));
    }
    ResultLine result;
    result.line_number = line_number;
    result.report_number = report_number;
    for (std::size_t i = 0; i < column_count; ++i) {
        const Column& column = result_columns[i];
        result.fields[i] = read_field(line.substr(column.first, column.width), column, line_number);
    }
    return result;
}

}  // namespace

Field read_field(std::string_view raw, const Column& column, std::size_t line_number) {
    Field field;
    field.text = std::string(trim(raw));
    constexpr double inf = std::numeric_limits<double>::infinity();
    // all_of is true on an empty range, so without the first test an empty field would pass for
    // asterisks.
    if (!raw.empty() && std::all_of(raw.begin(), raw.end(), [](char c) { return c == '*'; })) {
        field.kind = FieldKind::asterisks;
        // The digits are lost, so the value is NaN just as for a NaN field; only the kind tells
        // the two apart.
        field.value = std::numeric_limits<double>::quiet_NaN();
    } else if (is_special(raw, "Inf") || is_special(raw, "-Inf")) {
        field.kind = FieldKind::infinity;
        field.value = raw.front() == '-' ? -inf : inf;
    } else if (is_special(raw, "NaN") || is_special(raw, "-NaN")) {
        field.kind = FieldKind::not_a_number;
        field.value = std::numeric_limits<double>::quiet_NaN();
    } else if (is_fixed_point(raw, column.decimals)) {
        field.kind = FieldKind::number;
        const char* first = field.text.data();
        const char* last = first + field.text.size();
        // from_chars skips no leading blanks, hence the trimmed text, and it reads a point as the
        // decimal mark whatever the locale. Requiring end == last rejects a number read only in
        // part.
        auto [end, ec] = std::from_chars(first, last, field.value);
        // A field can have the right shape and still hold no number: with 0 decimals a lone "."
        // passes is_fixed_point but has no digit to read.
        if (ec != std::errc{} || end != last) {
            throw ReportError(line_number, line_prefix(line_number) + "cannot read " +
                                               std::string(column.name) + " " + shown(raw));
        }
    } else {
        throw ReportError(
            line_number,
            line_prefix(line_number) + std::string(column.name) + " (columns " +
                std::to_string(column.first + 1) + "-" +
                std::to_string(column.first + column.width) + ") holds " + shown(raw) +
                ", which is neither a number with " + std::to_string(column.decimals) +
                " decimals, nor Inf, -Inf, NaN, nor a field of asterisks");
    }
    return field;
}

namespace {

// Enough of a line to judge it: the longest line of a report and its CR.
constexpr std::size_t kept_characters = heading_line_width + 1;
constexpr std::size_t read_size = 65536;

}  // namespace

// The reader keeps a view, not a copy, so the text must outlive it.
ReportReader::ReportReader(std::string_view text) : text_(text) {}

// Only the address is kept, so the source must outlive the reader; nothing is read until the first
// call of next.
ReportReader::ReportReader(ByteSource& source) : source_(&source) {}

bool ReportReader::refill() {
    if (source_ == nullptr) return false;
    // This reuses the memory text_ points into, so refill may run only once text_ is used up;
    // line_ holds its own copy of the characters and survives.
    buffer_.resize(read_size);
    std::string error;
    const long n = source_->read(buffer_.data(), buffer_.size(), error);
    // A failed read throws InputError, apart from the ReportError of a malformed report; a count
    // of 0 means the end of the input.
    if (n < 0) throw InputError(error);
    text_ = std::string_view(buffer_.data(), static_cast<std::size_t>(n));
    return n > 0;
}

// The next line into line_ (its first characters), length_ and last_; false
// at the end of the file before any character of a line.
bool ReportReader::next_line() {
    line_.clear();
    length_ = 0;
    for (;;) {
        if (text_.empty() && !refill()) {
            // Nothing read since the last line feed means a proper end; anything read means a line
            // that was never finished.
            if (length_ == 0) return false;
            throw ReportError(line_number_, line_prefix(line_number_) +
                                                "the last line has no line end; "
                                                "the file looks cut short");
        }
        const std::size_t end = text_.find('\n');
        const std::string_view part = text_.substr(0, end);
        if (line_.size() < kept_characters) line_.append(part.substr(0, kept_characters - line_.size()));
        // An empty part leaves last_ alone: when a chunk ends in CR and the next starts with the
        // line feed, the CR is still remembered.
        if (!part.empty()) last_ = part.back();
        length_ += part.size();
        if (end != std::string_view::npos) {
            text_.remove_prefix(end + 1);
            return true;
        }
        text_ = {};
        // Reached only when a chunk runs out with no line feed, so input without line ends is
        // given up early instead of being read to its end.
        if (length_ > longest_line_read) {
            throw ReportError(line_number_, line_prefix(line_number_) + "no line end in the first " +
                                                std::to_string(longest_line_read) +
                                                " characters; no line of a report has more than " +
                                                std::to_string(heading_line_width));
        }
    }
}

bool ReportReader::next(ResultLine& result) {
    if (ended_) return false;
    for (;;) {
        // Counted before reading, so that errors thrown inside next_line name the line being read;
        // taken back below when there was no such line.
        ++line_number_;
        if (!next_line()) {
            --line_number_;
            // Set before the checks that throw, so a later call returns false instead of reading
            // again.
            ended_ = true;
            if (line_number_ == 0) {
                throw ReportError(1, "line 1: the file is empty; a report starts with its title line");
            }
            if (expect_ == Expect::heading) {
                throw ReportError(line_number_ + 1, line_prefix(line_number_ + 1) +
                                                        "the file ends after a title line; "
                                                        "the heading line is missing");
            }
            return false;
        }
        // The length test matters because next_line does not reset last_: on an empty line it
        // still holds the CR of the line before.
        if (length_ == 0 || last_ != '\r') {
            throw ReportError(line_number_, line_prefix(line_number_) +
                                                "the line ends with a bare line feed; "
                                                "report lines end with CR LF");
        }
        // Without its CR; a line longer than kept_characters is only its start,
        // and length_ tells it apart from a line that is exactly that start.
        const std::size_t width = length_ - 1;
        std::string_view line(line_);
        if (line.size() > width) line = line.substr(0, width);
        const bool whole = line.size() == width;

        // A title here opens a further report in the same file; it is tested before the switch,
        // where it would be refused for its width as a result line.
        if (expect_ == Expect::result_or_title && whole && line == report_title) {
            expect_ = Expect::heading;
            continue;
        }
        switch (expect_) {
        case Expect::title:
            if (!whole || line != report_title) {
                throw ReportError(line_number_, line_prefix(line_number_) +
                                                    "expected the report title \"" +
                                                    std::string(report_title) + "\", found " +
                                                    shown(line.substr(0, 40)) +
                                                    (width > 40 ? "..." : ""));
            }
            expect_ = Expect::heading;
            // Leaves the switch only; the loop goes on to the next line until a result line
            // returns.
            break;
        case Expect::heading:
            if (!whole || line != report_heading) {
                throw ReportError(line_number_,
                                  line_prefix(line_number_) + "expected the " +
                                      std::to_string(heading_line_width) +
                                      "-character heading line after the title");
            }
            // Counted at the heading, not the title, so the lines that follow carry the number of
            // a report whose opening was complete.
            ++report_count_;
            expect_ = Expect::result_or_title;
            break;
        case Expect::result_or_title:
            if (width != result_line_width) {
                throw ReportError(line_number_,
                                  line_prefix(line_number_) + "a result line has " +
                                      std::to_string(result_line_width) +
                                      " characters, this one has " + std::to_string(width));
            }
            result = read_result_line(line, line_number_, report_count_);
            return true;
        }
    }
}

// Lines of all reports go into one list in file order, told apart by report_number. An error
// anywhere throws out of here, so no partial Report is returned.
Report read_report(std::string_view text) {
    Report report;
    ReportReader reader(text);
    ResultLine line;
    while (reader.next(line)) report.lines.push_back(line);
    // Taken after the loop, as the count grows while next reads.
    report.report_count = reader.report_count();
    return report;
}

}  // namespace orvika::report

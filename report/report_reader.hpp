#pragma once
// Reads a report file: one or more reports one after another, each a title
// line, the heading line and any number of result lines, every line ended by
// CR LF. Anything else is a ReportError naming the 1-based line. The reader
// takes one line at a time and keeps at most a line's worth of it (a longer
// line is wrong whatever its end), so its memory does not grow with the file.

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_columns.hpp"

namespace orvika::report {

enum class FieldKind {
    number,        // a fixed-point number; value holds it
    infinity,      // "Inf" or "-Inf" at the left of the field
    not_a_number,  // "NaN" or "-NaN"
    asterisks,     // the number did not fit its field: its value is lost
};

struct Field {
    std::string text;  // the field as it stands, blanks trimmed
    FieldKind kind = FieldKind::number;
    double value = 0.0;
};

struct ResultLine {
    std::size_t line_number = 0;    // 1-based line of the file
    std::size_t report_number = 0;  // 1-based: which report of the file it belongs to
    std::array<Field, column_count> fields;
};

struct Report {
    std::size_t report_count = 0;
    std::vector<ResultLine> lines;
};

struct ReportError : std::runtime_error {
    ReportError(std::size_t line, const std::string& what)
        : std::runtime_error(what), line_number(line) {}
    std::size_t line_number;
};

// A file that cannot be read: the message names it and why.
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A line with no line end within this many characters is refused then and
// there: no report line comes near it, and /dev/zero has no line end at all.
inline constexpr std::size_t longest_line_read = std::size_t{1} << 20;

// Where the bytes of a report come from when it is not in memory.
class ByteSource {
public:
    // Up to `most` bytes into `into`: their count, 0 at the end, or -1 with
    // `error` saying what went wrong.
    virtual long read(char* into, std::size_t most, std::string& error) = 0;

protected:
    ~ByteSource() = default;
};

class ReportReader {
public:
    explicit ReportReader(std::string_view text);
    explicit ReportReader(ByteSource& source);

    // The next result line into `line`: false once the file has ended where a
    // report may end. Throws ReportError, or InputError from the file.
    bool next(ResultLine& line);

    // The reports begun so far (a title and a heading each).
    std::size_t report_count() const { return report_count_; }

private:
    enum class Expect { title, heading, result_or_title };
    bool next_line();
    bool refill();

    ByteSource* source_ = nullptr;
    std::string_view text_;     // what is read and not yet taken
    std::string buffer_;        // what text_ views, for a file
    std::string line_;          // the current line's first characters
    std::size_t length_ = 0;    // its whole length, its CR included
    char last_ = 0;             // its last character before the line feed
    std::size_t line_number_ = 0;
    std::size_t report_count_ = 0;
    Expect expect_ = Expect::title;
    bool ended_ = false;
};

// Throws ReportError on the first line that no orvika report would hold.
Report read_report(std::string_view text);

// One field of a result line, checked against its column; throws ReportError.
Field read_field(std::string_view raw, const Column& column, std::size_t line_number);

}  // namespace orvika::report

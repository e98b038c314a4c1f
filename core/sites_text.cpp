// A sites file's text: a header naming the columns, or the headerless two or
// three numbers a line that orvika-sites has always read.

#include <orvika/sites.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <orvika/decimal_number.hpp>
#include "textio/number_conversion.hpp"

namespace orvika {
namespace {

// A carriage return counts as a blank, so one left inside a line ends a field instead of joining
// it.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool separator(char c) { return blank(c) || c == ','; }

// The next line of `text` without its line end (LF or CR LF) and comment;
// `text` moves on.
std::string_view next_line(std::string_view& text) {
    // Without a line feed, end is npos: the line is all that remains and text becomes empty, which
    // ends the callers' loops. A line feed at the very end of the text adds no further line.
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // The carriage return goes before the comment is cut, while it is still the last character.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line.substr(0, line.find('#'));
}

// A spreadsheet's "CSV UTF-8" starts with the byte order mark, which is no
// part of the first line's text.
std::string_view without_byte_order_mark(std::string_view text) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    // A text shorter than the mark gives a shorter substr, which compares unequal and is returned
    // whole.
    return text.substr(0, mark.size()) == mark ? text.substr(mark.size()) : text;
}

// True for a line that held only a comment too, since next_line has cut it. A line with just a
// comma is not empty.
bool empty_line(std::string_view line) {
    for (char c : line) {
        if (!blank(c)) return false;
    }
    return true;
}

bool read_double(std::string_view token, double& value) {
    return read_decimal(token, value) == DecimalRead::ok;
}

// As the program reads a scenario value, finite.
bool read_value(std::string_view token, float& value) {
    // An empty field is refused before the conversion, whatever convert_number would make of it.
    return !token.empty() && convert_number(token, value).status == NumberResult::Status::ok &&
           std::isfinite(value);
}

// The fields of a line: a comma (blanks around it allowed) or a run of blanks
// ends a field; two commas in a row hold an empty field between them.
std::vector<std::string_view> split_fields(std::string_view line) {
    // For example, "1 , 2" gives two fields and "1,,2" gives three, the middle one empty. A comma
    // at the start gives an empty first field.
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size() && blank(line[at])) ++at;
    while (at < line.size()) {
        std::size_t end = at;
        while (end < line.size() && !separator(line[end])) ++end;
        fields.push_back(line.substr(at, end - at));
        at = end;
        while (at < line.size() && blank(line[at])) ++at;
        // Takes one comma at a time, so that a second one finds an empty field on the next turn.
        if (at < line.size() && line[at] == ',') {
            ++at;
            while (at < line.size() && blank(line[at])) ++at;
            // A comma that ends the line has an empty field after it, which the loop would not
            // reach: "1,2," gives three fields.
            if (at == line.size()) fields.emplace_back();
        }
    }
    return fields;
}

// The order must match column_names, as column_named casts a name's index to a Column. read_header
// also counts on the four positions being 0 to 3.
enum class Column : std::uint8_t { east, north, lon, lat, V_S30, F_VS, Z1 };
constexpr std::array<std::string_view, 7> column_names{"east", "north", "lon", "lat", "V_S30", "F_VS", "Z1"};

std::optional<Column> column_named(std::string_view name) {
    for (std::size_t k = 0; k < column_names.size(); ++k) {
        if (column_names[k] == name) return static_cast<Column>(k);
    }
    return std::nullopt;
}

// A result with an error and no sites. Lines and columns count from 1; a 0 means that the error
// belongs to no single one.
SitesRead failure(std::string error, std::size_t line, std::size_t column) {
    SitesRead read;
    read.error = std::move(error);
    read.line = line;
    read.column = column;
    return read;
}

std::string place(std::size_t line, std::size_t column, std::string_view name) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + " (" + std::string(name) + ")";
}

// The header's columns, or the failure that names the wrong one.
SitesRead read_header(const std::vector<std::string_view>& fields, std::size_t line, std::vector<Column>& columns) {
    std::array<bool, column_names.size()> seen{};
    for (std::size_t k = 0; k < fields.size(); ++k) {
        // Names must match exactly, capitals included: "v_s30" is refused.
        const std::optional<Column> c = column_named(fields[k]);
        if (!c) {
            return failure("line " + std::to_string(line) + ", column " + std::to_string(k + 1) + ": '" +
                               std::string(fields[k]) + "' is not a column of a sites file (east, north or lon, "
                               "lat; V_S30, F_VS, Z1)",
                           line, k + 1);
        }
        if (seen[static_cast<std::size_t>(*c)]) {
            return failure(place(line, k + 1, fields[k]) + ": the column is named twice", line, k + 1);
        }
        seen[static_cast<std::size_t>(*c)] = true;
        columns.push_back(*c);
    }
    // Indices 0 to 3 are east, north, lon and lat. One full pair must be there with nothing of the
    // other, so "east, north, lon" fails as "east, lat" does. A header without V_S30 passes here;
    // sites_problem is what reports that.
    const bool local = seen[0] && seen[1], geographic = seen[2] && seen[3];
    const bool any_local = seen[0] || seen[1], any_geographic = seen[2] || seen[3];
    if (!(local && !any_geographic) && !(geographic && !any_local)) {
        return failure("line " + std::to_string(line) + ": the header names the positions as east and north, "
                       "or as lon and lat",
                       line, 0);
    }
    return {};
}

// Any column other than V_S30 and F_VS gives Z1, so the caller must have dealt with the positions
// first.
std::vector<float>& value_column(Sites& sites, Column c) {
    if (c == Column::V_S30) return sites.V_S30;
    if (c == Column::F_VS) return sites.F_VS;
    return sites.Z1;
}

// Here text begins after the header, and header_line is the header's own number, from which the
// count of lines goes on.
SitesRead read_with_header(std::string_view text, std::string_view header, std::size_t header_line) {
    std::vector<Column> columns;
    const std::vector<std::string_view> names = split_fields(header);
    if (SitesRead bad = read_header(names, header_line, columns); !bad.ok()) return bad;
    SitesRead read;
    Sites& sites = read.sites;
    // Looking for lon is enough, because read_header lets through only a complete pair of one
    // kind.
    sites.positions = std::find(columns.begin(), columns.end(), Column::lon) != columns.end()
                          ? SitePositions::lon_lat
                          : SitePositions::east_north;
    std::size_t number = header_line;
    while (!text.empty()) {
        const std::string_view line = next_line(text);
        ++number;
        if (empty_line(line)) continue;
        const std::vector<std::string_view> fields = split_fields(line);
        if (fields.size() != columns.size()) {
            // The column reported is the first one missing or the first one too many: where the
            // header names 3, a line of 2 fields gives column 3 and a line of 5 gives column 4.
            return failure("line " + std::to_string(number) + ": " + std::to_string(fields.size()) +
                               " fields where the header names " + std::to_string(columns.size()) + ": '" +
                               std::string(line) + "'",
                           number, fields.size() < columns.size() ? fields.size() + 1 : columns.size() + 1);
        }
        // One entry for each site, so lines[i] is the line that site i came from. Empty and
        // comment lines add none but still count in number.
        read.lines.push_back(number);
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const Column c = columns[k];
            bool ok = false;
            if (c == Column::east || c == Column::north || c == Column::lon || c == Column::lat) {
                double v = 0.0;
                ok = read_double(fields[k], v);
                // East and lon go to x, north and lat to y, so the header may name the columns in
                // any order.
                if (ok) (c == Column::east || c == Column::lon ? sites.x : sites.y).push_back(v);
            } else {
                float v = 0.0f;
                ok = read_value(fields[k], v);
                if (ok) value_column(sites, c).push_back(v);
            }
            if (!ok) {
                // Values already stored from this line are dropped with read, so columns of
                // unequal length never get out.
                return failure(place(number, k + 1, column_names[static_cast<std::size_t>(c)]) + ": '" +
                                   std::string(fields[k]) + "' is not a finite number",
                               number, k + 1);
            }
        }
    }
    if (sites.size() == 0) return failure("no sites in the file", 0, 0);
    return read;
}

// The next number of `line` from `at`, past separators.
bool next_number(std::string_view line, std::size_t& at, double& value) {
    while (at < line.size() && separator(line[at])) ++at;
    std::size_t end = at;
    while (end < line.size() && !separator(line[end])) ++end;
    // On a failure, at stays at the start of the refused field. Unlike split_fields, this walk
    // passes over several commas as one separator, so "1,,2" holds two numbers.
    if (!read_double(line.substr(at, end - at), value)) return false;
    at = end;
    return true;
}

// The same walk as next_number, but the field is converted as a scenario value, directly to float.
bool next_velocity(std::string_view line, std::size_t& at, float& value) {
    while (at < line.size() && separator(line[at])) ++at;
    std::size_t end = at;
    while (end < line.size() && !separator(line[end])) ++end;
    if (!read_value(line.substr(at, end - at), value)) return false;
    at = end;
    return true;
}

SitesRead read_headerless(std::string_view text, SitePositions positions) {
    SitesRead read;
    Sites& sites = read.sites;
    sites.positions = positions;
    // The first site settles the count and later lines must agree: after "10 20 760", a line "30
    // 40" is refused.
    int columns = 0;  // 2 or 3, from the first site
    std::size_t number = 0;
    while (!text.empty()) {
        const std::string_view line = next_line(text);
        ++number;
        if (empty_line(line)) continue;
        std::size_t at = 0;
        double a = 0.0, b = 0.0;
        float v = 0.0f;
        std::size_t bad = 0;  // the field that is wrong; 0 for the count
        // The comma expression notes which field failed and gives false, so the reads after it are
        // skipped and bad keeps the first failure.
        bool ok = next_number(line, at, a) || (bad = 1, false);
        ok = ok && (next_number(line, at, b) || (bad = 2, false));
        // Looks ahead without moving at: if only separators follow the second number the line has
        // 2 columns, otherwise it is taken to have 3.
        std::size_t rest = at;
        while (rest < line.size() && separator(line[rest])) ++rest;
        const int here = rest == line.size() ? 2 : 3;
        if (ok && here == 3) ok = next_velocity(line, at, v) || (bad = 3, false);
        while (ok && at < line.size() && separator(line[at])) ++at;
        if (columns == 0) columns = here;
        // A fourth number leaves at short of the line's end, so "1 2 3 4" is refused here although
        // its first three numbers were read.
        if (!ok || at != line.size() || here != columns) {
            if (ok) bad = 0;
            return failure("line " + std::to_string(number) + ": not " + (columns == 3 ? "three" : "two") +
                               " finite numbers" + (columns == 3 ? " (east, north, V_S30)" : "") + ": '" +
                               std::string(line) + "'",
                           number, bad);
        }
        sites.x.push_back(a);
        sites.y.push_back(b);
        read.lines.push_back(number);
        // With two columns V_S30 stays empty, and sites_problem gives no_V_S30 until the caller
        // supplies it.
        if (columns == 3) sites.V_S30.push_back(v);
    }
    if (sites.size() == 0) return failure("no sites in the file", 0, 0);
    return read;
}

// A header starts with a letter or an underscore; a number never does but
// for inf and nan, which are refused as positions anyway.
bool header_line(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && separator(line[at])) ++at;
    if (at == line.size()) return false;
    const char c = line[at];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The first line over longest_sites_line characters, or a success.
SitesRead line_lengths(std::string_view text) {
    // Measures the raw text, so comments and carriage returns count towards the length.
    std::size_t number = 1;
    for (std::size_t start = 0; start < text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end - start > longest_sites_line) {
            return failure("line " + std::to_string(number) + ": longer than " +
                               std::to_string(longest_sites_line) + " characters",
                           number, 0);
        }
        // After a last line without a line feed, start passes the text's size, which ends the
        // loop.
        start = end + 1;
    }
    return {};
}

}  // namespace

SitesRead read_sites(std::string_view text, SitePositions headerless) {
    // The mark has to go first, or the first line would start with it and header_line would not
    // see the header's letter.
    text = without_byte_order_mark(text);
    if (SitesRead bad = line_lengths(text); !bad.ok()) return bad;
    std::string_view rest = text;
    std::size_t number = 0;
    while (!rest.empty()) {
        const std::string_view line = next_line(rest);
        ++number;
        if (empty_line(line)) continue;
        // The first line that is not empty decides the form. With a header, reading goes on after
        // it and the headerless argument is not used, since the names tell the kind of positions.
        if (header_line(line)) return read_with_header(rest, line, number);
        break;
    }
    // Starts again from the whole text, so the line just looked at is read as a site and the
    // numbers count from 1. A text without any content comes here too and fails for having no
    // sites.
    return read_headerless(text, headerless);
}

SitesProblem sites_problem(const Sites& sites) noexcept {
    const std::size_t n = sites.size();
    if (n == 0) return SitesProblem::no_sites;
    if (sites.y.size() != n) return SitesProblem::unequal_positions;
    if (sites.V_S30.empty()) return SitesProblem::no_V_S30;
    for (const std::vector<float>* column : {&sites.V_S30, &sites.F_VS, &sites.Z1}) {
        // A column may be empty, hold one value or hold one for each site: with 5 sites, sizes 0,
        // 1 and 5 pass and 3 does not. An empty V_S30 has already been refused above.
        if (column->size() > 1 && column->size() != n) return SitesProblem::value_count;
    }
    return SitesProblem::none;
}

std::string_view sites_problem_text(SitesProblem problem) noexcept {
    switch (problem) {
        case SitesProblem::none: return {};
        case SitesProblem::no_sites: return "no sites";
        case SitesProblem::unequal_positions: return "the two positions have different numbers of sites";
        case SitesProblem::no_V_S30: return "no V_S30 for the sites";
        case SitesProblem::value_count: return "V_S30, F_VS and Z1 each hold one value or one a site";
    }
    // Reached only for a value that is none of the enumerators.
    return {};
}

}  // namespace orvika

/*
 * Reads text with one site per line into parallel vectors, two or three numbers to a line.
 * parse_site_list cuts the text into lines and passes a position along each, which next_number and
 * next_velocity move past what they have read. The first site line fixes the number of columns for
 * the rest. Reading stops at the first bad line, with the sites before it still in the vectors.
 */
#include "sites/site_list.hpp"

#include <charconv>
#include <cmath>

#include <orvika/number_text.hpp>

namespace orvika::sites {
namespace {

bool separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// The next number of `line` from `at`, past separators.
bool next_number(std::string_view line, std::size_t& at, double& value) {
    while (at < line.size() && separator(line[at])) ++at;
    // from_chars takes no leading plus sign, so it is stepped over here.
    if (at < line.size() && line[at] == '+') ++at;
    const char* begin = line.data() + at;
    const auto [end, ec] = std::from_chars(begin, line.data() + line.size(), value);
    if (ec != std::errc{} || !std::isfinite(value)) return false;
    at += static_cast<std::size_t>(end - begin);
    // A number has to end at a separator or at the end of the line: "3km" is refused, not read as
    // 3.
    return at == line.size() || separator(line[at]);
}

// A V_S30 from `at`, past separators, as the program reads a value.
bool next_velocity(std::string_view line, std::size_t& at, float& value) {
    while (at < line.size() && separator(line[at])) ++at;
    std::size_t end = at;
    while (end < line.size() && !separator(line[end])) ++end;
    if (end == at || convert_number(line.substr(at, end - at), value).status != NumberResult::Status::ok ||
        !std::isfinite(value)) {
        return false;
    }
    at = end;
    return true;
}

}  // namespace

bool parse_site_list(std::string_view text, std::vector<double>& x, std::vector<double>& y,
                     std::vector<float>& V_S30, std::string& error,
                     std::vector<std::size_t>* lines) {
    int columns = 0;  // 2 or 3, from the first site
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blank and comment lines count too, so the number matches what an editor shows.
        ++number;
        line = line.substr(0, line.find('#'));
        std::size_t at = 0;
        while (at < line.size() && separator(line[at])) ++at;
        if (at == line.size()) continue;
        double a = 0.0, b = 0.0;
        float v = 0.0f;
        bool ok = next_number(line, at, a) && next_number(line, at, b);
        std::size_t rest = at;
        while (rest < line.size() && separator(line[rest])) ++rest;
        // Anything left after two numbers makes this a three-column line; a fourth number is then
        // caught by at != line.size() below.
        const int here = rest == line.size() ? 2 : 3;
        if (ok && here == 3) ok = next_velocity(line, at, v);
        while (ok && at < line.size() && separator(line[at])) ++at;
        if (columns == 0) columns = here;
        if (!ok || at != line.size() || here != columns) {
            error = "line " + std::to_string(number) + ": not " + (columns == 3 ? "three" : "two") +
                    " finite numbers" + (columns == 3 ? " (east, north, V_S30)" : "") + ": '" + std::string(line) + "'";
            return false;
        }
        x.push_back(a);
        y.push_back(b);
        if (lines != nullptr) lines->push_back(number);
        if (columns == 3) V_S30.push_back(v);
    }
    // Text of nothing but blanks and comments also ends here.
    if (x.empty()) error = "no sites in the file";
    return !x.empty();
}

}  // namespace orvika::sites

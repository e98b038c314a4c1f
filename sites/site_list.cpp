#include "sites/site_list.hpp"

#include <charconv>
#include <cmath>

namespace orvika::sites {
namespace {

bool separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// The next number of `line` from `at`, past separators.
bool next_number(std::string_view line, std::size_t& at, double& value) {
    while (at < line.size() && separator(line[at])) ++at;
    if (at < line.size() && line[at] == '+') ++at;
    const char* begin = line.data() + at;
    const auto [end, ec] = std::from_chars(begin, line.data() + line.size(), value);
    if (ec != std::errc{} || !std::isfinite(value)) return false;
    at += static_cast<std::size_t>(end - begin);
    return at == line.size() || separator(line[at]);
}

}  // namespace

bool parse_site_list(std::string_view text, std::vector<double>& x, std::vector<double>& y,
                     std::string& error) {
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        line = line.substr(0, line.find('#'));
        std::size_t at = 0;
        while (at < line.size() && separator(line[at])) ++at;
        if (at == line.size()) continue;
        double a = 0.0, b = 0.0;
        const bool two = next_number(line, at, a) && next_number(line, at, b);
        while (two && at < line.size() && separator(line[at])) ++at;
        if (!two || at != line.size()) {
            error = "line " + std::to_string(number) + ": not two finite numbers: '" + std::string(line) + "'";
            return false;
        }
        x.push_back(a);
        y.push_back(b);
    }
    if (x.empty()) error = "no sites in the file";
    return !x.empty();
}

}  // namespace orvika::sites

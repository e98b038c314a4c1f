/*
 * Turns the argument list into a Request, or into a message that says why it cannot. Each option's
 * text is cut and converted as the loop in parse_command_line meets it; what depends on several
 * options together is checked after the loop, since they may come in any order. Axes stay as
 * bounds and a count until axis_values expands them.
 */
#include "sites/command_line.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include <orvika/decimal_number.hpp>
#include <orvika/number_text.hpp>

namespace orvika::sites {
namespace {

// The model's spectral periods, without the two code rows.
constexpr std::array<float, 22> spectral_periods{0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.075f, 0.1f, 0.15f,
                                                 0.2f,  0.25f, 0.3f,  0.4f,  0.5f,  0.75f,  1.0f, 1.5f,
                                                 2.0f,  3.0f,  4.0f,  5.0f,  7.5f,  10.0f};

// Empty parts are kept: "1,,2" gives "1", "" and "2", and text without the separator, even empty
// text, gives one part. The views point into the storage behind text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

std::optional<float> scenario_value(std::string_view text) {
    float value = 0.0f;
    if (text.empty() || convert_number(text, value).status != NumberResult::Status::ok ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> real(std::string_view text) {
    double value = 0.0;
    if (read_decimal(text, value) != DecimalRead::ok) return std::nullopt;
    return value;
}

// r is assigned only once all seven numbers are read, so a failure leaves it as it was. Whether
// they describe a usable rupture is checked later, by rupture_problem in run_request.
bool parse_rupture(std::string_view text, Rupture& r, std::string& error) {
    const std::vector<std::string_view> parts = split(text, ',');
    if (parts.size() != 7) {
        error = "--rupture needs 7 comma-separated numbers: EAST,NORTH,STRIKE,DIP,Z_TOR,LENGTH,WIDTH";
        return false;
    }
    const auto east = real(parts[0]), north = real(parts[1]), strike = real(parts[2]);
    const auto DIP = scenario_value(parts[3]), Z_TOR = scenario_value(parts[4]);
    const auto length = real(parts[5]), width = real(parts[6]);
    if (!east || !north || !strike || !DIP || !Z_TOR || !length || !width) {
        error = "--rupture: '" + std::string(text) + "' holds something that is not a finite number";
        return false;
    }
    r = Rupture{*east, *north, *strike, *DIP, *Z_TOR, *length, *width};
    return true;
}

bool parse_axis(std::string_view name, std::string_view text, Axis& axis, std::string& error) {
    const std::vector<std::string_view> parts = split(text, ':');
    long count = 0;
    const auto from = parts.size() == 3 ? real(parts[0]) : std::nullopt;
    const auto to = parts.size() == 3 ? real(parts[1]) : std::nullopt;
    // The count must be used up to its last character: "5x" stops at the x and is refused. Too
    // many digits for a long are all passed over but leave count at 0, so count < 1 below refuses
    // them, as it does "-3".
    const bool counted = parts.size() == 3 &&
                         std::from_chars(parts[2].data(), parts[2].data() + parts[2].size(), count).ptr ==
                             parts[2].data() + parts[2].size() &&
                         !parts[2].empty();
    if (!from || !to || !counted || count < 1) {
        error = std::string(name) + " needs FROM:TO:COUNT, two numbers and a count of 1 or more";
        return false;
    }
    axis = {*from, *to, count};
    return true;
}

// Order and repeats are kept: "1,0.5,1" gives three periods, and so three records for each site.
bool parse_periods(std::string_view text, std::vector<float>& periods, std::string& error) {
    if (text == "all") {
        periods.assign(spectral_periods.begin(), spectral_periods.end());
        return true;
    }
    for (std::string_view part : split(text, ',')) {
        const auto period = scenario_value(part);
        if (!period) {
            error = "--periods: '" + std::string(part) + "' is not a number";
            return false;
        }
        periods.push_back(*period);
    }
    return true;
}

}  // namespace

// count must be 1 or more, as parse_axis ensures; a negative one would turn into a huge size. A
// count too large for memory throws here, and run_sites catches it.
std::vector<double> axis_values(const Axis& axis) {
    std::vector<double> values(static_cast<std::size_t>(axis.count));
    grid_axis(axis.from, axis.to, values);
    return values;
}

// error must be empty on entry, since the final result is error.empty(). After a failure request
// may be partly filled and is not to be used.
bool parse_command_line(const std::vector<std::string_view>& arguments, Request& request,
                        std::string& error) {
    request = Request{};
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        request.help = true;
        return true;
    }
    // Each option once; the scenario's values by their names.
    struct Value {
        std::string_view option;
        float* target;
        bool given = false;
    };
    // The targets point into request, so a value goes straight to its field and the reset above
    // has to come first. The order of the table decides which missing option is named first.
    std::array<Value, 6> values{{{"--M", &request.scenario.M},
                                 {"--F_RV", &request.scenario.F_RV},
                                 {"--F_NM", &request.scenario.F_NM},
                                 {"--V_S30", &request.V_S30},
                                 {"--F_VS", &request.scenario.F_VS},
                                 {"--Z1", &request.scenario.Z1}}};
    bool have_rupture = false, have_east = false, have_north = false, have_periods = false,
         have_output = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view option = arguments[i];
        if (option == "--geographic") {
            request.geographic = true;
            continue;
        }
        if (i + 1 == arguments.size()) {
            error = option.starts_with("-") ? std::string(option) + " needs a value"
                                            : "unexpected argument '" + std::string(option) + "'";
            return false;
        }
        // The next argument is the value whatever it starts with, which lets negative numbers such
        // as --east -5:5:11 through.
        const std::string_view text = arguments[++i];
        // Sets the flag and tells whether it was clear before. On a repeat the error is set and
        // the && at each use keeps the second value from being stored.
        const auto once = [&](bool& given) {
            if (given) error = std::string(option) + " given twice";
            return !std::exchange(given, true);
        };
        bool ok = true;
        if (option == "--rupture") {
            ok = once(have_rupture) && parse_rupture(text, request.rupture, error);
        } else if (option == "--east") {
            ok = once(have_east) && parse_axis(option, text, request.east, error);
        } else if (option == "--north") {
            ok = once(have_north) && parse_axis(option, text, request.north, error);
        } else if (option == "--sites") {
            // The path itself serves as the flag: an empty one is refused, so a path that is not
            // empty means --sites came before.
            bool given = !request.sites_path.empty();
            ok = once(given) && !text.empty();
            if (ok) request.sites_path = std::string(text);
            if (text.empty()) error = "--sites needs a file name";
        } else if (option == "--periods") {
            ok = once(have_periods) && parse_periods(text, request.periods, error);
        } else if (option == "-o") {
            ok = once(have_output) && !text.empty();
            if (ok) request.output_path = std::string(text);
            if (text.empty()) error = "-o needs a file name";
        } else {
            Value* value = nullptr;
            for (Value& v : values) value = v.option == option ? &v : value;
            if (value == nullptr) {
                error = "unknown option '" + std::string(option) + "'";
                return false;
            }
            const auto number = scenario_value(text);
            ok = once(value->given) && number.has_value();
            if (ok) *value->target = *number;
            else if (!number) error = std::string(option) + ": '" + std::string(text) + "' is not a finite number";
        }
        if (!ok) return false;
    }
    // One axis is enough to mean a grid, so that a lone --east gets the message about needing both
    // and not the one about no sites.
    request.grid = have_east || have_north;
    if (!have_rupture) error = "no --rupture given";
    else if (request.grid && !request.sites_path.empty()) error = "give a grid (--east, --north) or --sites, not both";
    else if (request.grid && !(have_east && have_north)) error = "a grid needs both --east and --north";
    else if (!request.grid && request.sites_path.empty()) error = "no sites: give --east and --north, or --sites";
    else if (!have_periods) error = "no --periods given";
    // The loop runs even after an error, as it also sets the given flags; error.empty() keeps the
    // first message. With --sites, a missing --V_S30 passes here and given_once decides on it
    // later.
    for (const Value& v : values) {
        if (v.option == "--V_S30") request.V_S30_given = v.given;
        if (v.option == "--F_VS") request.F_VS_given = v.given;
        if (v.option == "--Z1") request.Z1_given = v.given;
        // A sites file may hold each site's V_S30, F_VS and Z1; that is
        // settled when it is read.
        const bool optional =
            v.option == "--Z1" || ((v.option == "--V_S30" || v.option == "--F_VS") && !request.grid);
        if (error.empty() && !v.given && !optional) error = "no " + std::string(v.option) + " given";
    }
    return error.empty();
}

}  // namespace orvika::sites

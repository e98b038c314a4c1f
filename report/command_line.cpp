/*
 * Turns the tool's arguments into an Invocation, or into a one-line error and false. The first
 * argument picks the command, and that choice decides which options the loop accepts after it.
 * Options and the report name may come in any order. On failure the invocation may be partly
 * filled, so callers should use it only after true.
 */
#include "report/command_line.hpp"

namespace orvika::report {

bool parse_command_line(const std::vector<std::string_view>& arguments, Invocation& invocation,
                        std::string& error) {
    invocation = Invocation{};
    if (arguments.empty()) {
        error = "no command given";
        return false;
    }
    std::string_view command = arguments[0];
    if (command == "-h" || command == "--help") {
        invocation.command = Command::help;
        if (arguments.size() == 1) return true;
        error = "--help takes nothing after it";
        return false;
    }
    if (command == "plot") {
        invocation.command = Command::plot;
    } else if (command == "csv") {
        invocation.command = Command::csv;
    } else {
        error = "unknown command '" + std::string(command) + "'";
        return false;
    }
    bool have_output = false;
    bool have_report = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string_view arg = arguments[i];
        if (arg == "-o") {
            // The repeat is tested first, so a second -o is reported as such even when no name
            // follows it. The next argument is taken whatever it looks like: "-o -x" names a file
            // "-x".
            if (have_output || i + 1 == arguments.size() || arguments[i + 1].empty()) {
                error = have_output ? "-o given twice" : "-o needs a file name";
                return false;
            }
            invocation.output_path = std::string(arguments[++i]);
            have_output = true;
        } else if (arg == "--sigma" && invocation.command == Command::plot) {
            // Only plot gets here; after csv, --sigma falls through to the unknown option error.
            // Giving it twice is harmless.
            invocation.sigma = true;
        } else if (arg.size() > 1 && arg.front() == '-') {
            // A lone "-" has size 1 and so counts as a report name, not an option.
            error = "unknown option '" + std::string(arg) + "' for " + std::string(command);
            return false;
        } else if (have_report) {
            error = "more than one report named";
            return false;
        } else {
            invocation.report_path = std::string(arg);
            have_report = true;
        }
    }
    // An empty argument sets have_report but leaves the path empty, so both are tested.
    if (!have_report || invocation.report_path.empty()) {
        error = "no report named";
        return false;
    }
    return true;
}

}  // namespace orvika::report

#pragma once
// The command line of orvika-report:
//   orvika-report plot REPORT [-o FILE.svg] [--sigma]
//   orvika-report csv REPORT [-o FILE.csv]
//   orvika-report --help

#include <string>
#include <string_view>
#include <vector>

namespace orvika::report {

enum class Command { plot, csv, help };

struct Invocation {
    Command command = Command::help;
    std::string report_path;
    std::string output_path;  // empty: standard output
    bool sigma = false;
};

inline constexpr std::string_view usage_text =
    "usage: orvika-report plot REPORT [-o FILE.svg] [--sigma]\n"
    "       orvika-report csv REPORT [-o FILE.csv]\n"
    "\n"
    "  plot     draw the response spectra of an orvika report as SVG\n"
    "  csv      write the report's result lines as CSV\n"
    "  -o FILE  write to FILE instead of standard output\n"
    "  --sigma  shade PSA times and divided by exp(Total_Sigma)\n";

// False with `error` set on a usage error. `arguments` excludes the program name.
bool parse_command_line(const std::vector<std::string_view>& arguments, Invocation& invocation,
                        std::string& error);

}  // namespace orvika::report

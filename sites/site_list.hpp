#pragma once
// A sites file: one site per line, two numbers separated by blanks, tabs or a
// comma; empty lines and the rest of a line from '#' are skipped.

#include <string>
#include <string_view>
#include <vector>

namespace orvika::sites {

// False with `error` naming the first bad line.
bool parse_site_list(std::string_view text, std::vector<double>& x, std::vector<double>& y,
                     std::string& error);

}  // namespace orvika::sites

#pragma once
// A sites file: one site per line, two numbers separated by blanks, tabs or a
// comma, or three, the third the site's V_S30 (read as the program reads a
// scenario value); every line the same count. Empty lines and the rest of a
// line from '#' are skipped.

#include <string>
#include <string_view>
#include <vector>

namespace orvika::sites {

// False with `error` naming the first bad line. `lines`, when given, gets
// each site's 1-based line of the file.
bool parse_site_list(std::string_view text, std::vector<double>& x, std::vector<double>& y,
                     std::vector<float>& V_S30, std::string& error,
                     std::vector<std::size_t>* lines = nullptr);

}  // namespace orvika::sites

#pragma once
// The whole orvika-sites run: the command line, the sites, the records, their
// check by the record step and by the program's reader, the file. Returns the
// exit status: 0 on success, 2 on a usage error, a rupture or scenario the
// program would not take, a sites file that cannot be read, or an output that
// cannot be written; on any failure no output file is left behind.

#include <string_view>
#include <vector>

namespace orvika::sites {

int run_sites(const std::vector<std::string_view>& arguments);

}  // namespace orvika::sites

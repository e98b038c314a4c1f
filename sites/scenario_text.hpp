#pragma once
// The scenario file orvika-sites writes: a first line naming the columns,
// then for each site (in order) one record per period (in order): the 12
// values in file order, blank-separated, each the shortest decimal that the
// program's reader reads back as the record's float, then the site's own
// coordinates, which the reader drops with the rest of the line.

#include <span>
#include <string>
#include <vector>

#include <orvika/record.hpp>

namespace orvika::sites {

struct SiteRecords {
    std::vector<double> x, y;             // the sites as given: east, north or lon, lat
    std::vector<float> V_S30, F_VS, Z1;   // each site's, where the sites file gives them
    std::vector<std::size_t> lines;       // each site's line of the sites file, if any
    std::vector<ScenarioRecord> records;  // site-major: site i's periods together
    std::size_t periods = 0;
};

std::string scenario_text(const SiteRecords& sites, bool geographic);

// The records that the program's own scenario-file reader makes of `text`
// are `records`, bit for bit.
bool reads_back(const std::string& text, std::span<const ScenarioRecord> records);

}  // namespace orvika::sites

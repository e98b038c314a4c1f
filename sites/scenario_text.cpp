/*
 * Turns the records into the text of a scenario file and checks such text by reading it back. Both
 * walk the fields through record_fields, so the order of the values comes from that table. The
 * floats' texts come from round_trip_decimal by way of a cache.
 */
#include "sites/scenario_text.hpp"

#include <bit>
#include <charconv>
#include <cstdint>
#include <unordered_map>

#include <orvika/memory_port.hpp>
#include <orvika/scenario_file.hpp>

#include "sites/decimal_text.hpp"

namespace orvika::sites {
namespace {

// Most values repeat (every record of a map shares eight of them), so each
// float's text is worked out once.
class Decimals {
public:
    // Keyed by the float's bits, so a hit means exactly the same float. The reference stays good
    // as the map grows, since unordered_map does not move its elements.
    const std::string& of(float value) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
        auto found = texts_.find(bits);
        if (found == texts_.end()) found = texts_.emplace(bits, round_trip_decimal(value)).first;
        return found->second;
    }

private:
    std::unordered_map<std::uint32_t, std::string> texts_;
};

void append_double(std::string& line, double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    line.append(text, end);
}

}  // namespace

std::string scenario_text(const SiteRecords& sites, bool geographic) {
    // The names are fixed text and must stay in the order of record_fields.
    std::string text = "PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x";
    text += geographic ? "  lon lat\n" : "  east north\n";
    Decimals decimals;
    for (std::size_t i = 0; i < sites.records.size(); ++i) {
        const ScenarioRecord& r = sites.records[i];
        for (std::size_t k = 0; k < record_field_count; ++k) {
            if (k > 0) text += ' ';
            text += decimals.of(r.*record_fields[k].member);
        }
        // Records lie site by site: with 3 periods, record 5 belongs to site 5 / 3 = 1. periods
        // must not be 0 where there are records.
        const std::size_t site = i / sites.periods;
        text += "  ";
        append_double(text, sites.x[site]);
        text += ' ';
        append_double(text, sites.y[site]);
        text += '\n';
    }
    return text;
}

bool reads_back(const std::string& text, std::span<const ScenarioRecord> records) {
    MemoryPort port(text);
    std::vector<ScenarioRecord> read;
    read.reserve(records.size());
    // The counts are compared first, so the loops below can index both lists alike.
    if (read_scenario_file(port, read).status != ScenarioFileStatus::read || read.size() != records.size()) {
        return false;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        for (std::size_t k = 0; k < record_field_count; ++k) {
            if (std::bit_cast<std::uint32_t>(read[i].*record_fields[k].member) !=
                std::bit_cast<std::uint32_t>(records[i].*record_fields[k].member)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace orvika::sites

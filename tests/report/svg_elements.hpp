#pragma once
// Just enough SVG reading for the plot tests: the elements of one tag with
// their attributes and, for <text>, their character data.

#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace orvika::test {

struct SvgElement {
    std::map<std::string, std::string> attributes;
    std::string text;
    std::string attr(const std::string& name) const {
        auto it = attributes.find(name);
        return it == attributes.end() ? "" : it->second;
    }
    bool has(const std::string& name) const { return attributes.count(name) != 0; }
};

inline std::vector<SvgElement> svg_elements(const std::string& svg, const std::string& tag,
                                            const std::string& css_class = "") {
    std::vector<SvgElement> found;
    const std::regex open("<" + tag + "((?:\\s+[\\w:-]+=\"[^\"]*\")*)\\s*/?>");
    const std::regex attribute("([\\w:-]+)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), open); it != std::sregex_iterator();
         ++it) {
        SvgElement e;
        std::string attrs = (*it)[1];
        for (auto a = std::sregex_iterator(attrs.begin(), attrs.end(), attribute);
             a != std::sregex_iterator(); ++a) {
            e.attributes[(*a)[1]] = (*a)[2];
        }
        if (!css_class.empty() && e.attr("class") != css_class) continue;
        if (tag == "text") {
            auto start = static_cast<std::size_t>(it->position() + it->length());
            e.text = svg.substr(start, svg.find("</text>", start) - start);
        }
        found.push_back(std::move(e));
    }
    return found;
}

// The points of a path's "M x y L x y ..." data, and how many pieces it has.
struct PathData {
    std::vector<std::pair<double, double>> points;
    std::size_t pieces = 0;
};

inline PathData path_data(const std::string& d) {
    PathData data;
    const std::regex step("([MLZ])\\s*(?:(-?[0-9.]+) (-?[0-9.]+))?");
    for (auto it = std::sregex_iterator(d.begin(), d.end(), step); it != std::sregex_iterator(); ++it) {
        if ((*it)[1] == "M") ++data.pieces;
        if ((*it)[2].matched) data.points.emplace_back(std::stod((*it)[2]), std::stod((*it)[3]));
    }
    return data;
}

}  // namespace orvika::test

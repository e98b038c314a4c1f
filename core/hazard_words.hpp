#pragma once
// Numbers in the hazard's messages: the shortest decimal that reads back to
// the double, so that a message names the very value it refuses.

#include <charconv>
#include <string>

namespace orvika::hazard_detail {

inline std::string number(double x) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, x).ptr;
    return std::string(text, end);
}

inline std::string number(float x) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, x).ptr;
    return std::string(text, end);
}

}  // namespace orvika::hazard_detail

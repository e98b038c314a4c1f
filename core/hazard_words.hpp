#pragma once
// Numbers in the hazard's messages: the shortest decimal that reads back to
// the value (a float's to the float), so that a message names the very value
// it refuses. By printf and strtod, which every C library the core is built
// on has (the page's libc++ has no to_chars for floating point).

#include <cstdio>
#include <cstdlib>
#include <string>

namespace orvika::hazard_detail {

inline std::string number(double x) {
    char text[40];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, x);
        if (std::strtod(text, nullptr) == x) break;
    }
    return text;
}

inline std::string number(float x) {
    char text[40];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(x));
        if (std::strtof(text, nullptr) == x) break;
    }
    return text;
}

}  // namespace orvika::hazard_detail

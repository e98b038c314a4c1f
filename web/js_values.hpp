#pragma once
// The page's values across the WebAssembly border, for both modules' glue:
// a vector as a new JavaScript typed array, and a rupture from its object
// {east, north, strike, DIP, Z_TOR, length, width}.

#include <emscripten/val.h>

#include <vector>

#include <orvika/rupture.hpp>

namespace orvika::web {

template <class T>
emscripten::val typed_copy(const char* type, const std::vector<T>& values) {
    emscripten::val out = emscripten::val::global(type).new_(values.size());
    out.call<void>("set", emscripten::val(emscripten::typed_memory_view(values.size(), values.data())));
    return out;
}

inline Rupture rupture_of(const emscripten::val& r) {
    return Rupture{r["east"].as<double>(),  r["north"].as<double>(), r["strike"].as<double>(),
                   r["DIP"].as<float>(),    r["Z_TOR"].as<float>(),  r["length"].as<double>(),
                   r["width"].as<double>()};
}

}  // namespace orvika::web

#pragma once
// The constants of the default depth to the 1.0 km/s horizon and the test of
// a Z1 that asks for it, shared by the record step's completion of a record
// and the vector kernels.

#include <bit>
#include <cstdint>

namespace orvika {

namespace default_depth {
// 378.8 squared three times with a float rounding after each square: not the
// exact eighth power, and the default depths depend on the difference.
inline constexpr float z1_offset = 4.2391588e20f;
static_assert(std::bit_cast<std::uint32_t>(z1_offset) == 0x61B7D81Eu);
inline constexpr float z1_slope = 0.4775f;
inline constexpr double z1_intercept = 28.5;
// A Z1 at or below this asks for the default.
inline constexpr float z1_asking = -999.0f;
}  // namespace default_depth

// Whether Z1 asks for the default depth: -999 or less (a NaN does not).
constexpr bool asks_default_z1(float Z1) noexcept { return Z1 <= default_depth::z1_asking; }

}  // namespace orvika

#pragma once
// Many words into normals at once: normal_from_bits (draws.hpp) for each,
// eight at a time where the CPU has AVX-512. The vector form does each
// lane's operations of the scalar form in the same order (its logarithm
// takes the exponent and mantissa from the bits, as frexp does), so the two
// give the same bits; tests/fields holds them to it.

#include <cstddef>
#include <cstdint>

namespace orvika::fields {

void normals_from_words(const std::uint64_t* words, std::size_t n, double below, double* out) noexcept;

// The same on the scalar path alone, for the tests.
void normals_from_words_scalar(const std::uint64_t* words, std::size_t n, double below, double* out) noexcept;

}  // namespace orvika::fields

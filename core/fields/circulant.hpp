#pragma once
// Circulant embedding of a regular grid's correlation exp(-3h/b): the grid of
// rows x columns sites (spacings dy, dx km) sits in a periodic embedding of
// R x C points, whose correlation matrix is circulant and so diagonalised by
// the two-dimensional DFT. With its eigenvalues lambda >= 0, the field
//     X = DFT( sqrt(lambda / (R C)) (z1 + i z2) ),
// z1, z2 independent standard normals at each point, restricted to the grid
// has real and imaginary parts that are two independent fields of exactly
// the grid's correlation. Every DFT is kissfft's (Eigen's FFT module), in one
// plan for a length, each row and column on its own, so the bits do not
// depend on the threads.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <orvika/fields.hpp>

#include "core/fields/draws.hpp"

namespace orvika::fields {

struct Embedding {
    std::size_t rows = 0, columns = 0;  // R, C
    std::vector<std::vector<double>> roots;  // sqrt(lambda / (R C)), R x C, one per range
};

// The smallest embedding, from each axis doubled and padded to a length of
// factors 2, 3 and 5, then grown a step at a time, whose eigenvalues are all
// >= 0 for every range b (one within the DFT's rounding of 0, a few 2^-53
// of the sum of the correlations, counts as 0); an error past
// circulant_point_limit points.
FieldsResult<Embedding> embed_grid(std::size_t rows, std::size_t columns, double dy, double dx,
                                   const std::vector<double>& ranges, const Workers& workers);

// The two fields of one complex draw: normals from (seed, within-event stream,
// basis, draw), point m's real part at 2m and imaginary at 2m + 1; real and
// imag each rows x columns; data the embedding's work space, kept from call
// to call.
void grid_pair(const double* root, std::size_t R, std::size_t C, std::size_t rows, std::size_t columns,
               std::uint64_t seed, std::uint64_t basis, std::uint64_t draw, double below, double* real,
               double* imag, std::vector<std::complex<double>>& data, const Workers& workers);

// The embedding's linear map on given normals (2 R C of them), for the tests.
void grid_pair_of(const double* root, std::size_t R, std::size_t C, std::size_t rows, std::size_t columns, const double* normals,
                  double* real, double* imag, const Workers& workers);

}  // namespace orvika::fields

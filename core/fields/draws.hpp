#pragma once
// The fields' own draws: standard normals addressed by (realization, basis,
// point) and the one threaded loop the fields use.

#include <cstddef>
#include <cstdint>

#include <orvika/fields.hpp>
#include <orvika/thread_pool.hpp>

#include "core/slices.hpp"

namespace orvika::fields {

// Q(n) for a truncation n > 0, 0 for none: what normal_from_bits takes.
double truncation_tail(double truncation) noexcept;

// standard_normal_from_bits with its truncation's Q(n) worked out once.
double normal_from_bits(std::uint64_t word, double below) noexcept;

enum class Stream : std::uint64_t { within_event = 0, between_event = 1 };

// count normals of (stream, basis, realization) from point `first` on, into out.
void fill_normals(std::uint64_t seed, Stream stream, std::uint64_t basis, std::uint64_t realization,
                  std::size_t first, std::size_t count, double below, double* out) noexcept;

// The threads a call of the fields works on: a pool's and the caller's, in
// `parts` slices.
struct Workers {
    ThreadPool& pool;
    std::size_t parts = 1;
};

// Work over [0, n) in the workers' contiguous slices: every threaded loop of
// the fields goes through here. What a slice computes must not depend on
// which slices there are.
template <class Work>
void parallel_slices(const Workers& workers, std::size_t n, Work&& work) {
    for_each_slice(workers.pool, n, workers.parts, std::forward<Work>(work));
}

}  // namespace orvika::fields

#pragma once
// The model for many scenarios of one coefficient row at once, on the CPU's
// vector units: 8 lanes of AVX-512 or 4 of AVX2, the maths from glibc's
// vector library (libmvec); the AVX-512 logarithm from SLEEF's where the
// build found it (ORVIKA_SLEEF_LOG: twice as fast as libmvec's there).
// Each kernel is built for its instruction set alone and is called only
// where the CPU reports it (vector_paths).
//
// Contract: a lane's results are the scalar record step's bits, or the lane
// is marked for the scalar path. The scalar and the vector maths functions
// each differ from the exact value by a few ulps (glibc documents at most 4
// for libmvec, SLEEF at most 3.5 for its u35 logarithm, glibc at most 2 for
// the scalar functions this model calls), so
// their two results lie within 2^-49 |y| of each other. Wherever a maths
// result y is rounded to float, a lane keeps its float only where every
// value within margin * |y| of y rounds to that same float, i.e. where
// fl(y * (1 - margin)) equals fl(y * (1 + margin)): with the margin at 2^-38
// that is 2^11 times the two functions' largest difference apart, and no
// maths result but the hanging-wall tanh passes through other operations
// before its rounding (each step's bound stands beside it in
// vector_kernel_body.hpp). A lane also goes to the scalar path when a cosh
// argument it uses is out of range, when a maths result is NaN, and when any
// result is NaN (a NaN's sign and payload are not part of the proof).
//
// The caller groups the lanes by row, pads each group to whole vectors with
// copies of one of its lanes and sends only scenarios whose checks passed
// and whose inputs are all finite.

#include <cstddef>
#include <cstdint>

#include "model/model_body.hpp"
#include "model/model_rows.hpp"

namespace orvika {


// How the kernels check their roundings. The defaults are the program's; the
// tests widen the margin, plant a fault in one maths result, or take the
// hanging-wall check relative to the sum (which is unsafe) to show that the
// comparison with the scalar path catches what it must.
struct VectorChecks {
    double margin = 0x1p-38;
    MathsSite planted_site = MathsSite::none;
    double planted_scale = 1.0;
    bool tanh_check_on_sum = false;
};

// Room for a block of scenarios grouped by row, each group padded to whole
// vectors of the widest kernel: at most 7 lanes a row, so with 2048
// scenarios over all 24 rows about one lane in thirty is padding (one in
// eight at 1024). The block is about 170 KiB.
inline constexpr std::size_t vector_block = 2048;
inline constexpr std::size_t widest_lanes = 8;
inline constexpr std::size_t lane_capacity = vector_block + coef_rows * (widest_lanes - 1);

// The lanes of a block, column by column: the record's inputs (Z1 as read)
// and what the kernel makes of them (Z1 as the model used it).
struct LaneBlock {
    alignas(64) float M[lane_capacity];
    alignas(64) float R_Rup[lane_capacity];
    alignas(64) float R_JB[lane_capacity];
    alignas(64) float R_x[lane_capacity];
    alignas(64) float V_S30[lane_capacity];
    alignas(64) float F_VS[lane_capacity];
    alignas(64) float Z1[lane_capacity];
    alignas(64) float DIP[lane_capacity];
    alignas(64) float Z_TOR[lane_capacity];
    alignas(64) float F_RV[lane_capacity];
    alignas(64) float F_NM[lane_capacity];
    alignas(64) float PSA_Ref[lane_capacity];
    alignas(64) float PSA[lane_capacity];
    alignas(64) float NL0[lane_capacity];
    alignas(64) float Tau[lane_capacity];
    alignas(64) float Sigma_N0[lane_capacity];
    alignas(64) float Total_Sigma[lane_capacity];
    alignas(64) float Z1_used[lane_capacity];
    alignas(64) float ln_psa_ref[lane_capacity];  // step 11's rounding, for the tests
    alignas(64) std::uint8_t to_scalar[lane_capacity];  // 1: take the scalar path

    // Lane `to` takes lane `from`'s inputs: the padding of a group.
    void copy_lane(std::size_t to, std::size_t from) noexcept {
        for (float* column : {M, R_Rup, R_JB, R_x, V_S30, F_VS, Z1, DIP, Z_TOR, F_RV, F_NM}) {
            column[to] = column[from];
        }
    }
};

// Lanes begin to end of `block` (a whole number of the kernel's vectors), all
// of row `row`.
using VectorKernel = void (*)(const ModelConstants& constants, const ModelRow& row, LaneBlock& block,
                              std::size_t begin, std::size_t end, const VectorChecks& checks) noexcept;

void model_lanes_avx512(const ModelConstants& constants, const ModelRow& row, LaneBlock& block,
                        std::size_t begin, std::size_t end, const VectorChecks& checks) noexcept;
void model_lanes_avx2(const ModelConstants& constants, const ModelRow& row, LaneBlock& block,
                      std::size_t begin, std::size_t end, const VectorChecks& checks) noexcept;

}  // namespace orvika

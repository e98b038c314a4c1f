// The largest difference between glibc's scalar maths functions and the
// vector ones the kernels call (libmvec, AVX-512 and AVX2; the AVX-512
// logarithm from SLEEF where the kernels take it from there) over 10^7
// arguments per function in the ranges the model gives them, in ulps of the
// scalar result: the measured side of the vector kernels' bound
// (model/vector_kernel.hpp assumes at most 8 ulps, twice the documented 4).
//
//     build-bench/bench/maths_differences [COUNT]

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {
using V8 = double __attribute__((vector_size(64)));
using V4 = double __attribute__((vector_size(32)));
}  // namespace

extern "C" {
// These are declared by hand under their vector ABI names: e is AVX-512 with 8 lanes, d is AVX2
// with 4. The target attribute lets a file built for a lesser CPU pass such vectors in registers.
[[gnu::target("avx512f")]] V8 _ZGVeN8v_exp(V8);
[[gnu::target("avx512f")]] V8 _ZGVeN8v_log(V8);
[[gnu::target("avx512f")]] V8 _ZGVeN8v_cos(V8);
[[gnu::target("avx512f")]] V8 _ZGVeN8v_cosh(V8);
[[gnu::target("avx512f")]] V8 _ZGVeN8v_tanh(V8);
#if ORVIKA_SLEEF_LOG
[[gnu::target("avx512f")]] V8 Sleef_logd8_u35avx512f(V8);
#endif
[[gnu::target("avx2")]] V4 _ZGVdN4v_exp(V4);
[[gnu::target("avx2")]] V4 _ZGVdN4v_log(V4);
[[gnu::target("avx2")]] V4 _ZGVdN4v_cos(V4);
[[gnu::target("avx2")]] V4 _ZGVdN4v_cosh(V4);
[[gnu::target("avx2")]] V4 _ZGVdN4v_tanh(V4);
}

namespace {

enum Function { exp_f, log_f, cos_f, cosh_f, tanh_f };

// Only this function's code is built for AVX-512, so the caller must check the CPU first.
// Arguments go through pointers, which keeps vector types out of the callers.
[[gnu::target("avx512f")]] void vector8(Function f, const double* x, double* y) {
    V8 v;
    // memcpy because x is aligned only for double, while a V8 access would assume 64 bytes.
    std::memcpy(&v, x, sizeof v);
    switch (f) {
        case exp_f: v = _ZGVeN8v_exp(v); break;
#if ORVIKA_SLEEF_LOG
        case log_f: v = Sleef_logd8_u35avx512f(v); break;
#else
        case log_f: v = _ZGVeN8v_log(v); break;
#endif
        case cos_f: v = _ZGVeN8v_cos(v); break;
        case cosh_f: v = _ZGVeN8v_cosh(v); break;
        case tanh_f: v = _ZGVeN8v_tanh(v); break;
    }
    std::memcpy(y, &v, sizeof v);
}

[[gnu::target("avx2")]] void vector4(Function f, const double* x, double* y) {
    V4 v;
    std::memcpy(&v, x, sizeof v);
    switch (f) {
        case exp_f: v = _ZGVdN4v_exp(v); break;
        case log_f: v = _ZGVdN4v_log(v); break;
        case cos_f: v = _ZGVdN4v_cos(v); break;
        case cosh_f: v = _ZGVdN4v_cosh(v); break;
        case tanh_f: v = _ZGVdN4v_tanh(v); break;
    }
    std::memcpy(y, &v, sizeof v);
}

double scalar(Function f, double x) {
    switch (f) {
        case exp_f: return std::exp(x);
        case log_f: return std::log(x);
        case cos_f: return std::cos(x);
        case cosh_f: return std::cosh(x);
        case tanh_f: return std::tanh(x);
    }
    return 0;
}

// The unit is the gap from |want| to the next larger double: for want 1 it is 2^-52, so got 1 +
// 2^-51 gives 2. The equality test comes first so that equal infinities give 0 and not NaN.
double ulps(double got, double want) {
    if (got == want) return 0;
    const double ulp = std::nextafter(std::fabs(want), INFINITY) - std::fabs(want);
    return std::fabs(got - want) / ulp;
}

struct Range {
    Function f;
    const char* name;
    double lo, hi;
    bool logarithmic;
};

}  // namespace

int main(int argc, char** argv) {
    // Rounded up to whole groups of 8 by the loop below: a COUNT of 10 tests 16 arguments.
    const long count = argc > 1 ? std::atol(argv[1]) : 10'000'000;
    const Range ranges[] = {
        {exp_f, "exp", -30.0, 10.0, false},   {log_f, "log", 1e-3, 1e30, true},
        {cos_f, "cos", 0.0, 1.5707964, false}, {cosh_f, "cosh", 0.0, 89.41, false},
        {tanh_f, "tanh", -20.0, 20.0, false},
    };
    // These guard the vector calls below; a path the CPU lacks is not run and its column stays at
    // 0.00.
    const bool has512 = __builtin_cpu_supports("avx512f"), has2 = __builtin_cpu_supports("avx2");
    // ORVIKA_SLEEF_LOG is used as a value here, so the build must define it, as 0 or 1; the #if
    // lines alone would accept it undefined.
    std::printf("function  range                  AVX-512 max ulps   AVX2 max ulps%s\n",
                ORVIKA_SLEEF_LOG ? "   (AVX-512 log: SLEEF)" : "");
    for (const Range& r : ranges) {
        // Reseeded for each function, so its arguments do not depend on the order of the table.
        std::mt19937_64 rng(42);
        // For a logarithmic range the exponent is drawn evenly and exp restores the argument, so
        // each decade gets an equal share. An even draw from 1e-3 to 1e30 would put about 90% of
        // the arguments above 1e29.
        std::uniform_real_distribution<double> u(r.logarithmic ? std::log(r.lo) : r.lo,
                                                 r.logarithmic ? std::log(r.hi) : r.hi);
        double worst8 = 0, worst4 = 0;
        for (long i = 0; i < count; i += 8) {
            double x[8], y8[8], y4[8];
            for (double& a : x) a = r.logarithmic ? std::exp(u(rng)) : u(rng);
            if (has512) vector8(r.f, x, y8);
            if (has2) {
                // Two calls of four cover the same eight arguments, so both paths are judged
                // against the same scalar results.
                vector4(r.f, x, y4);
                vector4(r.f, x + 4, y4 + 4);
            }
            for (int j = 0; j < 8; ++j) {
                const double want = scalar(r.f, x[j]);
                if (has512) worst8 = std::fmax(worst8, ulps(y8[j], want));
                if (has2) worst4 = std::fmax(worst4, ulps(y4[j], want));
            }
        }
        std::printf("%-8s  [%-8.3g, %-8.3g]   %16.2f   %13.2f\n", r.name, r.lo, r.hi, worst8, worst4);
    }
    return 0;
}

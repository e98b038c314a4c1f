// format_fixed against its literal steps (format_fixed_literal.hpp) on all
// 2^32 bit patterns in every field the program writes, on every core: minutes
// on many cores, hours on two, so built only with -DORVIKA_EXHAUSTIVE_TESTS=ON.
// Other shapes, and samples in the program's, are compared in every build by
// verify_format_fixed_fast_path.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/textio/format_fixed_literal.hpp"

namespace {

using namespace orvika::test;

TEST(FormatFixedFastPath, AgreesWithTheLiteralStepsOnEveryFloat) {
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    constexpr std::uint64_t slices = 4096;
    constexpr std::uint64_t per_slice = (std::uint64_t{1} << 32) / slices;
    std::atomic<std::uint64_t> next_slice{0};
    std::atomic<std::uint64_t> mismatches{0};
    std::vector<std::string> first(threads);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            for (std::uint64_t slice; (slice = next_slice++) < slices;) {
                for (std::uint64_t p = slice * per_slice; p < (slice + 1) * per_slice; ++p) {
                    for (const Field f : program_fields) {
                        std::string what = mismatch(static_cast<std::uint32_t>(p), f);
                        if (!what.empty()) {
                            if (first[t].empty()) first[t] = what;
                            ++mismatches;
                        }
                    }
                }
            }
        });
    }
    for (auto& thread : pool) thread.join();
    EXPECT_EQ(mismatches.load(), 0u);
    for (const auto& what : first)
        if (!what.empty()) ADD_FAILURE() << what;
}

}  // namespace

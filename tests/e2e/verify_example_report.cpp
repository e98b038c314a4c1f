// The example shipped for users must be what the program gives for it: the
// report is made again from the example scenarios and compared byte for byte.

#include <gtest/gtest.h>

#include "tests/e2e/report_lines.hpp"

namespace orvika::test {
namespace {

TEST(ExampleReport, RegeneratesByteForByte) {
    const fs::path examples = fs::path(source_dir()) / "examples";
    const std::string scenarios = read_file(examples / "scenarios.txt");
    const std::string report = read_file(examples / "report.txt");
    ASSERT_FALSE(scenarios.empty());
    check_case({"the shipped example",
                {{"scenarios.txt", scenarios}},
                "scenarios.txt\nreport.txt\nq\n",
                dialogue(1),
                "",
                0,
                {exact("scenarios.txt", scenarios), exact("report.txt", report)}});
}

}  // namespace
}  // namespace orvika::test

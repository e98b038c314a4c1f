// The model and the checks take every exp, ln, sqrt, cos, cosh, tanh and atan
// through in_double, whose parameters are doubles. A direct call of the
// <cmath> function resolves to the float overload whenever its argument is a
// rounded fl() value, as step 7's logarithm once did; none may come back into
// the sources of the model or the driver.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/run_orvika.hpp"
#include "tests/support/scratch_files.hpp"

namespace {

namespace fs = std::filesystem;

TEST(MathsInDouble, NoDirectMathsCallInTheModelOrTheDriver) {
    const std::regex direct_call(R"(std::(log|exp|sqrt|cos|cosh|tanh|atan|pow)f?\s*\()");
    int files = 0;
    for (const char* folder : {"model", "driver"}) {
        const fs::path dir = fs::path(orvika::test::source_dir()) / folder;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const fs::path& path = entry.path();
            if (path.extension() != ".cpp" && path.extension() != ".hpp") continue;
            if (path.filename() == "double_math.hpp") continue;
            ++files;
            const std::string text = orvika::test::read_file(path);
            std::smatch m;
            EXPECT_FALSE(std::regex_search(text, m, direct_call))
                << path.filename().string() << ": " << m.str(0);
        }
    }
    EXPECT_GE(files, 4);  // the sources were found
}

}  // namespace

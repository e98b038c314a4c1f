#pragma once
// Runs the real orvika-report binary in a scratch directory of its own and
// collects its exit status, standard output and standard error.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/report/report_fixture.hpp"
#include "tests/support/child_process.hpp"

namespace orvika::test {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// A fresh, empty directory per test, removed again at its end.
struct ScratchDir : TempDir {
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Runs `orvika-report ARGS...` with the scratch directory as working directory
// and standard input ending at once.
inline RunResult run_report(const ScratchDir& dir, const std::vector<std::string>& args) {
    ChildSetup setup;
    setup.program = report_binary().string();
    setup.args = args;
    setup.cwd = dir.path.string();
    const ChildResult child = run_child(setup);
    RunResult r;
    r.status = child.exited ? child.status : -1;
    r.out = child.out;
    r.err = child.err;
    return r;
}

// A test of the tool fails, and never skips, when the tool is not there: a
// build that lost orvika-report must not pass its tests.
#define ORVIKA_NEED_REPORT_BINARY()                                                   \
    do {                                                                              \
        const std::filesystem::path tool = ::orvika::test::report_binary();           \
        if (tool.empty())                                                             \
            FAIL() << "ORVIKA_BIN is not set, so orvika-report cannot be found "      \
                      "(ctest sets it; run the tests through ctest)";                 \
        if (!std::filesystem::exists(tool))                                           \
            FAIL() << "orvika-report is missing: expected at " << tool                \
                   << ", next to ORVIKA_BIN";                                         \
    } while (0)

}  // namespace orvika::test

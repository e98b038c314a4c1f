#pragma once
// Runs the real orvika-report binary in a scratch directory of its own and
// collects its exit status, standard output and standard error.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/report/report_fixture.hpp"

namespace orvika::test {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_whole(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A fresh, empty directory per test, removed again at its end.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::temp_directory_path() /
               ("orvika-report-test-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Runs `orvika-report ARGS...` with the scratch directory as working directory.
inline RunResult run_report(const ScratchDir& dir, const std::vector<std::string>& args) {
    std::string command = "cd " + quoted(dir.path.string()) + " && " +
                          quoted(report_binary().string());
    for (const std::string& a : args) command += " " + quoted(a);
    auto out = dir.path / ".stdout";
    auto err = dir.path / ".stderr";
    command += " >" + quoted(out.string()) + " 2>" + quoted(err.string()) + " </dev/null";
    int raw = std::system(command.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read_whole(out);
    r.err = read_whole(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

#define ORVIKA_NEED_REPORT_BINARY()                                                   \
    do {                                                                              \
        if (!std::filesystem::exists(::orvika::test::report_binary()))                \
            GTEST_SKIP() << "orvika-report is not built next to ORVIKA_BIN";          \
    } while (0)

}  // namespace orvika::test

#pragma once
// Runs the real orvika binary (path in ORVIKA_BIN) in a fresh scratch
// directory, as a user would from a console: the files present beforehand,
// the bytes typed on standard input (or none: input closed at once), and back
// come standard output and error, the exit status and every file left behind.
// A run that hangs is killed after a timeout and reported as timed out, so a
// hang fails its test instead of the whole CI run.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.hpp"

namespace orvika::test {

namespace fs = std::filesystem;

// The source tree, from where this header lies in it (tests/support/).
inline std::string source_dir() {
    return fs::path(__FILE__).parent_path().parent_path().parent_path().string();
}

// A file (or directory) present before the run. A name may hold a folder
// ("out/report.txt"); the folder is made first.
struct FileSpec {
    std::string name;
    std::string bytes = {};
    fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                     fs::perms::others_read;
    bool directory = false;
};

inline FileSpec directory(std::string name) {
    return FileSpec{std::move(name), {}, fs::perms::owner_all, true};
}

inline FileSpec read_only(std::string name, std::string bytes) {
    return FileSpec{std::move(name), std::move(bytes),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read};
}

inline void lay_out(const fs::path& dir, const std::vector<FileSpec>& files) {
    for (const FileSpec& f : files) {
        const fs::path path = dir / f.name;
        fs::create_directories(path.parent_path());
        if (f.directory) {
            fs::create_directories(path);
        } else {
            write_file(path, f.bytes);
        }
        fs::permissions(path, f.mode);
    }
}

// Every entry under dir: a file maps to its bytes, a directory (name ending in
// "/") to nothing.
inline std::map<std::string, std::string> files_in(const fs::path& dir) {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(entry.path(), dir).string();
        if (entry.is_directory()) {
            found[name + "/"] = "";
        } else {
            found[name] = read_file(entry.path());
        }
    }
    return found;
}

struct RunOutput {
    std::string out;
    std::string err;
    int exit_status = -1;  // -1 when the process did not exit on its own
    int signal = 0;        // the signal that ended it, if one did
    bool timed_out = false;
};

// Runs the binary with dir as its current directory. input: the bytes on
// standard input, which is closed after them; nullopt closes it at once.
// one_cpu: the run may use one CPU only, as under `taskset -c`, and so runs
// on one thread.
inline RunOutput run_orvika(const fs::path& dir, const std::optional<std::string>& input,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10),
                            bool one_cpu = false) {
    ChildSetup setup;
    setup.one_cpu = one_cpu;
    setup.program = orvika_bin();
    setup.cwd = dir.string();
    setup.stdin_bytes = input.value_or("");
    const ChildResult child = run_child(setup, std::chrono::duration<double>(timeout).count());
    RunOutput result;
    result.out = child.out;
    result.err = child.err;
    result.exit_status = child.exited ? child.status : -1;
    result.signal = child.signal;
    result.timed_out = child.timed_out;
    return result;
}

// What a file left after the run must hold: exact bytes, or a regular
// expression that the whole content must match (for lines whose model values
// another test pins down).
struct FileExpect {
    std::string name;
    std::string content;
    bool is_pattern = false;
};

inline FileExpect exact(std::string name, std::string bytes) {
    return FileExpect{std::move(name), std::move(bytes), false};
}
inline FileExpect matching(std::string name, std::string pattern) {
    return FileExpect{std::move(name), std::move(pattern), true};
}
inline FileExpect directory_left(std::string name) {
    return FileExpect{std::move(name) + "/", "", false};
}

// A text with every regex metacharacter escaped, to build patterns from
// literal lines.
inline std::string literal(const std::string& text) {
    static const std::string special = R"(\^$.|?*+()[]{})";
    std::string out;
    for (char c : text) {
        if (special.find(c) != std::string::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// One end-to-end case: the world before the run, the input, and everything the
// user can see afterwards.
struct Case {
    std::string name;
    std::vector<FileSpec> files;
    std::optional<std::string> input;
    std::string out;             // standard output, byte for byte
    std::string err_pattern;     // empty: standard error must be empty; else an ECMAScript regex it must contain
    int exit_status = 0;
    std::vector<FileExpect> after;  // every file and directory left, and nothing else
};

inline void check_case(const Case& c) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    lay_out(dir.path, c.files);
    const RunOutput run = run_orvika(dir.path, c.input);
    ASSERT_FALSE(run.timed_out) << "the run hung; output so far:\n" << run.out;
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_status, c.exit_status) << "stderr:\n" << run.err;
    EXPECT_EQ(run.out, c.out);
    if (c.err_pattern.empty()) {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_TRUE(std::regex_search(run.err, std::regex(c.err_pattern)))
            << "stderr:\n" << run.err << "\ndoes not contain: " << c.err_pattern;
    }
    std::map<std::string, std::string> left = files_in(dir.path);
    for (const FileExpect& want : c.after) {
        auto it = left.find(want.name);
        if (it == left.end()) {
            ADD_FAILURE() << "missing after the run: " << want.name;
            continue;
        }
        if (want.is_pattern) {
            EXPECT_TRUE(std::regex_match(it->second, std::regex(want.content)))
                << want.name << " holds:\n" << it->second << "\nexpected to match:\n" << want.content;
        } else {
            EXPECT_EQ(it->second, want.content) << want.name;
        }
        left.erase(it);
    }
    for (const auto& [name, bytes] : left) {
        ADD_FAILURE() << "unexpected file after the run: " << name;
    }
}

}  // namespace orvika::test

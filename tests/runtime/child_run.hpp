#pragma once
// Runs a piece of a run in a child process, as the program would: the run is
// started, standard input comes from a given text, standard output and error
// are caught in files. The child's end (status or signal) and both outputs
// come back. Each test works in a fresh temporary directory.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/channel.hpp"
#include <orvika/line_port.hpp>
#include "tests/support/scratch_files.hpp"

namespace orvika::test {

struct ChildEnd {
    int exit_status = -1;  // -1 when ended by a signal
    int signal = 0;
    std::string out;
    std::string err;
};

inline Text80 text80(std::string_view name) {
    Text80 text;
    text.fill(' ');
    for (std::size_t i = 0; i < name.size() && i < text.size(); ++i) text[i] = name[i];
    return text;
}

// Starts the child: `before_start` runs first (to set up what the run
// inherits), then start_run, then `body`; when it returns the child ends with
// status 99, which no run-time service gives. The child starts as from a
// console: every signal at its default action, none blocked, no core dumps.
inline pid_t start_child(const std::function<void()>& body, const std::string& input = "",
                         const std::function<void()>& before_start = {}) {
    write_file("child.in", input);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (!std::freopen("child.in", "rb", stdin) || !std::freopen("child.out", "wb", stdout) ||
            !std::freopen("child.err", "wb", stderr)) {
            ::_exit(98);
        }
        for (int sig = 1; sig < NSIG; ++sig) {
            if (sig != SIGKILL && sig != SIGSTOP) ::signal(sig, SIG_DFL);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct rlimit no_core {0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        ::alarm(20);  // a run that never ends shows as SIGALRM, not as a hung suite
        if (before_start) before_start();
        start_run();
        body();
        ::_exit(99);
    }
    return pid;
}

// Waits for the child's end and gathers what it left.
inline ChildEnd finish_child(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ChildEnd end;
    if (WIFEXITED(status)) end.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    end.out = read_file("child.out");
    end.err = read_file("child.err");
    return end;
}

inline ChildEnd run_child(const std::function<void()>& body, const std::string& input = "",
                          const std::function<void()>& before_start = {}) {
    return finish_child(start_child(body, input, before_start));
}

// A fresh working directory per test, removed afterwards.
class InTempDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvika-runtime-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(directory_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::permissions(directory_, std::filesystem::perms::all, ignored);
        std::filesystem::remove_all(directory_, ignored);
    }
    std::filesystem::path directory_;
    std::filesystem::path previous_;
};

inline const Place test_place{"In the test, at the transfer"};

inline void write_to(Unit channel, std::string_view line) {
    LinePort& port = channel_port(channel);
    port.write_line(port, line, test_place);
}

// False at the end of the channel's input.
inline bool read_from(Unit channel, std::string& line) {
    LinePort& port = channel_port(channel);
    std::string_view view;
    if (!port.read_line(port, view, test_place)) return false;
    line.assign(view);
    return true;
}

inline void bind(Unit channel, std::string_view name) {
    connect_channel(channel, text80(name), test_place);
}

}  // namespace orvika::test

#pragma once
// Runs a program as a child process for the fault and robustness tests: its
// standard input from given bytes (or closed, or an end of input at once), its
// standard output captured, sent to a pipe whose reader is gone or to a file,
// standard error captured, in a given working directory, with a time limit
// after which it is killed. A started child can be watched and signalled while
// it runs. POSIX only; no threads.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/scratch_files.hpp"
#include "tests/support/signal_child.hpp"

namespace orvika::test {

enum class StdinMode { bytes, closed_fd };
enum class StdoutMode { capture, broken_pipe, file };

struct ChildSetup {
    std::string program;                  // path of the executable
    std::vector<std::string> args;        // its arguments, after the program's name
    std::string cwd;                      // working directory of the child
    StdinMode stdin_mode = StdinMode::bytes;
    std::string stdin_bytes;              // written, then the input ends
    bool hold_input = false;              // input ends only at end_input()
    StdoutMode stdout_mode = StdoutMode::capture;
    std::string stdout_file;              // for StdoutMode::file
    bool one_cpu = false;                 // the child may run on one CPU only (the first it may use now)
    bool lowest_priority = false;         // the child runs at nice 19
};

struct ChildResult {
    bool exited = false;     // ended by exit(); status holds the exit status
    int status = -1;
    int signal = 0;          // the signal that ended it, when not exited
    bool timed_out = false;  // killed by the time limit
    std::string out;
    std::string err;
    double seconds = 0.0;
};

// The ORVIKA_BIN path set for every test by the build.
inline std::string orvika_bin() {
    const char* bin = std::getenv("ORVIKA_BIN");
    if (bin == nullptr || *bin == '\0') throw std::runtime_error("ORVIKA_BIN is not set");
    return bin;
}

class Child {
public:
    explicit Child(const ChildSetup& setup) { start(setup); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int ignored = 0;
            ::waitpid(pid_, &ignored, 0);
        }
        close_fd(in_);
        close_fd(out_);
        close_fd(err_);
    }

    pid_t pid() const { return pid_; }
    const std::string& out() const { return result_.out; }

    // More input for a child started with hold_input.
    void give(const std::string& bytes) {
        input_ += bytes;
        feed();
    }
    void end_input() {
        holding_ = false;
        feed();
    }

    // Pumps until the captured standard output holds `needle` (true) or the
    // child ends or `limit_seconds` pass (false).
    bool wait_for_output(const std::string& needle, double limit_seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_seconds);
        while (result_.out.find(needle) == std::string::npos) {
            if (!pump(10) || std::chrono::steady_clock::now() > deadline)
                return result_.out.find(needle) != std::string::npos;
        }
        return true;
    }
    // Signals the child while it has not been reaped: true when sent, false
    // when it has already ended and been reaped (its pid may then be another
    // process's, or -1, which would reach every process).
    [[nodiscard]] bool send(int sig) const {
        if (reaped_) return false;
        signal_child(pid_, sig);
        return true;
    }
    bool reaped() const { return reaped_; }

    // Moves input and output along for up to `ms` milliseconds; true while the
    // child has not ended.
    bool pump(int ms) {
        pollfd fds[3];
        nfds_t n = 0;
        if (out_ >= 0) fds[n++] = {out_, POLLIN, 0};
        if (err_ >= 0) fds[n++] = {err_, POLLIN, 0};
        if (in_ >= 0) fds[n++] = {in_, POLLOUT, 0};
        if (n > 0) ::poll(fds, n, ms);
        else ::usleep(static_cast<useconds_t>(ms) * 1000u);
        drain(out_, result_.out);
        drain(err_, result_.err);
        feed();
        return !reap(false);
    }

    // Waits for the end, killing the child after `limit_seconds`.
    ChildResult wait(double limit_seconds) {
        auto deadline = start_time_ + std::chrono::duration<double>(limit_seconds);
        while (pump(20)) {
            if (std::chrono::steady_clock::now() > deadline) {
                signal_child(pid_, SIGKILL);
                result_.timed_out = true;
                reap(true);
                break;
            }
        }
        // The child is gone; whatever it left in the pipes is still to be read.
        while (out_ >= 0 || err_ >= 0) {
            drain(out_, result_.out);
            drain(err_, result_.err);
            if (out_ >= 0 || err_ >= 0) ::usleep(1000);
        }
        result_.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_time_).count();
        return result_;
    }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string input_;
    std::size_t fed_ = 0;
    bool holding_ = false;
    ChildResult result_;
    std::chrono::steady_clock::time_point start_time_;

    static void close_fd(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    static void make_pipe(int fds[2]) {
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    }

    void start(const ChildSetup& setup) {
        // A child that stops reading its input must not kill the test.
        ::signal(SIGPIPE, SIG_IGN);
        int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
        if (setup.stdin_mode == StdinMode::bytes) make_pipe(in_pipe);
        make_pipe(out_pipe);
        make_pipe(err_pipe);
        int out_file = -1;
        if (setup.stdout_mode == StdoutMode::file) {
            out_file = ::open(setup.stdout_file.c_str(), O_WRONLY | O_CLOEXEC);
            if (out_file < 0) throw std::runtime_error("cannot open " + setup.stdout_file);
        }
        // Built before the fork: the child may only make async-signal-safe calls.
        std::vector<char*> argv{const_cast<char*>(setup.program.c_str())};
        for (const std::string& arg : setup.args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        cpu_set_t one_cpu_set;
        CPU_ZERO(&one_cpu_set);
        if (setup.one_cpu) {
            cpu_set_t allowed;
            CPU_ZERO(&allowed);
            if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) throw std::runtime_error("sched_getaffinity failed");
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (CPU_ISSET(cpu, &allowed)) {
                    CPU_SET(cpu, &one_cpu_set);
                    break;
                }
            }
        }
        start_time_ = std::chrono::steady_clock::now();
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            // Only async-signal-safe calls between fork and exec.
            if (setup.stdin_mode == StdinMode::bytes) ::dup2(in_pipe[0], 0);
            else ::close(0);
            if (setup.stdout_mode == StdoutMode::file) ::dup2(out_file, 1);
            else ::dup2(out_pipe[1], 1);
            ::dup2(err_pipe[1], 2);
            // The child starts as from a console: the default action for every
            // signal (an ignored one would be inherited), none blocked.
            struct sigaction dfl {};
            dfl.sa_handler = SIG_DFL;
            for (int sig = 1; sig < NSIG; ++sig)
                if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &dfl, nullptr);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            if (setup.one_cpu && ::sched_setaffinity(0, sizeof one_cpu_set, &one_cpu_set) != 0) ::_exit(125);
            if (setup.lowest_priority && ::setpriority(PRIO_PROCESS, 0, 19) != 0) ::_exit(125);
            if (::chdir(setup.cwd.c_str()) != 0) ::_exit(126);
            ::execv(setup.program.c_str(), argv.data());
            ::_exit(127);
        }
        if (out_file >= 0) ::close(out_file);
        ::close(out_pipe[1]);
        ::close(err_pipe[1]);
        out_ = out_pipe[0];
        err_ = err_pipe[0];
        if (setup.stdout_mode == StdoutMode::broken_pipe) close_fd(out_);  // nobody reads
        if (setup.stdin_mode == StdinMode::bytes) {
            ::close(in_pipe[0]);
            in_ = in_pipe[1];
            ::fcntl(in_, F_SETFL, O_NONBLOCK);
            input_ = setup.stdin_bytes;
            holding_ = setup.hold_input;
            feed();
        }
        if (out_ >= 0) ::fcntl(out_, F_SETFL, O_NONBLOCK);
        ::fcntl(err_, F_SETFL, O_NONBLOCK);
    }

    void feed() {
        while (in_ >= 0 && fed_ < input_.size()) {
            ssize_t n = ::write(in_, input_.data() + fed_, input_.size() - fed_);
            if (n > 0) fed_ += static_cast<std::size_t>(n);
            else if (n < 0 && errno == EAGAIN) return;
            else break;  // the child closed its input
        }
        if (!holding_ || fed_ < input_.size()) close_fd(in_);  // nobody reads, or all given
    }

    static void drain(int& fd, std::string& sink) {
        if (fd < 0) return;
        char buffer[65536];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) sink.append(buffer, static_cast<std::size_t>(n));
            else if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
            else {
                close_fd(fd);  // end of the pipe: every writer is gone
                return;
            }
        }
    }

    // True once the child has ended (and it has been reaped).
    bool reap(bool block) {
        if (pid_ <= 0) return true;
        int raw = 0;
        pid_t got = ::waitpid(pid_, &raw, block ? 0 : WNOHANG);
        if (got != pid_) return false;
        pid_ = -1;
        reaped_ = true;
        if (WIFEXITED(raw)) {
            result_.exited = true;
            result_.status = WEXITSTATUS(raw);
        } else if (WIFSIGNALED(raw)) {
            result_.signal = WTERMSIG(raw);
        }
        return true;
    }
};

inline ChildResult run_child(const ChildSetup& setup, double limit_seconds = 10.0) {
    Child child(setup);
    return child.wait(limit_seconds);
}

// The sanitizers' reports, in case a child's exit status alone would hide one.
inline bool has_sanitizer_report(const std::string& err) {
    return err.find("Sanitizer") != std::string::npos ||
           err.find("runtime error:") != std::string::npos;
}

}  // namespace orvika::test

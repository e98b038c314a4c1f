// A session as a person has it, on a terminal: each prompt waits with the
// cursor right after it, the typed reply is echoed on the prompt's own line,
// and every later line starts after one empty line. The terminal turns each
// line end into CR LF.

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/report_lines.hpp"
#include "tests/support/signal_child.hpp"

namespace orvika::test {
namespace {

class TerminalSession {
public:
    explicit TerminalSession(const fs::path& dir) {
        const std::string bin = orvika_bin();
        pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            if (::chdir(dir.c_str()) != 0) ::_exit(126);
            ::execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~TerminalSession() {
        if (master_ >= 0) ::close(master_);
        if (pid_ > 0 && !reaped_) {
            signal_child(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0 && master_ >= 0; }

    // Reads the screen until it ends with `tail` (or the program closes the
    // terminal, or 10 s pass); true when it does end so and nothing follows
    // for a moment, i.e. the program is waiting there.
    bool wait_for(const std::string& tail) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const bool ends = screen.size() >= tail.size() &&
                              screen.compare(screen.size() - tail.size(), tail.size(), tail) == 0;
            if (!read_some(ends ? 100 : 1000)) {
                return ends;
            }
        }
        return false;
    }
    void type(const std::string& keys) { (void)!::write(master_, keys.data(), keys.size()); }
    void read_to_end() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline && !closed_) {
            read_some(1000);
        }
    }
    int exit_status() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string screen;

private:
    // False when nothing arrived within the wait or the terminal closed.
    bool read_some(int milliseconds) {
        pollfd fd{master_, POLLIN, 0};
        if (::poll(&fd, 1, milliseconds) <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            closed_ = true;  // EIO once the program has closed its side
            return false;
        }
        screen.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    bool closed_ = false;
};

TEST(TerminalSession, PromptsWaitAfterTheirTextAndRepliesAreEchoedOnTheirLine) {
    TempDir dir;
    write_file(dir.path / "in", scenario_heading + base_record);
    TerminalSession session(dir.path);
    ASSERT_TRUE(session.started());

    ASSERT_TRUE(session.wait_for(first_prompt)) << session.screen;
    session.type("in\r");
    ASSERT_TRUE(session.wait_for("in\r\n\r\n" + second_prompt)) << session.screen;
    session.type("out\r");
    ASSERT_TRUE(session.wait_for("out\r\n\r\n" + first_prompt)) << session.screen;
    session.type("q\r");
    session.read_to_end();

    EXPECT_EQ(session.screen, first_prompt + "in\r\n" + "\r\n" + second_prompt + "out\r\n" + "\r\n" +
                                  first_prompt + "q\r\n" + "\r\n");
    EXPECT_EQ(session.exit_status(), 0);
    EXPECT_EQ(read_file(dir.path / "out"), title_and_heading + base_line);
}

}  // namespace
}  // namespace orvika::test

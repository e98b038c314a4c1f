#pragma once
// Holds a running child still while a test looks at what it has done, so
// that what the test saw still holds when it signals the child: the child
// runs from one write in a directory to the next and is stopped (SIGSTOP)
// after each, and the test looks only while every thread of it is stopped.
// A child started with ChildSetup::lowest_priority runs far longer than the
// test's wait from a write to the stop, however loaded the machine.

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "tests/support/child_process.hpp"

namespace orvika::test {

// True once every thread of `pid` is stopped, false while one runs or once
// it has ended.
inline bool all_stopped(pid_t pid) {
    std::error_code error;
    bool any = false;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // The state follows the command's name, which may hold blanks and parentheses.
        const std::size_t end_of_name = stat.rfind(')');
        if (end_of_name == std::string::npos || end_of_name + 2 >= stat.size()) return false;
        const char state = stat[end_of_name + 2];
        if (state != 'T' && state != 't') return false;
        any = true;
    }
    return any && !error;
}

// Stops the child and waits until every thread of it is stopped; false
// where it has ended.
inline bool stop_child(Child& child) {
    if (!child.send(SIGSTOP)) return false;
    while (!all_stopped(child.pid())) {
        if (!child.pump(0)) return false;
    }
    return true;
}

// True with the child stopped and ready() true; false where the run ended
// first (or after 60 seconds). The caller sends SIGCONT when done.
template <typename Ready>
bool stop_when(Child& child, const std::filesystem::path& dir, Ready ready) {
    const int writes = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (writes < 0) throw std::runtime_error(std::string("inotify_init1: ") + std::strerror(errno));
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close_writes{writes};
    if (::inotify_add_watch(writes, dir.c_str(), IN_MODIFY | IN_CREATE) < 0)
        throw std::runtime_error(std::string("inotify_add_watch: ") + std::strerror(errno));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    alignas(inotify_event) char events[4096];
    for (;;) {
        if (!stop_child(child)) return false;
        if (ready()) return true;
        while (::read(writes, events, sizeof events) > 0) {}
        if (!child.send(SIGCONT)) return false;
        for (pollfd written{writes, POLLIN, 0}; ::poll(&written, 1, 1) <= 0;) {
            if (!child.pump(0) || std::chrono::steady_clock::now() > deadline) return false;
        }
    }
}

}  // namespace orvika::test

#pragma once
// Runs the real orvika binary (path in ORVIKA_BIN) in a fresh scratch
// directory, as a user would from a console: the files present beforehand,
// the bytes typed on standard input (or none: input closed at once), and back
// come standard output and error, the exit status and every file left behind.
// A run that hangs is killed after a timeout and reported as timed out, so a
// hang fails its test instead of the whole CI run.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvika::test {

namespace fs = std::filesystem;

inline std::string orvika_bin() {
    const char* bin = std::getenv("ORVIKA_BIN");
    if (bin == nullptr || *bin == '\0') {
        throw std::runtime_error("ORVIKA_BIN is not set");
    }
    return bin;
}

// The source tree: from ORVIKA_SOURCE_DIR, or else from where this header
// lies in it (tests/support/), so a test runs the same from ctest or by hand.
inline std::string source_dir() {
    const char* dir = std::getenv("ORVIKA_SOURCE_DIR");
    if (dir != nullptr && *dir != '\0') {
        return dir;
    }
    return fs::path(__FILE__).parent_path().parent_path().parent_path().string();
}

inline std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A directory of its own for one run, removed with everything in it (read-only
// entries included) when the test is done.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "orvika-e2e-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(path_, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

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
            write_bytes(path, f.bytes);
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
            found[name] = read_bytes(entry.path());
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
inline RunOutput run_orvika(const fs::path& dir, const std::optional<std::string>& input,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    ::signal(SIGPIPE, SIG_IGN);  // the program may stop reading before the input ends
    const std::string bin = orvika_bin();
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        ::dup2(in_pipe[0], 0);
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
            ::close(fd);
        }
        if (::chdir(dir.c_str()) != 0) {
            ::_exit(126);
        }
        ::execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);

    RunOutput result;
    const std::string to_send = input.value_or("");
    std::size_t sent = 0;
    int in_fd = in_pipe[1];
    if (!input || to_send.empty()) {
        ::close(in_fd);
        in_fd = -1;
    }
    int out_fd = out_pipe[0];
    int err_fd = err_pipe[0];
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[65536];
    while (out_fd >= 0 || err_fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {in_fd, POLLOUT, 0}};
        if (::poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? out_fd : err_fd;
            std::string& sink = i == 0 ? result.out : result.err;
            if (fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    sink.append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    ::close(fd);
                    fd = -1;
                }
            }
        }
        if (in_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t n = ::write(in_fd, to_send.data() + sent, to_send.size() - sent);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            }
            if (n < 0 && errno != EINTR && errno != EAGAIN) {
                sent = to_send.size();  // the program has stopped reading
            }
            if (sent == to_send.size()) {
                ::close(in_fd);
                in_fd = -1;
            }
        }
    }
    for (int fd : {in_fd, out_fd, err_fd}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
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
    ScratchDir dir;
    lay_out(dir.path(), c.files);
    const RunOutput run = run_orvika(dir.path(), c.input);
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
    std::map<std::string, std::string> left = files_in(dir.path());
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

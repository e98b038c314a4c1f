#include "tool_io/output_file.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace orvika::tool_io {
namespace {

constexpr std::size_t buffer_size = 65536;

std::string why(int error) { return std::strerror(error); }

// The temporary file's name, held where a signal handler can reach it: the
// handler removes the file and lets the signal end the run as it would have.
constexpr std::array<int, 5> stop_signals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};
char pending_removal[PATH_MAX + 1];
volatile std::sig_atomic_t removal_armed = 0;
struct sigaction previous[stop_signals.size()];
bool handlers_installed[stop_signals.size()];

extern "C" void remove_and_stop(int signal) {
    if (removal_armed) ::unlink(pending_removal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);  // delivered once the handler returns: the default action
}

void arm_removal(const std::string& path) {
    if (path.size() > PATH_MAX) return;
    std::memcpy(pending_removal, path.c_str(), path.size() + 1);
    removal_armed = 1;
    for (std::size_t i = 0; i < stop_signals.size(); ++i) {
        handlers_installed[i] = false;
        if (::sigaction(stop_signals[i], nullptr, &previous[i]) != 0) continue;
        // A signal the tool was started with ignored stays ignored.
        if (previous[i].sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = remove_and_stop;
        sigemptyset(&action.sa_mask);
        handlers_installed[i] = ::sigaction(stop_signals[i], &action, nullptr) == 0;
    }
}

void disarm_removal() {
    removal_armed = 0;
    for (std::size_t i = 0; i < stop_signals.size(); ++i) {
        if (handlers_installed[i]) ::sigaction(stop_signals[i], &previous[i], nullptr);
        handlers_installed[i] = false;
    }
}

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A name of a few characters, whatever the length of the target's: the
// temporary must fit where the target's name only just does.
std::string temporary_in(const std::string& directory) {
    static std::random_device random;
    char name[32];
    std::snprintf(name, sizeof name, ".orvika-%08x.tmp", static_cast<unsigned>(random()));
    return directory + "/" + name;
}

// The file that a chain of symbolic links ends at, when that file does not
// exist yet: writing through a dangling link creates what it names.
bool follow_dangling_link(std::string& path, int& error) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0) {
            error = errno;
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        path = link.front() == '/' ? link : directory_of(path) + "/" + link;
    }
    error = ELOOP;
    return false;
}

bool same_file(const struct stat& st, const FileIdentity& input) {
    return st.st_dev == input.device && st.st_ino == input.inode && !input.character_device;
}

bool same_file(const struct stat& a, int fd) {
    struct stat b {};
    return ::fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string refusal(const std::string& output, const FileIdentity& input) {
    const std::string named = output == "standard output" ? output : "'" + output + "'";
    return "cannot write " + named + ": it is the input file '" + input.name +
           "', which writing would destroy; nothing was written";
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() noexcept {
    if (kind_ == Kind::replacement) {
        ::unlink(temporary_.c_str());
        disarm_removal();
    }
    if (own_fd_ && fd_ >= 0) ::close(fd_);
    fd_ = -1;
    own_fd_ = false;
    kind_ = Kind::none;
}

std::string OutputFile::open(const std::string& path, std::span<const FileIdentity> inputs) {
    discard();
    buffer_.reserve(buffer_size);
    written_ = 0;
    failed_ = false;
    standard_output_ = path.empty() || path == "-";
    if (standard_output_) {
        name_ = "standard output";
        struct stat st {};
        // `tool input >> input` would read what it writes.
        if (::fstat(1, &st) == 0 && S_ISREG(st.st_mode)) {
            for (const FileIdentity& input : inputs) {
                if (same_file(st, input)) return refusal("standard output", input);
            }
        }
        kind_ = Kind::stream;
        fd_ = 1;
        return "";
    }
    name_ = path;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        int error = errno;
        std::string target = path;
        if (error != ENOENT || !follow_dangling_link(target, error)) {
            return "cannot write '" + path + "': " + why(error);
        }
        return open_replacement(target, false, nullptr);
    }
    for (const FileIdentity& input : inputs) {
        if (same_file(st, input)) return refusal(path, input);
    }
    if (S_ISDIR(st.st_mode)) return "cannot write '" + path + "': it is a directory";
    // The very file or pipe of standard output or error (/dev/stdout, or the
    // file the shell opened for it): written where that stream stands.
    for (int fd : {1, 2}) {
        if (same_file(st, fd)) {
            kind_ = Kind::stream;
            fd_ = fd;
            return "";
        }
    }
    if (!S_ISREG(st.st_mode)) {
        do {
            fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) return "cannot write '" + path + "': " + why(errno);
        own_fd_ = true;
        kind_ = Kind::stream;
        return "";
    }
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return "cannot write '" + path + "': " + why(errno);
    return open_replacement(resolved, true, &st);
}

std::string OutputFile::open_replacement(const std::string& target, bool exists, const void* old) {
    const auto* st = static_cast<const struct stat*>(old);
    const std::string directory = directory_of(target);
    int error = 0;
    // The stop signals wait while the temporary is made and its removal
    // armed: one that came between the two would leave the file behind.
    sigset_t stops, before;
    sigemptyset(&stops);
    for (int signal : stop_signals) sigaddset(&stops, signal);
    ::sigprocmask(SIG_BLOCK, &stops, &before);
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary_ = temporary_in(directory);
        // O_EXCL: the temporary never takes over a file that is there.
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        error = errno;
        if (fd_ >= 0 || error != EEXIST) break;
    }
    if (fd_ >= 0) arm_removal(temporary_);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    if (fd_ >= 0) {
        own_fd_ = true;
        kind_ = Kind::replacement;
        target_ = target;
        if (exists) {
            // The owner first: a change of owner may clear the set-id bits.
            if (st->st_uid != ::geteuid() || st->st_gid != ::getegid()) {
                [[maybe_unused]] int ignored = ::fchown(fd_, st->st_uid, st->st_gid);
            }
            if (::fchmod(fd_, st->st_mode & 07777) != 0) {
                error = errno;
                discard();
                return "cannot give the new '" + name_ + "' the old one's mode: " + why(error);
            }
        }
        return "";
    }
    const bool directory_refuses = error == EACCES || error == EPERM || error == EROFS;
    if (!exists || !directory_refuses) return "cannot create '" + name_ + "': " + why(error);
    // A writable file in a directory that takes no new file: written in place,
    // truncated to the new output only when it is complete.
    do {
        fd_ = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) return "cannot write " + shown() + ": " + why(errno);
    own_fd_ = true;
    kind_ = Kind::in_place;
    return "";
}

std::string OutputFile::flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            written_ += done;
            buffer_.clear();
            failed_ = true;
            return "cannot write " + shown() + ": " + why(error);
        }
        done += static_cast<std::size_t>(n);
    }
    written_ += done;
    buffer_.clear();
    return "";
}

std::string OutputFile::write(std::string_view bytes) {
    if (kind_ == Kind::none || failed_) return "cannot write '" + name_ + "': it is not open";
    while (!bytes.empty()) {
        const std::size_t room = buffer_size - buffer_.size();
        const std::size_t part = bytes.size() < room ? bytes.size() : room;
        buffer_.append(bytes.substr(0, part));
        bytes.remove_prefix(part);
        if (buffer_.size() == buffer_size) {
            std::string error = flush();
            if (!error.empty()) return error;
        }
    }
    return "";
}

std::string OutputFile::commit() {
    if (kind_ == Kind::none || failed_) return "cannot write '" + name_ + "': it is not open";
    std::string error = flush();
    if (!error.empty()) return error;
    if (kind_ == Kind::in_place && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0) {
        failed_ = true;
        return "cannot write " + shown() + ": " + why(errno);
    }
    if (own_fd_) {
        const int fd = fd_;
        fd_ = -1;
        own_fd_ = false;
        // A file system may report a failed write only when the file is closed.
        if (::close(fd) != 0 && errno != EINTR) {
            failed_ = true;
            return "cannot write " + shown() + ": " + why(errno);
        }
    }
    if (kind_ == Kind::replacement) {
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            failed_ = true;
            return "cannot replace '" + name_ + "': " + why(errno);
        }
        disarm_removal();
    }
    kind_ = Kind::none;
    return "";
}

std::string OutputFile::shown() const { return standard_output_ ? name_ : "'" + name_ + "'"; }

std::string OutputFile::left_behind() const {
    return kind_ == Kind::in_place && written_ > 0 ? "; '" + name_ + "' is left incomplete" : "";
}

}  // namespace orvika::tool_io

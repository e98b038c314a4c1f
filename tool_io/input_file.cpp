/*
 * Reads input through a POSIX descriptor that is closed on destruction. Opening also records the
 * file's identity, which the whole-file reader copies out before it gathers the content in 64 KiB
 * pieces. Failures come back as message text, and calls interrupted by a signal are retried.
 */
#include "tool_io/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace orvika::tool_io {

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::string InputFile::open(const std::string& path) {
    identity_ = FileIdentity{path, 0, 0, false};
    do {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) return "cannot open '" + path + "': " + std::strerror(errno);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return "cannot open '" + path + "': " + std::strerror(errno);
    // Taken from the open descriptor, not the path, so a later rename cannot make it describe
    // another file.
    identity_.device = st.st_dev;
    identity_.inode = st.st_ino;
    identity_.character_device = S_ISCHR(st.st_mode);
    return "";
}

long InputFile::read(char* into, std::size_t most, std::string& error) {
    for (;;) {
        const ssize_t n = ::read(fd_, into, most);
        if (n >= 0) return static_cast<long>(n);
        if (errno == EINTR) continue;
        error = "cannot read '" + identity_.name + "': " + std::strerror(errno);
        return -1;
    }
}

bool read_file_whole(const std::string& path, std::string& text, std::string& error, FileIdentity* identity,
                     std::size_t longest_line) {
    InputFile file;
    error = file.open(path);
    if (!error.empty()) return false;
    if (identity != nullptr) *identity = file.identity();
    text.clear();
    std::size_t line_start = 0;
    char buffer[65536];
    for (;;) {
        const long n = file.read(buffer, sizeof buffer, error);
        if (n < 0) return false;
        if (n == 0) return true;
        const std::string_view piece(buffer, static_cast<std::size_t>(n));
        // Must precede the append, while text.size() is still the piece's offset: with 65536 bytes
        // held and the last newline at index 9, the line starts at 65546.
        if (const std::size_t end = piece.rfind('\n'); end != std::string_view::npos) line_start = text.size() + end + 1;
        text.append(piece);
        // Tested once per piece, so the text can overshoot the limit by nearly a buffer.
        if (text.size() - line_start > longest_line) return true;
    }
}

}  // namespace orvika::tool_io

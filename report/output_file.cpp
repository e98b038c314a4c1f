/*
 * Reads and writes whole files for the tool, reporting failure as text with the system's reason. A
 * file is written under a temporary name and renamed to its real one only after a complete write
 * and close, so a failed write leaves an existing file at that path as it was. The two writers
 * return an empty string on success, while the reader returns a bool and fills `error`.
 */
#include "report/output_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace orvika::report {
namespace {

// Reads errno as it stands, so it has to be called before another library call can change it.
std::string reason() { return std::strerror(errno); }

// The name stays in the target's directory, and so normally on its file system, which rename
// cannot cross.
std::string temporary_beside(const std::string& path) {
    std::random_device random;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    return path + ".tmp-" + suffix;
}

// Each call comes before `&& ok`, so that flush and close run even after a short write, and the
// file is closed on every path.
bool write_and_close(std::FILE* file, std::string_view text) {
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    ok = std::fflush(file) == 0 && ok;
    return std::fclose(file) == 0 && ok;
}

}  // namespace

std::string write_file_whole(const std::string& path, std::string_view text) {
    std::string temporary;
    std::FILE* file = nullptr;
    // "x" refuses to open a file that already exists, so the temporary never
    // overwrites anything; a clash only means another name is drawn.
    for (int attempt = 0; attempt < 8 && file == nullptr; ++attempt) {
        temporary = temporary_beside(path);
        errno = 0;
        file = std::fopen(temporary.c_str(), "wbx");
        // Only a name clash is worth another draw; a missing directory, say, would fail the same
        // way all eight times.
        if (file == nullptr && errno != EEXIST) break;
    }
    if (file == nullptr) return "cannot create '" + temporary + "': " + reason();
    if (!write_and_close(file, text)) {
        // The reason is saved first because remove may overwrite errno.
        std::string why = reason();
        std::remove(temporary.c_str());
        return "cannot write '" + temporary + "': " + why;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::string why = reason();
        std::remove(temporary.c_str());
        return "cannot rename '" + temporary + "' to '" + path + "': " + why;
    }
    return "";
}

std::string write_standard_output(std::string_view text) {
    // Output is buffered, so a full disk may show only at the flush; both results count.
    bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (std::fflush(stdout) != 0 || !ok) return "cannot write standard output: " + reason();
    return "";
}

bool read_file_whole(const std::string& path, std::string& text, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open '" + path + "': " + reason();
        return false;
    }
    text.clear();
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    // fread returns 0 at the end of the file and on an error alike. ferror tells them apart and
    // must be asked before the file is closed.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = "cannot read '" + path + "': " + reason();
        return false;
    }
    return true;
}

}  // namespace orvika::report

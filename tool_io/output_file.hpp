#pragma once
// The output a companion tool writes, to standard output or to the file that
// -o names, as a careful Unix tool writes it:
// - "-" (or no name) is standard output, written where it stands;
// - a file that is not a regular one (a FIFO, a device, /dev/stdout) is
//   opened and written in place, never replaced;
// - a regular file, or a new name, is written to a temporary file beside the
//   file it names (through any symbolic links, which stay as they are),
//   given the old file's mode and owner, and renamed over it only on commit(),
//   so that a failed run leaves the old file, or no file, as it was;
// - where the directory cannot take a temporary file but the file itself can
//   be written, it is written in place: it is truncated to the new output on
//   commit(), and a failed run after the first bytes reached it leaves it
//   incomplete, which the failure's message then says;
// - an output that is one of the inputs (the same device and inode) is
//   refused before anything is written.
// Until commit() the temporary file is removed again if the run fails, ends
// by an exception, or is stopped by SIGINT, SIGTERM, SIGHUP, SIGQUIT or
// SIGXFSZ. Errors are texts: empty on success, else what went wrong.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "tool_io/input_file.hpp"

namespace orvika::tool_io {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();  // an uncommitted temporary file is removed

    std::string open(const std::string& path, std::span<const FileIdentity> inputs);
    std::string write(std::string_view bytes);
    std::string commit();

    // The failure's word on what a failed run leaves behind: empty, or
    // "; 'NAME' is left incomplete" once bytes reached a file written in place.
    std::string left_behind() const;

private:
    enum class Kind { none, stream, in_place, replacement };
    std::string flush();
    std::string shown() const;  // the output's name in a message
    std::string open_replacement(const std::string& target, bool exists, const void* old);
    void discard() noexcept;

    Kind kind_ = Kind::none;
    int fd_ = -1;
    bool own_fd_ = false;
    std::string name_;       // as the user gave it
    std::string target_;     // the file a replacement is renamed to
    std::string temporary_;  // the replacement while it is written
    std::string buffer_;
    std::size_t written_ = 0;  // bytes that reached the descriptor
    bool failed_ = false;
    bool standard_output_ = false;  // "-" or no name
};

}  // namespace orvika::tool_io

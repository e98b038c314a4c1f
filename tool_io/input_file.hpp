#pragma once
// An input file of a companion tool, opened for reading as a descriptor and
// known by its device and inode, so that an output can be told apart from it
// whatever names the two are given.

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace orvika::tool_io {

// What a file is, whatever its names: the output check compares these.
struct FileIdentity {
    std::string name;  // as the user gave it, for messages
    dev_t device = 0;
    ino_t inode = 0;
    bool character_device = false;  // /dev/null, a terminal: shared harmlessly
};

class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // Empty on success, else "cannot open 'NAME': why".
    std::string open(const std::string& path);

    // Up to `most` bytes into `into`: the count, 0 at the end of the file, or
    // -1 with `error` set ("cannot read 'NAME': why").
    long read(char* into, std::size_t most, std::string& error);

    const FileIdentity& identity() const { return identity_; }

private:
    int fd_ = -1;
    FileIdentity identity_;
};

// The whole content of a file, or false with `error` set. Once the line
// being read is longer than `longest_line` characters the read stops, the
// text ending within that line (its reader then refuses it), so that a file without line
// ends (a device such as /dev/zero) cannot take the memory of the machine.
bool read_file_whole(const std::string& path, std::string& text, std::string& error,
                     FileIdentity* identity = nullptr, std::size_t longest_line = static_cast<std::size_t>(-1));

}  // namespace orvika::tool_io

// The line splitter finds a line's end eight bytes at a time; here every end
// (LF, CR LF, CR then junk) stands at every offset of those eight bytes, after
// bytes that sit next to CR and LF in value or carry the high bit, so a false
// or a missed end would cut or join a line.

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "core/line_reader.hpp"

namespace orvika {
namespace {

std::vector<std::string> split(const std::string& text) {
    char name[] = "/tmp/orvika-offsets-XXXXXX";
    int fd = ::mkstemp(name);
    ::unlink(name);
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::lseek(fd, 0, SEEK_SET);
    LineReader reader;
    std::vector<std::string> lines;
    std::string_view line;
    while (next_line(reader, fd, line, SIZE_MAX) == LineResult::line) lines.emplace_back(line);
    ::close(fd);
    return lines;
}

TEST(LineEndsAtEveryOffset, EachEndIsFoundWhereItStands) {
    // Neighbours of CR (13) and LF (10), and the same with the high bit set.
    const std::string filler = std::string("\x09\x0b\x0c\x0e\x8a\x8d\xff", 7) + "x";
    const char* ends[] = {"\n", "\r\n", "\rjunk\n"};
    for (const char* end : ends) {
        std::string text;
        std::vector<std::string> expected;
        for (std::size_t length = 0; length <= 24; ++length) {
            std::string line;
            for (std::size_t i = 0; i < length; ++i) line.push_back(filler[(i * 5 + length) % filler.size()]);
            text += line + end;
            expected.push_back(line);
        }
        EXPECT_EQ(split(text), expected) << "line end " << (end[0] == '\n' ? "LF" : end[1] == '\n' ? "CR LF" : "CR junk LF");
    }
}

}  // namespace
}  // namespace orvika

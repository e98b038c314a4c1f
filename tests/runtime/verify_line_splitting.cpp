// How a channel's bytes become lines, whatever block or pipe boundaries fall
// inside them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/line_reader.hpp"

namespace orvika {
namespace {

std::vector<std::string> split_fd(int fd, std::size_t limit = SIZE_MAX) {
    LineReader reader;
    std::vector<std::string> lines;
    std::string_view line;
    LineResult result;
    while ((result = next_line(reader, fd, line, limit)) == LineResult::line) lines.emplace_back(line);
    EXPECT_EQ(result, LineResult::end);
    EXPECT_EQ(next_line(reader, fd, line, limit), LineResult::end) << "the end is kept";
    return lines;
}

std::vector<std::string> split_text(const std::string& text, std::size_t limit = SIZE_MAX) {
    char name[] = "/tmp/orvika-lines-XXXXXX";
    int fd = ::mkstemp(name);
    ::unlink(name);
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::lseek(fd, 0, SEEK_SET);
    std::vector<std::string> lines = split_fd(fd, limit);
    ::close(fd);
    return lines;
}

using Lines = std::vector<std::string>;

struct SplitCase {
    std::string text;
    Lines lines;
};

TEST(LineSplitting, Table) {
    const SplitCase cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"\n", {""}},
        {"\n\n", {"", ""}},
        {"a\n\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        // What lies between a CR and the next LF is skipped.
        {"a\rjunk\nb", {"a", "b"}},
        // Lines ended by CR alone: the first one only.
        {"a\rb\rc\r", {"a"}},
        {" \t lead, tail \t", {" \t lead, tail \t"}},
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const SplitCase& c : cases) EXPECT_EQ(split_text(c.text), c.lines) << '"' << c.text << '"';
}

TEST(LineSplitting, LinesAcrossBlockBoundaries) {
    const std::string long_line(3 * line_block_size + 17, 'L');
    const std::string first(line_block_size - 1, 'f');
    // The first line's CR is the block's last byte, its LF the next block's
    // first: the line must survive the refill.
    const std::string text = first + "\r\n" + long_line + "\nshort\n" + long_line;
    EXPECT_EQ(split_text(text), (Lines{first, long_line, "short", long_line}));
}

TEST(LineSplitting, CarriageReturnAtTheBlockEndThenJunkInTheNext) {
    const std::string first(line_block_size - 1, 'f');
    EXPECT_EQ(split_text(first + "\r" + std::string(line_block_size, 'j') + "\nnext"), (Lines{first, "next"}));
}

TEST(LineSplitting, LimitLeavesTheRestForTheNextRead) {
    EXPECT_EQ(split_text("abcdef\nxyz\n", 4), (Lines{"abcd", "ef", "xyz"}));
    EXPECT_EQ(split_text("abcd\nxyz", 4), (Lines{"abcd", "xyz"}));
    EXPECT_EQ(split_text("abcdefghij", 4), (Lines{"abcd", "efgh", "ij"}));
}

// After the first read the block holds the lines that follow, and a line
// that lies whole in it takes the short way: the limit must cut it exactly as
// it cuts a line read first.
TEST(LineSplitting, LimitHoldsForALineAlreadyInTheBlock) {
    struct LimitCase {
        std::string text;
        std::size_t limit;
        Lines lines;
    };
    const std::string reply(300, 'r');
    const LimitCase cases[] = {
        {"\n" + reply + "\nnext\n", 255, {"", reply.substr(0, 255), reply.substr(255), "next"}},
        {"x\nabcdef\nxyz\n", 4, {"x", "abcd", "ef", "xyz"}},
        {"x\nabcde\r\nxyz", 4, {"x", "abcd", "e", "xyz"}},
        {"x\nabcdefghij\n", 4, {"x", "abcd", "efgh", "ij"}},
        {"x\nabcd\nxyz\n", 4, {"x", "abcd", "xyz"}},
        {"x\nabc\nxyz\n", 4, {"x", "abc", "xyz"}},
    };
    for (const LimitCase& c : cases) {
        EXPECT_EQ(split_text(c.text, c.limit), c.lines) << '"' << c.text << "\" limit " << c.limit;
    }
}

TEST(LineSplitting, PipeDeliveringOneByteAtATime) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string text = "first\r\nsecond\rjunk\n\nlast";
    std::thread writer([&] {
        for (char c : text) {
            (void)::write(fds[1], &c, 1);
            std::this_thread::yield();
        }
        ::close(fds[1]);
    });
    Lines lines = split_fd(fds[0]);
    writer.join();
    ::close(fds[0]);
    EXPECT_EQ(lines, (Lines{"first", "second", "", "last"}));
}

TEST(LineSplitting, FailedReadIsReported) {
    LineReader reader;
    std::string_view line;
    EXPECT_EQ(next_line(reader, -1, line, SIZE_MAX), LineResult::failed);
    EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace orvika

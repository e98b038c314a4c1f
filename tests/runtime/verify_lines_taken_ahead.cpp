// Lines taken ahead of a reader's position change nothing that next_line
// returns: wherever the position is moved over lines taken ahead, and
// wherever the reads go on line by line after it, the lines are those of a
// reader that never took any, up to the file's end without a line end, and
// a failed read is met only when the position reaches it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/line_reader.hpp"

namespace orvika {
namespace {

int file_holding(const std::string& text) {
    char name[] = "/tmp/orvika-ahead-XXXXXX";
    int fd = ::mkstemp(name);
    ::unlink(name);
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

std::vector<std::string> all_lines(const std::string& text) {
    const int fd = file_holding(text);
    LineReader reader;
    std::vector<std::string> lines;
    std::string_view line;
    while (next_line(reader, fd, line, SIZE_MAX) == LineResult::line) lines.emplace_back(line);
    ::close(fd);
    return lines;
}

// The content of each line in whole lines as take_whole_lines gives them.
std::vector<std::string> contents(const std::string& taken) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < taken.size()) {
        std::size_t lf = taken.find('\n', at);
        std::size_t end = lf == std::string::npos ? taken.size() : lf;
        std::size_t cr = taken.find('\r', at);
        lines.push_back(taken.substr(at, (cr < end ? cr : end) - at));
        at = lf == std::string::npos ? taken.size() : lf + 1;
    }
    return lines;
}

// Random lines of random lengths (some longer than a block), CR LF and CR
// inside lines, empty lines, and maybe no line end at the very end.
std::string random_text(std::mt19937& random, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) {
        const std::size_t length = random() % 10 == 0 ? random() % 150'000 : random() % 120;
        for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>('a' + random() % 26));
        switch (random() % 6) {
            case 0: text += "\r\n"; break;
            case 1: text += "\rrest\n"; break;
            default: text += "\n"; break;
        }
    }
    if (random() % 2 == 0) text.pop_back();
    return text;
}

// Takes chunks ahead, then moves the position over some lines of the first
// chunk and reads the rest line by line, again and again: every line comes
// out once, in order, as a plain reader gives it.
TEST(LinesTakenAhead, ChangeNoLineThatTheReadsGive) {
    std::mt19937 random(2008);
    for (int round = 0; round < 40; ++round) {
        const std::string text = random_text(random, 1 + random() % 900'000);
        const std::vector<std::string> expected = all_lines(text);
        const int fd = file_holding(text);
        LineReader reader;
        std::vector<std::string> got;
        for (;;) {
            // Several chunks ahead of the position, of 1 to 64 KiB each.
            std::vector<std::string> chunks;
            std::uint64_t from = line_position(reader);
            const std::uint64_t first = from;
            for (int k = 0; k < 1 + static_cast<int>(random() % 6); ++k) {
                std::string out;
                if (take_whole_lines(reader, fd, from, 1 + random() % 65'536, out) != LineResult::line) break;
                ASSERT_FALSE(out.empty());
                from += out.size();
                chunks.push_back(std::move(out));
            }
            // Over the first chunks' lines in one step, then some lines read.
            std::uint64_t to = first;
            std::size_t skip = chunks.empty() ? 0 : random() % (chunks.size() + 1);
            for (std::size_t k = 0; k < skip; ++k) {
                for (std::string& line : contents(chunks[k])) got.push_back(line);
                to += chunks[k].size();
            }
            move_to(reader, to);
            EXPECT_EQ(line_position(reader), to);
            std::string_view line;
            bool ended = false;
            for (int k = 0; k < static_cast<int>(random() % 50); ++k) {
                const LineResult r = next_line(reader, fd, line, SIZE_MAX);
                ASSERT_NE(r, LineResult::failed);
                if (r == LineResult::end) {
                    ended = true;
                    break;
                }
                got.emplace_back(line);
            }
            if (ended) break;
        }
        ::close(fd);
        ASSERT_EQ(got, expected) << "round " << round;
    }
}

// A read that fails ahead of the position is met when the position gets
// there: the lines before it come first.
TEST(LinesTakenAhead, KeepAFailedReadForThePosition) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    ASSERT_EQ(::write(pipe_fds[1], "one\ntwo\n", 8), 8);
    // The write end read from fails: EBADF once the lines are taken.
    LineReader reader;
    std::string out;
    ASSERT_EQ(take_whole_lines(reader, pipe_fds[0], 0, 4, out), LineResult::line);
    EXPECT_EQ(out, "one\n");
    out.clear();
    ASSERT_EQ(take_whole_lines(reader, pipe_fds[0], 4, 100, out), LineResult::line);
    EXPECT_EQ(out, "two\n");
    // Nothing more: the next read would fail on a closed descriptor.
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    out.clear();
    EXPECT_EQ(take_whole_lines(reader, pipe_fds[0], 8, 100, out), LineResult::end);
    EXPECT_TRUE(out.empty());
    std::string_view line;
    ASSERT_EQ(next_line(reader, pipe_fds[0], line, SIZE_MAX), LineResult::line);
    EXPECT_EQ(line, "one");
    ASSERT_EQ(next_line(reader, pipe_fds[0], line, SIZE_MAX), LineResult::line);
    EXPECT_EQ(line, "two");
    errno = 0;
    EXPECT_EQ(next_line(reader, pipe_fds[0], line, SIZE_MAX), LineResult::failed);
    EXPECT_EQ(errno, EBADF);
}


// Lines are taken only where they end within the bytes asked for; a longer
// line is left to next_line, and the reader does not read on for it.
struct WithinCase {
    const char* name;
    std::string text;
    std::size_t max_bytes;
    bool taken;
    std::string out;
};

TEST(LinesTakenAhead, EndWithinTheBytesAskedFor) {
    const std::string long_line = std::string(200'000, 'a') + "\nb\n";
    const std::vector<WithinCase> cases = {
        {"lines that fit", "one\ntwo\nthree\n", 8, true, "one\ntwo\n"},
        {"exactly the bytes asked", "one\ntwo\n", 8, true, "one\ntwo\n"},
        {"a last line without its end", "two", 100, true, "two"},
        {"a first line one byte too long", "one\ntwo\n", 3, false, ""},
        {"a first line longer than a block", long_line, 65'536, false, ""},
    };
    for (const WithinCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = file_holding(c.text);
        LineReader reader;
        std::string out;
        EXPECT_EQ(take_whole_lines(reader, fd, 0, c.max_bytes, out) == LineResult::line, c.taken);
        EXPECT_EQ(out, c.out);
        EXPECT_LE(reader.capacity, 2 * (c.max_bytes + line_block_size));
        std::string_view line;
        ASSERT_EQ(next_line(reader, fd, line, SIZE_MAX), LineResult::line);
        EXPECT_EQ(line, c.text.substr(0, c.text.find('\n')));
        ::close(fd);
    }
}
}  // namespace
}  // namespace orvika

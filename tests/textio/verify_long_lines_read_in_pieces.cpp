// A port that gives its lines in pieces (as the file ports give a line longer
// than they hold) reads exactly as one that gives them whole: the same
// results, the same values in every target, the same offending character at
// the same place in its line, and the next read starting on the same line.
// Pieces of 1 to 40 bytes cut every token, separator and repeat somewhere.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <string>

#include <orvika/memory_port.hpp>

#include "core/line_reader.hpp"
#include "tests/support/scratch_files.hpp"
#include "textio/read_free_values.hpp"
#include "textio/read_text_line.hpp"

namespace orvika {
namespace {

using test::TempDir;
using test::write_file;

// Lines of a file, `hold` bytes of a line at a time, through the file
// ports' own reader.
struct PiecePort : LinePort {
    PiecePort(int descriptor, std::size_t piece_bytes)
        : LinePort{2, &read, nullptr}, fd(descriptor), hold(piece_bytes) {
        read_more = &more;
    }
    int fd;
    std::size_t hold;
    LineReader reader;

    static bool read(LinePort& port, std::string_view& line, const Place&) {
        auto& self = static_cast<PiecePort&>(port);
        return next_piece(self.reader, self.fd, line, self.hold, self.line_goes_on) == LineResult::line;
    }
    static bool more(LinePort& port, std::size_t keep, std::string_view& piece, const Place&) {
        auto& self = static_cast<PiecePort&>(port);
        return more_of_line(self.reader, self.fd, keep, piece, self.hold, self.line_goes_on) == LineResult::line;
    }
};

const char* const tokens[] = {
    "0.2", "6.5", "-1", "760", "1e3", "2.5D1", "00000000000000000000000000000000005", "3*", "2*7.5", "1*",
    "inf", "-NaN", ",", ",", " ", "  ", "\t", "1.5-3", ".", "+-0", "12345678901234", "E5", "0.000000000000123",
};
const char* const rare_tokens[] = {"/", "x", "1.2.3", "'a'", "(1,2)", "*5", "0*5", "1E39", "2.5*3", "0E5000"};

std::string random_text(std::mt19937& rng) {
    std::string text = "first line\n";
    for (int line = 0; line < 40; ++line) {
        const int count = static_cast<int>(rng() % 30);
        for (int i = 0; i < count; ++i) {
            if (rng() % 60 == 0) {
                text += rare_tokens[rng() % std::size(rare_tokens)];
            } else {
                text += tokens[rng() % std::size(tokens)];
            }
            if (rng() % 3 != 0) text += rng() % 5 == 0 ? "," : " ";
        }
        if (rng() % 7 == 0) text += "\r junk";
        text += rng() % 9 == 0 ? "" : "\n";
    }
    return text;
}


std::string describe(const ReadResult& r, const std::array<float, 12>& values) {
    std::string out = std::to_string(static_cast<int>(r.status)) + ":" + std::to_string(static_cast<int>(r.code));
    if (r.status == ReadResult::Status::error) {
        out += ":" + std::string(1, r.detail.character) + ":" + std::string(r.detail.text);
        if (r.code == ErrorCode::invalid_decimal_character) {
            out += ":" + std::to_string(r.detail.record_start + r.detail.position);
            // The marker stands under the character in the record shown.
            out += r.detail.record[r.detail.position] == r.detail.character ? ":under" : ":astray";
        }
    }
    for (float v : values) out += " " + std::to_string(std::bit_cast<std::uint32_t>(v));
    return out + "\n";
}

std::string read_all(LinePort& port) {
    std::array<float, 12> values{};
    std::array<float*, 12> targets{};
    for (std::size_t i = 0; i < targets.size(); ++i) targets[i] = &values[i];
    Text80 first{};
    std::string trace = std::to_string(static_cast<int>(read_text_line(port, first, {}).status)) +
                        std::string(first.begin(), first.end()) + "\n";
    for (int reads = 0; reads < 200; ++reads) {
        const ReadResult r = read_free_values(port, targets, {});
        trace += describe(r, values);
        if (r.status != ReadResult::Status::done) break;
    }
    return trace;
}

TEST(LongLinesInPieces, ReadAsWholeLinesDo) {
    std::mt19937 rng(2008);
    TempDir dir;
    for (int file = 0; file < 300; ++file) {
        const std::string text = random_text(rng);
        MemoryPort whole(text);
        const std::string expected = read_all(whole);
        write_file(dir / "in.txt", text);
        for (std::size_t hold : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                 std::size_t{40}}) {
            const int fd = ::open((dir / "in.txt").c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            PiecePort pieces(fd, hold);
            const std::string got = read_all(pieces);
            ::close(fd);
            if (got != expected) {
                std::size_t at = 0;
                while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
                const std::size_t line_start = expected.rfind('\n', at == 0 ? 0 : at - 1);
                FAIL() << "pieces of " << hold << " bytes, at the read of\n"
                       << expected.substr(line_start + 1, 200) << "\ngot\n" << got.substr(line_start + 1, 200)
                       << "\nof:\n" << text;
            }
        }
    }
}

// What a line's pieces leave unread is passed over without being held: a
// first line and a record's text after its last value, both far longer
// than a piece.
TEST(LongLinesInPieces, TheRestOfALineIsPassedOverUnheld) {
    TempDir dir;
    const std::string text = std::string(100'000, 'x') + "\n1 2 3" + std::string(100'000, ' ') + "junk\n4 5 6\n";
    write_file(dir / "in.txt", text);
    const int fd = ::open((dir / "in.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    PiecePort pieces(fd, 16);
    Text80 first{};
    ASSERT_EQ(read_text_line(pieces, first, {}).status, ReadResult::Status::done);
    EXPECT_EQ(std::string(first.begin(), first.end()), std::string(80, 'x'));
    std::array<float, 3> values{};
    std::array<float*, 3> targets{&values[0], &values[1], &values[2]};
    ASSERT_EQ(read_free_values(pieces, targets, {}).status, ReadResult::Status::done);
    EXPECT_EQ(values, (std::array<float, 3>{1, 2, 3}));
    ASSERT_EQ(read_free_values(pieces, targets, {}).status, ReadResult::Status::done);
    EXPECT_EQ(values, (std::array<float, 3>{4, 5, 6}));
    EXPECT_LE(pieces.reader.assembled.capacity(), 1024u);
    ::close(fd);
}

}  // namespace
}  // namespace orvika

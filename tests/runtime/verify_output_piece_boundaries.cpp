// A piece of report output goes to the file the moment the 8192-byte buffer is
// full, and not before: lines whose ends fall just before, exactly on and just
// after the buffer's end leave exactly the full pieces on disk when the run is
// cut short, and every byte once the run ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/runtime/child_run.hpp"

namespace orvika::test {
namespace {

class OutputPieceBoundaries : public InTempDirectory {};

struct PieceCase {
    std::size_t line_length;  // without its CR LF
    int lines;
    std::uintmax_t on_disk_when_cut;  // the full pieces written so far
};

TEST_F(OutputPieceBoundaries, AFullBufferGoesOutAtOnceAndOnlyThen) {
    const PieceCase cases[] = {
        {126, 64, 8192},  // 64 lines of 128 bytes fill the buffer exactly
        {126, 63, 0},     // one line short of full: nothing out yet
        {125, 64, 0},     // 64 x 127 = 8128: still waiting
        {127, 64, 8192},  // the 64th line crosses the end: one piece out
        {8190, 1, 8192},  // one line that is the whole buffer
        {8189, 1, 0},
        {126, 128, 16384},
    };
    int n = 0;
    for (const PieceCase& c : cases) {
        // A file of its own per case: binding keeps an existing file's bytes.
        const std::string cut_name = "cut" + std::to_string(n) + ".txt";
        const std::string whole_name = "whole" + std::to_string(n++) + ".txt";
        const std::string line(c.line_length, 'r');
        ChildEnd cut = run_child([&] {
            bind(Unit::report_file, cut_name);
            for (int i = 0; i < c.lines; ++i) write_to(Unit::report_file, line);
            ::_exit(0);
        });
        EXPECT_EQ(cut.exit_status, 0);
        EXPECT_EQ(std::filesystem::file_size(cut_name), c.on_disk_when_cut)
            << c.lines << " lines of " << c.line_length;

        ChildEnd whole = run_child([&] {
            bind(Unit::report_file, whole_name);
            for (int i = 0; i < c.lines; ++i) write_to(Unit::report_file, line);
            close_all_channels();
            ::_exit(0);
        });
        EXPECT_EQ(whole.exit_status, 0);
        std::string expected;
        for (int i = 0; i < c.lines; ++i) expected += line + "\r\n";
        EXPECT_EQ(read_file(whole_name), expected) << c.lines << " lines of " << c.line_length;
    }
}

// Lines handed over many at once (write_lines, as the record pipeline does)
// reach the file in the very pieces that the same lines one by one make:
// after lines already buffered or none, ending short of, on and past a
// piece's end, over many pieces.
struct ManyLinesCase {
    std::size_t before_length;  // one line written alone first, or none (0)
    std::size_t line_length;    // of the lines handed over at once, without CR LF
    int lines;
};

TEST_F(OutputPieceBoundaries, LinesHandedOverAtOnceGoOutInTheSamePieces) {
    const ManyLinesCase cases[] = {
        {0, 126, 64},    // exactly one piece, nothing buffered before
        {0, 125, 1000},  // many pieces, the last one partial
        {100, 125, 64},  // after a buffered line, crossing a piece's end
        {8188, 125, 1},  // the buffer one line from full: the line crosses its end
        {8062, 126, 1},  // the line fills the buffer exactly
        {0, 8190, 3},    // lines of a piece each
        {10, 125, 0},    // nothing handed over
    };
    int n = 0;
    for (const ManyLinesCase& c : cases) {
        std::string bytes;
        for (int i = 0; i < c.lines; ++i) bytes += std::string(c.line_length, 'r') + "\r\n";
        const auto write = [&](bool at_once, const std::string& name, bool close) {
            return run_child([&] {
                bind(Unit::report_file, name);
                if (c.before_length != 0) write_to(Unit::report_file, std::string(c.before_length, 'b'));
                LinePort& port = channel_port(Unit::report_file);
                if (at_once) {
                    port.write_lines(port, bytes, test_place);
                } else {
                    for (int i = 0; i < c.lines; ++i) write_to(Unit::report_file, std::string(c.line_length, 'r'));
                }
                if (close) close_all_channels();
                ::_exit(0);
            });
        };
        const std::string tag = std::to_string(n++);
        for (bool close : {false, true}) {
            const std::string one_name = "one" + tag + (close ? "w" : "c") + ".txt";
            const std::string many_name = "many" + tag + (close ? "w" : "c") + ".txt";
            EXPECT_EQ(write(false, one_name, close).exit_status, 0);
            EXPECT_EQ(write(true, many_name, close).exit_status, 0);
            EXPECT_EQ(read_file(many_name), read_file(one_name))
                << (close ? "closed" : "cut short") << " after " << c.lines << " lines of " << c.line_length
                << " after one of " << c.before_length;
        }
    }
}

}  // namespace
}  // namespace orvika::test

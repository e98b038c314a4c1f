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

}  // namespace
}  // namespace orvika::test

// A report line built straight in a file channel's buffer (reserve, then
// commit) reaches the file exactly as the same line handed over whole: the
// same bytes, the same 8192-byte pieces, the same permission check, and a stop
// signal never sees a line that is still being built.

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/runtime/child_run.hpp"

namespace orvika::test {
namespace {

namespace fs = std::filesystem;

class LinesBuiltInPlace : public InTempDirectory {};

// What a writer does with the pair: build in the lent room, or hand the line
// over whole where the channel lends none.
void build_in_place(Unit channel, std::string_view line) {
    LinePort& port = channel_port(channel);
    char* room = port.reserve(port, line.size(), test_place);
    if (room == nullptr) {
        port.write_line(port, line, test_place);
        return;
    }
    std::memcpy(room, line.data(), line.size());
    port.commit(port, line.size(), test_place);
}

// Lines of many lengths, so that piece ends fall before, on and after them.
std::vector<std::string> mixed_lines(std::size_t first_length, int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        const std::size_t length = first_length + static_cast<std::size_t>(i % 7) * 13;
        lines.emplace_back(length, static_cast<char>('a' + i % 26));
    }
    return lines;
}

TEST_F(LinesBuiltInPlace, SameBytesAndPiecesAsLinesHandedOverWhole) {
    struct Case {
        std::size_t first_length;
        int count;
    };
    const Case cases[] = {
        {125, 1}, {125, 64}, {125, 65}, {126, 64}, {127, 64}, {123, 200},
        {8188, 1}, {8189, 1}, {8190, 1}, {8191, 2}, {0, 300}, {4000, 5},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::vector<std::string> lines = mixed_lines(c.first_length, c.count);
        for (bool closed : {false, true}) {
            const std::string tag = std::to_string(n++);
            const std::string plain = "plain" + tag + ".txt";
            const std::string built = "built" + tag + ".txt";
            // Every other line the old way too, so both kinds share a buffer.
            ChildEnd plain_end = run_child([&] {
                bind(Unit::report_file, plain);
                for (const std::string& line : lines) write_to(Unit::report_file, line);
                if (closed) close_all_channels();
                ::_exit(0);
            });
            ChildEnd built_end = run_child([&] {
                bind(Unit::report_file, built);
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    if (i % 2 == 0) build_in_place(Unit::report_file, lines[i]);
                    else write_to(Unit::report_file, lines[i]);
                }
                if (closed) close_all_channels();
                ::_exit(0);
            });
            ASSERT_EQ(plain_end.exit_status, 0);
            ASSERT_EQ(built_end.exit_status, 0);
            EXPECT_EQ(read_file(built), read_file(plain))
                << c.count << " lines from " << c.first_length << (closed ? ", closed" : ", cut short");
        }
    }
}

TEST_F(LinesBuiltInPlace, OnlyFileChannelsLendRoom) {
    ChildEnd end = run_child([] {
        for (Unit channel : {Unit::standard_error, Unit::standard_output}) {
            LinePort& port = channel_port(channel);
            if (port.reserve(port, 10, test_place) != nullptr) ::_exit(unit_number(channel) + 1);
        }
        bind(Unit::report_file, "report.txt");
        LinePort& report = channel_port(Unit::report_file);
        if (report.reserve(report, 125, test_place) == nullptr) ::_exit(20);
        ::_exit(0);
    });
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_EQ(end.out, "");
}

TEST_F(LinesBuiltInPlace, ReadOnlyReportIsRefusedBeforeAnyRoomIsLent) {
    write_file("report.txt", "kept\r\n");
    fs::permissions("report.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ChildEnd end = run_child([] {
        bind(Unit::report_file, "report.txt");
        build_in_place(Unit::report_file, "title");
    });
    EXPECT_EQ(end.exit_status, 12);
    EXPECT_NE(end.err.find("Permission to write denied, unit= 9\n"), std::string::npos) << end.err;
    EXPECT_EQ(read_file("report.txt"), "kept\r\n");
}

// The stop comes while a line stands half built in the buffer: the file keeps
// the whole lines before it (or, with none yet, stays as it was) and no byte
// of the half-built line.
TEST_F(LinesBuiltInPlace, StopWhileALineIsBuiltKeepsOnlyTheWholeLines) {
    struct Case {
        int whole_lines;
        std::string expected;
    };
    const Case cases[] = {
        {0, std::string(300, 'Z')},
        {2, "line 0\r\nline 1\r\n"},
    };
    for (const Case& c : cases) {
        write_file("report.txt", std::string(300, 'Z'));
        ChildEnd end = run_child([&] {
            bind(Unit::report_file, "report.txt");
            for (int i = 0; i < c.whole_lines; ++i) build_in_place(Unit::report_file, "line " + std::to_string(i));
            LinePort& port = channel_port(Unit::report_file);
            char* room = port.reserve(port, 125, test_place);
            if (room == nullptr) ::_exit(20);
            std::memset(room, 'h', 60);
            std::raise(SIGTERM);
        });
        EXPECT_EQ(end.signal, SIGTERM);
        EXPECT_EQ(read_file("report.txt"), c.expected) << c.whole_lines << " whole lines";
    }
}

}  // namespace
}  // namespace orvika::test

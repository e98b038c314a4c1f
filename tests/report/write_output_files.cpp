// Where -o sends orvika-report's output, end to end: what a careful Unix tool
// does with each kind of target. A FIFO, a device or a standard stream is
// written in place; a symbolic link is followed and stays a link; an existing
// file keeps its mode; an output that is the report being read, by any name,
// is refused before anything is written; a long name fits; a writable file in
// a directory that takes no new file is written in place; "-" is standard
// output; a stopped run leaves no temporary file.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/report/report_fixture.hpp"
#include "tests/report/run_report_binary.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvika::test;

const std::string report = report_text({spectrum_line("0.200", "0.1235", "0.0988"),
                                        spectrum_line("1.000", "0.0500", "0.0612")});
const std::string csv =
    "PERIOD,M,R_Rup,R_JB,R_x,V_S30,F_VS,Z1,F_RV,F_NM,Z_TOR,DIP,PSA_Ref,PSA,NL0,Tau,Sigma_N0,"
    "Total_Sigma\n"
    "0.200,6.50,20.00,18.50,18.50,760.0,0.0,40.5,1.0,0.0,3.0,45.00,0.1235,0.0988,-0.0321,0.3456,"
    "0.5000,0.6000\n"
    "1.000,6.50,20.00,18.50,18.50,760.0,0.0,40.5,1.0,0.0,3.0,45.00,0.0500,0.0612,-0.0321,0.3456,"
    "0.5000,0.6000\n";

mode_t mode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

TEST(WriteOutputFiles, ADashIsStandardOutput) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    write_file(dir.path / "r.txt", report);
    RunResult r = run_report(dir, {"csv", "r.txt", "-o", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, csv);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"r.txt"});
}

// A link to /dev/stdout names the tool's own standard output, here the
// test's pipe: the bytes go down the pipe and the link stays a link.
TEST(WriteOutputFiles, AStandardStreamIsWrittenInPlace) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    write_file(dir.path / "r.txt", report);
    fs::create_symlink("/dev/stdout", dir.path / "out");
    RunResult r = run_report(dir, {"csv", "r.txt", "-o", "out"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, csv);
    EXPECT_TRUE(fs::is_symlink(dir.path / "out"));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"out", "r.txt"}));
}

// The FIFO is opened for reading first, without waiting for a writer, so a
// tool that replaced it would leave the test with an empty pipe, not a hang.
TEST(WriteOutputFiles, AFifoIsWrittenInPlace) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    write_file(dir.path / "r.txt", report);
    const fs::path fifo = dir.path / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    RunResult r = run_report(dir, {"csv", "r.txt", "-o", "pipe"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    ::close(reader);
    EXPECT_EQ(got, csv);
    EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"pipe", "r.txt"}));
}

// A device is written in place too, and its failure is the run's.
TEST(WriteOutputFiles, ADeviceThatRefusesTheBytesIsAnError) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    write_file(dir.path / "r.txt", report);
    fs::create_symlink("/dev/full", dir.path / "full");
    RunResult r = run_report(dir, {"csv", "r.txt", "-o", "full"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "orvika-report: cannot write 'full': No space left on device\n");
    EXPECT_TRUE(fs::is_symlink(dir.path / "full"));
    EXPECT_TRUE(S_ISCHR(mode_of("/dev/full")));
}

TEST(WriteOutputFiles, ALinkIsFollowedAndStaysALink) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    write_file(dir.path / "r.txt", report);
    fs::create_directory(dir.path / "sub");
    write_file(dir.path / "sub" / "real.csv", "old\n");
    fs::create_symlink("sub/real.csv", dir.path / "link.csv");
    fs::create_symlink("sub/new.csv", dir.path / "dangling.csv");
    for (const char* name : {"link.csv", "dangling.csv"}) {
        SCOPED_TRACE(name);
        RunResult r = run_report(dir, {"csv", "r.txt", "-o", name});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::is_symlink(dir.path / name));
    }
    EXPECT_EQ(read_file(dir.path / "sub" / "real.csv"), csv);
    EXPECT_EQ(read_file(dir.path / "sub" / "new.csv"), csv);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"dangling.csv", "link.csv", "r.txt", "sub"}));
}

TEST(WriteOutputFiles, AnExistingFileKeepsItsMode) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    write_file(dir.path / "r.txt", report);
    for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0604}}) {
        SCOPED_TRACE(mode);
        write_file(dir.path / "out.svg", "old\n");
        ASSERT_EQ(::chmod((dir.path / "out.svg").c_str(), mode), 0);
        RunResult r = run_report(dir, {"plot", "r.txt", "-o", "out.svg"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(mode_of(dir.path / "out.svg") & 07777, mode);
        EXPECT_EQ(read_file(dir.path / "out.svg").rfind("<?xml", 0), 0u);
    }
}

// The report by its own name, another path to it, a hard link and a symbolic
// link: each refused, the report left byte for byte as it was.
TEST(WriteOutputFiles, AnOutputThatIsTheReportIsRefused) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    write_file(dir.path / "r.txt", report);
    fs::create_hard_link(dir.path / "r.txt", dir.path / "hard.txt");
    fs::create_symlink("r.txt", dir.path / "soft.txt");
    for (std::string command : {"csv", "plot"}) {
        for (std::string output : {"r.txt", "./r.txt", "hard.txt", "soft.txt"}) {
            SCOPED_TRACE(command + " -o " + output);
            RunResult r = run_report(dir, {command, "r.txt", "-o", output});
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "orvika-report: cannot write '" + output +
                                 "': it is the input file 'r.txt', which writing would destroy; "
                                 "nothing was written\n");
            EXPECT_EQ(read_file(dir.path / "r.txt"), report);
            EXPECT_EQ(dir.entries(), (std::vector<std::string>{"hard.txt", "r.txt", "soft.txt"}));
        }
    }
}

// `orvika-report csv r.txt >> r.txt` would read its own rows back.
TEST(WriteOutputFiles, StandardOutputThatIsTheReportIsRefused) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    write_file(dir.path / "r.txt", report);
    ChildSetup setup;
    setup.program = report_binary().string();
    setup.args = {"csv", "r.txt"};
    setup.cwd = dir.path.string();
    setup.stdout_mode = StdoutMode::file;
    setup.stdout_file = (dir.path / "r.txt").string();
    const ChildResult child = run_child(setup);
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 2);
    EXPECT_EQ(child.err, "orvika-report: cannot write standard output: it is the input file 'r.txt', "
                         "which writing would destroy; nothing was written\n");
    EXPECT_EQ(read_file(dir.path / "r.txt"), report);
}

TEST(WriteOutputFiles, ANameAsLongAsTheFileSystemTakesWorks) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    write_file(dir.path / "r.txt", report);
    const std::string name = std::string(250, 'n');
    RunResult r = run_report(dir, {"csv", "r.txt", "-o", name});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.path / name), csv);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{name, "r.txt"}));
}

// Runs the tool as a user who may write the file but not its directory:
// the user "nobody" when the tests run as root, who may write anywhere.
int run_without_privilege(const fs::path& dir, const std::vector<std::string>& args, std::string& err) {
    const fs::path err_file = dir.parent_path() / (dir.filename().string() + ".err");
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0 || ::dup2(fd, 2) < 0 || ::chdir(dir.c_str()) != 0) ::_exit(120);
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(121);
        }
        const std::string program = report_binary().string();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(122);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    err = read_file(err_file);
    fs::remove(err_file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WriteOutputFiles, AWritableFileInAReadOnlyDirectoryIsWrittenInPlace) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    write_file(dir.path / "r.txt", report);
    write_file(dir.path / "out.csv", std::string(4000, 'x'));  // longer than the output
    ASSERT_EQ(::chmod((dir.path / "out.csv").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.path.c_str(), 0555), 0);
    std::string err;
    EXPECT_EQ(run_without_privilege(dir.path, {"csv", "r.txt", "-o", "out.csv"}, err), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_file(dir.path / "out.csv"), csv);
    // A new file there cannot be made at all, and the message says so.
    EXPECT_EQ(run_without_privilege(dir.path, {"csv", "r.txt", "-o", "new.csv"}, err), 2);
    EXPECT_EQ(err, "orvika-report: cannot create 'new.csv': Permission denied\n");
    ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"out.csv", "r.txt"}));
}

// A run stopped while it writes leaves neither the temporary file nor a
// changed output. The report comes through standard input, held open, so the
// run is still reading when it is stopped; the temporary file's appearance
// is the sign that it has started writing.
TEST(WriteOutputFiles, AStoppedRunLeavesNoTemporaryFile) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    write_file(dir.path / "out.csv", "old\n");
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        ChildSetup setup;
        setup.program = report_binary().string();
        setup.args = {"csv", "/dev/stdin", "-o", "out.csv"};
        setup.cwd = dir.path.string();
        setup.hold_input = true;
        Child child(setup);
        child.give(report);
        // Polled with the child's input held open, which is always ready
        // for writing: the bound is time, not a count of polls.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool started = false;
        while (!started && std::chrono::steady_clock::now() < limit) {
            started = dir.entries().size() > 1;
            if (!started && !child.pump(10)) break;
        }
        if (!started) {
            const ChildResult r = child.wait(1);
            FAIL() << "no temporary file appeared; the run ended with " << (r.exited ? "status " : "signal ")
                   << (r.exited ? r.status : r.signal) << ": " << r.err;
        }
        ASSERT_TRUE(child.send(sig));
        const ChildResult r = child.wait(10);
        EXPECT_FALSE(r.exited);
        EXPECT_EQ(r.signal, sig);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.csv"});
        EXPECT_EQ(read_file(dir.path / "out.csv"), "old\n");
    }
}

}  // namespace

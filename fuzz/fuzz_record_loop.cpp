// The whole program over an arbitrary scenario file: the console dialogue
// "in.txt, out.txt, q" comes through standard input (a pipe on descriptor 0),
// the fuzz input is the scenario file in a scratch directory, and run_driver
// runs until the run ends, which in this build throws RunEnded. Checked
// besides the sanitizers: the run ends with one of the program's own
// statuses, and the report file holds only whole lines: the title, the
// heading and 125-character result lines, each ending in CR LF.
// The driver's store lives on from one input to the next, as it would from
// one scenario file to the next in a real run.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/driver_loop.hpp"
#include "runtime/channel.hpp"
#include "runtime/fuzz_hook.hpp"

namespace {

const std::string title = "Veltran and Osterby, 2008";
const std::string heading =
    " PERIOD    M   R_Rup    R_JB     R_x  V_S30 F_VS     Z1 F_RV F_NM Z_TOR   DIP PSA_Ref     PSA"
    "     NL0     Tau Sigma_N0 Total_Sigma";

std::string scratch;  // the directory of in.txt and out.txt

void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_record_loop: %s: %s\n", what, detail.c_str());
    std::abort();
}

void write_bytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) fail("cannot write", path);
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n <= 0) fail("cannot write", path);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

std::string read_bytes(const std::string& path) {
    std::string bytes;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

// The console's input for one run, on descriptor 0.
void give_console(const std::string& dialogue) {
    int fds[2];
    if (::pipe(fds) != 0) fail("pipe", "");
    if (::write(fds[1], dialogue.data(), dialogue.size()) != static_cast<ssize_t>(dialogue.size()))
        fail("console input", dialogue);
    ::close(fds[1]);
    ::dup2(fds[0], 0);
    ::close(fds[0]);
}

void check_report(const std::string& report) {
    std::size_t at = 0;
    int number = 0;
    while (at < report.size()) {
        std::size_t end = report.find("\r\n", at);
        if (end == std::string::npos) fail("a torn last line", report.substr(at));
        std::string line = report.substr(at, end - at);
        ++number;
        bool whole = number == 1 ? line == title
                     : number == 2 ? line == heading
                                   : line.size() == 125 && line.find_first_of("\r\n") == std::string::npos;
        if (!whole) fail("not a whole report line", line);
        at = end + 2;
    }
    // The report is bound and written before the scenario file is read.
    if (number < 2) fail("no title and heading", report);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/orvika-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) fail("mkdtemp", pattern);
    scratch = pattern;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in = scratch + "/in.txt";
    const std::string out = scratch + "/out.txt";
    write_bytes(in, data, size);
    ::unlink(out.c_str());
    give_console(in + "\n" + out + "\nq\n");

    orvika::reset_channels_for_fuzzing();
    orvika::start_run();
    int status = -1;
    try {
        orvika::run_driver();
    } catch (const orvika::RunEnded& end) {
        status = end.status;
    }
    orvika::reset_channels_for_fuzzing();

    if (status != 0 && status != 1 && status != 4 && status != 8 && status != 12)
        fail("exit status", std::to_string(status));
    check_report(read_bytes(out));
    return 0;
}

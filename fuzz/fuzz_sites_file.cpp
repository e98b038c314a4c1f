// orvika-sites over any sites file: the file's parser on arbitrary bytes, and
// then the whole tool on the file as given with --sites (through a scratch
// file, the output to /dev/null). Checked besides the sanitizers:
// - the reader's sites come with a line each, lines rising, all finite, and
//   V_S30, F_VS and Z1 each for every site or none; a refusal names its line;
// - the tool ends with status 0 or 2, and never calls what it says an
//   internal error: each refusal is a message about the input.
// The target runs on one CPU, so that the tool's map takes its one-thread
// path instead of starting a thread per CPU for every input.

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "sites/run_sites.hpp"
#include <orvika/sites.hpp>

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

// The scratch file the tool reads, and the file its standard error goes to.
int memory_file(const char* name) {
    const int fd = ::memfd_create(name, 0);
    check(fd >= 0);
    return fd;
}

void fill(int fd, std::string_view bytes) {
    check(::ftruncate(fd, 0) == 0);
    check(::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
}

std::string contents(int fd) {
    std::string text(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)), '\0');
    check(::pread(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()));
    return text;
}

bool internal_error(const std::string& err) {
    for (std::size_t at = 0; at < err.size(); at = err.find('\n', at) + 1) {
        if (err.compare(at, 28, "orvika-sites: internal error") == 0) return true;
        if (err.find('\n', at) == std::string::npos) break;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const orvika::SitesRead read = orvika::read_sites(text);
    const orvika::Sites& got = read.sites;
    if (read.ok()) {
        const std::size_t n = got.size();
        check(n > 0 && got.y.size() == n && read.lines.size() == n);
        for (const std::vector<float>* column : {&got.V_S30, &got.F_VS, &got.Z1}) {
            check(column->empty() || column->size() == n);
            for (float v : *column) check(std::isfinite(v));
        }
        for (std::size_t i = 0; i < n; ++i) {
            check(std::isfinite(got.x[i]) && std::isfinite(got.y[i]));
            check(i == 0 || read.lines[i] > read.lines[i - 1]);
        }
    } else {
        check((read.error.rfind("line ", 0) == 0 && read.line > 0) ||
              (read.error == "no sites in the file" && read.line == 0));
    }
    const std::vector<double>& x = got.x;
    const std::vector<float>& V_S30 = got.V_S30;

    // A sites file of many thousand sites takes a while; the parser has had them.
    if (x.size() > 200) return 0;
    static const int sites = memory_file("sites");
    static const int err = memory_file("stderr");
    fill(sites, text);
    fill(err, "");
    const std::string path = "/proc/self/fd/" + std::to_string(sites);
    std::vector<std::string_view> args{"--rupture", "10,-5,30,60,1,20,10", "--sites", path, "--periods",
                                       "0.2,-1",    "--M",  "6.5", "--F_RV", "0", "--F_NM", "0",
                                       "-o",        "/dev/null"};
    // What the file does not give, the options do.
    if (V_S30.empty()) args.insert(args.end(), {"--V_S30", "760"});
    if (got.F_VS.empty()) args.insert(args.end(), {"--F_VS", "0"});
    if (got.positions == orvika::SitePositions::lon_lat) args.push_back("--geographic");
    const int saved = ::dup(2);
    ::dup2(err, 2);
    const int status = orvika::sites::run_sites(args);
    ::dup2(saved, 2);
    ::close(saved);
    check(status == 0 || status == 2);
    check(!internal_error(contents(err)));
    return 0;
}

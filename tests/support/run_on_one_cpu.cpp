// run_on_one_cpu PROGRAM [ARGS...]: runs the program with its affinity set to
// one CPU of those this process may use (as `taskset -c` would), so that a
// test program and every orvika it starts run on one thread. Which one is
// spread by the process id, so that one-CPU tests run side by side share no
// CPU more than they must.
#include <sched.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: run_on_one_cpu PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        std::perror("run_on_one_cpu: sched_getaffinity");
        return 2;
    }
    const int count = CPU_COUNT(&allowed);
    int skip = count > 0 ? static_cast<int>(::getpid() % count) : 0;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed) && skip-- == 0) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    if (::sched_setaffinity(0, sizeof one, &one) != 0) {
        std::perror("run_on_one_cpu: sched_setaffinity");
        return 2;
    }
    ::execv(argv[1], argv + 1);
    std::perror("run_on_one_cpu: execv");
    return 2;
}

// Runs a program and prints "<milliseconds from start to exit> <peak resident kilobytes>
// <milliseconds of CPU time, user and system>". With "--cpu N" before the program, the program
// runs pinned to core N alone (as `taskset -c N` would), so that its wall time counts every
// thread's work one after another, as on a phone's busy core.
// The start-up benchmark runs programs through this small process: Linux counts the memory of
// the process a program was started from into the program's peak, and the benchmark itself is
// large.
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

int main(int argc, char** argv)
{
    int first = 1;
    if (argc > 3 && std::strcmp(argv[1], "--cpu") == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(std::atoi(argv[2]), &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) return 6;
        first = 3;
    }
    if (argc <= first) return 2;
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, argv[first], nullptr, nullptr, argv + first, environ) != 0) return 3;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return 4;
    const double millis =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 5;
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    std::printf("%.3f %ld %.3f\n", millis, usage.ru_maxrss,
                ms(usage.ru_utime) + ms(usage.ru_stime));
    return 0;
}

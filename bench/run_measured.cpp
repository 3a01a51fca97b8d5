// Runs a program and prints "<milliseconds from start to exit> <peak resident kilobytes>".
// The start-up benchmark runs programs through this small process: Linux counts the memory of
// the process a program was started from into the program's peak, and the benchmark itself is
// large.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) return 3;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return 4;
    const double millis =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 5;
    std::printf("%.3f %ld\n", millis, usage.ru_maxrss);
    return 0;
}

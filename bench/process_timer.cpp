// Times whole processes for run_bench.py. A small process of its own, because a
// child's peak memory (ru_maxrss from wait4) also counts the memory of the process
// that started it, and a Python interpreter would hide every figure below its own.
//
// usage: tavir_process_timer ROUNDS COMMAND... [-- COMMAND...]...
// Each round runs every command once, in turn, with standard input and output on
// /dev/null, so that the commands share the machine's ups and downs. One line per
// run: command-number round nanoseconds peak-kilobytes exit-status.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

constexpr int MAX_COMMANDS = 8;

long long nowNanoseconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

bool runOnce(char** argv, const posix_spawn_file_actions_t* actions, long long& nanoseconds,
             long& peakKilobytes, int& status) {
  long long start = nowNanoseconds();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], actions, nullptr, argv, environ) != 0) return false;
  rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  nanoseconds = nowNanoseconds() - start;
  peakKilobytes = usage.ru_maxrss;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ROUNDS COMMAND... [-- COMMAND...]...\n", argv[0]);
    return 2;
  }
  int rounds = std::atoi(argv[1]);
  char** commands[MAX_COMMANDS];
  int count = 0;
  commands[count++] = argv + 2;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") != 0) continue;
    argv[i] = nullptr;  // ends the command before it
    if (count == MAX_COMMANDS || i + 1 >= argc) return 2;
    commands[count++] = argv + i + 1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  for (int round = 0; round < rounds; ++round) {
    for (int c = 0; c < count; ++c) {
      long long nanoseconds;
      long peak;
      int status;
      if (!runOnce(commands[c], &actions, nanoseconds, peak, status)) {
        std::perror(commands[c][0]);
        return 1;
      }
      std::printf("%d %d %lld %ld %d\n", c, round, nanoseconds, peak,
                  WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
  }
  return 0;
}

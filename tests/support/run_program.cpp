/*
 * Runs a program as a child process with its two output streams on pipes, empties both pipes until
 * they are closed, and only then collects the exit status. The file helpers work in binary mode,
 * so line ends reach a test unchanged. The difference report passes both texts through visible,
 * which lets bytes that print alike or not at all be told apart.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Serves both pipes as data arrives. Reading one to its end before the other could hang: a child
// blocks once the unread pipe is full.
void drain(int outFd, int errFd, ProgramRun& run) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        // poll ignores an entry with a negative descriptor, so a finished pipe is no longer waited
        // for.
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? run.screen : run.errors).append(buffer, static_cast<size_t>(n));
      }
    }
  }
}

}  // namespace

ProgramRun runProgram(const std::string& binary, const std::vector<std::string>& args,
                      const std::string& folder, const std::vector<std::string>& environment) {
  ProgramRun run;
  int out[2], err[2];
  // On this path status keeps its initial -1, which no exit status or signal gives.
  if (pipe(out) != 0 || pipe(err) != 0) return run;
  pid_t pid = fork();
  if (pid == 0) {
    int devnull = ::open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(binary.c_str(), argv.data(), envp.data());
    // Reached only when execve fails; _exit skips the parent's exit handlers and buffered output,
    // which fork copied.
    _exit(127);
  }
  // While the parent holds a write end, read reports no end of file and drain would not return.
  close(out[1]);
  close(err[1]);
  drain(out[0], err[0], run);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by signal 6 gives 134.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string visible(const std::string& bytes) {
  std::string v;
  for (unsigned char c : bytes) {
    if (c == '\r') {
      v += "<CR>";
    } else if (c == '\n') {
      v += "<LF>\n";
    } else if (c == '\t') {
      v += "<TAB>";
    } else if (c < 32 || c > 126) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      v += hex;
    } else {
      v += static_cast<char>(c);
    }
  }
  return v;
}

std::string firstDifference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  // When one text is the start of the other, this stops at the shorter one's length.
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  // Up to 40 bytes of context come first: a difference at offset 100 shows bytes 60 to 179.
  size_t from = at < 40 ? 0 : at - 40;
  std::ostringstream s;
  s << "first difference at offset " << at << " (expected " << expected.size() << " bytes, got "
    << actual.size() << ")\n  expected: " << visible(expected.substr(from, 120))
    << "\n  actual:   " << visible(actual.substr(from, 120));
  return s.str();
}

// A third floor for run_bench.py: the file work of a run and nothing else. It reads
// the inputs and creates, writes, rereads and deletes files of the sizes that tavir's
// outputs have, so that the time left over is what the assembling itself costs.
//
// usage: tavir_file_work STEP...   where a STEP is  rNAME (read), wNAME=SIZE (create
// and write SIZE bytes), or dNAME (delete).
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr long CHUNK = 64 * 1024;  // the assembler's own buffer size
char buffer[CHUNK];

void readWhole(const char* name) {
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::exit(1);
  while (read(fd, buffer, CHUNK) > 0) {
  }
  close(fd);
}

void writeWhole(const char* name, long size) {
  int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) std::exit(1);
  for (long left = size; left > 0; left -= CHUNK) {
    if (write(fd, buffer, left < CHUNK ? left : CHUNK) < 0) std::exit(1);
  }
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  std::memset(buffer, ' ', CHUNK);
  for (int i = 1; i < argc; ++i) {
    char* step = argv[i];
    char* name = step + 1;
    if (step[0] == 'r') {
      readWhole(name);
    } else if (step[0] == 'd') {
      unlink(name);
    } else if (step[0] == 'w') {
      char* size = std::strchr(name, '=');
      if (size == nullptr) return 2;
      *size = '\0';
      writeWhole(name, std::atol(size + 1));
    } else {
      return 2;
    }
  }
  return 0;
}

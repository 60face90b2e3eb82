// SPDX-License-Identifier: MIT

// A print job's open of usblp's node, for the system test. Runs inside the test VM.
//
//   lx4170-lp-job NODE SECONDS TEXT
//
// Tries to open NODE for writing every 2 ms, as a print spooler's backend retries,
// until it opens or SECONDS have passed; then writes TEXT and closes it. Prints one
// line: "opened after N tries: enoent E ebusy B other O, wrote W" (W -1 when the open
// never succeeded or the write failed). Exit 0 when the whole text was written.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: lx4170-lp-job NODE SECONDS TEXT\n", stderr);
    return 2;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
  int tries = 0;
  int enoent = 0;
  int ebusy = 0;
  int other = 0;
  int fd = -1;
  while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
    ++tries;
    fd = ::open(argv[1], O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      break;
    }
    if (errno == ENOENT) {
      ++enoent;
    } else if (errno == EBUSY) {
      ++ebusy;
    } else {
      ++other;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const std::size_t length = std::strlen(argv[3]);
  ssize_t written = -1;
  if (fd >= 0) {
    written = ::write(fd, argv[3], length);
    if (::close(fd) != 0) {
      written = -1;
    }
  }
  std::printf("opened after %d tries: enoent %d ebusy %d other %d, wrote %zd\n", tries, enoent,
              ebusy, other, written);
  return written == static_cast<ssize_t>(length) ? 0 : 1;
}

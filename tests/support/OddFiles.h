// Files that are not what a reader expects, made in a test's own folder (a FIFO, a link to
// /dev/zero, a folder, a sparse file of any length), a hang guard for a read of one, and a child
// process held to an address-space limit for a read that must not end the program when the
// memory runs out.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace oddfiles {

enum class Kind { Fifo, ZeroDeviceLink, Folder, Sparse };

inline const char* name(Kind kind) {
  switch (kind) {
    case Kind::Fifo:
      return "a FIFO";
    case Kind::ZeroDeviceLink:
      return "a link to /dev/zero";
    case Kind::Folder:
      return "a folder";
    case Kind::Sparse:
      return "a sparse file";
  }
  return "?";
}

// Makes path as a file of that kind (sparse: `bytes` long, its first bytes `head`). False when it
// could not be made.
inline bool make(Kind kind, const std::string& path, uint64_t bytes = 0, const std::string& head = "") {
  std::error_code error;
  std::filesystem::remove_all(path, error);
  switch (kind) {
    case Kind::Fifo:
      return ::mkfifo(path.c_str(), 0600) == 0;
    case Kind::ZeroDeviceLink:
      std::filesystem::create_symlink("/dev/zero", path, error);
      return !error;
    case Kind::Folder:
      return std::filesystem::create_directory(path, error);
    case Kind::Sparse: {
      { std::ofstream(path, std::ios::binary) << head; }
      std::filesystem::resize_file(path, bytes, error);
      return !error;
    }
  }
  return false;
}

// Runs read on a thread and answers whether it came back within the bound. A read that hangs on
// a FIFO at fifo (if not empty) is let go by opening and closing the FIFO's write end, so that
// the test never stays hung; it is then still waited for.
template <typename Read>
bool returnsWithin(Read read, const std::string& fifo = "", std::chrono::seconds bound = std::chrono::seconds(10)) {
  std::future<void> done = std::async(std::launch::async, read);
  if (done.wait_for(bound) == std::future_status::ready) {
    done.get();
    return true;
  }
  while (!fifo.empty() && done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    // The open waits until the reader has opened its end: a reader that is stuck opening is
    // released, one stuck reading sees the end of the file.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  done.wait();
  return false;
}

// Whether an address-space limit means anything here: the sanitizers reserve terabytes of
// address space for themselves, and their allocators end the program rather than throw.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool addressLimitWorks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool addressLimitWorks = false;
#else
constexpr bool addressLimitWorks = true;
#endif
#else
constexpr bool addressLimitWorks = true;
#endif

// Runs body in a child process whose address space is held to limit bytes. Answers the child's
// exit code (body's answer, 101 when an exception such as std::bad_alloc left it), 128 + the
// signal that ended it, or -1 when it had not ended within the bound (it is then killed).
inline int exitOfChildWithAddressLimit(uint64_t limit, const std::function<int()>& body,
                                       std::chrono::seconds bound = std::chrono::seconds(120)) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return -2;
  if (child == 0) {
    struct rlimit held;
    held.rlim_cur = held.rlim_max = rlim_t(limit);
    if (::setrlimit(RLIMIT_AS, &held) != 0) ::_exit(100);
    // What the game would not catch must not be caught by the test framework in the child
    // either, which would run the remaining tests under the limit.
    int code = 101;
    try {
      code = body();
    } catch (...) {
    }
    std::fflush(nullptr);
    ::_exit(code);
  }
  const auto until = std::chrono::steady_clock::now() + bound;
  int status = 0;
  for (;;) {
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0) return -2;
    if (std::chrono::steady_clock::now() > until) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -2;
}

// The machine's memory in bytes (0 when it cannot be asked).
inline uint64_t physicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
}

}  // namespace oddfiles

// Files that are not what a reader expects, made in a test's own folder (a FIFO, a link to
// /dev/zero, a folder, a sparse file of any length), files that are there and still cannot be
// opened (a socket, a loop of links, a file read with no descriptor left or by a user who may not
// read it), a hang guard for a read of one, and child processes for the reads whose conditions
// must not outlive them (an address-space limit, a descriptor limit, a dropped user).
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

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

// Runs body in a child process after prepare (which answers false when it could not set the
// child up). Answers the child's exit code (body's answer, 100 when prepare failed, 101 when an
// exception such as std::bad_alloc left body), 128 + the signal that ended it, or -1 when it had
// not ended within the bound (it is then killed).
inline int exitOfChild(const std::function<bool()>& prepare, const std::function<int()>& body,
                       std::chrono::seconds bound = std::chrono::seconds(120)) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return -2;
  if (child == 0) {
    if (!prepare()) ::_exit(100);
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

// Runs body in a child process whose address space is held to limit bytes (see exitOfChild).
inline int exitOfChildWithAddressLimit(uint64_t limit, const std::function<int()>& body,
                                       std::chrono::seconds bound = std::chrono::seconds(120)) {
  return exitOfChild(
      [limit] {
        struct rlimit held;
        held.rlim_cur = held.rlim_max = rlim_t(limit);
        return ::setrlimit(RLIMIT_AS, &held) == 0;
      },
      body, bound);
}

// Ways for a file to be there and still not open for reading.
enum class Refusal { Socket, LinkLoop, NoDescriptorLeft, NotPermitted };

inline const char* name(Refusal refusal) {
  switch (refusal) {
    case Refusal::Socket:
      return "a socket";
    case Refusal::LinkLoop:
      return "a link to itself";
    case Refusal::NoDescriptorLeft:
      return "a file opened with no descriptor left";
    case Refusal::NotPermitted:
      return "a file its reader may not read";
  }
  return "?";
}

// Every refusal that can be tried in this build. The sanitizers' runtime needs descriptors of its
// own (to check a vtable's memory before a virtual call, say) and reports a fault of the program
// when it has none, so a child left without any is tried only where no sanitizer runs.
inline std::vector<Refusal> refusalsToTry() {
  std::vector<Refusal> refusals = {Refusal::Socket, Refusal::LinkLoop, Refusal::NotPermitted};
  if (addressLimitWorks) refusals.push_back(Refusal::NoDescriptorLeft);
  return refusals;
}

// The errno with which opening such a file fails.
inline int openError(Refusal refusal) {
  switch (refusal) {
    case Refusal::Socket:
      return ENXIO;
    case Refusal::LinkLoop:
      return ELOOP;
    case Refusal::NoDescriptorLeft:
      return EMFILE;
    case Refusal::NotPermitted:
      return EACCES;
  }
  return 0;
}

// Makes path as a file that refuses in that way: a bound Unix socket, a symbolic link to itself,
// or (for the refusals that depend on the reader) a regular file of mode 600 holding contents.
// False when it could not be made.
inline bool make(Refusal refusal, const std::string& path, const std::string& contents = "") {
  std::error_code error;
  std::filesystem::remove_all(path, error);
  switch (refusal) {
    case Refusal::Socket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (path.size() >= sizeof(address.sun_path)) return false;
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (fd < 0) return false;
      // The name stays after the socket is closed, and still refuses to be opened as a file.
      const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
      ::close(fd);
      return bound;
    }
    case Refusal::LinkLoop:
      std::filesystem::create_symlink(std::filesystem::path(path).filename(), path, error);
      return !error;
    case Refusal::NoDescriptorLeft:
    case Refusal::NotPermitted: {
      {
        std::ofstream out(path, std::ios::binary);
        out << contents;
        if (!out) return false;
      }
      return ::chmod(path.c_str(), 0600) == 0;
    }
  }
  return false;
}

// The user a child drops to when it runs as root.
constexpr uid_t unprivilegedUser = 65534;

// Runs body in a child process in which path, made by make, refuses to be opened (see
// exitOfChild for the answer). NoDescriptorLeft: the child may hold no descriptor at all.
// NotPermitted: run as root, the child drops to an unprivileged user (the folders above path must
// let that user through, as they do in the temporary folder); otherwise path's mode is 000 while
// the child runs. The other refusals need nothing of the child.
inline int exitOfChildRefused(Refusal refusal, const std::string& path, const std::function<int()>& body) {
  const bool root = ::geteuid() == 0;
  if (refusal == Refusal::NotPermitted && !root && ::chmod(path.c_str(), 0) != 0) return -3;
  const int exit = exitOfChild(
      [refusal, root] {
        if (refusal == Refusal::NoDescriptorLeft) {
          struct rlimit none;
          if (::getrlimit(RLIMIT_NOFILE, &none) != 0) return false;
          none.rlim_cur = 0;
          return ::setrlimit(RLIMIT_NOFILE, &none) == 0;
        }
        if (refusal == Refusal::NotPermitted && root)
          return ::setgroups(0, nullptr) == 0 && ::setgid(unprivilegedUser) == 0 && ::setuid(unprivilegedUser) == 0;
        return true;
      },
      body);
  if (refusal == Refusal::NotPermitted && !root) ::chmod(path.c_str(), 0600);
  return exit;
}

// Lets every user through the folders from folder up to (not including) the root: a child that
// dropped to an unprivileged user must reach the file that refuses it, not be stopped on its way.
inline void openFoldersToEveryone(std::filesystem::path folder) {
  std::error_code error;
  for (folder = std::filesystem::absolute(folder, error); folder.has_relative_path(); folder = folder.parent_path()) {
    const std::filesystem::perms now = std::filesystem::status(folder, error).permissions();
    if ((now & std::filesystem::perms::others_exec) == std::filesystem::perms::none)
      std::filesystem::permissions(folder, std::filesystem::perms::others_exec | std::filesystem::perms::group_exec,
                                   std::filesystem::perm_options::add, error);
  }
}

// The machine's memory in bytes (0 when it cannot be asked).
inline uint64_t physicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
}

}  // namespace oddfiles

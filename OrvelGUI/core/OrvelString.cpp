/*
 * Provides text helpers that work in place on std::string and return the same reference so calls
 * can be chained, plus POSIX file access. `openRegularFile` is the shared gate for reading:
 * `checkRegularFile` and `readWholeInto` both go through it. Each file is therefore opened without
 * blocking and checked, on its descriptor, to be a regular file within the limit before anything
 * is read. `createFileAnew` is the writing counterpart: it removes whatever holds the name before
 * an exclusive create.
 */
#include "core/OrvelString.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <iostream>
#include <new>
#include <system_error>

#include "core/Printer_t.h"

namespace {
// A carriage return is not a blank here, which is why removeWhitespace tests '\r' separately.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
// The character goes through unsigned char first, because tolower and toupper are undefined for
// negative values other than EOF.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
}  // namespace

std::string& appendChar(std::string& text, char c) {
  text.push_back(c);
  return text;
}

std::string& replaceAll(std::string& text, const std::string& what, const std::string& with) {
  if (what.empty()) return text;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t found = text.find(what, pos);
    if (found == std::string::npos) break;
    text.replace(found, what.size(), with);
    // The search resumes after the inserted text, so replacing "a" by "aa" in "aa" gives "aaaa"
    // and stops.
    pos = found + with.size();
  }
  return text;
}

int countOccurrences(const std::string& text, const std::string& what) {
  if (what.empty()) return 0;
  int count = 0;
  // Advancing by one counts overlapping matches: "aa" occurs 3 times in "aaaa".
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++count;
  return count;
}

bool matchesAt(const std::string& text, const std::string& pattern, int pos) {
  if (pattern.empty()) return true;
  // compare limits the length to what remains, so a pattern running past the end compares unequal.
  if (pos < 0 || static_cast<size_t>(pos) >= text.size()) return false;
  return text.compare(static_cast<size_t>(pos), pattern.size(), pattern) == 0;
}

bool equalsIgnoringCaseAndSpace(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  // Blanks on each side are skipped independently, so "Foo Bar" equals "foobar". The loops below
  // require anything left over to be blanks only.
  while (i < a.size() && j < b.size()) {
    if (isBlank(a[i])) {
      ++i;
    } else if (isBlank(b[j])) {
      ++j;
    } else {
      if (lower(a[i]) != lower(b[j])) return false;
      ++i;
      ++j;
    }
  }
  for (; i < a.size(); ++i)
    if (!isBlank(a[i])) return false;
  for (; j < b.size(); ++j)
    if (!isBlank(b[j])) return false;
  return true;
}

int getLineNumber(const std::string& text, int pos) {
  // pos equal to the size is accepted, giving the line of the end of the text.
  if (pos < 0 || static_cast<size_t>(pos) > text.size()) {
    writeToStandardOutput("\n<!>getLineNumber(int) supplied " + toString(pos) +
                          " as argument, but size of string is only " + toString(text.size()) + "<!>");
    return 0;
  }
  int line = 1;
  for (size_t i = 0; i < text.size() && i <= static_cast<size_t>(pos); ++i)
    if (text[i] == '\n') ++line;
  return line;
}

bool readWholeStream(std::string& out, std::istream& in) {
  if (!in.good()) {
    writeToStandardOutput("\n<!>Bad stream<!>");
    return false;
  }
  // tellg gives -1 for a stream that cannot seek, and clear then resets the stream's state for the
  // caller.
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  if (length < 0) {
    writeToStandardOutput("\n<!>Bad stream<!>");
    in.clear();
    return false;
  }
  // A zero-length stream still counts as read: out becomes empty and the answer is true.
  out.assign(static_cast<size_t>(length), '\0');
  if (length == 0) {
    writeToStandardOutput("\n<!>Zero length file<!>\n");
    return true;
  }
  in.seekg(0, std::ios::beg);
  in.read(&out[0], length);
  return true;
}

int createFileAnew(const std::string& path) {
  // unlink takes away a file, a link (not what it names) or a FIFO; rmdir only an empty folder.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    const int unlinkError = errno;
    if (::rmdir(path.c_str()) != 0) {
      // ENOTDIR from rmdir means the thing was not a folder, so the unlink error is the one that
      // explains the failure and is restored.
      errno = errno == ENOTDIR ? unlinkError : errno;
      return -1;
    }
  }
  // O_EXCL neither follows a link nor opens a FIFO: it fails on anything at the name.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

int openRegularFile(const std::string& path, uint64_t limit, uint64_t& size, FileReadResult& reason) {
  size = 0;
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // Only "no such file" is an absence: a file that is there but refused must never be taken
    // for one, or a writer that follows would replace it.
    reason = errno == ENOENT ? FileReadResult::Missing : FileReadResult::CannotOpen;
    return -1;
  }
  // Asked of the open descriptor, not the name, so that nothing can be swapped in between.
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    reason = FileReadResult::NotAFile;
    return -1;
  }
  // st_size is signed, so a negative value is rejected before the unsigned comparison.
  if (status.st_size < 0 || uint64_t(status.st_size) > limit) {
    ::close(fd);
    reason = FileReadResult::TooLarge;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Non-blocking mode is cleared once the file is confirmed regular, so later reads on the
  // returned descriptor block normally.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  size = uint64_t(status.st_size);
  reason = FileReadResult::Read;
  return fd;
}

FileReadResult checkRegularFile(const std::string& path, uint64_t limit) {
  uint64_t size = 0;
  FileReadResult reason = FileReadResult::Read;
  const int fd = openRegularFile(path, limit, size, reason);
  if (fd >= 0) ::close(fd);
  return reason;
}

namespace {

ssize_t readSome(int fd, void* into, size_t bytes) {
  for (;;) {
    const ssize_t n = ::read(fd, into, bytes);
    // Only an interrupted read is retried; data, end of file and every other error go back to the
    // caller.
    if (n >= 0 || errno != EINTR) return n;
  }
}

template <typename Bytes>
FileReadResult readWholeInto(const std::string& path, Bytes& out, uint64_t limit) {
  out.clear();
  uint64_t size = 0;
  FileReadResult result = FileReadResult::Read;
  const int fd = openRegularFile(path, limit, size, result);
  if (fd < 0) return result;
  try {
    // The fstat size never exceeds the limit, but resize can still throw bad_alloc, which is
    // caught below.
    out.resize(static_cast<size_t>(size));
    size_t got = 0;
    for (;;) {
      // The first phase fills the size fstat reported. Once that is full, reads go through
      // 32768-byte blocks to catch a file that grew after it was opened.
      if (got < out.size()) {
        const ssize_t n = readSome(fd, &out[got], out.size() - got);
        if (n < 0) {
          result = FileReadResult::ReadError;
          break;
        }
        if (n == 0) {
          out.resize(got);  // it shrank since it was opened
          break;
        }
        got += static_cast<size_t>(n);
        continue;
      }
      // Past the length it had when it was opened, a growing file is held to the limit.
      char block[1 << 15];
      const ssize_t n = readSome(fd, block, sizeof(block));
      if (n < 0) {
        result = FileReadResult::ReadError;
        break;
      }
      if (n == 0) break;
      // got never exceeds limit here, so limit - got cannot wrap. With limit 100 and got 100, any
      // further byte gives TooLarge.
      if (static_cast<uint64_t>(n) > limit - got) {
        result = FileReadResult::TooLarge;
        break;
      }
      out.insert(out.end(), block, block + n);
      got += static_cast<size_t>(n);
    }
  } catch (const std::bad_alloc&) {
    result = FileReadResult::NoMemory;
  }
  ::close(fd);
  // Swapping with an empty container frees the memory as well, so any failure leaves out empty
  // with no capacity held.
  if (result != FileReadResult::Read) Bytes().swap(out);
  return result;
}

}  // namespace

FileReadResult readWholeFile(const std::string& path, std::string& out, uint64_t limit) {
  return readWholeInto(path, out, limit);
}

FileReadResult readWholeFile(const std::string& path, std::vector<unsigned char>& out, uint64_t limit) {
  return readWholeInto(path, out, limit);
}

std::string fileReadProblem(FileReadResult result, uint64_t limit, int openError) {
  switch (result) {
    case FileReadResult::Read:
      return "was read";
    case FileReadResult::Missing:
      return "does not exist";
    case FileReadResult::CannotOpen:
      // error_code's message is the thread-safe form of strerror.
      return openError != 0 ? "cannot be opened (" + std::error_code(openError, std::generic_category()).message() + ")"
                            : std::string("cannot be opened");
    case FileReadResult::NotAFile:
      return "is not a regular file";
    case FileReadResult::TooLarge:
      return "is larger than " + std::to_string(limit) + " bytes";
    case FileReadResult::NoMemory:
      return "is more than the memory left to this program can hold";
    case FileReadResult::ReadError:
      return "could not be read to its end";
  }
  // Reached only for a value outside the enumerators.
  return "could not be read";
}

bool readLine(std::string& out, std::istream& in, char delimiter) {
  if (!in.good()) return false;
  std::string line;
  // A good stream gives true even when getline finds nothing more; the line is appended to out,
  // not assigned.
  std::getline(in, line, delimiter);
  out += line;
  return true;
}

std::string& removeWhitespace(std::string& text) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text)
    if (!isBlank(c) && c != '\r') kept.push_back(c);
  text.swap(kept);
  return text;
}

std::string& stripSpaces(std::string& text) {
  size_t first = 0;
  while (first < text.size() && isBlank(text[first])) ++first;
  // Leading blanks are erased first, so the trailing scan never runs into them on an all-blank
  // text.
  text.erase(0, first);
  size_t end = text.size();
  while (end > 0 && isBlank(text[end - 1])) --end;
  text.erase(end);
  return text;
}

std::string& toCamelCase(std::string& text) {
  std::string result;
  result.reserve(text.size());
  bool wordStart = false;
  for (char c : text) {
    // Only a space begins a new word; tabs and newlines vanish without one, and runs of spaces
    // count once. A leading space upper-cases the first letter: " ab" becomes "Ab".
    if (c == ' ') {
      wordStart = true;
    } else if (c == '\t' || c == '\n') {
      continue;
    } else if (wordStart) {
      result.push_back(upper(c));
      wordStart = false;
    } else {
      result.push_back(lower(c));
    }
  }
  text.swap(result);
  return text;
}

std::string& toUpperCamelCase(std::string& text) {
  toCamelCase(text);
  if (!text.empty()) text[0] = upper(text[0]);
  return text;
}

std::string textBetween(const std::string& text, const std::string& open, const std::string& close,
                        int from) {
  if (from < 0) from = 0;
  const size_t o = text.find(open, static_cast<size_t>(from));
  if (o == std::string::npos) return std::string();
  const size_t start = o + open.size();
  // The search starts one past the end of open, so a close right after it is skipped: "[]x]" with
  // "[" and "]" gives "]x".
  const size_t c = text.find(close, start + 1);
  if (c == std::string::npos) return std::string();
  return text.substr(start, c - start);
}

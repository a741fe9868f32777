#include "shell/WorldFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>

#include "core/OrvelString.h"
#include "core/Printer_t.h"
#include "graphics/Library_t.h"

namespace Quillmere {

namespace fs = std::filesystem;

namespace {

// Flushes a file's or a folder's data and metadata to the disk.
bool syncPath(const std::string& path, bool folder) {
  const int fd = ::open(path.c_str(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

std::string folderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// Makes a copy of the slot's current file under the backup's name, in one step for a reader: a
// hard link where the file system has them, else a synced copy, renamed over the old backup.
bool keepAsBackup(const std::string& current, const std::string& backup) {
  const std::string staging = backup + ".tmp";
  std::error_code error;
  fs::remove(staging, error);
  fs::create_hard_link(current, staging, error);
  if (error) {
    error.clear();
    fs::copy_file(current, staging, fs::copy_options::overwrite_existing, error);
    if (error || !syncPath(staging, false)) {
      fs::remove(staging, error);
      return false;
    }
  }
  fs::rename(staging, backup, error);
  const bool renamed = !error;
  // A rename between two names of one file does nothing and leaves the staging name behind.
  fs::remove(staging, error);
  return renamed;
}

// Makes temp a new, empty file for writing (createFileAnew) and answers its descriptor, or -1.
// Where something stands at the name that cannot be removed (a folder with files in it), or took
// the name again before the file was made, inTheWay is set and the refusal reported, saying what
// was not done.
int createTemporaryFile(const std::string& temp, const std::string& notDone, bool& inTheWay) {
  const int fd = createFileAnew(temp);
  const int why = errno;
  struct stat standing;
  inTheWay = fd < 0 && ::lstat(temp.c_str(), &standing) == 0;
  if (inTheWay)
    errorPrinter.newLine() << "Something stands at " + temp + " and could not be removed (" +
                                  std::generic_category().message(why) + "); " + notDone;
  return fd;
}

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += size_t(wrote);
  }
  return true;
}

}  // namespace

std::string resourceRoot() {
  return resourceLibrary != nullptr ? resourceLibrary->getResourcesPath() : std::string();
}

std::string saveFolder() { return resourceRoot() + "../Quillmere/Saves/"; }

std::string worldFileName(uint64_t slot) { return "world" + std::to_string(slot) + ".dat"; }
std::string tempFileName(uint64_t slot) { return "tmp" + std::to_string(slot) + ".dat"; }
std::string backupFileName(uint64_t slot) { return "world" + std::to_string(slot) + ".bak"; }
std::string thumbnailFileName(uint64_t slot) { return "world" + std::to_string(slot) + ".png"; }

bool checkFolder(const std::string& folder, const char* what) {
  std::error_code error;
  if (fs::is_directory(folder, error)) return true;
  static std::set<std::string> reported;
  if (reported.insert(folder).second)
    errorPrinter.newLine() << std::string("The ") + what + " folder " + folder +
                                  " does not exist; create it to keep " + what + " files";
  return false;
}

bool replaceFileDurably(const std::string& temp, const std::string& target) {
  std::error_code error;
  if (!syncPath(temp, false)) {
    errorPrinter.newLine() << "Could not write " + temp + " through to the disk; " + target + " was left as it is";
    fs::remove(temp, error);
    return false;
  }
  // rename replaces the old file in one step, so a reader never finds target missing.
  fs::rename(temp, target, error);
  if (error) {
    errorPrinter.newLine() << "Could not put " + temp + " in place of " + target + ": " + error.message();
    fs::remove(temp, error);
    return false;
  }
  // Without this the new name may not survive a power loss, though the data did.
  if (!syncPath(folderOf(target), true))
    errorPrinter.newLine() << "Could not write the folder of " + target + " through to the disk";
  return true;
}

bool writeTextFileDurably(const std::string& path, const std::string& text) {
  const std::string temp = path + ".tmp";
  bool inTheWay = false;
  const int fd = createTemporaryFile(temp, path + " was left as it is", inTheWay);
  if (fd < 0) return false;
  const bool written = writeAll(fd, text);
  if (::close(fd) != 0 || !written) {
    std::error_code error;
    fs::remove(temp, error);
    return false;
  }
  return replaceFileDurably(temp, path);
}

bool writeWorldFile(const std::string& folder, uint64_t slot, const std::function<void(Orvel::stream&)>& body,
                    size_t& bytesWritten, BackupPolicy policy, std::string* failure) {
  bytesWritten = 0;
  const std::string temp = folder + tempFileName(slot);
  const std::string target = folder + worldFileName(slot);
  const std::string backup = folder + backupFileName(slot);
  std::error_code error;
  const auto fail = [failure](const std::string& why) {
    if (failure != nullptr) *failure = why;
    return false;
  };
  if (!checkFolder(folder, "save")) return fail("the save folder " + folder + " does not exist");
  bool written = false;
  {
    bool inTheWay = false;
    const int fd = createTemporaryFile(temp, "world " + std::to_string(slot) + " was not saved", inTheWay);
    if (inTheWay)
      return fail(tempFileName(slot) + " is in the way in the save folder and could not be removed");
    const auto notCreated = [&] {
      errorPrinter.newLine() << "Could not create " + temp + "; world " + std::to_string(slot) +
                                    " was not saved";
      return fail(tempFileName(slot) + " could not be created in the save folder");
    };
    if (fd < 0) return notCreated();
    // Opened through the descriptor, the stream writes to the file just made even if its name
    // has been taken over since.
    Orvel::fstream stream("/proc/self/fd/" + std::to_string(fd),
                          std::ios::out | std::ios::binary | std::ios::trunc);
    ::close(fd);
    stream.setMode(Orvel::ReadWrite);
    if (!stream.valid()) {
      fs::remove(temp, error);
      return notCreated();
    }
    body(stream);
    stream.close();
    bytesWritten = stream.bytesWritten();
    written = !stream.failed();
  }
  if (!written) {
    errorPrinter.newLine() << "Writing " + temp + " failed; world " + std::to_string(slot) +
                                  " keeps its previous save";
    fs::remove(temp, error);
    return fail(tempFileName(slot) + " could not be written in full");
  }
  const bool hadFile = fs::is_regular_file(target, error);
  const bool keepOldBackup = policy == BackupPolicy::KeepExisting && fs::exists(backup, error);
  // A backup that cannot be made costs the save nothing: the new world is worth more than the
  // generation before the last.
  if (hadFile && !keepOldBackup && !keepAsBackup(target, backup))
    errorPrinter.newLine() << "Could not keep " + target + " as " + backup + "; the older backup stays";
  return replaceFileDurably(temp, target) ||
         fail(tempFileName(slot) + " could not be put in place of " + worldFileName(slot));
}

WorldFileRead readWorldFile(const std::string& folder, uint64_t slot, std::vector<unsigned char>& bytes,
                            std::string* problem) {
  return readWorldFileAt(folder + worldFileName(slot), bytes, problem);
}

WorldFileRead readWorldFileAt(const std::string& path, std::vector<unsigned char>& bytes, std::string* problem) {
  bytes.clear();
  // The whole file is read into memory: one larger than the memory would end the program.
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
  const uint64_t memory = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : largestWorldFile;
  const FileReadResult read = readWholeFile(path, bytes, std::min(largestWorldFile, memory));
  const int openError = errno;
  switch (read) {
    case FileReadResult::Read:
      return WorldFileRead::Loaded;
    case FileReadResult::Missing:
      return WorldFileRead::Absent;
    case FileReadResult::TooLarge: {
      std::error_code error;
      const uintmax_t size = fs::file_size(path, error);
      errorPrinter.newLine() << "World file " + path + " holds " + (error ? std::string("more") : std::to_string(size)) +
                                    " bytes, more than " +
                                    (error || size > largestWorldFile ? "any world the game writes"
                                                                      : "this computer's memory takes") +
                                    "; it was left as it is";
      return WorldFileRead::Damaged;
    }
    case FileReadResult::NoMemory:
      errorPrinter.newLine() << "World file " + path + " is larger than the memory this game can still take; it was "
                                                       "left as it is";
      return WorldFileRead::Damaged;
    // A file that is there but cannot be opened is no empty slot: taken for one, it would have a
    // new world saved over it.
    case FileReadResult::CannotOpen:
    case FileReadResult::NotAFile:
    case FileReadResult::ReadError:
      break;
  }
  const std::string why = fileReadProblem(read, largestWorldFile, openError);
  if (read == FileReadResult::CannotOpen && problem != nullptr) *problem = why;
  errorPrinter.newLine() << "World file " + path + " " + why + "; it was left as it is";
  return WorldFileRead::Damaged;
}

}  // namespace Quillmere

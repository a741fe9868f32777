#include "shell/WorldFiles.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "core/Printer_t.h"
#include "graphics/Library_t.h"

namespace Quillmere {

namespace fs = std::filesystem;

std::string resourceRoot() {
  return resourceLibrary != nullptr ? resourceLibrary->getResourcesPath() : std::string();
}

std::string saveFolder() { return resourceRoot() + "../Quillmere/Saves/"; }

std::string worldFileName(uint64_t slot) { return "world" + std::to_string(slot) + ".dat"; }
std::string tempFileName(uint64_t slot) { return "tmp" + std::to_string(slot) + ".dat"; }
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

bool writeWorldFile(const std::string& folder, uint64_t slot, const std::function<void(Orvel::stream&)>& body,
                    size_t& bytesWritten) {
  bytesWritten = 0;
  const std::string temp = folder + tempFileName(slot);
  const std::string target = folder + worldFileName(slot);
  std::error_code error;
  if (!checkFolder(folder, "save")) return false;
  bool written = false;
  {
    Orvel::fstream stream(temp, std::ios::out | std::ios::binary | std::ios::trunc);
    stream.setMode(Orvel::ReadWrite);
    if (!stream.valid()) {
      errorPrinter.newLine() << "Could not create " + temp + "; world " + std::to_string(slot) +
                                    " was not saved";
      return false;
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
    return false;
  }
  // rename replaces the old file in one step, so a reader never finds the slot without a file.
  fs::rename(temp, target, error);
  if (error) {
    errorPrinter.newLine() << "Could not put " + temp + " in place of " + target + ": " + error.message();
    fs::remove(temp, error);
    return false;
  }
  return true;
}

WorldFileRead readWorldFile(const std::string& folder, uint64_t slot,
                            const std::function<void(Orvel::stream&)>& body, size_t& bytesRead) {
  bytesRead = 0;
  const std::string path = folder + worldFileName(slot);
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return WorldFileRead::Absent;
  Orvel::fstream stream(path, std::ios::in | std::ios::binary);
  stream.setMode(Orvel::ReadWrite);
  if (!stream.valid()) return WorldFileRead::Absent;
  body(stream);
  bytesRead = stream.bytesRead();
  if (stream.failed()) {
    errorPrinter.newLine() << "World file " + path + " is damaged or cut short; it was left as it is";
    return WorldFileRead::Damaged;
  }
  return WorldFileRead::Loaded;
}

}  // namespace Quillmere

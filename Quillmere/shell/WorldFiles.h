// The files of the nine world slots in the save folder: names, and the write-then-rename and
// checked read of a world save file. A save that fails half way, a power loss in the middle of
// one, or a file that turns out to be damaged, never costs the slot the world it already holds;
// the save before the last one stays beside it as the slot's backup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/OrvelStreams.h"

namespace Quillmere {

// The resource root as the library answers it ("" before the library exists).
std::string resourceRoot();
// resourceRoot() + "../Quillmere/Saves/".
std::string saveFolder();
std::string worldFileName(uint64_t slot);
std::string tempFileName(uint64_t slot);
std::string backupFileName(uint64_t slot);
std::string thumbnailFileName(uint64_t slot);
// Says once per folder, with a "<!>" line, that a folder the game writes to is missing.
bool checkFolder(const std::string& folder, const char* what);

// Puts a finished temporary file in place of target so that a power loss at any moment leaves
// either the old or the new file: the temporary file's data reaches the disk first, the rename
// replaces target in one step, and the folder's entry reaches the disk after it. False, with a
// "<!>" message, when any step failed; target is then as it was.
bool replaceFileDurably(const std::string& temp, const std::string& target);
// Writes text to path through path + ".tmp" and replaceFileDurably. The temporary file is always
// made new: whatever stands at its name (a link, a FIFO, an empty folder) is removed, never written
// through or waited on; what cannot be removed refuses the write with a "<!>" message.
bool writeTextFileDurably(const std::string& path, const std::string& text);

enum class BackupPolicy {
  // The file being replaced becomes the slot's backup.
  Rotate,
  // An existing backup is left as it is (the world in play was loaded with damaged parts, so the
  // backup may hold what the slot's file lost); without one the replaced file still becomes it.
  KeepExisting,
};

// Writes "tmp" N ".dat" with body, keeps "world" N ".dat" as "world" N ".bak" as the policy
// says, then puts the temporary file in place of "world" N ".dat". The temporary file is made new
// as writeTextFileDurably's is. Any failure (the folder missing, something at the temporary name
// that cannot be removed, the file not writable, a short write, the sync or the rename) is
// reported, the temporary file removed and the slot's file left as it was; the answer is then
// false, and failure (when given) says why in a few words for the player.
bool writeWorldFile(const std::string& folder, uint64_t slot, const std::function<void(Orvel::stream&)>& body,
                    size_t& bytesWritten, BackupPolicy policy = BackupPolicy::Rotate,
                    std::string* failure = nullptr);

// The largest world file the game reads. A world's chunks are saved compressed, a few kilobytes
// each: a journey of a million chunks comes to a few gigabytes, and no file the game writes comes
// near this bound.
constexpr uint64_t largestWorldFile = uint64_t(64) << 30;

enum class WorldFileRead { Absent, Loaded, Damaged };
// Reads the whole of "world" N ".dat" into bytes. Absent only when there is no such file;
// Damaged, with a "<!>" message, when it is there but cannot be opened (no permission to read
// it, a socket, a loop of links, no descriptor left), is no regular file (a FIFO, a device, a
// folder), could not be read to its end, or is larger than largestWorldFile, than this
// computer's memory or than the memory the game can still take (it is then not read at all).
// problem, when given, is set for a file that could not be opened, in words for the player that
// follow its name ("cannot be opened (Permission denied)"), and left alone otherwise. The file is
// never changed.
WorldFileRead readWorldFile(const std::string& folder, uint64_t slot, std::vector<unsigned char>& bytes,
                            std::string* problem = nullptr);
// The same for the file at path (a slot's backup, say).
WorldFileRead readWorldFileAt(const std::string& path, std::vector<unsigned char>& bytes,
                              std::string* problem = nullptr);

}  // namespace Quillmere

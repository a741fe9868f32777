// The files of the nine world slots in the save folder: names, and the write-then-rename and
// checked read of a world save file. A save that fails half way, or a file that turns out to
// be damaged, never costs the slot the world it already holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/OrvelStreams.h"

namespace Quillmere {

// The resource root as the library answers it ("" before the library exists).
std::string resourceRoot();
// resourceRoot() + "../Quillmere/Saves/".
std::string saveFolder();
std::string worldFileName(uint64_t slot);
std::string tempFileName(uint64_t slot);
std::string thumbnailFileName(uint64_t slot);
// Says once per folder, with a "<!>" line, that a folder the game writes to is missing.
bool checkFolder(const std::string& folder, const char* what);

// Writes "tmp" N ".dat" with body, then puts it in place of "world" N ".dat". Any failure
// (the folder missing, the file not writable, a short write, the rename) is reported, the
// temporary file removed and the slot's file left as it was; the answer is then false.
bool writeWorldFile(const std::string& folder, uint64_t slot, const std::function<void(Orvel::stream&)>& body,
                    size_t& bytesWritten);

enum class WorldFileRead { Absent, Loaded, Damaged };
// Opens "world" N ".dat" and lets body read it. Absent when the file cannot be opened; Damaged,
// with a "<!>" message, when the read ran short or a record reader refused its data.
WorldFileRead readWorldFile(const std::string& folder, uint64_t slot,
                            const std::function<void(Orvel::stream&)>& body, size_t& bytesRead);

}  // namespace Quillmere

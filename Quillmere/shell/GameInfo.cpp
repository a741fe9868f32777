/*
 * Builds the game's title from its name and the Orvel version string.
 */
#include "shell/GameInfo.h"

#include "core/OrvelVersion.h"

namespace Quillmere {
std::string gameTitle() { return "Quillmere (" + Orvel::versionString() + ")"; }
}  // namespace Quillmere

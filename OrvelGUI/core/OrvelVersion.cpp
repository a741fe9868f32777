/*
 * Returns the fixed library name and version text.
 */
#include "core/OrvelVersion.h"

namespace Orvel {
std::string versionString() { return "OrvelGUI 0.1"; }
}

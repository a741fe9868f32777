// The library's name and version, as printed at start-up and in the log.
#pragma once

#include <string>

namespace Orvel {
std::string versionString();
}

// The game's name as it introduces itself on the command line and in the log.
#pragma once

#include <string>

namespace Quillmere {
std::string gameTitle();
}

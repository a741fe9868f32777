// Fills the calls the world store makes into the parts built on top of it (physics bodies for
// characters and loaded mechanisms, the records of mechanisms, characters and constructions, the
// player's position) wherever their owners have not filled them themselves.
#pragma once

namespace Quillmere {

void installGameWorldLinks();

}  // namespace Quillmere

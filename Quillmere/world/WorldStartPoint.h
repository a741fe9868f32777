// Where a new world's player starts, in block coordinates (z up). The game widget and the
// terrain generator both read it; it is fixed for the whole run, so it lives apart from the widget.
#pragma once

namespace Quillmere {
extern const float worldStartPoint[3];
}

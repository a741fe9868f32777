// The saved pose of a loose body: its origin as three floats and its rotation as a quaternion of
// four, little-endian (28 bytes). Loading rebuilds the rotation from the quaternion.
#pragma once

#include <LinearMath/btTransform.h>

#include "core/OrvelStreams.h"

namespace Quillmere {
namespace PoseRecord {

constexpr uint64_t bytes = 28;
void write(Orvel::stream& stream, const btTransform& transform);
void read(Orvel::stream& stream, btTransform& transform);

}  // namespace PoseRecord
}  // namespace Quillmere

#include "mechanisms/PoseRecord.h"

#include <cmath>

#include "core/ResourceWrapper.h"

namespace Quillmere {
namespace PoseRecord {

void write(Orvel::stream& stream, const btTransform& transform) {
  const btVector3& o = transform.getOrigin();
  Orvel::writeF32(stream, float(o.x()));
  Orvel::writeF32(stream, float(o.y()));
  Orvel::writeF32(stream, float(o.z()));
  btQuaternion q;
  transform.getBasis().getRotation(q);
  Orvel::writeF32(stream, float(q.x()));
  Orvel::writeF32(stream, float(q.y()));
  Orvel::writeF32(stream, float(q.z()));
  Orvel::writeF32(stream, float(q.w()));
}

void read(Orvel::stream& stream, btTransform& transform) {
  float v[7];
  for (float& f : v) f = Orvel::readF32(stream);
  // A place far beyond any world would reach conversions to block coordinates: the record that
  // holds it is refused.
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(v[i]) || std::fabs(v[i]) > 1e8f) {
      stream.markFailed();
      v[0] = v[1] = v[2] = 0.0f;
      break;
    }
  }
  transform.setOrigin(btVector3(v[0], v[1], v[2]));
  btQuaternion q(v[3], v[4], v[5], v[6]);
  // A damaged quaternion (zero or not a number) would give a basis of garbage; it stands upright.
  const btScalar length2 = q.length2();
  if (!(length2 > btScalar(1e-12)) || !std::isfinite(length2)) q = btQuaternion::getIdentity();
  transform.setRotation(q);
}

}  // namespace PoseRecord
}  // namespace Quillmere

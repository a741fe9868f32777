/*
 * Owns a list of bones and stores it as a flat record in which every link is a position in that
 * list. unserializeData reads the values into plain arrays and checks them with linksAreSound.
 * Only then does it create the bones and turn indices into pointers, so a damaged record never
 * leaves a half-built skeleton.
 */
#include "graphics/Skeleton.h"

#include "core/Printer_t.h"

namespace {
// 4 bytes of length, 12 of angles, 4 of parent index and 8 of child count; each child adds 4 more.
constexpr size_t boneRecordSize = 28;  // length, three angles, parent index, child count
}

Skeleton::~Skeleton() { clear(); }

void Skeleton::clear() {
  for (Bone* b : bones) delete b;
  bones.clear();
}

float Skeleton::getVersion() { return 0.11f; }
int32_t Skeleton::getResourceType() { return 8; }

size_t Skeleton::getSerializedSize() {
  // Example: a root with one child gives 20 + (28 + 4) + 28 = 80 bytes.
  size_t size = 16 + 4;
  for (const Bone* b : bones) size += boneRecordSize + 4 * b->children.size();
  return size;
}

int32_t Skeleton::boneIndex(const Bone* bone) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i] == bone) return static_cast<int32_t>(i);
  return -1;
}

void Skeleton::updateAll() {
  for (Bone* b : bones)
    if (!b->parent) b->update();
}

void Skeleton::serializeData(Orvel::stream& stream) {
  stream.setMode(Orvel::Write);
  beginWrite(stream);
  writeHeader(stream);
  Orvel::writeI32(stream, static_cast<int32_t>(bones.size()));
  for (const Bone* b : bones) {
    Orvel::writeF32(stream, b->length);
    for (int k = 0; k < 3; ++k) Orvel::writeF32(stream, b->angles[k]);
    // A root's null parent is not in the list, so it is written as -1.
    Orvel::writeI32(stream, boneIndex(b->parent));
    Orvel::writeU64(stream, b->children.size());
    for (const Bone* c : b->children) Orvel::writeI32(stream, boneIndex(c));
  }
  endWrite(stream);
}

bool Skeleton::linksAreSound(const std::vector<int32_t>& parents,
                             const std::vector<std::vector<int32_t>>& children) {
  const int32_t n = static_cast<int32_t>(parents.size());
  std::vector<int32_t> timesListed(parents.size(), 0);
  for (int32_t i = 0; i < n; ++i) {
    if (parents[i] < -1 || parents[i] >= n || parents[i] == i) return false;
    for (int32_t c : children[i]) {
      if (c < 0 || c >= n || parents[c] != i) return false;
      ++timesListed[c];
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    // A non-root must be listed exactly once, by its own parent, and a root not at all; a child
    // named twice fails here.
    if (timesListed[i] != (parents[i] == -1 ? 0 : 1)) return false;
    // A chain of parents longer than the list must come back on itself.
    int32_t steps = 0;
    // Example: parents {1, 0} with children {{1}, {0}} pass the checks above, but the walk from
    // bone 0 visits 1, 0, 1 and exceeds n = 2 steps.
    for (int32_t p = parents[i]; p != -1; p = parents[p])
      if (++steps > n) return false;
  }
  return true;
}

void Skeleton::unserializeData(Orvel::stream& stream) {
  stream.setMode(Orvel::Read);
  beginRead(stream);
  clear();
  uint64_t size = 0;
  int32_t type = 0;
  float version = 0;
  bool whole = readHeader(stream, &size, &type, &version);
  int32_t n = whole ? Orvel::readI32(stream) : 0;
  // The count is checked against the bytes left before any vector is sized by it, so a huge count
  // cannot force a huge allocation.
  if (!whole || stream.failed() || n < 0 || !stream.canReadBytes(static_cast<size_t>(n) * boneRecordSize)) {
    errorPrinter.newLine() << ("Skeleton record announces " + std::to_string(n) +
                               " bones that the stream cannot hold");
    stream.markFailed();
    endRead(stream);
    return;
  }

  std::vector<float> lengths(n);
  std::vector<Vertex<3, float>> angles(n);
  std::vector<int32_t> parents(n);
  std::vector<std::vector<int32_t>> children(n);
  for (int32_t k = 0; k < n && !stream.failed(); ++k) {
    lengths[k] = Orvel::readF32(stream);
    for (int a = 0; a < 3; ++a) angles[k][a] = Orvel::readF32(stream);
    parents[k] = Orvel::readI32(stream);
    uint64_t m = Orvel::readU64(stream);
    // A child count above the bone count cannot be sound, and this bound also limits the resize
    // below.
    if (stream.failed() || m > static_cast<uint64_t>(n) || !stream.canReadBytes(m * 4)) {
      stream.markFailed();
      break;
    }
    children[k].resize(m);
    for (auto& c : children[k]) c = Orvel::readI32(stream);
  }
  if (stream.failed() || !linksAreSound(parents, children)) {
    errorPrinter.newLine() << "Skeleton record is damaged; the skeleton is left without bones";
    stream.markFailed();
    endRead(stream);
    return;
  }

  bones.resize(n);
  for (auto& b : bones) b = new Bone();
  for (int32_t k = 0; k < n; ++k) {
    bones[k]->length = lengths[k];
    bones[k]->angles = angles[k];
    bones[k]->parent = parents[k] == -1 ? nullptr : bones[parents[k]];
    for (int32_t c : children[k]) bones[k]->children.push_back(bones[c]);
  }
  // Runs once every link is set, starting from the bones without a parent.
  updateAll();
  endRead(stream);
}

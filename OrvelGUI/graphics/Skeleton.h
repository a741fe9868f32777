// A hierarchy of bones that poses an abstract model. It owns its bones; a bone's position in
// `bones` is its index everywhere (records, model vertices). Saved as a record nested at the end
// of its model's record; positions and directions are derived and not stored.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ResourceWrapper.h"
#include "graphics/Bone.h"

class Skeleton : public ResourceWrapper {
 public:
  Skeleton() = default;
  ~Skeleton() override;
  Skeleton(const Skeleton&) = delete;
  Skeleton& operator=(const Skeleton&) = delete;

  float getVersion() override;
  int32_t getResourceType() override;
  size_t getSerializedSize() override;
  void serializeData(Orvel::stream& stream) override;
  // Replaces the bones with those of the record. A record whose counts do not fit the stream,
  // whose indices leave the bone list or whose links disagree or loop leaves the skeleton
  // without bones and marks the stream failed.
  void unserializeData(Orvel::stream& stream) override;

  // -1 when the bone is not in the list.
  int32_t boneIndex(const Bone* bone) const;
  // Updates every root bone, and so every bone.
  void updateAll();
  void clear();

  std::vector<Bone*> bones;

 private:
  // The links of freshly read records: every index inside the list, each child naming its
  // parent back, and no bone its own ancestor.
  static bool linksAreSound(const std::vector<int32_t>& parents,
                            const std::vector<std::vector<int32_t>>& children);
};

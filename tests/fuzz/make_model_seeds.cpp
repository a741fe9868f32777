// Writes the seed inputs of fuzz_model_records with the library's own writers: the cottage
// fixture's cache file and plain cache record, a small abstract model and its skeleton, each
// behind the byte that picks its reader. Run from tests/fuzz with the fixture folder as argument:
//   make_model_seeds ../fixtures/models
// The corpus also keeps inputs that once made a reader misbehave (model_record_256MB_reserve: a
// cache record whose stored index capacity claims 256 MB beside 48 indices; model_flags_mismatch:
// a cache file whose vertex array lacks the colours its model's vertex format names;
// model_record_textures_without_pixels: a cache record whose textures hold no pixels, one of
// them 7937 wide, for which the material pass packed a 256 MB atlas); they are not written here.
#include <fstream>
#include <string>
#include <vector>

#include "core/OrvelStreams.h"
#include "graphics/OrvelAbstractModel.h"
#include "graphics/OrvelModel.h"
#include "graphics/ResourceCache.h"
#include "graphics/Skeleton.h"
#include "graphics/Texture.h"

namespace {

void writeSeed(const std::string& name, char reader, const std::vector<unsigned char>& bytes) {
  std::ofstream out("corpus/fuzz_model_records/" + name, std::ios::binary);
  out.put(reader);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

template <typename R>
std::vector<unsigned char> record(R& resource) {
  std::vector<unsigned char> bytes(resource.getSerializedSize());
  Orvel::mstream out(bytes.data(), bytes.size(), Orvel::Write);
  resource.serializeData(out);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  // The model is loaded from a copy named by its folder-relative path, so no absolute path of
  // this machine ends up in the seeds.
  OrvelModel model(std::string(argv[1]) + "/cottage");
  model.useMaterials = false;
  model.load();
  ResourceCache::discard(model.cachePath());  // the parse leaves a cache beside the fixture
  for (Texture* t : model.textures) t->path = "planks.png";
  writeSeed("model_record", 1, record(model));
  std::vector<unsigned char> compressed(model.getSerializedSize() * 2 + 64);
  Orvel::mstream packed(compressed.data(), compressed.size(), Orvel::Write);
  size_t written = 0;
  model.serializeCompressed(packed, &written);
  compressed.resize(written);
  writeSeed("model_cache", 0, compressed);

  OrvelAbstractModel abstract;
  for (int i = 0; i < 4; ++i) abstract.addVertex(Vertex<3, float>(i, i * i, 1));
  abstract.addFace(0, 1, 2);
  abstract.addFace(1, 2, 3);
  int root = abstract.addBone(), child = abstract.addBone();
  abstract.getBone(root)->addChild(abstract.getBone(child));
  abstract.setVertexBone(3, child);
  abstract.createVertexGroup("left");
  abstract.vertexGroups[-1].indices = {0, 3};
  abstract.createFaceGroup("top");
  abstract.faceGroups[0].indices = {1};
  writeSeed("abstract_model", 3, record(abstract));
  writeSeed("skeleton", 2, record(*abstract.skeleton));
  return 0;
}

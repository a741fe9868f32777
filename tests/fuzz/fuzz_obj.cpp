// Feeds arbitrary text to the OBJ/MTL reader and builds the mesh from whatever it accepted: no
// input may crash it, read out of bounds or hand the mesh builder an index it cannot resolve.
// The bytes before the first zero byte are the MTL text, the rest the OBJ text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/ObjMeshBuilder.h"
#include "graphics/ObjMtlParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string mtl = split == std::string::npos ? std::string() : input.substr(0, split);
  const std::string obj = split == std::string::npos ? input : input.substr(split + 1);

  ObjMtlParser parser("fuzz/model", [](const std::string& p) { return p.size() % 2 == 0; });
  parser.parseMtl(mtl);
  parser.parseObj(obj);
  const ObjModelSource& source = parser.source();
  ObjMesh mesh = ObjMeshBuilder::build(source, ObjMeshBuilder::attributeFlagsFor(source));
  ObjMeshBuilder::normalise(mesh.positions);
  for (uint32_t i : mesh.indices)
    if (i >= mesh.vertexCount()) __builtin_trap();
  return 0;
}

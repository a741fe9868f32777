#include "graphics/ObjMeshBuilder.h"

#include <map>

int32_t ObjMeshBuilder::attributeFlagsFor(const ObjModelSource& source) {
  int32_t flags = ObjMesh::PositionBit | ObjMesh::ColorBit;
  if (!source.texCoords.empty()) flags += ObjMesh::TexCoordBit;
  if (!source.normals.empty()) flags |= ObjMesh::NormalBit;
  return flags;
}

ObjMesh ObjMeshBuilder::build(const ObjModelSource& source, int32_t attributeFlags) {
  ObjMesh mesh;
  mesh.attributeFlags = attributeFlags;
  std::map<ObjCorner, uint32_t> vertexOf;
  mesh.indices.reserve(source.triangleCount * 3);

  auto vertexFor = [&](const ObjCorner& c) {
    auto found = vertexOf.find(c);
    if (found != vertexOf.end()) return found->second;
    uint32_t index = static_cast<uint32_t>(mesh.positions.size());
    vertexOf.emplace(c, index);
    mesh.positions.push_back(source.positions[c.v - 1]);
    if (mesh.hasNormals())
      mesh.normals.push_back(c.vn == -1 ? std::array<float, 3>{{0, 0, 1}} : source.normals[c.vn - 1]);
    if (mesh.hasTexCoords())
      mesh.texCoords.push_back(c.vt == -1 ? std::array<float, 2>{{-1, -1}} : source.texCoords[c.vt - 1]);
    mesh.colors.push_back({{1, 1, 1, 1}});
    return index;
  };

  // Each triangle's vertices take the mean of their current normals, so a shared vertex keeps
  // the value of the last triangle that touched it.
  auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
    mesh.indices.push_back(a);
    mesh.indices.push_back(b);
    mesh.indices.push_back(c);
    if (!mesh.hasNormals()) return;
    std::array<float, 3> sum{{0, 0, 0}};
    for (uint32_t v : {a, b, c})
      for (int k = 0; k < 3; ++k) sum[k] += mesh.normals[v][k];
    for (float& s : sum) s *= 0.33333334f;
    for (uint32_t v : {a, b, c}) mesh.normals[v] = sum;
  };

  std::vector<uint32_t> v;
  for (const ObjFace& f : source.faces) {
    v.clear();
    for (uint32_t i = 0; i < f.cornerCount; ++i) v.push_back(vertexFor(source.corner(f, i)));
    triangle(v[0], v[1], v[2]);
    // The rest of the fan around the first corner. Each triangle starts at its far edge, so a quad
    // (a, b, c, d) keeps the triangles (a, b, c) and (c, d, a) that caches already hold.
    for (size_t k = 2; k + 1 < v.size(); ++k) triangle(v[k], v[k + 1], v[0]);
  }
  return mesh;
}

void ObjMeshBuilder::normalise(std::vector<std::array<float, 3>>& positions) {
  if (positions.empty()) return;
  double sum[3] = {0, 0, 0};
  float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  for (const auto& p : positions) {
    for (int k = 0; k < 3; ++k) {
      sum[k] += p[k];
      if (p[k] < low[k]) low[k] = p[k];
      if (p[k] > high[k]) high[k] = p[k];
    }
  }
  float ex = high[0] - low[0], ey = high[1] - low[1], ez = high[2] - low[2];
  float largest = ex >= ey ? ex : ey;
  if (ez > largest) largest = ez;
  // A model that is a single point at the origin has no extent to scale by.
  float scale = largest > 0 ? 1.0f / largest : 1.0f;
  double count = static_cast<double>(positions.size());
  for (auto& p : positions)
    for (int k = 0; k < 3; ++k) p[k] = static_cast<float>((p[k] - sum[k] / count) * scale);
}

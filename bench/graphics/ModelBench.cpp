// The cost of a model load: the text parse that the cache exists to avoid, building the shared
// vertices, and a whole load from the OBJ file against a load from the cache. The model is a grid
// of quads with texture coordinates and normals, generated here.
#include <benchmark/benchmark.h>

#include <boost/filesystem.hpp>
#include <fstream>
#include <sstream>
#include <string>

#include "core/Printer_t.h"
#include "graphics/ObjMeshBuilder.h"
#include "graphics/ObjMtlParser.h"
#include "graphics/OrvelModel.h"

namespace {

std::string gridObj(int n) {
  std::ostringstream obj;
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) obj << "v " << x << " " << y << " " << ((x * y) % 7) * 0.1 << "\n";
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) obj << "vt " << double(x) / n << " " << double(y) / n << "\n";
  obj << "vn 0 0 1\nusemtl grey\n";
  auto at = [n](int x, int y) { return y * (n + 1) + x + 1; };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      int a = at(x, y), b = at(x + 1, y), c = at(x + 1, y + 1), d = at(x, y + 1);
      obj << "f " << a << "/" << a << "/1 " << b << "/" << b << "/1 " << c << "/" << c << "/1 " << d << "/"
          << d << "/1\n";
    }
  return obj.str();
}

void BM_ParseObjText(benchmark::State& state) {
  const std::string text = gridObj(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ObjMtlParser parser("grid", nullptr);
    parser.parseObj(text);
    benchmark::DoNotOptimize(parser.source().faces.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseObjText)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_BuildSharedVertices(benchmark::State& state) {
  ObjMtlParser parser("grid", nullptr);
  parser.parseObj(gridObj(static_cast<int>(state.range(0))));
  const ObjModelSource& source = parser.source();
  for (auto _ : state) {
    ObjMesh mesh = ObjMeshBuilder::build(source, ObjMeshBuilder::attributeFlagsFor(source));
    ObjMeshBuilder::normalise(mesh.positions);
    benchmark::DoNotOptimize(mesh.indices.data());
  }
}
BENCHMARK(BM_BuildSharedVertices)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// A whole load without the material pass (which needs OpenGL), from the OBJ file or the cache.
void BM_LoadModel(benchmark::State& state) {
  namespace fs = boost::filesystem;
  const fs::path folder = fs::temp_directory_path() / fs::unique_path("orvel-model-bench-%%%%%%%%");
  fs::create_directories(folder);
  const std::string path = (folder / "grid").string();
  std::ofstream(path + ".obj") << gridObj(static_cast<int>(state.range(0)));
  std::ofstream(path + ".mtl") << "newmtl grey\nKd 0.5 0.5 0.5\n";
  const bool fromCache = state.range(1) != 0;
  standardPrinter.setMuted(true);
  {
    OrvelModel first(path);
    first.useMaterials = false;
    first.load();
  }
  for (auto _ : state) {
    if (!fromCache) fs::last_write_time(path + ".obj", fs::last_write_time(path + ".fuc") + 1);
    OrvelModel model(path);
    model.useMaterials = false;
    model.load();
    benchmark::DoNotOptimize(model.vertexArray);
  }
  standardPrinter.setMuted(false);
  fs::remove_all(folder);
}
BENCHMARK(BM_LoadModel)
    ->ArgNames({"grid", "cache"})
    ->Args({256, 0})
    ->Args({256, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

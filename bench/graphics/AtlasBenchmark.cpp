// Packing a texture atlas and building its reduced levels, for member lists the size of the
// widget skins, a typeface's glyphs and a model's materials taken together (a few hundred).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/OrvelStreams.h"
#include "graphics/TextureBlock.h"

namespace {

// Mixed sizes from 4 to 64 pixels a side, the same every run.
std::vector<std::unique_ptr<Texture>> makeMembers(int count) {
  std::vector<std::unique_ptr<Texture>> members;
  uint32_t state = 12345;
  for (int i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    const int w = 4 + static_cast<int>((state >> 8) % 61);
    state = state * 1103515245u + 12345u;
    const int h = 4 + static_cast<int>((state >> 8) % 61);
    members.emplace_back(new Texture(w, h));
  }
  return members;
}

std::vector<Texture*> pointers(const std::vector<std::unique_ptr<Texture>>& members) {
  std::vector<Texture*> out;
  for (auto& m : members) out.push_back(m.get());
  return out;
}

void BM_AtlasArrange(benchmark::State& state) {
  auto members = makeMembers(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TextureBlock block(pointers(members));
    block.arrange();
    benchmark::DoNotOptimize(block.image_data);
    state.counters["side"] = block.width;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AtlasArrange)->Arg(100)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_AtlasArrangeAndLevels(benchmark::State& state) {
  auto members = makeMembers(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TextureBlock block(pointers(members));
    block.arrange();
    block.buildLevels();
    benchmark::DoNotOptimize(block.mipLevels.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AtlasArrangeAndLevels)->Arg(300)->Unit(benchmark::kMillisecond);

// Writing and reading the atlas record (what the widget-texture cache holds), uncompressed.
void BM_AtlasRecordRoundTrip(benchmark::State& state) {
  auto members = makeMembers(static_cast<int>(state.range(0)));
  TextureBlock block(pointers(members));
  block.arrange();
  block.buildLevels();
  std::vector<unsigned char> bytes(block.getSerializedSize());
  for (auto _ : state) {
    Orvel::mstream out(bytes.data(), bytes.size(), Orvel::ReadWrite);
    block.serializeData(out);
    TextureBlock copy;
    Orvel::mstream in(bytes.data(), bytes.size(), Orvel::ReadWrite);
    copy.unserializeData(in);
    for (Texture* t : copy.textures) delete t;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_AtlasRecordRoundTrip)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

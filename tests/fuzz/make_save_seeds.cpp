// Writes the seeds of the save-file fuzz targets with the game's own writers: world saves of
// the sample world (as built, and moved far out), one compressed chunk record with coverings,
// the worker's record and the settings file. Run from tests/fuzz; the output is committed under corpus/.
#include <fstream>
#include <string>
#include <vector>

#include "SampleWorld.h"
#include "core/Printer_t.h"
#include "shell/GameSettings.h"

namespace {

void put(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<unsigned char> written(const std::function<void(Orvel::stream&)>& body) {
  std::vector<unsigned char> bytes(size_t(4) << 20);
  Orvel::mstream out(bytes.data(), bytes.size(), Orvel::ReadWrite);
  body(out);
  bytes.resize(out.bytesWritten());
  return bytes;
}

}  // namespace

int main() {
  using namespace Quillmere;
  standardPrinter.setMuted(true);
  SampleWorld::prepareServices();
  OperariusTalpinis* worker = SampleWorld::build();
  put("corpus/fuzz_world_save/sample_world", SampleWorld::saveBytes(worker));
  // Its floating origin moved 2^36 blocks, where no chunk can be keyed (refused), and moved to
  // leave the construction just inside the far edge of the keyed blocks (loaded).
  put("corpus/fuzz_world_save/far_origin",
      SampleWorld::movedOrigin(SampleWorld::saveBytes(worker), int64_t(1) << 36));
  put("corpus/fuzz_world_save/far_edge", SampleWorld::saveBytes(worker, (320008 + 524288 - 64) * 16 - 171));
  put("corpus/fuzz_worker_record/sample_worker", written([&](Orvel::stream& s) { worker->serializeData(s); }));
  Chunk* chunk = currentWorld->chunks[0];
  std::unique_ptr<CompressedChunk> record(compressChunk(chunk, false));
  put("corpus/fuzz_chunk_record/covered_chunk", written([&](Orvel::stream& s) { writeCompressedChunk(record.get(), s); }));
  record.reset();

  GameSettings settings;
  const std::string text = settings.text();
  put("corpus/fuzz_settings/defaults", std::vector<unsigned char>(text.begin(), text.end()));
  settings.smoothLighting = true;
  settings.maxVelocity = 22.5f;
  settings.chunkDrawRadius = 16;
  settings.viewAngle = 60.0f;
  const std::string changed = settings.text() + "Unknown 3\nMaxVelocity\n";
  put("corpus/fuzz_settings/changed", std::vector<unsigned char>(changed.begin(), changed.end()));
  delete worker;
  WorldSaveFile::freeWorld(false);
  return 0;
}

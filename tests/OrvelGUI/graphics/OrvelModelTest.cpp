#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "ModelFixtureFolder.h"
#include "core/ConfigurationArgument.h"
#include "core/Printer_t.h"
#include "geometry/LLVertexArray.h"
#include "graphics/OrvelModel.h"
#include "graphics/Texture.h"

// These tests load models without the material pass, which needs OpenGL; its tests are gl-labelled.
namespace {

// Captures what the standard and error printers print while it lives.
struct PrinterCapture {
  PrinterCapture() {
    for (Printer_t* p : {&standardPrinter, &errorPrinter}) {
      p->captureBuffer.clear();
      p->capturing = true;
    }
  }
  ~PrinterCapture() {
    standardPrinter.capturing = false;
    errorPrinter.capturing = false;
  }
  bool said(const std::string& text) const {
    return standardPrinter.captureBuffer.find(text) != std::string::npos;
  }
  bool complained(const std::string& text) const {
    return errorPrinter.captureBuffer.find(text) != std::string::npos;
  }
};

std::unique_ptr<OrvelModel> load(const std::string& path) {
  auto model = std::make_unique<OrvelModel>(path);
  model->useMaterials = false;
  model->load();
  return model;
}

// The uncompressed record inside a cache file.
std::string cacheRecord(const std::string& file) {
  uint64_t c = 0, u = 0;
  if (file.size() < 16) return std::string();
  std::memcpy(&c, file.data(), 8);
  std::memcpy(&u, file.data() + 8, 8);
  std::string record(u, '\0');
  uLongf length = static_cast<uLongf>(u);
  if (uncompress(reinterpret_cast<Bytef*>(&record[0]), &length,
                 reinterpret_cast<const Bytef*>(file.data() + 16), static_cast<uLong>(c)) != Z_OK)
    return std::string();
  return record;
}

// A cache file holding the record.
std::string cacheFile(const std::string& record) {
  uLongf length = compressBound(static_cast<uLong>(record.size()));
  std::string data(length, '\0');
  compress2(reinterpret_cast<Bytef*>(&data[0]), &length, reinterpret_cast<const Bytef*>(record.data()),
            static_cast<uLong>(record.size()), 6);
  data.resize(length);
  uint64_t sizes[2] = {length, record.size()};
  return std::string(reinterpret_cast<const char*>(sizes), 16) + data;
}

template <typename T>
void put(std::string& record, size_t offset, T value) {
  std::memcpy(&record[offset], &value, sizeof(T));
}

template <typename T>
T at(const std::string& record, size_t offset) {
  T value;
  std::memcpy(&value, record.data() + offset, sizeof(T));
  return value;
}

TEST(OrvelModel, ParsesTheCottage) {
  ModelFixtureFolder folder;
  PrinterCapture capture;
  auto model = load(folder.model());
  ASSERT_NE(model->vertexArray, nullptr);
  EXPECT_EQ(model->attributeFlags, 1121);
  EXPECT_EQ(model->vertexArray->activeSize, 36);  // 20 wall, 12 roof and 4 window corners
  EXPECT_EQ(model->vertexArray->indexCount(), 48);
  ASSERT_EQ(model->ranges.size(), 3u);
  const uint32_t expected[3][3] = {{0, 10, 0}, {10, 4, 1}, {14, 2, 2}};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(model->ranges[r].first, expected[r][0]);
    EXPECT_EQ(model->ranges[r].count, expected[r][1]);
    EXPECT_EQ(model->ranges[r].material, expected[r][2]);
  }
  ASSERT_EQ(model->materials.size(), 3u);
  EXPECT_EQ(model->materials[0]->textureIndex, 0);
  EXPECT_EQ(model->materials[1]->diffuseColor, (Vertex<4, float>(0.45f, 0.47f, 0.5f, 1.0f)));
  EXPECT_EQ(model->materials[2]->diffuseColor.a(), 0.5f);
  ASSERT_EQ(model->textures.size(), 1u);
  EXPECT_EQ(model->textures[0]->width, 16);
  EXPECT_EQ(model->atlas, nullptr);
  EXPECT_TRUE(folder.exists("cottage.fuc"));
  EXPECT_EQ(folder.count(".tmp"), 0);  // the temporary file was renamed into place
  EXPECT_TRUE(capture.said("Time to read and parse obj file: "));
  EXPECT_TRUE(capture.said("Using mtl [1]: iron"));
  EXPECT_EQ(errorPrinter.captureBuffer, "");

  // Normalised: the tallest extent (the roof's apex at 1.6) spans exactly 1.
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < model->vertexArray->activeSize; ++i) {
    low = std::min(low, model->vertexArray->accV(i)[1]);
    high = std::max(high, model->vertexArray->accV(i)[1]);
  }
  EXPECT_NEAR(high - low, 1.0f, 1e-5f);
}

// The same mesh, vertex for vertex and index for index.
void expectSameMesh(OrvelModel& a, OrvelModel& b) {
  ASSERT_NE(a.vertexArray, nullptr);
  ASSERT_NE(b.vertexArray, nullptr);
  EXPECT_EQ(a.attributeFlags, b.attributeFlags);
  ASSERT_EQ(a.vertexArray->activeSize, b.vertexArray->activeSize);
  EXPECT_EQ(a.vertexArray->indexData, b.vertexArray->indexData);
  const bool normals = (a.attributeFlags & LLVertexArray::Normal) != 0;
  for (int i = 0; i < a.vertexArray->activeSize; ++i)
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(a.vertexArray->accV(i)[k], b.vertexArray->accV(i)[k]) << i;
      if (normals) {
        EXPECT_EQ(a.vertexArray->accN(i)[k], b.vertexArray->accN(i)[k]) << i;
      }
    }
  ASSERT_EQ(a.ranges.size(), b.ranges.size());
  for (size_t r = 0; r < a.ranges.size(); ++r) {
    EXPECT_EQ(a.ranges[r].first, b.ranges[r].first);
    EXPECT_EQ(a.ranges[r].count, b.ranges[r].count);
  }
}

// The cottage as an exporter that aligns its columns writes it: operands padded with blanks and
// tabs, Windows line ends.
std::string alignedColumns(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start), word;
    start = end + 1;
    std::istringstream words(line);
    words >> word;
    out += word + "\t";
    while (words >> word) out += word + std::string(word.size() < 9 ? 9 - word.size() : 1, ' ');
    out += "\r\n";
  }
  return out;
}

// The cottage with every face index counted back from the entries read before its face.
std::string relativeIndices(const std::string& text) {
  std::istringstream lines(text);
  std::string line, out;
  int counts[3] = {0, 0, 0};  // positions, texture coordinates, normals
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string key, corner;
    words >> key;
    if (key == "v") ++counts[0];
    if (key == "vt") ++counts[1];
    if (key == "vn") ++counts[2];
    if (key != "f") {
      out += line + "\n";
      continue;
    }
    out += "f";
    while (words >> corner) {
      out += " ";
      std::istringstream parts(corner);
      std::string part;
      for (int k = 0; std::getline(parts, part, '/'); ++k) {
        if (k > 0) out += "/";
        if (!part.empty()) out += std::to_string(std::stoi(part) - counts[k] - 1);
      }
    }
    out += "\n";
  }
  return out;
}

// Three boxes written the way exporters write objects one after another: each object's faces
// name its own eight corners, absolutely or counted back from the last position.
std::string boxes(bool relative) {
  std::string out = "mtllib boxes.mtl\n";
  const int quads[6][4] = {{1, 2, 3, 4}, {8, 7, 6, 5}, {1, 5, 6, 2},
                           {2, 6, 7, 3}, {3, 7, 8, 4}, {5, 1, 4, 8}};
  for (int b = 0; b < 3; ++b) {
    out += "o box" + std::to_string(b) + "\n";
    for (int z = 0; z < 2; ++z)
      for (int corner : {0, 1, 3, 2})
        out += "v " + std::to_string(corner % 2 + 2 * b) + " " + std::to_string(corner / 2) + " " +
               std::to_string(z) + "\n";
    out += "usemtl m" + std::to_string(b % 2) + "\n";
    for (const auto& q : quads) {
      out += "f";
      for (int i : q) out += " " + std::to_string(relative ? i - 9 : i + 8 * b);
      out += "\n";
    }
  }
  return out;
}

// A cylinder of twelve sides: each end is one face of twelve corners, the sides are quads.
std::string cylinder() {
  const float pi = 3.14159265f;
  std::ostringstream obj;
  obj << "mtllib drum.mtl\n";
  for (float y : {0.0f, 2.0f})
    for (int i = 0; i < 12; ++i)
      obj << "v " << std::cos(pi * i / 6) << " " << y << " " << std::sin(pi * i / 6) << "\n";
  obj << "vn 0 -1 0\nvn 0 1 0\nusemtl ends\nf";
  for (int i = 0; i < 12; ++i) obj << " " << i + 1 << "//1";
  obj << "\nf";
  for (int i = 11; i >= 0; --i) obj << " " << i + 13 << "//2";
  obj << "\nusemtl sides\n";
  for (int i = 0; i < 12; ++i) {
    int next = (i + 1) % 12;
    obj << "f " << i + 1 << " " << next + 1 << " " << next + 13 << " " << i + 13 << "\n";
  }
  return obj.str();
}

TEST(OrvelModel, LongFacesAlignedColumnsAndRelativeIndices) {
  ModelFixtureFolder folder;
  auto cottage = load(folder.model());
  const std::string text = folder.read("cottage.obj");
  folder.write("aligned.obj", alignedColumns(text));
  folder.write("aligned.mtl", alignedColumns(folder.read("cottage.mtl")));
  folder.write("relative.obj", relativeIndices(text));
  folder.write("relative.mtl", folder.read("cottage.mtl"));
  folder.write("boxes.obj", boxes(true));
  folder.write("absoluteboxes.obj", boxes(false));
  for (const char* name : {"boxes.mtl", "absoluteboxes.mtl"}) folder.write(name, "newmtl m0\nnewmtl m1\n");
  folder.write("drum.obj", cylinder());
  folder.write("drum.mtl", "newmtl ends\nKd 1 0 0\nnewmtl sides\nKd 0 1 0\n");

  PrinterCapture capture;
  {
    SCOPED_TRACE("aligned columns");
    auto aligned = load(folder.model("aligned"));
    expectSameMesh(*aligned, *cottage);
    EXPECT_EQ(aligned->materials.size(), 3u);
    if (aligned->materials.size() > 1) {
      EXPECT_EQ(aligned->materials[1]->diffuseColor, cottage->materials[1]->diffuseColor);
    }
    EXPECT_EQ(aligned->textures.size(), 1u);
  }
  {
    SCOPED_TRACE("relative indices");
    auto relative = load(folder.model("relative"));
    expectSameMesh(*relative, *cottage);
    auto boxesRelative = load(folder.model("boxes"));
    auto boxesAbsolute = load(folder.model("absoluteboxes"));
    EXPECT_EQ(boxesRelative->vertexArray->indexCount(), 36 * 3);
    expectSameMesh(*boxesRelative, *boxesAbsolute);
  }
  {
    SCOPED_TRACE("twelve corners");
    auto drum = load(folder.model("drum"));
    ASSERT_EQ(drum->ranges.size(), 2u);
    EXPECT_EQ(drum->ranges[0].count, 20u);
    EXPECT_EQ(drum->ranges[1].count, 24u);
    EXPECT_EQ(drum->vertexArray->indexCount(), (20 + 24) * 3);
    // Normalised, the drum is 1 tall with ends of radius 0.5. Each end's fan covers the whole
    // dodecagon (area 0.75) once, every triangle turned the way the end faces.
    for (int end = 0; end < 2; ++end) {
      float area = 0;
      for (int t = end * 10; t < end * 10 + 10; ++t) {
        const float* p[3];
        for (int k = 0; k < 3; ++k)
          p[k] = drum->vertexArray->accV(static_cast<int>(drum->vertexArray->indexData[3 * t + k]));
        float ax = p[1][0] - p[0][0], az = p[1][2] - p[0][2], bx = p[2][0] - p[0][0], bz = p[2][2] - p[0][2];
        const float up = az * bx - ax * bz;  // y of the cross product
        EXPECT_GT(end == 0 ? -up : up, 0.0f) << t;
        area += std::fabs(up) / 2;
      }
      EXPECT_NEAR(area, 0.75f, 1e-4f) << end;
    }
  }
  EXPECT_EQ(errorPrinter.captureBuffer, "");
}

TEST(OrvelModel, CacheRecordLayout) {
  ModelFixtureFolder folder;
  load(folder.model());
  std::string record = cacheRecord(folder.read("cottage.fuc"));
  ASSERT_GE(record.size(), 48u);
  EXPECT_EQ(at<uint64_t>(record, 0), record.size());
  EXPECT_EQ(at<int32_t>(record, 8), 3);
  EXPECT_FLOAT_EQ(at<float>(record, 12), 0.1f);
  EXPECT_EQ(at<int32_t>(record, 16), 0);  // materials were off for this load
  EXPECT_EQ(at<int32_t>(record, 20), 1121);
  uint64_t arrayBytes = at<uint64_t>(record, 24);
  EXPECT_EQ(at<int32_t>(record, 32), 4);  // the vertex array's own record
  EXPECT_EQ(at<uint64_t>(record, 24 + arrayBytes), 3u);
  size_t materialsAt = 32 + arrayBytes + 36;
  EXPECT_EQ(at<uint64_t>(record, materialsAt), 3u);
  // The planks material has a diffuse map (74 bytes, presence bit 1); the others have none.
  EXPECT_EQ(at<uint64_t>(record, materialsAt + 8), 74u);
  EXPECT_EQ(at<uint16_t>(record, materialsAt + 8 + 16), 1u);
  EXPECT_EQ(at<uint64_t>(record, materialsAt + 8 + 74), 70u);
  EXPECT_EQ(at<uint64_t>(record, materialsAt + 8 + 74 + 70 * 2), 1u);  // one texture

  // The record written back by the tests' own compressor reads as the original does.
  folder.write("cottage.fuc", cacheFile(record));
  folder.setTime("cottage.obj", folder.time("cottage.fuc") - 10);
  PrinterCapture capture;
  auto cached = load(folder.model());
  EXPECT_TRUE(capture.said("Time to load from .fuc file: "));
  EXPECT_EQ(cached->vertexArray->indexCount(), 48);
}

TEST(OrvelModel, ModelWithoutDiffuseMapsStoresNoTextures) {
  ModelFixtureFolder folder;
  folder.write("plain.mtl", "newmtl grey\nKd 0.8 0.8 0.8\n");
  folder.write("plain.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl grey\nf 1 2 3\n");
  PrinterCapture capture;
  load(folder.model("plain"));
  std::string record = cacheRecord(folder.read("plain.fuc"));
  ASSERT_FALSE(record.empty());
  EXPECT_EQ(at<int32_t>(record, 20), 1056);
  uint64_t arrayBytes = at<uint64_t>(record, 24);
  size_t materialsAt = 32 + arrayBytes + 12;
  EXPECT_EQ(at<uint64_t>(record, materialsAt), 1u);
  EXPECT_EQ(at<uint64_t>(record, materialsAt + 8), 70u);
  EXPECT_EQ(at<uint16_t>(record, materialsAt + 8 + 16), 0u);
  EXPECT_EQ(at<uint64_t>(record, materialsAt + 8 + 70), 0u);
  EXPECT_EQ(record.size(), materialsAt + 8 + 70 + 8);

  // Reading prints each material's diffuse colour.
  auto again = load(folder.model("plain"));
  EXPECT_TRUE(capture.said("Diffuse Color: (0.8,0.8,0.8,1)"));
}

TEST(OrvelModel, ReadsTheCacheWithoutItsSources) {
  ModelFixtureFolder folder;
  auto parsed = load(folder.model());
  for (const char* f : {"cottage.obj", "cottage.mtl", "planks.png"}) folder.remove(f);
  PrinterCapture capture;
  auto cached = load(folder.model());
  EXPECT_TRUE(capture.said("Time to load from .fuc file: "));
  ASSERT_NE(cached->vertexArray, nullptr);
  EXPECT_EQ(cached->attributeFlags, parsed->attributeFlags);
  EXPECT_EQ(cached->vertexArray->activeSize, parsed->vertexArray->activeSize);
  EXPECT_EQ(cached->vertexArray->indexData, parsed->vertexArray->indexData);
  for (int i = 0; i < parsed->vertexArray->activeSize; ++i)
    for (float* (LLVertexArray::*acc)(int) :
         {&LLVertexArray::accV, &LLVertexArray::accN, &LLVertexArray::accC})
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(((*cached->vertexArray).*acc)(i)[k], ((*parsed->vertexArray).*acc)(i)[k]);
  ASSERT_EQ(cached->materials.size(), 3u);
  // The translucent glass keeps its alpha through the cache.
  EXPECT_EQ(cached->materials[2]->diffuseColor, parsed->materials[2]->diffuseColor);
  EXPECT_EQ(cached->materials[0]->textureIndex, 0);
  ASSERT_EQ(cached->textures.size(), 1u);
  EXPECT_EQ(cached->textures[0]->width, 16);
  EXPECT_EQ(0, std::memcmp(cached->textures[0]->image_data, parsed->textures[0]->image_data, 16 * 16 * 4));
}

TEST(OrvelModel, CacheIsUsedWhileNotOlderThanTheObjFile) {
  struct Case {
    const char* name;
    int objAge;  // seconds the OBJ file is younger than the cache
    bool cacheUsed;
  };
  const Case cases[] = {
      {"same time", 0, true}, {"obj one second newer", 1, false}, {"cache newer", -5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelFixtureFolder folder;
    load(folder.model());
    const std::time_t t = std::time(nullptr) - 100;
    folder.setTime("cottage.fuc", t);
    folder.setTime("cottage.obj", t + c.objAge);
    PrinterCapture capture;
    auto model = load(folder.model());
    EXPECT_EQ(capture.said("Time to load from .fuc file: "), c.cacheUsed);
    EXPECT_EQ(capture.said("Time to read and parse obj file: "), !c.cacheUsed);
    // A parse rewrites the cache.
    EXPECT_EQ(folder.time("cottage.fuc") > t, !c.cacheUsed);
    EXPECT_EQ(model->vertexArray->indexCount(), 48);
  }
}

// A damaged cache file kept among the test fixtures (not named .fuc, which is never committed).
std::string cacheFixture(const std::string& name) {
  std::ifstream in(std::string(ORVEL_TEST_SOURCE_DIR) + "/tests/fixtures/caches/" + name, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
  return bytes;
}

// The cache file with its record changed by `change`.
std::string rewritten(const std::string& file, const std::function<void(std::string&)>& change) {
  std::string record = cacheRecord(file);
  change(record);
  return cacheFile(record);
}

TEST(OrvelModel, DamagedCachesAreRebuiltFromTheObjFile) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> damage;
  };
  const Case cases[] = {
      {"empty", [](const std::string&) { return std::string(); }},
      {"header only", [](const std::string& good) { return good.substr(0, 16); }},
      {"truncated", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
      {"one byte short", [](const std::string& good) { return good.substr(0, good.size() - 1); }},
      {"corrupted",
       [](const std::string& good) {
         std::string bad = good;
         bad[good.size() / 2] = static_cast<char>(bad[good.size() / 2] ^ 0x5a);
         return bad;
       }},
      {"foreign type",
       [](const std::string& good) {
         return rewritten(good, [](std::string& r) { put<int32_t>(r, 8, 5); });
       }},
      {"unknown vertex format",
       [](const std::string& good) {
         return rewritten(good, [](std::string& r) { put<int32_t>(r, 20, 0x7fff); });
       }},
      {"huge range count",
       [](const std::string& good) {
         return rewritten(
             good, [](std::string& r) { put<uint64_t>(r, 24 + at<uint64_t>(r, 24), uint64_t(1) << 60); });
       }},
      {"huge material count",
       [](const std::string& good) {
         return rewritten(
             good, [](std::string& r) { put<uint64_t>(r, 24 + at<uint64_t>(r, 24) + 8 + 36, 1u << 30); });
       }},
      {"huge texture count",
       [](const std::string& good) {
         return rewritten(good, [](std::string& r) {
           size_t materials = 24 + at<uint64_t>(r, 24) + 8 + 36;
           put<uint64_t>(r, materials + 8 + 74 + 70 * 2, uint64_t(1) << 58);
         });
       }},
      {"index capacity past the limit of any mesh",
       [](const std::string& good) {
         // The vertex array's record starts at 24; its index capacity lies 34 bytes into it.
         return rewritten(good, [](std::string& r) { put<uint32_t>(r, 24 + 34, (64u << 20) + 1); });
       }},
      {"huge sizes",
       [](const std::string&) {
         return std::string("\xff\xff\xff\xff\xff\xff\xff\x7f\xff\xff\xff\xff\xff\xff\xff\x7f", 16) + "junk";
       }},
      {"vertex format naming fewer attributes than the vertex array holds",
       [](const std::string& good) {
         return rewritten(good, [](std::string& r) {
           put<int32_t>(r, 20, at<int32_t>(r, 20) & ~int32_t(LLVertexArray::TexCoord0));
         });
       }},
      // A triangle whose vertex format names colours while its vertex array holds positions
      // only; the record asks for the material pass, which colours the vertices.
      {"vertex array without the colours its vertex format names",
       [](const std::string&) { return cacheFixture("model-flags-mismatch.model"); }},
      // The cottage with its diffuse map stored as 8192 by 16 pixels but without the pixels; the
      // record asks for the material pass, which would pack an atlas for that size all the same.
      {"texture without pixels",
       [](const std::string&) { return cacheFixture("model-texture-without-pixels.model"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      ModelFixtureFolder folder;
      load(folder.model());
      const std::string good = folder.read("cottage.fuc");
      folder.write("cottage.fuc", c.damage(good));
      PrinterCapture capture;
      auto model = load(folder.model());
      ASSERT_NE(model->vertexArray, nullptr);
      EXPECT_EQ(model->vertexArray->indexCount(), 48);
      EXPECT_TRUE(capture.said("Time to read and parse obj file: "));
      EXPECT_TRUE(capture.complained("<!>"));
      EXPECT_FALSE(model->useMaterials) << "the refused record's materials flag outlived it";
      EXPECT_TRUE(cacheRecord(folder.read("cottage.fuc")) == cacheRecord(good));
    }
    {
      // Without the OBJ file a damaged cache leaves the model empty.
      ModelFixtureFolder folder;
      load(folder.model());
      folder.write("cottage.fuc", c.damage(folder.read("cottage.fuc")));
      folder.remove("cottage.obj");
      PrinterCapture capture;
      auto model = load(folder.model());
      EXPECT_EQ(model->vertexArray, nullptr);
      EXPECT_TRUE(model->materials.empty());
      EXPECT_TRUE(model->textures.empty());
      EXPECT_TRUE(capture.complained("No model at path: " + folder.model()));
      model->draw();
    }
  }
}

// An OBJ file the reader refuses builds an empty model; storing that as the model's cache would
// let every later load take it silently in place of the file.
TEST(OrvelModel, AnObjFileThatCannotBeReadWritesNoCache) {
  struct Case {
    const char* name;
    void (*make)(const ModelFixtureFolder& folder);
  };
  const Case cases[] = {
      {"larger than any model text",
       [](const ModelFixtureFolder& folder) {
         // Sparse: it takes no room on disk, only its size is over the limit.
         folder.write("cottage.obj", "");
         boost::filesystem::resize_file(folder.file("cottage.obj"), (256u << 20) + 1);
       }},
      {"a folder where the file should be",
       [](const ModelFixtureFolder& folder) {
         folder.remove("cottage.obj");
         boost::filesystem::create_directory(folder.file("cottage.obj"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelFixtureFolder folder;
    c.make(folder);
    for (int attempt = 0; attempt < 2; ++attempt) {
      PrinterCapture capture;
      auto model = load(folder.model());
      EXPECT_TRUE(capture.complained("Cannot read \"" + folder.file("cottage.obj") + "\""));
      EXPECT_TRUE(model->vertexArray == nullptr || model->vertexArray->indexCount() == 0);
      EXPECT_EQ(folder.count(".fuc"), 0) << "after load " << attempt + 1;
      model->draw();
    }
  }
}

// A cache that holds no model (as one written after a refused read did) is not taken for the
// model: the OBJ file is parsed again, or, without one, the model is reported missing.
TEST(OrvelModel, ACacheHoldingNoModelIsNotTrustedOverItsSource) {
  auto writeEmptyCache = [](const ModelFixtureFolder& folder) {
    OrvelModel empty(folder.model());
    empty.useMaterials = false;  // the material pass needs OpenGL
    empty.attributeFlags = LLVertexArray::Position | LLVertexArray::Color4;
    empty.vertexArray = new LLVertexArray(static_cast<LLVertexArray::Attributes>(empty.attributeFlags), 0, 0);
    ASSERT_TRUE(empty.writeCache());
    folder.setTime("cottage.obj", std::time(nullptr) - 100);
  };
  {
    ModelFixtureFolder folder;
    writeEmptyCache(folder);
    PrinterCapture capture;
    auto model = load(folder.model());
    ASSERT_NE(model->vertexArray, nullptr);
    EXPECT_EQ(model->vertexArray->indexCount(), 48);
    EXPECT_TRUE(capture.said("Time to read and parse obj file: "));
    EXPECT_TRUE(capture.complained("cottage.fuc"));
    PrinterCapture again;
    EXPECT_EQ(load(folder.model())->vertexArray->indexCount(), 48);
    EXPECT_TRUE(again.said("Time to load from .fuc file: ")) << "the parse replaced the empty cache";
  }
  {
    ModelFixtureFolder folder;
    writeEmptyCache(folder);
    folder.remove("cottage.obj");
    PrinterCapture capture;
    auto model = load(folder.model());
    EXPECT_EQ(model->vertexArray, nullptr);
    EXPECT_TRUE(capture.complained("No model at path: " + folder.model()));
  }
  {
    // An OBJ file that holds no faces is a model of nothing: parsed each time, cached never.
    ModelFixtureFolder folder;
    folder.write("flat.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n");
    for (int attempt = 0; attempt < 2; ++attempt) {
      PrinterCapture capture;
      auto model = load(folder.model("flat"));
      ASSERT_NE(model->vertexArray, nullptr);
      EXPECT_EQ(model->vertexArray->activeSize, 0);
      EXPECT_EQ(model->vertexArray->indexCount(), 0);
      EXPECT_TRUE(capture.said("Time to read and parse obj file: "));
      EXPECT_FALSE(folder.exists("flat.fuc"));
    }
  }
}

TEST(OrvelModel, NothingToLoad) {
  ModelFixtureFolder folder;
  PrinterCapture capture;
  auto model = load(folder.model("absent"));
  EXPECT_EQ(model->vertexArray, nullptr);
  EXPECT_TRUE(capture.complained("No model at path: " + folder.model("absent")));
  model->draw();
}

TEST(OrvelModel, BadSourcesAreReportedAndSkipped) {
  ModelFixtureFolder folder;
  folder.remove("cottage.mtl");
  folder.write("broken.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 9\nf 3 2 1\n");
  folder.write("broken.mtl", "newmtl a\nmap_Kd missing.png\nnewmtl b\nmap_Kd bad.png\n");
  folder.write("bad.png", "not a png at all");
  {
    PrinterCapture capture;
    auto model = load(folder.model("broken"));
    EXPECT_EQ(model->vertexArray->indexCount(), 6);
    EXPECT_TRUE(capture.complained("line 5"));
    EXPECT_TRUE(capture.complained("requires kd texture \"" + folder.file("missing.png") + "\""));
    EXPECT_TRUE(capture.complained(folder.file("bad.png")));
    EXPECT_TRUE(capture.complained("line 4"));
    EXPECT_TRUE(model->textures.empty());
    ASSERT_EQ(model->materials.size(), 2u);
    EXPECT_EQ(model->materials[1]->textureIndex, -1);
  }
  {
    PrinterCapture capture;
    auto model = load(folder.model());
    EXPECT_TRUE(capture.complained("cottage.mtl"));
    EXPECT_TRUE(model->materials.empty());
    EXPECT_EQ(model->vertexArray->indexCount(), 48);
  }
}

TEST(OrvelModel, ConfigurePathAndReload) {
  ModelFixtureFolder folder;
  OrvelModel model;
  model.useMaterials = false;
  model.configure(ConfigurationArgument("path", std::string(folder.model())));
  EXPECT_EQ(model.path, folder.model());
  model.load();
  model.load();  // a second load replaces the first
  EXPECT_EQ(model.vertexArray->indexCount(), 48);
  EXPECT_EQ(model.materials.size(), 3u);
  EXPECT_EQ(model.ranges.size(), 3u);
}

}  // namespace

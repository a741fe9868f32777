#include "render/ChunkMesh.h"

#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "geometry/LLVertexArray.h"

namespace Quillmere {

namespace {

// The buffer is bound outside LLVertexArray, whose cache of the bound pair must then forget it.
void bindVertexBuffer(GLuint name) {
  glBindBuffer(GL_ARRAY_BUFFER, name);
  LLVertexArray::boundVertexBuffer = name;
}

// Vertices on their way between a deflated copy and a buffer, kept between meshes so that
// uploads and read-backs do not allocate each time.
thread_local std::vector<float> scratchVertices;
thread_local std::vector<unsigned char> scratchPacked;

// Deflates `bytes` bytes at data into out, which is made exactly as large as the result. The
// fastest level: meshes are packed on the game thread.
void deflateInto(const float* data, size_t bytes, std::vector<unsigned char>& out) {
  if (bytes == 0) {
    std::vector<unsigned char>().swap(out);
    return;
  }
  z_stream stream{};
  if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK) throw std::bad_alloc();
  scratchPacked.resize(deflateBound(&stream, uLong(bytes)));
  stream.next_out = scratchPacked.data();
  stream.avail_out = uInt(scratchPacked.size());
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<float*>(data));
  stream.avail_in = uInt(bytes);
  const int status = deflate(&stream, Z_FINISH);
  const size_t made = stream.total_out;
  deflateEnd(&stream);
  // The output has room for the bound, so only a failed allocation inside zlib stops it short.
  if (status != Z_STREAM_END) throw std::bad_alloc();
  std::vector<unsigned char>(scratchPacked.begin(), scratchPacked.begin() + std::ptrdiff_t(made)).swap(out);
}

}  // namespace

ChunkMesh::~ChunkMesh() {
  if (buffer) glDeleteBuffers(1, &buffer);
}

void ChunkMesh::assign(const std::vector<float> (&groups)[6], const int (&groupVertices)[6], bool resident) {
  vertices = 0;
  for (int f = 0; f < 6; ++f) {
    groupStart[f] = vertices / 4;
    vertices += groupVertices[f];
  }
  groupStart[6] = vertices / 4;
  bool first = true;
  for (int f = 0; f < 6; ++f)
    for (int v = 0; v < groupVertices[f]; ++v) {
      const float* at = groups[f].data() + size_t(v) * floatsPerVertex;
      for (int a = 0; a < 3; ++a) {
        low[a] = first ? at[a] : std::min(low[a], at[a]);
        high[a] = first ? at[a] : std::max(high[a], at[a]);
      }
      first = false;
    }
  if (first)
    for (int a = 0; a < 3; ++a) low[a] = high[a] = 0;
  const size_t floats = size_t(vertices) * floatsPerVertex;
  std::vector<unsigned char>().swap(packed);
  rawCopyRounds = 0;
  if (resident) {
    std::vector<float>().swap(local);
    if (!buffer) glGenBuffers(1, &buffer);
    bindVertexBuffer(buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(floats * sizeof(float)), nullptr, GL_STATIC_DRAW);
    size_t at = 0;
    for (int f = 0; f < 6; ++f) {
      const size_t bytes = size_t(groupVertices[f]) * bytesPerVertex;
      if (bytes) glBufferSubData(GL_ARRAY_BUFFER, GLintptr(at), GLsizeiptr(bytes), groups[f].data());
      at += bytes;
    }
    bindVertexBuffer(0);
    return;
  }
  // A fresh vector holds exactly what it is sized to; reusing the old one could keep surplus.
  std::vector<float> copy(floats);
  size_t at = 0;
  for (int f = 0; f < 6; ++f) {
    const size_t n = size_t(groupVertices[f]) * floatsPerVertex;
    if (n) std::memcpy(copy.data() + at, groups[f].data(), n * sizeof(float));
    at += n;
  }
  local.swap(copy);
  if (buffer) {
    glDeleteBuffers(1, &buffer);
    buffer = 0;
  }
}

const float* ChunkMesh::unpackToScratch() const {
  const size_t bytes = size_t(vertices) * bytesPerVertex;
  scratchVertices.resize(size_t(vertices) * floatsPerVertex);
  if (bytes == 0) return scratchVertices.data();
  uLongf made = uLongf(bytes);
  // The copy was deflated here from exactly this many bytes: anything else is a broken copy.
  const int status = uncompress(reinterpret_cast<Bytef*>(scratchVertices.data()), &made, packed.data(),
                                uLong(packed.size()));
  if (status == Z_MEM_ERROR) throw std::bad_alloc();
  assert(status == Z_OK && made == bytes);
  return scratchVertices.data();
}

std::vector<float> ChunkMesh::localVertices() const {
  if (!local.empty() || packed.empty()) return local;
  const float* at = unpackToScratch();
  return std::vector<float>(at, at + size_t(vertices) * floatsPerVertex);
}

void ChunkMesh::pack() {
  if (local.empty()) return;
  deflateInto(local.data(), local.size() * sizeof(float), packed);
  std::vector<float>().swap(local);
  rawCopyRounds = 0;
}

void ChunkMesh::upload() {
  const float* data = nullptr;
  size_t bytes = 0;
  if (!local.empty()) {
    data = local.data();
    bytes = local.size() * sizeof(float);
  } else if (!packed.empty()) {
    data = unpackToScratch();
    bytes = size_t(vertices) * bytesPerVertex;
  }
  if (!buffer) glGenBuffers(1, &buffer);
  bindVertexBuffer(buffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
  bindVertexBuffer(0);
  std::vector<float>().swap(local);
  std::vector<unsigned char>().swap(packed);
  rawCopyRounds = 0;
}

void ChunkMesh::release() {
  if (!buffer) return;
  std::vector<float> copy(size_t(vertices) * floatsPerVertex);
  if (!copy.empty()) {
    bindVertexBuffer(buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(copy.size() * sizeof(float)), copy.data());
    bindVertexBuffer(0);
  }
  local.swap(copy);
  rawCopyRounds = 0;
  glDeleteBuffers(1, &buffer);
  buffer = 0;
}

}  // namespace Quillmere

/*
 * Wraps an OrvelImage's pixels in an OpenGL 2D texture. Sampling settings come from the class
 * defaults, from configure or from a saved record. upload creates the texture name on first use,
 * applies the settings, sends the pixels with or without mipmaps and may free the client copy. The
 * bind methods record in boundTextureIds what they bound on each of four units, and they always
 * make unit 0 active again.
 */
#include "graphics/Texture.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cassert>
#include <cstring>

#include "core/ConfigurationArgument.h"
#include "core/OrvelStreams.h"
#include "core/Printer_t.h"
#include "geometry/OrvelGL.h"

// Indexed by unit 0 to 3; unbindOnUnit skips a unit recorded here as 0.
uint32_t Texture::boundTextureIds[4] = {0, 0, 0, 0};
const bool Texture::defaultMipmap = true;
const int32_t Texture::defaultMagFilter = GL_LINEAR;
const int32_t Texture::defaultMinFilter = GL_LINEAR_MIPMAP_LINEAR;
const int32_t Texture::defaultXWrap = GL_CLAMP;
const int32_t Texture::defaultYWrap = GL_CLAMP;
const bool Texture::defaultKeepData = true;
// Each flag is set once, so each anisotropy message prints at most once per process.
bool Texture::anisotropyReported = false;
bool Texture::anisotropyMissingReported = false;

Texture::Texture(int32_t w, int32_t h, unsigned char* data) : OrvelImage(w, h, data) { applyDefaults(); }

Texture::Texture(const std::string& p) : OrvelImage(p) { applyDefaults(); }

Texture::Texture(const char* p) : OrvelImage(p) { applyDefaults(); }

// Unless deferCopy is set, copies a back-buffer rectangle into level 0 at once; with only that
// level, the filters must not ask for mipmaps.
Texture::Texture(bool deferCopy, int x, int y, int w, int h, int copyFormat) : OrvelImage(std::string()) {
  applyDefaults();
  mipmap = false;
  magFilter = GL_LINEAR;
  minFilter = GL_LINEAR;
  if (!deferCopy) {
    create();
    glReadBuffer(GL_BACK);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLenum>(copyFormat), x, y, w, h, 0);
  }
}

Texture::~Texture() = default;

void Texture::applyDefaults() {
  mipmap = defaultMipmap;
  magFilter = defaultMagFilter;
  minFilter = defaultMinFilter;
  xWrap = defaultXWrap;
  yWrap = defaultYWrap;
  keepData = defaultKeepData;
  internalFormat = GL_RGBA;
  id = 0;
  unit = 0;
}

Texture* Texture::createFromCompressed(Orvel::stream& stream) {
  auto* texture = new Texture(std::string());
  texture->unserializeCompressed(stream);
  return texture;
}

void Texture::configure(const ConfigurationArgument& argument) {
  if (argument.keyIs("mipmap") || argument.keyIs("mipmapping")) {
    mipmap = argument.to<bool>();
  } else if (argument.keyIs("x wrap")) {
    xWrap = argument.to<int>();
  } else if (argument.keyIs("y wrap")) {
    yWrap = argument.to<int>();
  } else if (argument.keyIs("texture wrap")) {
    const Vertex<2, int> wraps = argument.to<Vertex<2, int>>();
    xWrap = wraps[0];
    yWrap = wraps[1];
  } else if (argument.keyIs("mag filter")) {
    magFilter = argument.to<int>();
  } else if (argument.keyIs("min filter")) {
    minFilter = argument.to<int>();
  } else if (argument.keyIs("keep data") || argument.keyIs("keep")) {
    keepData = argument.to<bool>();
  } else if (argument.keyIs("internal format")) {
    internalFormat = argument.to<int>();
  } else {
    OrvelImage::configure(argument);
  }
}

float Texture::getVersion() { return 0.1f; }

int32_t Texture::getResourceType() { return 1; }

// The image record plus five 4-byte fields: mipmap flag, mag and min filters, x and y wraps.
size_t Texture::textureRecordSize() const { return imageRecordSize() + 20; }

size_t Texture::getSerializedSize() { return textureRecordSize(); }

void Texture::writeTextureRecord(Orvel::stream& stream) {
  writeImageRecord(stream);
  stream.writeMark();
  // readTextureRecord reads the fields in this order; internal format and keep data are not saved.
  uint32_t mip = mipmap ? 1 : 0;
  stream.write(&mip, 4);
  stream.write(&magFilter, 4);
  stream.write(&minFilter, 4);
  stream.write(&xWrap, 4);
  stream.write(&yWrap, 4);
}

bool Texture::readTextureRecord(Orvel::stream& stream) {
  if (!readImageRecord(stream)) return false;
  stream.readMark();
  // Checked first so that a short record fails before the fields change; they are assigned only
  // after both reads succeed.
  if (!stream.canReadBytes(20)) {
    errorPrinter.newLine() << "Texture record is cut short";
    return false;
  }
  uint32_t mip = 0;
  int32_t values[4] = {0, 0, 0, 0};
  stream.read(&mip, 4);
  stream.read(values, 16);
  if (!stream.valid()) {
    errorPrinter.newLine() << "Texture record is cut short";
    return false;
  }
  mipmap = mip != 0;
  magFilter = values[0];
  minFilter = values[1];
  xWrap = values[2];
  yWrap = values[3];
  return true;
}

void Texture::serializeData(Orvel::stream& stream) {
  standardPrinter.newLine() << "Texture serialize";
  assert(stream.canWriteBytes(getSerializedSize()) && "OrvelGUI/Texture serializeData");
  beginWrite(stream);
  writeTextureRecord(stream);
  endWrite(stream);
}

void Texture::unserializeData(Orvel::stream& stream) {
  silentPrinter.newLine() << "Texture unserialize";
  beginRead(stream);
  // A damaged record is only noted in recordIntact; the old sampling settings stay.
  recordIntact = readTextureRecord(stream);
  endRead(stream);
}

void Texture::resize(Vertex<2, int> size, int mode) {
  OrvelImage::resize(size, mode);
  deleteTexture();
  upload();
}

bool Texture::load(const char* p) {
  // Uploads even when reading failed; upload then only creates and configures the texture name.
  bool read = OrvelImage::load(p);
  upload();
  return read;
}

bool Texture::load(const char* p, bool uploadNow) {
  bool read = OrvelImage::load(p);
  if (uploadNow) upload();
  return read;
}

bool Texture::reload(bool uploadNow) { return Texture::load(nullptr, uploadNow); }

void Texture::bindWithSamplingParameters() {
  if (id == 0) {
    // A name is generated only on first use and then kept in id.
    GLuint name = 0;
    glGenTextures(1, &name);
    id = name;
  }
  bind();
  // Rows are read without padding: a 3-pixel RGB row is 9 bytes, not 12.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, xWrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, yWrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
}

void Texture::create() {
  bindWithSamplingParameters();
  enableAnisotropy();
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void Texture::upload() {
  create();
  // Without pixels (a file that could not be read, or pixels already let go) there is nothing
  // to send; the texture keeps whatever OpenGL holds for it.
  if (image_data && width > 0 && height > 0) {
    if (mipmap) {
      std::vector<unsigned char> scratch;
      // internalFormat is both the stored and the supplied pixel format. scratch is declared in
      // this block so that the copy outlives the GLU call.
      gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, width, height, static_cast<GLenum>(internalFormat),
                        GL_UNSIGNED_BYTE, pixelsForMipmapping(scratch));
    } else {
      // A mipmapping min filter with only level 0 would leave the texture incomplete, so the GL
      // filter drops to its nearest or linear match. The minFilter field, and so the saved record,
      // keeps the configured value.
      if (minFilter == GL_NEAREST_MIPMAP_NEAREST || minFilter == GL_LINEAR_MIPMAP_NEAREST ||
          minFilter == GL_NEAREST_MIPMAP_LINEAR || minFilter == GL_LINEAR_MIPMAP_LINEAR) {
        errorPrinter.newLine()
            << "Adjusting minification filter to non-mipmapped setting for non-mipmapped texture";
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        minFilter == GL_NEAREST_MIPMAP_NEAREST ? GL_NEAREST : GL_LINEAR);
      }
      glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, static_cast<GLenum>(internalFormat),
                   GL_UNSIGNED_BYTE, image_data);
    }
  }
  // Pixels are freed even when nothing was uploaded.
  if (!keepData) {
    delete[] image_data;
    image_data = nullptr;
  }
}

const unsigned char* Texture::pixelsForMipmapping(std::vector<unsigned char>& scratch) const {
  const auto powerOfTwo = [](int side) { return (side & (side - 1)) == 0; };
  // Example: 256 & 255 is 0, so such pixels go to GLU directly, while 300 & 299 is 256.
  if (powerOfTwo(width) && powerOfTwo(height)) return image_data;
  // GLU first scales a side that is not a power of two, and its scaler reads a few bytes past the
  // last row: a slot's picture, its pixels ending at a page boundary, crashed the game on loading.
  // A copy with room after the rows keeps those reads inside memory of ours.
  const size_t bytes = dataSize();
  const size_t row = bytes / static_cast<size_t>(height);
  // Example: 240000 bytes over 200 rows gives 1200-byte rows, so the copy holds 240000 + 2400 + 64
  // = 242464 bytes, its tail zeroed.
  scratch.assign(bytes + 2 * row + 64, 0);
  std::memcpy(scratch.data(), image_data, bytes);
  return scratch.data();
}

void Texture::enableAnisotropy() {
  if (isExtensionSupported("GL_EXT_texture_filter_anisotropic")) {
    if (!anisotropyReported) {
      anisotropyReported = true;
      standardPrinter.newLine() << "\t[Enabling Anisotropic filtering...max anisotropy: " << 4 << "]";
    }
    // Acts on the texture bound at the time, which create has just bound.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 8.0f);
  } else if (!anisotropyMissingReported) {
    anisotropyMissingReported = true;
    errorPrinter.newLine() << "Anisotropic filtering not supported";
  }
}

void Texture::deleteTexture() {
  if (id != 0) {
    GLuint name = id;
    glDeleteTextures(1, &name);
  }
}

void Texture::readBack() {
  if (id == 0) {
    errorPrinter.newLine() << "Cannot get image data from texture with ID of 0";
    return;
  }
  // Binds directly on the active unit without recording it, then binds back the id last recorded
  // for unit 0.
  const uint32_t previous = boundTextureIds[0];
  glBindTexture(GL_TEXTURE_2D, id);
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  // The buffer is replaced only when there is none or the pixel count changed; an empty texture
  // still gets one byte.
  if (!image_data || static_cast<size_t>(w) * h != static_cast<size_t>(width) * height) {
    delete[] image_data;
    image_data = new unsigned char[bytes == 0 ? 1 : bytes];
  }
  width = w;
  height = h;
  columnBytes = 4 * h;
  // Alignment 1 returns rows without padding, at 4 bytes per RGBA pixel.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (bytes > 0) glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image_data);
  glBindTexture(GL_TEXTURE_2D, previous);
}

void Texture::bindOnUnit(int k) {
  // k must be 0 to 3, the size of boundTextureIds.
  glActiveTexture(GL_TEXTURE0 + k);
  glBindTexture(GL_TEXTURE_2D, id);
  boundTextureIds[k] = id;
  unit = k;
  // The hook runs while unit k is still active.
  boundOnSelectedUnit();
  if (k != 0) glActiveTexture(GL_TEXTURE0);
}

void Texture::boundOnSelectedUnit() {}

void Texture::bind() { bindOnUnit(0); }

void Texture::bindToUnit0() { bindOnUnit(0); }

void Texture::bindToUnit1() { bindOnUnit(1); }

void Texture::bindToUnit2() { bindOnUnit(2); }

void Texture::bindToUnit3() { bindOnUnit(3); }

void Texture::unbindOnUnit(int k) {
  // Only a binding recorded by these methods is undone; one made by readBack or by direct OpenGL
  // calls stays.
  if (boundTextureIds[k] == 0) return;
  glActiveTexture(GL_TEXTURE0 + k);
  glBindTexture(GL_TEXTURE_2D, 0);
  boundTextureIds[k] = 0;
  if (k != 0) glActiveTexture(GL_TEXTURE0);
}

void Texture::unbind() { unbindOnUnit(0); }

void Texture::unbindUnit1() { unbindOnUnit(1); }

void Texture::unbindUnit2() { unbindOnUnit(2); }

void Texture::unbindUnit3() { unbindOnUnit(3); }

void Texture::unbindAll() {
  // Each unit whose recorded id is already 0 is skipped.
  unbindOnUnit(0);
  unbindOnUnit(1);
  unbindOnUnit(2);
  unbindOnUnit(3);
}

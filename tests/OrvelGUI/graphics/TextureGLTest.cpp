// Uploads, bindings and read-backs of textures and atlases in a real OpenGL context.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "GraphicsTestSupport.h"
#include "core/ConfigurationArgument.h"
#include "core/OrvelStreams.h"
#include "graphics/TextureBlock.h"
#include "support/GLTestContext.h"

namespace {

// Counts calls to glActiveTexture, which every bind and unbind that touches OpenGL makes.
int activeTextureCalls = 0;
// Keeps the real GLEW entry point so the counting hook can forward each call to it and put it back
// afterwards.
PFNGLACTIVETEXTUREPROC realActiveTexture = nullptr;
void GLAPIENTRY countingActiveTexture(GLenum unit) {
  ++activeTextureCalls;
  realActiveTexture(unit);
}

// Every test starts and ends with no texture recorded on any unit, so the Texture class's recorded
// bindings never leak from one test into the next.
class TextureGL : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    Texture::unbindAll();
  }
  void TearDown() override {
    Texture::unbindAll();
    GLTest::TearDown();
  }

  // Reads one parameter of texture `id`, then rebinds the id the Texture class records for unit 0,
  // so that class's record and OpenGL's real binding still match. This assumes unit 0 is the
  // active unit, which the tests keep.
  static GLint parameter(GLuint id, GLenum name) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    glBindTexture(GL_TEXTURE_2D, Texture::boundTextureIds[0]);
    return value;
  }

  // Reads mip level `n` back as tightly packed RGBA bytes, for example 4 by 4 gives 64 bytes, and
  // restores the unit 0 binding in the same way as `parameter`.
  static std::vector<unsigned char> level(GLuint id, int n, int w, int h) {
    std::vector<unsigned char> out(static_cast<size_t>(w) * h * 4);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, n, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindTexture(GL_TEXTURE_2D, Texture::boundTextureIds[0]);
    return out;
  }

  static GLint activeUnit() {
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    return unit;
  }
};

// Fills a new texture with two alternating RGBA values chosen by the parity of x + y. The caller
// owns the result.
Texture* checkered(int w, int h) {
  auto* t = new Texture(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      std::memcpy(t->pixel(x, y), (x + y) % 2 ? "\xff\x00\x00\xff" : "\x00\x00\xff\x80", 4);
  return t;
}

}  // namespace

TEST_F(TextureGL, UploadSendsPixelsAndSettings) {
  std::unique_ptr<Texture> t(checkered(4, 4));
  t->xWrap = GL_REPEAT;
  t->upload();
  ASSERT_NE(t->id, 0u);
  EXPECT_EQ(parameter(t->id, GL_TEXTURE_WRAP_S), GL_REPEAT);
  // The y wrap was left alone, so it keeps its default.
  EXPECT_EQ(parameter(t->id, GL_TEXTURE_WRAP_T), GL_CLAMP);
  EXPECT_EQ(parameter(t->id, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(level(t->id, 0, 4, 4), std::vector<unsigned char>(t->image_data, t->image_data + 64));
  // The mipmap chain was built: level 2 is one pixel.
  GLint w = 0;
  glBindTexture(GL_TEXTURE_2D, t->id);
  // The chain halves each side: 4 by 4, then 2 by 2, then 1 by 1 at level 2.
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &w);
  EXPECT_EQ(w, 1);
  // Uploading again reuses the name.
  const uint32_t first = t->id;
  t->upload();
  EXPECT_EQ(t->id, first);
}

// A slot's picture is 256 by 192. Its pixels are placed right before a page that cannot be read,
// as an allocator may place them: building the mipmaps must read the pixels and nothing after.
TEST_F(TextureGL, MipmapsOfASideThatIsNotAPowerOfTwoReadNothingPastThePixels) {
  const struct { int w, h; } sizes[] = {{256, 192}, {128, 96}, {48, 64}, {30, 7}};
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  for (const auto& size : sizes) {
    const size_t bytes = static_cast<size_t>(size.w) * size.h * 4;
    // Rounds the byte count up to whole pages. For 30 by 7 there are 840 bytes, so with 4096-byte
    // pages `span` is 4096 and the pixels start at offset 3256. For 256 by 192 there are 196608
    // bytes, exactly 48 pages, so the pixels start at the beginning of the mapping.
    const size_t span = (bytes + page - 1) / page * page;
    void* mapping = mmap(nullptr, span + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    // The page after `span` becomes unreadable, and any read past the last pixel faults there.
    ASSERT_EQ(mprotect(static_cast<char*>(mapping) + span, page, PROT_NONE), 0);
    unsigned char* pixels = static_cast<unsigned char*>(mapping) + (span - bytes);
    for (size_t i = 0; i < bytes; i += 4) std::memcpy(pixels + i, "\x20\x40\x80\xff", 4);

    Texture t(size.w, size.h);
    delete[] t.image_data;
    // Swaps the texture's own buffer for the guarded one, so upload reads from the mapping.
    t.image_data = pixels;
    t.upload();
    t.image_data = nullptr;  // the mapping is not the texture's to free
    ASSERT_NE(t.id, 0u);
    // Scaled to powers of two; the colour is kept (GLU's scaler may darken the far corner).
    GLint w = 0, h = 0;
    glBindTexture(GL_TEXTURE_2D, t.id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    ASSERT_GT(w * h, 0);
    const std::vector<unsigned char> top = level(t.id, 0, w, h);
    EXPECT_EQ(std::vector<unsigned char>(top.begin(), top.begin() + 4),
              (std::vector<unsigned char>{0x20, 0x40, 0x80, 0xff}))
        << size.w << "x" << size.h;
    munmap(mapping, span + page);
  }
}

TEST_F(TextureGL, WithoutMipmapsTheMinificationFilterIsAdjustedOnTheOpenGLSideOnly) {
  std::unique_ptr<Texture> t(checkered(2, 2));
  // With mipmapping off, upload must not ask OpenGL for a mipmapped minification filter.
  t->configure(ConfigurationArgument("mipmap", false));
  PrinterCapture errors(errorPrinter);
  t->upload();
  EXPECT_TRUE(
      errors.contains("Adjusting minification filter to non-mipmapped setting for non-mipmapped texture"));
  EXPECT_EQ(parameter(t->id, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  // The member keeps the mipmapped filter; only the value sent to OpenGL is changed.
  EXPECT_EQ(t->minFilter, GL_LINEAR_MIPMAP_LINEAR);

  // The nearest-mipmap setting maps to plain nearest on the next upload.
  t->minFilter = GL_NEAREST_MIPMAP_NEAREST;
  t->upload();
  EXPECT_EQ(parameter(t->id, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
}

TEST_F(TextureGL, DroppedPixelsComeBackWithReadBack) {
  std::unique_ptr<Texture> t(checkered(2, 2));
  const std::vector<unsigned char> pixels(t->image_data, t->image_data + 16);
  // With keepData off, upload frees the pixels but leaves the size fields in place.
  t->keepData = false;
  t->mipmap = false;
  t->minFilter = GL_LINEAR;
  t->upload();
  EXPECT_EQ(t->image_data, nullptr);
  EXPECT_EQ(t->width, 2);
  {
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(t->save("/tmp/never-written.png"));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Ko, you can't save a texture with no image_data"), std::string::npos) << out;
  }
  // A second upload without pixels keeps what OpenGL holds.
  t->upload();
  const uint32_t before = Texture::boundTextureIds[0];
  // Refills `image_data` from OpenGL, giving 2 by 2 by 4 = 16 bytes, and must leave unit 0's
  // recorded binding as it was.
  t->readBack();
  ASSERT_NE(t->image_data, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(t->image_data, t->image_data + 16), pixels);
  EXPECT_EQ(Texture::boundTextureIds[0], before);

  // A texture that was never uploaded has id 0, so readBack only reports an error and leaves the
  // size alone.
  Texture unmade(1, 1);
  PrinterCapture errors(errorPrinter);
  unmade.readBack();
  EXPECT_TRUE(errors.contains("Cannot get image data from texture with ID of 0"));
  EXPECT_EQ(unmade.width, 1);
}

TEST_F(TextureGL, BindingsAreRecordedPerUnitAndUnitZeroStaysSelected) {
  std::unique_ptr<Texture> a(checkered(2, 2)), b(checkered(2, 2));
  a->upload();
  b->upload();
  // The binding is recorded in slot 2 and on the texture, and OpenGL's active unit is switched
  // back to unit 0 afterwards.
  b->bindToUnit2();
  EXPECT_EQ(Texture::boundTextureIds[2], b->id);
  EXPECT_EQ(b->unit, 2);
  EXPECT_EQ(activeUnit(), GL_TEXTURE0);
  // Selects unit 2 only long enough to query it, then reselects unit 0 so the unit check below
  // still holds.
  glActiveTexture(GL_TEXTURE2);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(static_cast<GLuint>(bound), b->id);

  Texture::unbindUnit2();
  EXPECT_EQ(Texture::boundTextureIds[2], 0u);
  EXPECT_EQ(activeUnit(), GL_TEXTURE0);

  a->bindToUnit1();
  a->bindToUnit3();
  EXPECT_EQ(Texture::boundTextureIds[1], a->id);
  EXPECT_EQ(Texture::boundTextureIds[3], a->id);
  Texture::unbindAll();
  for (uint32_t id : Texture::boundTextureIds) EXPECT_EQ(id, 0u);
}

TEST_F(TextureGL, UnbindingAnEmptyUnitMakesNoOpenGLCall) {
  std::unique_ptr<Texture> t(checkered(2, 2));
  t->upload();
  t->bind();
  realActiveTexture = glActiveTexture;
  // GLEW calls glActiveTexture through this pointer, so every call the Texture class makes goes
  // through the counter.
  __glewActiveTexture = countingActiveTexture;
  activeTextureCalls = 0;
  Texture::unbind();
  // Unbinding unit 0 while something is bound on it makes one call.
  const int afterFirst = activeTextureCalls;
  // Each of these units is already empty, so the count must not grow.
  Texture::unbind();
  Texture::unbindUnit1();
  Texture::unbindUnit3();
  // The real entry point is put back before the checks, so later tests call OpenGL directly.
  __glewActiveTexture = realActiveTexture;
  EXPECT_EQ(afterFirst, 1);
  EXPECT_EQ(activeTextureCalls, 1);
}

TEST_F(TextureGL, MissingFileStillGetsATextureName) {
  // The file does not exist, yet load still creates an OpenGL name before it fails.
  Texture t("/nonexistent/picture.png");
  PrinterCapture standard(standardPrinter);
  EXPECT_FALSE(t.load());
  EXPECT_TRUE(standard.contains("Attempted to load non-existent image: \""));
  EXPECT_NE(t.id, 0u);
}

TEST_F(TextureGL, LoadReadsAndUploadsOnlyWhenAsked) {
  GraphicsScratch scratch;
  {
    // The scope ends before reloading, so the image is gone and only the saved PNG is read.
    OrvelImage picture(3, 2);
    std::memcpy(picture.pixel(2, 1), "\x0a\x0b\x0c\xff", 4);
    ASSERT_TRUE(picture.save(scratch.file("p.png")));
  }
  Texture t(scratch.file("p.png"));
  // The argument chooses whether to upload: false reads the pixels only, leaving id at 0.
  ASSERT_TRUE(t.reload(false));
  EXPECT_EQ(t.id, 0u);
  EXPECT_EQ(t.width, 3);
  ASSERT_TRUE(t.reload(true));
  EXPECT_NE(t.id, 0u);

  // Resizing to 8 by 4 resizes the uploaded texture too, as the width queried from OpenGL shows.
  t.configure(ConfigurationArgument("dimensions", Vertex<2, int>(8, 4)));
  GLint w = 0;
  glBindTexture(GL_TEXTURE_2D, t.id);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(t.width, 8);
  EXPECT_EQ(w, 8);
}

TEST_F(TextureGL, AnisotropyIsReportedAtMostOnce) {
  PrinterCapture out(standardPrinter);
  PrinterCapture errors(errorPrinter);
  // Three uploads in one context must print the anisotropy message, either the success or the
  // unsupported one, no more than once in total.
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<Texture> t(checkered(2, 2));
    t->upload();
    t->deleteTexture();
  }
  EXPECT_LE(out.count("[Enabling Anisotropic filtering...max anisotropy: "), 1u);
  EXPECT_LE(errors.count("Anisotropic filtering not supported"), 1u);
}

TEST_F(TextureGL, FrameBufferCopy) {
  // Clears the framebuffer to opaque green, so copied pixels have a green channel of 255 and a red
  // channel of 0.
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // A framebuffer region of 4 by 4 at the origin. With the first argument false the name is
  // created at once, but the size stays 0 until readBack.
  Texture copy(false, 0, 0, 4, 4, GL_RGBA);
  ASSERT_NE(copy.id, 0u);
  EXPECT_FALSE(copy.mipmap);
  EXPECT_EQ(copy.width, 0);
  copy.readBack();
  ASSERT_EQ(copy.width, 4);
  EXPECT_EQ(copy.pixel(2, 2)[1], 255);
  EXPECT_EQ(copy.pixel(2, 2)[0], 0);

  // With the first argument true, no name is made on construction.
  Texture deferred(true, 0, 0, 4, 4, GL_RGBA);
  EXPECT_EQ(deferred.id, 0u);
}

TEST_F(TextureGL, AtlasUploadsItsOwnLevelsAndLimitsThem) {
  std::unique_ptr<Texture> a(checkered(16, 16)), b(checkered(8, 8));
  TextureBlock block({a.get(), b.get()});
  block.build(true);
  ASSERT_NE(block.id, 0u);
  // Checks the level limit held by the atlas and the one set on OpenGL after building two textures
  // of 16 by 16 and 8 by 8.
  EXPECT_EQ(block.maxLevel, 3u);
  EXPECT_EQ(parameter(block.id, GL_TEXTURE_MAX_LEVEL), 3);
  ASSERT_EQ(block.mipLevels.size(), 3u);
  // `mipLevels[0]` holds OpenGL level 1, and later entries are shifted by one in the same way.
  const OrvelImage* first = block.mipLevels[0];
  EXPECT_EQ(level(block.id, 1, first->width, first->height),
            std::vector<unsigned char>(first->image_data, first->image_data + first->dataSize()));

  // Binding restores the level limit on the unit it binds.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
  // The value read back from unit 1 is 3 whatever limit was set before, so binding applies the
  // atlas's limit to the unit it binds.
  block.bindToUnit1();
  glActiveTexture(GL_TEXTURE1);
  GLint limit = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &limit);
  glActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(limit, 3);
  EXPECT_EQ(activeUnit(), GL_TEXTURE0);
  Texture::unbindUnit1();

  // A record read back uploads without packing again.
  std::vector<unsigned char> bytes(block.getSerializedSize());
  Orvel::mstream out(bytes.data(), bytes.size(), Orvel::ReadWrite);
  block.serializeData(out);
  TextureBlock copy;
  Orvel::mstream in(bytes.data(), bytes.size(), Orvel::ReadWrite);
  // The copy rebuilds its textures and levels from the record alone.
  copy.unserializeData(in);
  ASSERT_TRUE(copy.lastRecordIntact());
  // `false` builds from the levels read from the record, without packing again; its level 2 must
  // equal the original's.
  copy.build(false);
  EXPECT_EQ(level(copy.id, 2, block.mipLevels[1]->width, block.mipLevels[1]->height),
            level(block.id, 2, block.mipLevels[1]->width, block.mipLevels[1]->height));
  // The textures the copy read from the record are freed here, while those passed in stay owned by
  // `a` and `b`.
  for (Texture* t : copy.textures) delete t;
  copy.deleteTexture();
  block.deleteTexture();
}

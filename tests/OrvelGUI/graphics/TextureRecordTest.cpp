// The texture's settings and record, which need no OpenGL.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>

#include "GraphicsTestSupport.h"
#include "core/ConfigurationArgument.h"
#include "core/OrvelStreams.h"
#include "graphics/Texture.h"

TEST(TextureSettings, Defaults) {
  Texture fromPath("a.png");
  Texture fromSize(2, 2);
  // Both constructors must give the same settings. Only the size-based one allocates pixels.
  for (Texture* t : {&fromPath, &fromSize}) {
    EXPECT_TRUE(t->mipmap);
    EXPECT_EQ(t->magFilter, GL_LINEAR);
    EXPECT_EQ(t->minFilter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(t->xWrap, GL_CLAMP);
    EXPECT_EQ(t->yWrap, GL_CLAMP);
    EXPECT_TRUE(t->keepData);
    EXPECT_EQ(t->internalFormat, GL_RGBA);
    EXPECT_EQ(t->id, 0u);
    EXPECT_EQ(t->unit, 0);
  }
  EXPECT_EQ(fromPath.image_data, nullptr);
}

// Keys ignore letter case and blanks; numbers may come as ints or as the doubles they are held in.
TEST(TextureSettings, ConfigureKeys) {
  Texture t(1, 1);
  // Each of these spellings, differing in case, blanks and short forms, reaches the same keepData
  // field.
  t.configure(ConfigurationArgument("Keep Data", false));
  EXPECT_FALSE(t.keepData);
  t.configure(ConfigurationArgument("keep", true));
  EXPECT_TRUE(t.keepData);
  t.configure(ConfigurationArgument(" keepdata\t", false));
  EXPECT_FALSE(t.keepData);
  t.configure(ConfigurationArgument("MipMapping", false));
  EXPECT_FALSE(t.mipmap);
  // A two-int vertex sets both wrap modes at once. The single "y wrap" key below changes only
  // yWrap.
  t.configure(ConfigurationArgument("texture wrap", Vertex<2, int>(GL_REPEAT, GL_CLAMP)));
  EXPECT_EQ(t.xWrap, GL_REPEAT);
  EXPECT_EQ(t.yWrap, GL_CLAMP);
  t.configure(ConfigurationArgument("y wrap", static_cast<int>(GL_REPEAT)));
  EXPECT_EQ(t.yWrap, GL_REPEAT);
  t.configure(ConfigurationArgument("mag filter", static_cast<int>(GL_NEAREST)));
  EXPECT_EQ(t.magFilter, GL_NEAREST);
  // A float value is accepted as well and converted back to the enum.
  t.configure(ConfigurationArgument("min filter", static_cast<float>(GL_NEAREST)));
  EXPECT_EQ(t.minFilter, GL_NEAREST);
  t.configure(ConfigurationArgument("internal format", static_cast<int>(GL_RGB)));
  EXPECT_EQ(t.internalFormat, GL_RGB);
}

TEST(TextureRecord, SizeLayoutAndRoundTrip) {
  Texture t(2, 2);
  t.path = "b.png";
  t.mipmap = false;
  t.xWrap = GL_REPEAT;
  std::memcpy(t.pixel(1, 1), "\x05\x06\x07\x08", 4);
  // The total size for a 2 by 2 texture with this path is 77 bytes.
  ASSERT_EQ(t.getSerializedSize(), 77u);
  std::vector<unsigned char> bytes(77);
  Orvel::mstream out(bytes.data(), bytes.size(), Orvel::ReadWrite);
  t.serializeData(out);
  EXPECT_EQ(out.bytesWritten(), 77u);
  // Fixed leading bytes that the record must start with.
  const unsigned char header[] = {77, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0xCD, 0xCC, 0xCC, 0x3D};
  EXPECT_EQ(std::memcmp(bytes.data(), header, 16), 0);
  int32_t tail[5];
  // Offsets 57 to 77 are the last five 32-bit fields, copied into ints in host byte order.
  std::memcpy(tail, bytes.data() + 57, 20);
  EXPECT_EQ(tail[0], 0);
  // These hold the magnification filter, the minification filter and the two wrap modes, in that
  // order.
  EXPECT_EQ(tail[1], GL_LINEAR);
  EXPECT_EQ(tail[2], GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(tail[3], GL_REPEAT);
  EXPECT_EQ(tail[4], GL_CLAMP);

  // Starts from a different path, so the check below shows the record overwrote it.
  Texture copy("other");
  Orvel::mstream in(bytes.data(), bytes.size(), Orvel::ReadWrite);
  copy.unserializeData(in);
  EXPECT_TRUE(copy.lastRecordIntact());
  EXPECT_FALSE(copy.mipmap);
  EXPECT_EQ(copy.xWrap, GL_REPEAT);
  EXPECT_EQ(copy.path, "b.png");
  // The pixel set before writing comes back through the record.
  EXPECT_EQ(std::memcmp(copy.pixel(1, 1), "\x05\x06\x07\x08", 4), 0);

  // A record cut inside the texture fields is reported and not taken as whole.
  Texture cut("cut");
  // The stream ends at 70 bytes, inside the trailing fields that run from 57 to 77.
  Orvel::mstream shortIn(bytes.data(), 70, Orvel::ReadWrite);
  PrinterCapture errors(errorPrinter);
  cut.unserializeData(shortIn);
  EXPECT_FALSE(cut.lastRecordIntact());
}

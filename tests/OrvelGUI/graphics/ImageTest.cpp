/*
 * Tests OrvelImage's decoding of every PNG colour type and depth into 8-bit RGBA, with row 0
 * holding the file's bottom row. It also covers saving through a temporary name, messages and
 * untouched state on failed loads, wrapped and clamped pixel addressing, resizing, configuration
 * arguments, and the serialised record with its damage checks and compressed form. Fixture files
 * are written by writePngFixture into a GraphicsScratch folder that each test owns. PrinterCapture
 * and gtest's stdout capture show which printer or stream a message reached.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>

#include "GraphicsTestSupport.h"
#include "core/ConfigurationArgument.h"
#include "core/OrvelStreams.h"
#include "graphics/OrvelImage.h"
#include "support/OddFiles.h"

namespace {

using Rgba = std::array<int, 4>;

// Widens the four bytes of a pixel to ints, so a failed EXPECT_EQ prints numbers rather than
// characters.
Rgba at(OrvelImage& image, int x, int y) {
  const unsigned char* p = image.pixel(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// A 2 x 2 picture: red top left, green top right, blue bottom left, white bottom right.
const Rgba topLeft{255, 0, 0, 255}, topRight{0, 255, 0, 255}, bottomLeft{0, 0, 255, 255},
    bottomRight{255, 255, 255, 255};

// Pairs one fixture with its expected corners, in the order top-left, top-right, bottom-left,
// bottom-right.
struct FormatCase {
  const char* name;
  PngFixture fixture;
  // Expected pixels of the picture's top row and bottom row, left to right.
  Rgba expected[4];
};

// Narrows each int to a byte, so tables can be written as small numbers.
std::vector<unsigned char> bytes(std::initializer_list<int> values) {
  std::vector<unsigned char> out;
  for (int v : values) out.push_back(static_cast<unsigned char>(v));
  return out;
}

// Height comes from the row count; width defaults to 2, and callers override it for other shapes.
PngFixture fixture(int colorType, int bitDepth, std::vector<std::vector<unsigned char>> rows, int width = 2) {
  PngFixture f;
  f.width = width;
  f.height = static_cast<int>(rows.size());
  f.colorType = colorType;
  f.bitDepth = bitDepth;
  f.rows = std::move(rows);
  return f;
}

// Every case but the two-bit palette draws the same 2 x 2 picture, or shows how alpha, grey and
// palette values expand to RGBA.
std::vector<FormatCase> formatCases() {
  std::vector<FormatCase> cases;
  cases.push_back(
      {"rgb8",
       fixture(PNG_COLOR_TYPE_RGB, 8, {bytes({255, 0, 0, 0, 255, 0}), bytes({0, 0, 255, 255, 255, 255})}),
       {topLeft, topRight, bottomLeft, bottomRight}});
  cases.push_back(
      {"rgba8",
       fixture(PNG_COLOR_TYPE_RGB_ALPHA, 8,
               {bytes({255, 0, 0, 10, 0, 255, 0, 20}), bytes({0, 0, 255, 30, 255, 255, 255, 40})}),
       {{255, 0, 0, 10}, {0, 255, 0, 20}, {0, 0, 255, 30}, {255, 255, 255, 40}}});
  // 16-bit samples: high byte first; the high byte survives the reduction to 8 bits.
  cases.push_back({"rgb16",
                   fixture(PNG_COLOR_TYPE_RGB, 16,
                           {bytes({255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0}),
                            bytes({0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255})}),
                   {topLeft, topRight, bottomLeft, bottomRight}});
  // The top-left alpha sample is 128, 0, which becomes 128: only the high byte of a 16-bit sample
  // is kept.
  cases.push_back({"rgba16",
                   fixture(PNG_COLOR_TYPE_RGB_ALPHA, 16,
                           {bytes({255, 255, 0, 0, 0, 0, 128, 0, 0, 0, 255, 255, 0, 0, 255, 255}),
                            bytes({0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0})}),
                   {{255, 0, 0, 128}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 0}}});
  // A grey sample is copied into red, green and blue, and alpha is 255.
  cases.push_back({"grey8",
                   fixture(PNG_COLOR_TYPE_GRAY, 8, {bytes({0, 100}), bytes({200, 255})}),
                   {{0, 0, 0, 255}, {100, 100, 100, 255}, {200, 200, 200, 255}, {255, 255, 255, 255}}});
  // A grey sample of 100, 0 reads as 100, since the high byte comes first.
  cases.push_back({"grey16",
                   fixture(PNG_COLOR_TYPE_GRAY, 16, {bytes({0, 0, 100, 0}), bytes({200, 0, 255, 255})}),
                   {{0, 0, 0, 255}, {100, 100, 100, 255}, {200, 200, 200, 255}, {255, 255, 255, 255}}});
  // One-bit grey packs a row into the high bits of one byte.
  cases.push_back({"grey1",
                   fixture(PNG_COLOR_TYPE_GRAY, 1, {bytes({0x40}), bytes({0x80})}),
                   {{0, 0, 0, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}}});
  // Grey with alpha spreads the grey byte over red, green and blue and keeps its own alpha byte.
  cases.push_back({"greyAlpha8",
                   fixture(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {bytes({10, 1, 20, 2}), bytes({30, 3, 40, 4})}),
                   {{10, 10, 10, 1}, {20, 20, 20, 2}, {30, 30, 30, 3}, {40, 40, 40, 4}}});
  PngFixture palette = fixture(PNG_COLOR_TYPE_PALETTE, 8, {bytes({0, 1}), bytes({2, 3})});
  palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  cases.push_back({"palette8", palette, {topLeft, topRight, bottomLeft, bottomRight}});
  PngFixture translucentPalette = palette;
  // Only indices 0 and 1 get tRNS entries, giving alpha 0 and 128; indices 2 and 3 have none and
  // stay opaque.
  translucentPalette.paletteAlpha = {0, 128};
  cases.push_back({"paletteWithTransparency",
                   translucentPalette,
                   {{255, 0, 0, 0}, {0, 255, 0, 128}, bottomLeft, bottomRight}});
  PngFixture palette2 = fixture(PNG_COLOR_TYPE_PALETTE, 2, {bytes({0x1B}), bytes({0xE4})});
  // The width is set after fixture() because one byte of two-bit indices packs four pixels.
  palette2.width = 4;
  palette2.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  // Two-bit indices 0 1 2 3 on top and 3 2 1 0 below: the corners are red, white, white, red.
  cases.push_back({"palette2", palette2, {topLeft, bottomRight, bottomRight, topLeft}});
  // The interlaced copy of the first case must decode to the same pixels.
  PngFixture interlaced = cases[0].fixture;
  interlaced.interlaced = true;
  cases.push_back({"rgb8Interlaced", interlaced, {topLeft, topRight, bottomLeft, bottomRight}});
  return cases;
}

}  // namespace

// Every colour type and depth becomes 8-bit RGBA with the top row of the file stored last.
TEST(ImagePng, EveryFormatBecomesRgbaBottomRowFirst) {
  GraphicsScratch scratch;
  for (const FormatCase& c : formatCases()) {
    SCOPED_TRACE(c.name);
    const std::string file = scratch.file(std::string(c.name) + ".png");
    ASSERT_TRUE(writePngFixture(file, c.fixture));
    OrvelImage image(file);
    ASSERT_TRUE(image.load());
    EXPECT_TRUE(image.loaded);
    ASSERT_EQ(image.width, c.fixture.width);
    ASSERT_EQ(image.height, 2);
    // columnBytes is 4 x height, the bytes in one column, so every two-row case gives 8, even the
    // four-wide one.
    EXPECT_EQ(image.columnBytes, 8);
    // Rows are stored bottom first, so y = 1 is the file's top row.
    const int last = image.width - 1;
    // The palette2 case is four pixels wide; its corners are what the table lists.
    EXPECT_EQ(at(image, 0, 1), c.expected[0]);
    EXPECT_EQ(at(image, last, 1), c.expected[1]);
    EXPECT_EQ(at(image, 0, 0), c.expected[2]);
    EXPECT_EQ(at(image, last, 0), c.expected[3]);
  }
}

TEST(ImagePng, OnePixelRgbGetsOpaqueAlpha) {
  GraphicsScratch scratch;
  ASSERT_TRUE(
      writePngFixture(scratch.file("one.png"), fixture(PNG_COLOR_TYPE_RGB, 8, {bytes({12, 34, 56})}, 1)));
  OrvelImage image(scratch.file("one.png"));
  ASSERT_TRUE(image.load());
  // RGB without alpha gets alpha 255.
  EXPECT_EQ(at(image, 0, 0), (Rgba{12, 34, 56, 255}));
}

TEST(ImagePng, SaveKeepsTopRowOnTopAndLeavesNoTemporaryFile) {
  GraphicsScratch scratch;
  OrvelImage image(1, 2);
  std::memcpy(image.pixel(0, 1), "\xff\x00\x00\xff", 4);  // top: red
  std::memcpy(image.pixel(0, 0), "\x00\x00\xff\x80", 4);  // bottom: translucent blue
  ASSERT_TRUE(image.save(scratch.file("saved.png")));
  // After a successful save the folder holds only the target: no temporary file is left beside it.
  EXPECT_EQ(scratch.names(), std::vector<std::string>{"saved.png"});

  OrvelImage again(scratch.file("saved.png"));
  ASSERT_TRUE(again.load());
  EXPECT_EQ(at(again, 0, 1), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(at(again, 0, 0), (Rgba{0, 0, 255, 128}));

  // Saving over an existing file replaces it whole.
  std::memcpy(image.pixel(0, 1), "\x00\xff\x00\xff", 4);
  ASSERT_TRUE(image.save(scratch.file("saved.png")));
  OrvelImage third(scratch.file("saved.png"));
  ASSERT_TRUE(third.load());
  EXPECT_EQ(at(third, 0, 1), (Rgba{0, 255, 0, 255}));
}

// The writer's temporary name is its own: a link there is replaced, not written through to the
// file it names, and a FIFO or an empty folder is replaced without a wait. What cannot be removed
// (a folder with files in it) refuses the save and is left. Each save runs in a child process, so
// that a writer held on a FIFO fails the test instead of holding it.
TEST(ImagePng, WhatStandsAtTheTemporaryNameIsReplacedNeverWrittenThrough) {
  // For each kind of object placed at target + ".tmp", the save runs in a child process limited to
  // ten seconds. The child exits 0 on success and 1 on refusal, and -1 means it did not finish in
  // time. other.dat is rewritten each round; finding it unchanged afterwards shows no write went
  // through the link.
  GraphicsScratch scratch;
  OrvelImage image(2, 2);
  const std::string target = scratch.file("saved.png"), temporary = target + ".tmp";
  const std::string other = scratch.file("other.dat");
  const auto text = [&](const std::string& name) {
    const std::vector<unsigned char> bytes = readFileBytes(scratch.file(name));
    return std::string(bytes.begin(), bytes.end());
  };
  struct Case {
    const char* what;
    std::function<bool()> make;
    bool saves;
  } cases[] = {
      {"a link to another file", [&] { return ::symlink(other.c_str(), temporary.c_str()) == 0; }, true},
      {"a FIFO", [&] { return oddfiles::make(oddfiles::Kind::Fifo, temporary); }, true},
      {"an empty folder", [&] { return oddfiles::make(oddfiles::Kind::Folder, temporary); }, true},
      {"a folder with a file in it",
       [&] {
         return oddfiles::make(oddfiles::Kind::Folder, temporary) &&
                bool(std::ofstream(temporary + "/kept") << "kept");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both names are cleared first, so each case starts from a state its own make() builds.
    boost::filesystem::remove_all(target);
    boost::filesystem::remove_all(temporary);
    std::ofstream(other, std::ios::binary) << "another file";
    ASSERT_TRUE(c.make());
    const int exit = oddfiles::exitOfChild([] { return true; }, [&] { return image.save(target) ? 0 : 1; },
                                           std::chrono::seconds(10));
    EXPECT_EQ(exit, c.saves ? 0 : 1) << "-1: the save waited";
    EXPECT_EQ(text("other.dat"), "another file");
    EXPECT_EQ(scratch.exists("saved.png"), c.saves);
    if (c.saves) {
      OrvelImage back(target);
      EXPECT_TRUE(back.load());
      // symlink_status looks at the name itself, so a link left behind, even a dangling one, would
      // still be found.
      EXPECT_FALSE(boost::filesystem::exists(boost::filesystem::symlink_status(temporary)));
    } else {
      EXPECT_EQ(text("saved.png.tmp/kept"), "kept");
    }
  }
}

// The writer's refusals go straight to standard output, each on a line of its own, and never
// through a printer.
TEST(ImagePng, SaveRefusals) {
  // Covers two refusals: an image named by a path but never loaded has no pixel data, and a target
  // in a folder that does not exist cannot be opened. Both messages begin with a newline and
  // appear only in captured standard output.
  GraphicsScratch scratch;
  OrvelImage empty(scratch.file("never.png"));
  OrvelImage image(2, 2);
  PrinterCapture errors(errorPrinter);
  PrinterCapture standard(standardPrinter);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(empty.save(scratch.file("never.png")));
  EXPECT_FALSE(image.save(scratch.file("missing-folder/x.png")));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\nKo, you can't save a texture with no image_data"), std::string::npos) << out;
  EXPECT_NE(out.find("\nFilename \"" + scratch.file("missing-folder/x.png") + "\" failed to open"),
            std::string::npos)
      << out;
  EXPECT_EQ(errors.text(), "");
  EXPECT_EQ(standard.text(), "");
  EXPECT_FALSE(scratch.exists("never.png"));
}

// A file that cannot be used leaves the image as it was, except for the path.
TEST(ImagePng, UnreadableFilesLeaveTheImageAlone) {
  // Builds three bad files from one good PNG: the first half of its bytes, and a copy with every
  // bit of its middle byte flipped. A plain text file and a missing file make four cases.
  GraphicsScratch scratch;
  writeFileText(scratch.file("text.png"), "this is not a picture at all");
  ASSERT_TRUE(writePngFixture(scratch.file("good.png"), formatCases()[0].fixture));
  std::vector<unsigned char> good = readFileBytes(scratch.file("good.png"));
  writeFileBytes(scratch.file("cut.png"),
                 std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2));
  std::vector<unsigned char> corrupt = good;
  corrupt[good.size() / 2] ^= 0xff;
  writeFileBytes(scratch.file("corrupt.png"), corrupt);

  // A missing file or one that is no PNG is told on the standard printer; a PNG that libpng
  // cannot read is an error.
  struct Case {
    const char* file;
    const char* message;
    bool onErrorPrinter;
  } cases[] = {{"text.png", "Attempted to load image that is not a png: \"", false},
               {"missing.png", "Attempted to load non-existent image: \"", false},
               {"cut.png", "Could not read the png", true},
               {"corrupt.png", "Could not read the png", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Each case starts from a 3 x 1 image with a marked pixel and loaded cleared, so any change
    // the failed load made would show.
    OrvelImage image(3, 1);
    std::memcpy(image.pixel(1, 0), "\x01\x02\x03\x04", 4);
    image.loaded = false;
    PrinterCapture errors(errorPrinter);
    PrinterCapture standard(standardPrinter);
    EXPECT_FALSE(image.load(scratch.file(c.file).c_str()));
    // Picks the capture that should hold the message and the one that must not.
    const PrinterCapture& told = c.onErrorPrinter ? errors : standard;
    const PrinterCapture& silent = c.onErrorPrinter ? standard : errors;
    EXPECT_TRUE(told.contains(c.message)) << told.text();
    EXPECT_FALSE(silent.contains(c.message)) << silent.text();
    if (!c.onErrorPrinter) {
      EXPECT_TRUE(told.contains(scratch.file(c.file) + "\""));
    }
    // A failed load still records the path it tried.
    EXPECT_EQ(image.path, scratch.file(c.file));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 1);
    EXPECT_FALSE(image.loaded);
    EXPECT_EQ(at(image, 1, 0), (Rgba{1, 2, 3, 4}));
  }
}

// A picture that is no regular file (a FIFO with no writer, a link to a device, a folder) is
// refused at once with an error, the image left as it was.
TEST(ImagePng, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  GraphicsScratch scratch;
  // Each odd file kind must make load return promptly with an error, instead of blocking on a FIFO
  // or reading a device, and must leave the pixels as they were.
  for (oddfiles::Kind kind : {oddfiles::Kind::Fifo, oddfiles::Kind::ZeroDeviceLink, oddfiles::Kind::Folder}) {
    SCOPED_TRACE(oddfiles::name(kind));
    const std::string path = scratch.file("odd.png");
    ASSERT_TRUE(oddfiles::make(kind, path));
    OrvelImage image(3, 1);
    std::memcpy(image.pixel(1, 0), "\x01\x02\x03\x04", 4);
    image.loaded = false;
    PrinterCapture errors(errorPrinter);
    bool loaded = true;
    EXPECT_TRUE(oddfiles::returnsWithin([&] { loaded = image.load(path.c_str()); },
                                        kind == oddfiles::Kind::Fifo ? path : ""));
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(errors.contains("Image \"" + path + "\" is not a regular file")) << errors.text();
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(at(image, 1, 0), (Rgba{1, 2, 3, 4}));
  }
}

// Where libpng gives up decides the message: a header it cannot read is an error naming the file
// (nothing else would report it); damage in the pixel data gives the reader's terse notice on the
// standard printer. Either way the image is left as it was.
TEST(ImagePng, ReadFailuresAreToldByWhereTheyHappen) {
  GraphicsScratch scratch;
  ASSERT_TRUE(writePngFixture(scratch.file("good.png"), formatCases()[0].fixture));
  const std::vector<unsigned char> good = readFileBytes(scratch.file("good.png"));
  // Offsets in the file: the header chunk's checksum, and the first pixel data chunk.
  const size_t headerCrc = 8 + 8 + 13;
  const std::string idat = "IDAT";
  // dataAt is the first data byte after the "IDAT" type; the chunk's big-endian length sits in the
  // four bytes from dataAt - 8.
  const size_t dataAt = std::search(good.begin(), good.end(), idat.begin(), idat.end()) - good.begin() + 4;
  ASSERT_LT(dataAt, good.size());
  const size_t dataLength = (size_t(good[dataAt - 8]) << 24) | (size_t(good[dataAt - 7]) << 16) |
                            (size_t(good[dataAt - 6]) << 8) | good[dataAt - 5];

  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    bool pixels;  // the failure comes while the pixels are read
  };
  auto flipped = [&](size_t at) {
    std::vector<unsigned char> b = good;
    b[at] ^= 0x5a;
    return b;
  };
  auto cut = [&](size_t length) { return std::vector<unsigned char>(good.begin(), good.begin() + length); };
  // cut(20) stops inside the header chunk, and cut(dataAt - 2) stops inside the data chunk's type.
  // Flipping dataAt + dataLength hits the first byte of the data chunk's CRC.
  const Case cases[] = {
      {"header checksum", flipped(headerCrc), false},
      {"cut in the header", cut(20), false},
      {"cut before the pixel data", cut(dataAt - 2), false},
      {"pixel data checksum", flipped(dataAt + dataLength), true},
      {"cut in the pixel data", cut(dataAt + dataLength / 2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = scratch.file("damaged.png");
    writeFileBytes(file, c.bytes);
    OrvelImage image(3, 1);
    std::memcpy(image.pixel(1, 0), "\x01\x02\x03\x04", 4);
    image.loaded = false;
    PrinterCapture errors(errorPrinter);
    PrinterCapture standard(standardPrinter);
    EXPECT_FALSE(image.load(file.c_str()));
    // A failure while reading pixels leaves exactly one notice on the standard printer and no
    // error. A header failure leaves an error with the "<!>" marker and the file name, and nothing
    // on the standard printer.
    if (c.pixels) {
      EXPECT_EQ(standard.text(), "\nUm, something is bad");
      EXPECT_EQ(errors.text(), "");
    } else {
      EXPECT_EQ(standard.text(), "");
      EXPECT_TRUE(errors.contains("<!>")) << errors.text();
      EXPECT_TRUE(errors.contains("Could not read the png header of \"" + file + "\": ")) << errors.text();
    }
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 1);
    EXPECT_FALSE(image.loaded);
    EXPECT_EQ(at(image, 1, 0), (Rgba{1, 2, 3, 4}));
  }
}

// A header that announces a vast picture is refused before anything is allocated for it.
TEST(ImagePng, OversizedHeaderIsRefused) {
  GraphicsScratch scratch;
  // A one-bit grey 1 x 1 picture keeps the file as small as possible before its width is patched.
  PngFixture f = fixture(PNG_COLOR_TYPE_GRAY, 1, {}, 1);
  // Write a valid 1 x 1 file, then patch the width in its header to 100000 and fix the CRC.
  f.rows = {bytes({0})};
  f.height = 1;
  ASSERT_TRUE(writePngFixture(scratch.file("big.png"), f));
  std::vector<unsigned char> b = readFileBytes(scratch.file("big.png"));
  // The width field starts at offset 16, after the 8-byte signature and the chunk's length and
  // type. The CRC covers the type plus 13 data bytes, which is 17 bytes from offset 12, and is
  // stored big-endian at offset 29.
  const unsigned width[4] = {0x00, 0x01, 0x86, 0xA0};
  for (int i = 0; i < 4; ++i) b[16 + i] = static_cast<unsigned char>(width[i]);
  uLong crc = crc32(0, b.data() + 12, 17);
  for (int i = 0; i < 4; ++i) b[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
  writeFileBytes(scratch.file("big.png"), b);
  OrvelImage image(scratch.file("big.png"));
  PrinterCapture errors(errorPrinter);
  EXPECT_FALSE(image.load());
  EXPECT_TRUE(errors.contains("Could not read the png"));
  // A null image_data shows nothing was allocated for the announced size.
  EXPECT_EQ(image.image_data, nullptr);
}

TEST(ImagePng, LoadingAgainWarnsAndReplaces) {
  GraphicsScratch scratch;
  ASSERT_TRUE(writePngFixture(scratch.file("a.png"), formatCases()[0].fixture));
  // An image built with a size counts as loaded, so loading a file into it first warns and then
  // replaces its size and pixels.
  OrvelImage image(5, 5);
  PrinterCapture errors(errorPrinter);
  ASSERT_TRUE(image.load(scratch.file("a.png").c_str()));
  EXPECT_TRUE(errors.contains("loading image that has already been loaded..."));
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(at(image, 0, 1), topLeft);
}

// Wrapping takes a non-negative remainder: x = -1 gives 2, -5 gives 1 and -7 gives 2 for width 3,
// and y = -3 gives 1 for height 2. Clamping limits x to 0..2 and y to 0..1.
TEST(ImagePixels, ClampedAndWrappedCoordinates) {
  OrvelImage image(3, 2);
  struct Case {
    int x, y, wrappedX, wrappedY, clampedX, clampedY;
  } cases[] = {
      {-1, -1, 2, 1, 0, 0}, {3, 4, 0, 0, 2, 1}, {-5, 5, 1, 1, 0, 1},
      {-7, -3, 2, 1, 0, 0}, {1, 1, 1, 1, 1, 1}, {6, -2, 0, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(image.pixelWrapped(c.x, c.y), image.pixel(c.wrappedX, c.wrappedY));
    EXPECT_EQ(image.pixelClamped(c.x, c.y), image.pixel(c.clampedX, c.clampedY));
    // The static overload takes a raw buffer and its dimensions and must agree with the member.
    EXPECT_EQ(OrvelImage::pixelWrapped(image.image_data, 3, 2, c.x, c.y),
              image.pixel(c.wrappedX, c.wrappedY));
  }
  // Pixels are row-major from the bottom row: (y x width + x) x 4 = (1 x 3 + 2) x 4 = 20 bytes in.
  EXPECT_EQ(image.pixel(2, 1) - image.image_data, (1 * 3 + 2) * 4);
}

TEST(ImageBuffer, NewImageIsOpaqueBlack) {
  // A newly sized image counts as loaded, is opaque black, has no path, and has columnBytes = 4 x
  // 3 = 12.
  OrvelImage image(2, 3);
  EXPECT_TRUE(image.loaded);
  EXPECT_EQ(image.columnBytes, 12);
  EXPECT_TRUE(image.path.empty());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(at(image, x, y), (Rgba{0, 0, 0, 255}));

  // A path-only image has no pixel buffer and zero size until loaded.
  OrvelImage named("some/file.png");
  EXPECT_FALSE(named.loaded);
  EXPECT_EQ(named.image_data, nullptr);
  EXPECT_EQ(named.width, 0);
}

TEST(ImageResize, ScalesAveragesAndRefusesBadSizes) {
  OrvelImage image(2, 2);
  std::memcpy(image.pixel(0, 0), "\x00\x00\x00\x00", 4);
  std::memcpy(image.pixel(1, 0), "\xff\x00\x00\xff", 4);
  std::memcpy(image.pixel(0, 1), "\x00\xff\x00\xff", 4);
  std::memcpy(image.pixel(1, 1), "\x00\x00\xfe\xff", 4);
  // Shrinking to 1 x 1 averages and rounds each channel: red (0 + 255 + 0 + 0) / 4 = 63.75 gives
  // 64, blue 254 / 4 = 63.5 gives 64, and alpha 765 / 4 = 191.25 gives 191.
  image.resize(1, 1);
  EXPECT_EQ(image.width, 1);
  EXPECT_EQ(image.columnBytes, 4);
  EXPECT_EQ(at(image, 0, 0), (Rgba{64, 64, 64, 191}));

  // Enlarging the single pixel repeats it into every pixel of the new size.
  image.resize(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(at(image, x, y), (Rgba{64, 64, 64, 191}));

  // A zero or negative dimension is reported with the requested size and leaves the image at 3 x
  // 2.
  PrinterCapture errors(errorPrinter);
  image.resize(0, 16);
  EXPECT_TRUE(errors.contains("Cannot adjust the size of an image to be 0x16"));
  image.resize(4, -1);
  EXPECT_TRUE(errors.contains("Cannot adjust the size of an image to be 4x-1"));
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
}

TEST(ImageResize, ModeOneAndUnloadedImagesGiveAnUnscaledBuffer) {
  OrvelImage image(2, 2);
  PrinterCapture errors(errorPrinter);
  // Mode 1 prints a notice, yet the size still becomes the requested 4 x 4.
  image.resize(Vertex<2, int>(4, 4), 1);
  EXPECT_TRUE(errors.contains("This doesn't work as of yet"));
  EXPECT_EQ(image.width, 4);

  OrvelImage unloaded("x.png");
  // Resizing an image that was never loaded allocates a buffer of the new size, with columnBytes 4
  // x 3 = 12.
  unloaded.resize(Vertex<2, int>(2, 3), 0);
  EXPECT_EQ(unloaded.width, 2);
  EXPECT_EQ(unloaded.height, 3);
  EXPECT_EQ(unloaded.columnBytes, 12);
  ASSERT_NE(unloaded.image_data, nullptr);
}

TEST(ImageConfigure, DimensionsAndPath) {
  OrvelImage image(8, 8);
  // A component of -1 keeps that dimension: here width stays 8 and height becomes 64.
  image.configure(ConfigurationArgument("dimensions", Vertex<2, int>(-1, 64)));
  EXPECT_EQ(image.width, 8);
  EXPECT_EQ(image.height, 64);
  // Key matching ignores case and blanks, and a double vertex is converted to whole pixels.
  image.configure(ConfigurationArgument("Dimen sions", Vertex<2, double>(16.0, -1.0)));
  EXPECT_EQ(image.width, 16);
  EXPECT_EQ(image.height, 64);
  // Setting the path leaves the dimensions alone.
  image.configure(ConfigurationArgument("PATH", "elsewhere.png"));
  EXPECT_EQ(image.path, "elsewhere.png");
  EXPECT_EQ(image.width, 16);
}

namespace {

std::vector<unsigned char> recordOf(OrvelImage& image) {
  // The buffer is sized by getSerializedSize, and the check afterwards requires serializeData to
  // write exactly that many bytes.
  std::vector<unsigned char> block(image.getSerializedSize());
  Orvel::mstream out(block.data(), block.size(), Orvel::ReadWrite);
  image.serializeData(out);
  EXPECT_EQ(out.bytesWritten(), block.size());
  return block;
}

}  // namespace

TEST(ImageRecord, LayoutAndSizes) {
  OrvelImage image(2, 2);
  image.path = "a.png";
  // 57 bytes are 41 bytes of fields and path plus 2 x 2 x 4 bytes of pixels. The record starts
  // with its own total size.
  EXPECT_EQ(image.getSerializedSize(), 57u);
  std::vector<unsigned char> r = recordOf(image);
  const unsigned char header[] = {57, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xCD, 0xCC, 0x4C, 0x3E};
  EXPECT_EQ(std::memcmp(r.data(), header, 16), 0);
  // Width sits at offset 16, height at 20 and the has-pixels flag at 24. The path length is at 28
  // and the path's bytes from 36, so five path bytes put the pixels at 41.
  EXPECT_EQ(r[16], 2);
  EXPECT_EQ(r[20], 2);
  EXPECT_EQ(r[24], 1);
  EXPECT_EQ(r[28], 5);
  EXPECT_EQ(std::memcmp(r.data() + 36, "a.png", 5), 0);
  // Offset 44 is the alpha of the first pixel, 255 in a new opaque black image.
  EXPECT_EQ(r[41 + 3], 255);

  OrvelImage bare("a.png");
  bare.width = 2;
  bare.height = 2;
  // Without pixel data the record ends after the path, and the flag at offset 24 is 0.
  EXPECT_EQ(bare.getSerializedSize(), 41u);
  EXPECT_EQ(recordOf(bare)[24], 0);
}

TEST(ImageRecord, RoundTripAndFlagZeroDropsPixels) {
  OrvelImage image(3, 2);
  image.path = "pic.png";
  std::memcpy(image.pixel(2, 1), "\x09\x08\x07\x06", 4);
  std::vector<unsigned char> r = recordOf(image);

  OrvelImage copy(1, 1);
  Orvel::mstream in(r.data(), r.size(), Orvel::ReadWrite);
  // Reading into a 1 x 1 image replaces its size, path and pixels; columnBytes becomes 4 x 2 = 8.
  copy.unserializeData(in);
  EXPECT_TRUE(copy.lastRecordIntact());
  EXPECT_EQ(copy.width, 3);
  EXPECT_EQ(copy.height, 2);
  EXPECT_EQ(copy.columnBytes, 8);
  EXPECT_EQ(copy.path, "pic.png");
  EXPECT_EQ(at(copy, 2, 1), (Rgba{9, 8, 7, 6}));

  OrvelImage bare("x");
  std::vector<unsigned char> b = recordOf(bare);
  Orvel::mstream bareIn(b.data(), b.size(), Orvel::ReadWrite);
  // A record whose flag is 0 leaves the target with no pixel buffer at all, though it takes the
  // path.
  copy.unserializeData(bareIn);
  EXPECT_EQ(copy.image_data, nullptr);
  EXPECT_EQ(copy.path, "x");
}

// Damaged records are reported and change nothing; none of them may allocate what it announces.
TEST(ImageRecord, DamagedRecordsChangeNothing) {
  OrvelImage image(2, 2);
  image.path = "a.png";
  const std::vector<unsigned char> good = recordOf(image);
  // Copies the given little-endian bytes over the good record at an offset, damaging a single
  // field.
  auto patched = [&](size_t offset, std::vector<unsigned char> value) {
    std::vector<unsigned char> r = good;
    std::copy(value.begin(), value.end(), r.begin() + static_cast<long>(offset));
    return r;
  };
  struct Case {
    // The damage covers a record cut inside the pixels or after the first 16 bytes, a width of
    // 0x7fffffff, a height of -1, and a huge path length. It also covers a declared size too small
    // for the fields, and a width of 9 whose pixels would run past the declared size.
    const char* name;
    std::vector<unsigned char> record;
  } cases[] = {
      {"cut short", std::vector<unsigned char>(good.begin(), good.begin() + 45)},
      {"header only", std::vector<unsigned char>(good.begin(), good.begin() + 16)},
      {"huge width", patched(16, {0xff, 0xff, 0xff, 0x7f})},
      {"negative height", patched(20, {0xff, 0xff, 0xff, 0xff})},
      {"huge path", patched(28, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f})},
      {"size below fields", patched(0, {20, 0, 0, 0, 0, 0, 0, 0})},
      {"pixels beyond size", patched(16, {9, 0, 0, 0})},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrvelImage target(1, 1);
    std::memcpy(target.pixel(0, 0), "\x01\x02\x03\x04", 4);
    Orvel::mstream in(c.record.data(), c.record.size(), Orvel::ReadWrite);
    PrinterCapture errors(errorPrinter);
    // Each damaged record must be reported with an error naming the image record, mark the read as
    // not intact, and leave the 1 x 1 image and its pixel unchanged.
    target.unserializeData(in);
    EXPECT_FALSE(target.lastRecordIntact());
    EXPECT_TRUE(errors.contains("Image record")) << errors.text();
    EXPECT_EQ(target.width, 1);
    EXPECT_EQ(at(target, 0, 0), (Rgba{1, 2, 3, 4}));
  }
}

TEST(ImageRecord, CompressedRoundTrip) {
  OrvelImage image(4, 4);
  image.path = "compressed.png";
  std::memcpy(image.pixel(3, 3), "\x11\x22\x33\x44", 4);
  // The output buffer is twice the plain size plus 64 bytes, room for whatever the compressed form
  // needs.
  std::vector<unsigned char> block(image.getSerializedSize() * 2 + 64);
  Orvel::mstream out(block.data(), block.size(), Orvel::ReadWrite);
  ASSERT_TRUE(image.serializeCompressed(out));
  // Reading stops at the bytes actually written, so trailing buffer bytes play no part.
  Orvel::mstream in(block.data(), out.bytesWritten(), Orvel::ReadWrite);
  // createFromCompressed returns a new image, held here by unique_ptr so it is deleted.
  std::unique_ptr<OrvelImage> copy(OrvelImage::createFromCompressed(in));
  ASSERT_TRUE(copy->lastRecordIntact());
  EXPECT_EQ(copy->path, "compressed.png");
  EXPECT_EQ(at(*copy, 3, 3), (Rgba{0x11, 0x22, 0x33, 0x44}));
}

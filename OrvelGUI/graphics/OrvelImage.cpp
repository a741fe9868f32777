/*
 * Reads, writes, serializes and resamples RGBA images kept as tightly packed 8-bit pixels, with
 * the bottom row first in memory. decodePng and encodePng drive libpng with a setjmp target that
 * pngError jumps back to, and they flip rows so the file's top row ends up last in memory. load
 * and save wrap them with file checks, and save writes to a temporary file that is renamed only
 * once it is complete. The serialized record holds a header, width, height, a pixel flag, the path
 * and the pixels; readImageRecord validates all of it against the announced size before it
 * allocates or changes anything. The pixel accessors and scalePixels all assume rows are width
 * times 4 bytes apart.
 */
#include "graphics/OrvelImage.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/ConfigurationArgument.h"
#include "core/OrvelStreams.h"
#include "core/OrvelString.h"
#include "core/Printer_t.h"

namespace {

// libpng reports errors through this record: the message is kept for the caller and the
// read or write is abandoned by the jump.
struct PngErrorState {
  // Set by setjmp in decodePng or encodePng before any libpng call that can fail; pngError jumps
  // back to it.
  std::jmp_buf jump;
  // Filled only by pngError and cut to 255 characters; it stays empty when libpng reports nothing.
  char message[256] = {0};
};

// libpng's error callback must not return, so it copies the text ("unknown error" when null) and
// longjmps to the setjmp of whichever reader or writer created the struct.
void pngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof(state->message), "%s", message ? message : "unknown error");
  std::longjmp(state->jump, 1);
}

// Warnings are dropped, so only errors reach the caller.
void pngWarning(png_structp, png_const_charp) {}

// Lets every early return in load and save close the stream; a null pointer is skipped.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Decodes a whole PNG file into 8-bit RGBA rows, bottom row first. Every colour type and bit
// depth that libpng knows is converted: palettes and grey are expanded, 16-bit samples are
// reduced to 8 bits and a missing alpha channel becomes opaque.
struct DecodedPng {
  std::vector<unsigned char> pixels;
  // One pointer per row as libpng delivers them, top row first; row r points at stored line h-1-r,
  // which flips the picture.
  std::vector<png_bytep> rows;
  int32_t width = 0;
  int32_t height = 0;
};

// Where a read failed: the caller tells each kind differently. `message` is empty on success.
struct PngReadFailure {
  // None is success. Structures means libpng could not allocate. Header covers the header read,
  // transform setup and layout check. Pixels covers the image data.
  enum Stage { None, Structures, Header, Pixels };
  Stage stage = None;
  std::string message;
};

// The buffers live in the caller's frame, so a jump back from libpng leaves them well defined.
PngReadFailure decodePng(std::FILE* file, DecodedPng& out) {
  // The file must be positioned just past the 8 signature bytes that load already checked;
  // png_set_sig_bytes tells libpng so.
  PngErrorState state;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, pngError, pngWarning);
  if (!png) return {PngReadFailure::Structures, "read struct creation failed"};
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return {PngReadFailure::Structures, "info struct creation failed"};
  }
  // Changed between setjmp and the jump, so it must not live in a register.
  volatile PngReadFailure::Stage stage = PngReadFailure::Header;
  // Returns nonzero only by a jump from pngError; stage then says how far reading got.
  if (setjmp(state.jump)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return {stage, state.message};
  }
  // A header announcing a wider or taller picture is refused inside png_read_info, before any
  // buffer below is sized from it.
  png_set_user_limits(png, OrvelImage::maximumSide, OrvelImage::maximumSide);
  png_init_io(png, file);
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);

  png_uint_32 w = 0, h = 0;
  int bitDepth = 0, colorType = 0;
  // Colour type and bit depth are read before the transforms take effect, so they describe the
  // file, not the output.
  png_get_IHDR(png, info, &w, &h, &bitDepth, &colorType, nullptr, nullptr, nullptr);
  // Palettes become RGB, grey below 8 bits becomes 8-bit, and a tRNS chunk becomes an alpha
  // channel.
  png_set_expand(png);
  png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // After expansion a transparency chunk has become an alpha channel; only without one is a filler needed.
  if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  // Makes png_read_image deliver an interlaced file as complete rows after all passes.
  png_set_interlace_handling(png);
  // Updates info so that png_get_rowbytes reports the row size after the transforms.
  png_read_update_info(png, info);

  size_t rowBytes = png_get_rowbytes(png, info);
  // The transforms should give 4 bytes per pixel, so a width of 10 must give 40; any other row
  // size, or an empty picture, is refused as a header failure.
  if (w == 0 || h == 0 || rowBytes != static_cast<size_t>(w) * 4) {
    png_destroy_read_struct(&png, &info, nullptr);
    return {PngReadFailure::Header, "unsupported pixel layout"};
  }
  // Zero-filled so every byte is defined even if reading stops part way.
  out.pixels.assign(static_cast<size_t>(w) * h * 4, 0);
  out.rows.resize(h);
  for (png_uint_32 r = 0; r < h; ++r)
    out.rows[r] = out.pixels.data() + static_cast<size_t>(h - 1 - r) * rowBytes;
  // From here on, a libpng error is reported as a pixel failure.
  stage = PngReadFailure::Pixels;
  png_read_image(png, out.rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  // Width and height are written only on success; they fit int32_t because of the user limits.
  out.width = static_cast<int32_t>(w);
  out.height = static_cast<int32_t>(h);
  return {};
}

// Writes width by height pixels stored bottom row first as an 8-bit, non-interlaced RGBA PNG with
// the top row first in the file. It returns an empty string on success or the failure text; rows
// belongs to the caller, so it survives a jump.
std::string encodePng(std::FILE* file, const unsigned char* pixels, int32_t width, int32_t height,
                      std::vector<png_bytep>& rows) {
  PngErrorState state;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, pngError, pngWarning);
  if (!png) return "failed to create write struct";
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "failed to create info struct for png write";
  }
  // Resized before the jump target is set; after a jump the vector is still whole and the caller
  // frees it.
  rows.resize(static_cast<size_t>(height));
  if (setjmp(state.jump)) {
    png_destroy_write_struct(&png, &info);
    return state.message;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  // File row r points at stored line height-1-r, which undoes the flip that decodePng applies;
  // libpng only reads these rows.
  for (int32_t r = 0; r < height; ++r)
    rows[static_cast<size_t>(r)] =
        const_cast<png_bytep>(pixels + static_cast<size_t>(height - 1 - r) * rowBytes);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::string();
}

// Never asks for zero bytes, so even an empty image gets a non-null buffer for delete[].
unsigned char* allocatePixels(size_t bytes) { return new unsigned char[bytes == 0 ? 1 : bytes]; }

// Pins v into 0..size-1; for example, -3 gives 0, and 12 with size 10 gives 9.
int clampCoordinate(int v, int size) {
  if (v < 0) v = 0;
  if (v > size - 1) v = size - 1;
  return v;
}

// In C++, % keeps the sign of v, so a negative remainder is shifted up: -1 with size 10 gives -1,
// then 9. A size of zero or less gives 0.
int wrapCoordinate(int v, int size) {
  if (size <= 0) return 0;
  if (v >= 0) return v % size;
  v %= size;
  return v < 0 ? v + size : v;
}

}  // namespace

// Takes ownership of data when it is given; the destructor or replaceData frees it. Otherwise it
// allocates dataSize() bytes and sets every pixel to 0,0,0,255. Either way the image counts as
// loaded.
OrvelImage::OrvelImage(int32_t w, int32_t h, unsigned char* data) : width(w), height(h), columnBytes(4 * h) {
  if (data) {
    image_data = data;
  } else {
    image_data = allocatePixels(dataSize());
    for (size_t i = 0; i < dataSize(); i += 4) {
      image_data[i] = 0;
      image_data[i + 1] = 0;
      image_data[i + 2] = 0;
      image_data[i + 3] = 255;
    }
  }
  loaded = true;
}

// No pixels are read here; load or unserializeData does that.
OrvelImage::OrvelImage(const std::string& p) : path(p) {}

// A null path becomes empty.
OrvelImage::OrvelImage(const char* p) : path(p ? p : "") {}

OrvelImage::~OrvelImage() { delete[] image_data; }

// Returns the new image whatever the compressed read does; the caller owns it.
OrvelImage* OrvelImage::createFromCompressed(Orvel::stream& stream) {
  auto* image = new OrvelImage(std::string());
  image->unserializeCompressed(stream);
  return image;
}

// Takes ownership of data and frees the old buffer first; data must hold newWidth*newHeight*4
// bytes, the layout every pixel accessor assumes.
void OrvelImage::replaceData(unsigned char* data, int32_t newWidth, int32_t newHeight) {
  delete[] image_data;
  image_data = data;
  width = newWidth;
  height = newHeight;
  columnBytes = 4 * newHeight;
}

void OrvelImage::configure(const ConfigurationArgument& argument) {
  if (argument.keyIs("path")) {
    if (const char* text = argument.to<const char*>())
      path = text;
    else
      errorPrinter.newLine() << "The image key \"path\" needs a text";
  } else if (argument.keyIs("dimensions")) {
    // A component of -1 keeps the current width or height, so {-1, 64} changes only the height;
    // the picture is resampled through resize mode 0.
    Vertex<2, int> size = argument.to<Vertex<2, int>>();
    if (size[0] == -1) size[0] = width;
    if (size[1] == -1) size[1] = height;
    resize(size, 0);
  } else {
    ResourceWrapper::configure(argument);
  }
}

float OrvelImage::getVersion() { return 0.2f; }

int32_t OrvelImage::getResourceType() { return 0; }

// 16 header bytes, then 12 for width, height and the flag, and 8 for the path length, followed by
// the path and, only when pixels exist, the pixel bytes; readImageRecord checks the same fixed
// part.
size_t OrvelImage::imageRecordSize() const {
  return 16 + 12 + 8 + path.size() + (image_data ? dataSize() : 0);
}

size_t OrvelImage::getSerializedSize() { return imageRecordSize(); }

void OrvelImage::writeImageRecord(Orvel::stream& stream) {
  writeHeader(stream);
  stream.write(&width, 4);
  stream.write(&height, 4);
  uint32_t flag = image_data ? 1 : 0;
  stream.write(&flag, 4);
  serializeString(path, stream);
  if (image_data) stream.write(image_data, dataSize());
}

// Reads everything into locals and changes path and pixels only at the end, so any false return
// leaves the image as it was.
bool OrvelImage::readImageRecord(Orvel::stream& stream) {
  uint64_t size = 0;
  int32_t type = 0;
  float version = 0;
  // The 16-byte header is checked first so that readHeaderInfo cannot read past the end.
  if (!stream.canReadBytes(16)) {
    errorPrinter.newLine() << "Image record is cut short";
    return false;
  }
  readHeaderInfo(stream, &size, &type, &version);
  const uint64_t fixedPart = 16 + 12 + 8;
  // size counts the header too, hence size - 16 bytes left to read; a size below the fixed part
  // cannot hold a record.
  if (!stream.valid() || size < fixedPart || !stream.canReadBytes(size - 16)) {
    errorPrinter.newLine() << "Image record is cut short";
    return false;
  }
  int32_t w = 0, h = 0;
  uint32_t flag = 0;
  uint64_t pathLength = 0;
  stream.read(&w, 4);
  stream.read(&h, 4);
  stream.read(&flag, 4);
  stream.read(&pathLength, 8);
  // The announced record size bounds everything that follows.
  const uint64_t remaining = size - fixedPart;
  // Computed in 64 bits with negative sides taken as 0; for example, 100 by 50 gives 20000 bytes,
  // which must fit together with the path in remaining.
  const uint64_t pixelBytes =
      flag ? static_cast<uint64_t>(w < 0 ? 0 : w) * static_cast<uint64_t>(h < 0 ? 0 : h) * 4 : 0;
  // pathLength is checked against remaining on its own first, and pixelBytes is bounded by
  // maximumSide, so the sum cannot wrap.
  if (!stream.valid() || w < 0 || h < 0 || w > maximumSide || h > maximumSide || pathLength > remaining ||
      pathLength + pixelBytes > remaining) {
    errorPrinter.newLine() << "Image record is damaged";
    return false;
  }
  // Both streams answer canReadBytes from what they really hold, so a damaged length is caught
  // here, before anything is allocated for it.
  if (!stream.canReadBytes(pathLength + pixelBytes)) {
    errorPrinter.newLine() << "Image record is cut short";
    return false;
  }
  std::string newPath(pathLength, '\0');
  if (pathLength) stream.read(&newPath[0], pathLength);
  std::unique_ptr<unsigned char[]> data;
  if (flag) {
    data.reset(allocatePixels(pixelBytes));
    if (pixelBytes) stream.read(data.get(), pixelBytes);
  }
  // Checks both valid and failed, since either can mark a short read.
  if (!stream.valid() || stream.failed()) {
    errorPrinter.newLine() << "Image record is cut short";
    return false;
  }
  // Commit point: only a fully read record reaches here.
  path = newPath;
  replaceData(data.release(), w, h);
  return true;
}

void OrvelImage::serializeData(Orvel::stream& stream) {
  // The caller must supply a stream with getSerializedSize() bytes free; only this assert checks
  // it.
  assert(stream.canWriteBytes(getSerializedSize()) && "OrvelGUI/OrvelImage serializeData");
  beginWrite(stream);
  writeImageRecord(stream);
  endWrite(stream);
  silentPrinter.newLine() << "Orvel Image serialize";
}

void OrvelImage::unserializeData(Orvel::stream& stream) {
  beginRead(stream);
  // recordIntact keeps whether the record was read whole; endRead runs whatever the outcome.
  recordIntact = readImageRecord(stream);
  endRead(stream);
  silentPrinter.newLine() << "Orvel Image unserialize";
}

// Sizes outside 1..maximumSide on either side are refused and the image is left untouched.
// Otherwise the new buffer starts all zero and receives the resampled picture only when the image
// is loaded with data and mode is not 1. It replaces the old buffer in every case.
void OrvelImage::resize(Vertex<2, int> size, int mode) {
  const int newWidth = size[0], newHeight = size[1];
  if (newWidth <= 0 || newHeight <= 0 || newWidth > maximumSide || newHeight > maximumSide) {
    errorPrinter.newLine() << "Cannot adjust the size of an image to be " + std::to_string(newWidth) + "x" +
                                  std::to_string(newHeight);
    return;
  }
  const size_t bytes = static_cast<size_t>(newWidth) * newHeight * 4;
  unsigned char* data = allocatePixels(bytes);
  std::memset(data, 0, bytes);
  if (loaded) {
    if (!image_data) {
      errorPrinter.newLine() << "Image that has been loaded somehow has no data";
    } else if (mode == 1) {
      notImplemented();
    } else {
      scalePixels(image_data, width, height, data, newWidth, newHeight);
    }
  }
  replaceData(data, newWidth, newHeight);
}

bool OrvelImage::load(const char* newPath) {
  // Only a given newPath replaces path, so load(nullptr) rereads the current one; a failed load
  // keeps the old pixels.
  if (newPath) path = newPath;
  if (loaded) errorPrinter.newLine() << "loading image that has already been loaded...";
  // A picture is decoded as it is read, so its size needs no bound; a FIFO or a device must
  // still not hold the program on its open or feed it for ever.
  uint64_t size = 0;
  FileReadResult reason = FileReadResult::Read;
  const int fd = openRegularFile(path, UINT64_MAX, size, reason);
  // Only NotAFile gets its own message; any other failure to open is reported as a missing image.
  if (fd < 0 && reason == FileReadResult::NotAFile) {
    errorPrinter.newLine() << "Image \"" + path + "\" is not a regular file; it was not loaded";
    return false;
  }
  // fdopen hands the descriptor to the FILE, so the descriptor is closed here only when fdopen
  // fails.
  File file(fd < 0 ? nullptr : ::fdopen(fd, "rb"));
  if (fd >= 0 && !file) ::close(fd);
  if (!file) {
    standardPrinter.newLine() << "Attempted to load non-existent image: \"" + path + "\"";
    return false;
  }
  unsigned char signature[8] = {0};
  // The signature is consumed here and decodePng is told to skip it; a short file or another
  // format is refused.
  if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    standardPrinter.newLine() << "Attempted to load image that is not a png: \"" + path + "\"";
    return false;
  }
  DecodedPng decoded;
  const PngReadFailure failure = decodePng(file.get(), decoded);
  switch (failure.stage) {
    case PngReadFailure::None:
      break;
    case PngReadFailure::Structures:
      standardPrinter.newLine() << failure.message;
      return false;
    case PngReadFailure::Header:
      // Nothing else would tell that the file was refused: the callers that load widget
      // textures, glyph sheets and block pictures go on without a word.
      errorPrinter.newLine() << "Could not read the png header of \"" + path + "\": " + failure.message;
      return false;
    case PngReadFailure::Pixels:
      standardPrinter.newLine() << "Um, something is bad";
      return false;
  }
  // Copied into a new[] buffer because replaceData and the destructor free it with delete[].
  unsigned char* data = allocatePixels(decoded.pixels.size());
  std::memcpy(data, decoded.pixels.data(), decoded.pixels.size());
  replaceData(data, decoded.width, decoded.height);
  loaded = true;
  return true;
}

// The flag is ignored, as it is in reload; both go to the same load.
bool OrvelImage::load(const char* newPath, bool) { return OrvelImage::load(newPath); }

bool OrvelImage::reload(bool) { return OrvelImage::load(nullptr); }

// Needs pixels. It writes the PNG next to destination under a .tmp name and renames it over
// destination only after encoding, flushing and closing all succeed.
bool OrvelImage::save(const char* target) {
  const std::string destination = target ? target : "";
  if (!image_data) {
    writeToStandardOutput("\nKo, you can't save a texture with no image_data");
    return false;
  }
  // A screenshot or thumbnail cut short by a crash must not replace a good file. The temporary
  // name is this writer's own: a link or a FIFO there is replaced, never written through or waited on.
  const std::string temporary = destination + ".tmp";
  const int fd = createFileAnew(temporary);
  File file(fd < 0 ? nullptr : ::fdopen(fd, "wb"));
  // The descriptor opened but no FILE was made, so it is closed and the temporary removed.
  if (fd >= 0 && !file) {
    ::close(fd);
    std::remove(temporary.c_str());
  }
  if (!file) {
    writeToStandardOutput("\nFilename \"" + destination + "\" failed to open");
    return false;
  }
  std::vector<png_bytep> rows;
  std::string failure = encodePng(file.get(), image_data, width, height, rows);
  bool written = failure.empty();
  // Write errors held in the FILE's buffer appear only at flush or close, so both are checked.
  if (std::fflush(file.get()) != 0) written = false;
  if (std::fclose(file.release()) != 0) written = false;
  // On any failure the temporary is removed and destination keeps its old content.
  if (!written || std::rename(temporary.c_str(), destination.c_str()) != 0) {
    std::remove(temporary.c_str());
    writeToStandardOutput("\nCould not write the png \"" + destination + "\"" + (failure.empty() ? "" : ": ") +
                          failure);
    return false;
  }
  return true;
}

unsigned char* OrvelImage::pixel(int x, int y) { return pixel(image_data, width, height, x, y); }

unsigned char* OrvelImage::pixelClamped(int x, int y) {
  return pixelClamped(image_data, width, height, x, y);
}

unsigned char* OrvelImage::pixelWrapped(int x, int y) {
  return pixelWrapped(image_data, width, height, x, y);
}

// No bounds check, so x and y must lie inside the image; the height is unused. For example, (2, 1)
// in width 10 gives byte offset (10 + 2) * 4 = 48.
unsigned char* OrvelImage::pixel(unsigned char* data, int w, int, int x, int y) {
  return data + (static_cast<ptrdiff_t>(y) * w + x) * 4;
}

unsigned char* OrvelImage::pixelClamped(unsigned char* data, int w, int h, int x, int y) {
  return pixel(data, w, h, clampCoordinate(x, w), clampCoordinate(y, h));
}

// For example, x = -1 in width 10 addresses column 9.
unsigned char* OrvelImage::pixelWrapped(unsigned char* data, int w, int h, int x, int y) {
  return pixel(data, w, h, wrapCoordinate(x, w), wrapCoordinate(y, h));
}

void OrvelImage::notImplemented() { errorPrinter.newLine() << "This doesn't work as of yet"; }

// Box filter: each target pixel averages the source area it covers, weighting partly covered
// pixels by their overlap. A null buffer or a non-positive size leaves target as it was.
void OrvelImage::scalePixels(const unsigned char* source, int sw, int sh, unsigned char* target, int tw,
                             int th) {
  if (!source || !target || sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) return;
  if (sw == 2 * tw && sh == 2 * th) {
    // Halving, as every mipmap level does: each target pixel is the rounded mean of four.
    const size_t row = static_cast<size_t>(sw) * 4;
    for (int ty = 0; ty < th; ++ty) {
      const unsigned char* a = source + static_cast<size_t>(2 * ty) * row;
      const unsigned char* b = a + row;
      unsigned char* out = target + static_cast<size_t>(ty) * tw * 4;
      // a and b step two source pixels per target pixel; adding 2 rounds to nearest, so 1+2+2+2 =
      // 7 gives (7+2)/4 = 2.
      for (int tx = 0; tx < tw; ++tx, a += 8, b += 8, out += 4)
        for (int k = 0; k < 4; ++k)
          out[k] = static_cast<unsigned char>((a[k] + a[k + 4] + b[k] + b[k + 4] + 2) / 4);
    }
    return;
  }
  // Source pixels per target pixel; going from 3 to 2 gives 1.5.
  const double sx = static_cast<double>(sw) / tw;
  const double sy = static_cast<double>(sh) / th;
  for (int ty = 0; ty < th; ++ty) {
    const double y0 = ty * sy, y1 = y0 + sy;
    const int firstRow = static_cast<int>(y0);
    // ceil(y1)-1 is the last row the span touches, capped at sh-1; with sy 1.5, ty 1 spans
    // 1.5..3.0 and uses rows 1 and 2.
    const int lastRow = std::min(sh - 1, static_cast<int>(std::ceil(y1)) - 1);
    for (int tx = 0; tx < tw; ++tx) {
      const double x0 = tx * sx, x1 = x0 + sx;
      const int firstColumn = static_cast<int>(x0);
      const int lastColumn = std::min(sw - 1, static_cast<int>(std::ceil(x1)) - 1);
      double sum[4] = {0, 0, 0, 0};
      double area = 0;
      for (int r = firstRow; r <= lastRow; ++r) {
        // Overlap of row r with the span: in 1.5..3.0, row 1 gets 0.5 and row 2 gets 1.
        const double wy = std::min<double>(r + 1, y1) - std::max<double>(r, y0);
        if (wy <= 0) continue;
        for (int c = firstColumn; c <= lastColumn; ++c) {
          const double wx = std::min<double>(c + 1, x1) - std::max<double>(c, x0);
          if (wx <= 0) continue;
          const double weight = wx * wy;
          const unsigned char* p = source + (static_cast<size_t>(r) * sw + c) * 4;
          for (int k = 0; k < 4; ++k) sum[k] += p[k] * weight;
          area += weight;
        }
      }
      unsigned char* out = target + (static_cast<size_t>(ty) * tw + tx) * 4;
      for (int k = 0; k < 4; ++k) {
        // Divides by the summed weight rather than sx*sy, so an edge pixel with less coverage is
        // not darkened; the result is rounded half up and capped at 255.
        const double v = area > 0 ? sum[k] / area : 0;
        out[k] = static_cast<unsigned char>(std::min(255.0, std::floor(v + 0.5)));
      }
    }
  }
}

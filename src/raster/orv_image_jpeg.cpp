/*
 * Decodes and encodes JPEG data through libjpeg, with files and memory blocks both presented as a
 * FILE stream. The two readers meet in DecodeAndClose, which runs ReadJpegInto and then settles
 * who owns the picture; the two writers check their input, fill a JpegWriteState and run
 * WriteJpegFrom. A libjpeg error leaves the codec functions by longjmp, so buffers and streams
 * belong to state structs in the calling frame, which releases them on success and failure alike.
 * The orientation lookup walks the file's segments without libjpeg and shares only the EXIF parser
 * with the decoder.
 */
#include "raster/orv_image_jpeg.h"


#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// libjpeg's header needs the standard types first.
#include <jpeglib.h>
#include <jerror.h>

#include "core/orv_error_codes.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_picture_limits.h"

namespace {

// libjpeg reports errors through error_exit; it jumps back to the frame
// that set up the codec, which therefore holds plain data only.
struct JpegError {
  // Must stay the first member: the handlers turn libjpeg's pointer to the manager back into a
  // JpegError by a cast.
  jpeg_error_mgr manager;
  jmp_buf jump;
  int dataEndedEarly;  // libjpeg filled missing data with grey
};

// libjpeg requires that error_exit does not return; the jump lands in the setjmp branch of the
// function running the codec.
void OnJpegError(j_common_ptr codec) { longjmp(reinterpret_cast<JpegError*>(codec->err)->jump, 1); }
// Takes the place of libjpeg's default, which prints to stderr.
void OnJpegMessage(j_common_ptr) {}

// Warnings pass, except the end of the data before the picture is whole:
// a cut file is damaged, not a picture with a grey rest.
void OnJpegWarning(j_common_ptr codec, int level) {
  auto* error = reinterpret_cast<JpegError*>(codec->err);
  // Warnings arrive with level -1, trace messages with 0 or more. The flag is only noted here;
  // ReadJpegInto acts on it after decoding.
  if (level < 0 && error->manager.msg_code == JWRN_JPEG_EOF) error->dataEndedEarly = 1;
}

// The EXIF orientation (tag 0x0112 of the first IFD) of an APP1 segment, 0
// when it carries none.
int ExifOrientation(const uint8_t* data, unsigned length) {
  // 14 bytes are the 6-byte identifier and the 8-byte TIFF header, so the header reads below stay
  // inside the segment.
  if (length < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) return 0;
  const uint8_t* tiff = data + 6;
  const unsigned size = length - 6;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 0;
  // The byte order mark decides how numbers are read: the bytes 12 01 are tag 0x0112 only in a
  // little-endian block.
  auto u16 = [&](unsigned at) -> unsigned {
    return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
  };
  auto u32 = [&](unsigned at) -> uint32_t {
    return little ? tiff[at] | tiff[at + 1] << 8 | tiff[at + 2] << 16 | static_cast<uint32_t>(tiff[at + 3]) << 24
                  : static_cast<uint32_t>(tiff[at]) << 24 | tiff[at + 1] << 16 | tiff[at + 2] << 8 | tiff[at + 3];
  };
  const uint32_t ifd = u32(4);
  // Offsets count from the TIFF header. The directory cannot start inside that 8-byte header and
  // needs room for its 2-byte entry count.
  if (ifd > size - 2 || ifd < 8) return 0;
  const unsigned count = u16(ifd);
  for (unsigned i = 0; i < count; ++i) {
    // Computed in 64 bits so that a large offset cannot wrap past the test. With the directory at
    // 8, entry 1 starts at 8 + 2 + 12 = 22 and needs a size of at least 34.
    const uint64_t entry = ifd + 2 + 12ull * i;
    if (entry + 12 > size) return 0;
    if (u16(static_cast<unsigned>(entry)) == 0x0112) {
      // An entry is tag (2 bytes), type (2), count (4) and value, so a short value sits at offset
      // 8.
      const unsigned value = u16(static_cast<unsigned>(entry) + 8);
      return value >= 1 && value <= 8 ? static_cast<int>(value) : 0;
    }
  }
  return 0;
}

// Lives in the caller's frame: what ReadJpegInto stores through the pointer is still there after a
// longjmp, so the caller can free it.
struct JpegReadState {
  FILE* file = nullptr;
  uint64_t fileSize = 0;
  PackedDib* dib = nullptr;
  uint8_t* line = nullptr;  // from malloc
  JpegReadResult found;
};

// Returns 1 with a complete picture in s->dib, or 0 with found.error set. It frees only the codec;
// the stream, dib and line are left to the caller.
int ReadJpegInto(JpegReadState* s) {
  jpeg_decompress_struct codec;
  JpegError error;
  codec.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  error.manager.output_message = OnJpegMessage;
  error.manager.emit_message = OnJpegWarning;
  error.dataEndedEarly = 0;
  // Set before the first codec call, since any of them may raise an error. A more specific error
  // already recorded is kept.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&codec);
    if (s->found.error == 0) s->found.error = kOrvErrorShortRead;
    return 0;
  }
  jpeg_create_decompress(&codec);
  jpeg_stdio_src(&codec, s->file);
  // Has to precede jpeg_read_header, which otherwise skips the APP1 segments.
  jpeg_save_markers(&codec, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&codec, TRUE);
  // APP1 segments may carry something other than EXIF; those yield 0 and the search goes on to the
  // next.
  for (jpeg_saved_marker_ptr marker = codec.marker_list; marker && !s->found.orientation; marker = marker->next) {
    if (marker->marker == JPEG_APP0 + 1) s->found.orientation = ExifOrientation(marker->data, marker->data_length);
  }
  const int components = codec.num_components;
  s->found.components = components;
  if (codec.saw_JFIF_marker) s->found.density = codec.X_density;
  s->found.mode = (codec.progressive_mode ? 1 : 0) | (codec.arith_code ? 2 : 0);
  // libjpeg turns four-component data into CMYK but not into RGB, so that last step is done in the
  // row loop. JCS_EXT_BGR already delivers the byte order of a DIB.
  if (components == 4) codec.out_color_space = JCS_CMYK;
  else if (components == 3) codec.out_color_space = JCS_EXT_BGR;
  else if (components == 1) codec.out_color_space = JCS_GRAYSCALE;
  else {
    s->found.error = kOrvErrorMalformed;
    jpeg_destroy_decompress(&codec);
    return 0;
  }
  const uint64_t width = codec.image_width, height = codec.image_height;
  const int bits = components == 1 ? 8 : 24;
  const int colours = components == 1 ? 256 : 0;
  // An 8 x 8 block of one colour takes a few bits: no JPEG unpacks more than
  // about 1024 bytes from one.
  const uint64_t maxUnpacked = s->fileSize > UINT64_MAX / 1024 ? kUnboundedUnpack : s->fileSize * 1024 + 65536;
  const uint64_t memory = OrvDibBytesFor(width, height, bits, colours) + width * components;
  if (const int code = OrvCheckPictureClaim(width * height, width * height * components, maxUnpacked, memory)) {
    s->found.error = code;
    jpeg_destroy_decompress(&codec);
    return 0;
  }
  // Allocated only after the claim has passed, because the dimensions come straight from the file
  // header.
  s->dib = OrvAllocDib(static_cast<int>(width), static_cast<int>(height), bits, colours);
  s->line = static_cast<uint8_t*>(std::malloc(width * components));
  if (!s->dib || !s->line) {
    s->found.error = kOrvErrorNoMemory;
    jpeg_destroy_decompress(&codec);
    return 0;
  }
  if (colours) {
    uint8_t* table = QyDibColorTable(s->dib);
    for (int i = 0; i < 256; ++i) table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<uint8_t>(i);
  }
  jpeg_start_decompress(&codec);
  // Adobe's CMYK files store the inks inverted.
  const bool inverted = codec.saw_Adobe_marker;
  const uint32_t stride = QyDibHeaderStride(*s->dib);
  uint8_t* rows = QyDibBits(s->dib);
  while (codec.output_scanline < codec.output_height) {
    const uint64_t y = codec.output_scanline;
    JSAMPROW target = s->line;
    jpeg_read_scanlines(&codec, &target, 1);
    // JPEG rows arrive top down and are stored bottom up: scanline 0 goes to row height - 1.
    uint8_t* out = rows + (height - 1 - y) * stride;
    if (components == 4) {
      for (uint64_t x = 0; x < width; ++x) {
        const uint8_t* p = s->line + 4 * x;
        int c = p[0], m = p[1], ye = p[2], k = p[3];
        // Brings both conventions to the inverted form. Cyan 200 and black 128 in that form give
        // red 200 * 128 / 255 = 100.
        if (!inverted) c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
        // Inverted inks: the value is the light left; red = c' x k' / 255.
        out[3 * x] = static_cast<uint8_t>(ye * k / 255);
        out[3 * x + 1] = static_cast<uint8_t>(m * k / 255);
        out[3 * x + 2] = static_cast<uint8_t>(c * k / 255);
      }
    } else {
      std::memcpy(out, s->line, width * components);
    }
  }
  jpeg_finish_decompress(&codec);
  jpeg_destroy_decompress(&codec);
  // Tested after jpeg_finish_decompress, which may still read data. The rows are filled by then,
  // but the picture is rejected and DecodeAndClose frees it.
  if (error.dataEndedEarly) {
    s->found.error = kOrvErrorShortRead;
    return 0;
  }
  return 1;
}

struct JpegWriteState {
  FILE* file = nullptr;
  const PackedDib* dib = nullptr;
  int quality = 92;
  int dpi = 0;
  int mode = 0;       // bit 0 progressive, bit 1 arithmetic coding
  bool grey = false;  // an 8-bit picture of greys, coded as one component
  uint8_t* line = nullptr;  // from malloc
};

// Needs an open stream and a line buffer of 3 * width bytes. Returns 1 when the codec finished;
// closing the stream, which may still fail, is the caller's part.
int WriteJpegFrom(JpegWriteState* s) {
  jpeg_compress_struct codec;
  JpegError error;
  codec.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  error.manager.output_message = OnJpegMessage;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&codec);
    return 0;
  }
  jpeg_create_compress(&codec);
  jpeg_stdio_dest(&codec, s->file);
  const PackedDib* dib = s->dib;
  const int width = dib->biWidth, height = std::abs(dib->biHeight), bits = dib->biBitCount;
  codec.image_width = static_cast<JDIMENSION>(width);
  codec.image_height = static_cast<JDIMENSION>(height);
  codec.input_components = s->grey ? 1 : 3;
  codec.in_color_space = s->grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  // Picks its defaults from in_color_space, so that is set first; quality, progression and
  // arithmetic coding come after, or they would be reset.
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, s->quality, TRUE);
  if (s->mode & 1) jpeg_simple_progression(&codec);
  if (s->mode & 2) codec.arith_code = TRUE;
  codec.write_JFIF_header = TRUE;
  if (s->dpi > 1) {
    codec.density_unit = 1;
    // The density field has 16 bits, so a resolution of 70000 is stored as 65535.
    codec.X_density = codec.Y_density = static_cast<UINT16>(std::min(s->dpi, 65535));
  } else {
    codec.density_unit = 0;
    codec.X_density = codec.Y_density = 1;
  }
  jpeg_start_compress(&codec, TRUE);
  const uint32_t stride = QyDibHeaderStride(*dib);
  const uint8_t* rows = QyDibBits(dib);
  const uint8_t* table = QyDibColorTable(dib);
  const bool bottomUp = dib->biHeight > 0;
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = rows + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride;
    for (int x = 0; x < width; ++x) {
      if (s->grey) {
        // Blue stands for the whole colour because HasGreyTable found the three equal, and
        // JpegEncodeMemory has checked that the index has an entry.
        s->line[x] = table[4 * in[x]];
        continue;
      }
      uint8_t* out = s->line + 3 * x;
      if (bits == 24 || bits == 32) {
        std::memcpy(out, in + (bits / 8) * x, 3);
      } else {
        const int bit = x * bits;
        // The leftmost pixel is in the highest bits. At 4 bits, pixel 3 starts at bit 12: byte 1,
        // shift 8 - 4 - 4 = 0, mask 15, so the low half.
        const unsigned index = (in[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
        if (index < dib->biClrUsed) std::memcpy(out, table + 4 * index, 3);
        else out[0] = out[1] = out[2] = 0;
      }
    }
    JSAMPROW row = s->line;
    jpeg_write_scanlines(&codec, &row, 1);
  }
  jpeg_finish_compress(&codec);
  jpeg_destroy_compress(&codec);
  return 1;
}

// Decodes the open stream of `size` bytes and closes it.
PackedDib* DecodeAndClose(FILE* file, uint64_t size, JpegReadResult* result) {
  JpegReadState state;
  state.file = file;
  state.fileSize = size;
  const int read = ReadJpegInto(&state);
  std::fclose(file);
  std::free(state.line);
  // Decoding can fail after the picture was allocated; it is dropped so that the caller gets null,
  // while result still receives the error.
  if (!read) {
    QyDibFree(state.dib);
    state.dib = nullptr;
  }
  if (result) *result = state.found;
  return state.dib;
}

}  // namespace

int JpegFileOrientation(const std::u16string& path) {
  FILE* in = std::fopen(plat::ToUtf8(path).c_str(), "rb");
  if (!in) return 0;
  int orientation = 0;
  if (std::fgetc(in) == 0xFF && std::fgetc(in) == 0xD8) {
    // The segments before the first scan, each with its 16-bit length.
    for (int marker = 0; orientation == 0;) {
      if (std::fgetc(in) != 0xFF) break;
      // Extra 0xFF fill bytes may stand before a marker code and are skipped.
      while ((marker = std::fgetc(in)) == 0xFF) {
      }
      // 0xDA starts a scan and 0xD9 ends the image; coded data has no segment lengths to follow.
      if (marker == EOF || marker == 0xDA || marker == 0xD9) break;
      const int high = std::fgetc(in), low = std::fgetc(in);
      if (high == EOF || low == EOF) break;
      const unsigned length = static_cast<unsigned>(high << 8 | low);
      // The length counts its own two bytes: 16 means 14 bytes of content, and less than 2 would
      // make the subtraction below wrap.
      if (length < 2) break;
      if (marker != 0xE1) {
        if (std::fseek(in, static_cast<long>(length) - 2, SEEK_CUR) != 0) break;
        continue;
      }
      std::vector<uint8_t> segment(length - 2);
      if (std::fread(segment.data(), 1, segment.size(), in) != segment.size()) break;
      orientation = ExifOrientation(segment.data(), static_cast<unsigned>(segment.size()));
    }
  }
  std::fclose(in);
  return orientation;
}

PackedDib* JpegReadDib(const std::u16string& path, JpegReadResult* result) {
  if (result) *result = JpegReadResult{};
  FILE* file = std::fopen(plat::ToUtf8(path).c_str(), "rb");
  if (!file) return nullptr;
  return DecodeAndClose(file, OrvFileBytes(fileno(file)), result);
}

int JpegWriteImage(const std::u16string& path, const OrvImage& image) {
  const PackedDib* dib = image.GetDib();
  if (!dib) return 0;
  const int bits = dib->biBitCount;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return 0;
  // 65500 is libjpeg's own limit for either side.
  if (dib->biWidth > 65500 || std::abs(dib->biHeight) > 65500) return 0;
  // mode and grey keep their defaults, so files are written sequentially with three components,
  // even from a grey palette.
  JpegWriteState state;
  state.dib = dib;
  const int quality = image.GetJpegQuality();
  state.quality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
  state.dpi = image.GetResolutionDpi();
  state.line = static_cast<uint8_t*>(std::malloc(3 * static_cast<size_t>(dib->biWidth)));
  // Opening truncates an existing file, so it comes after the checks that can refuse the picture.
  state.file = std::fopen(plat::ToUtf8(path).c_str(), "wb");
  int written = 0;
  if (state.line && state.file) written = WriteJpegFrom(&state);
  std::free(state.line);
  // Buffered data may reach the disk only at fclose, so its failure turns a finished encode into
  // 0.
  if (state.file && std::fclose(state.file) != 0) written = 0;
  return written;
}

namespace {

// The greys may be in any order, an inverted ramp included, since the encoder goes through the
// table rather than taking the index as the level.
bool HasGreyTable(const PackedDib* dib) {
  if (dib->biBitCount != 8 || dib->biClrUsed == 0) return false;
  const uint8_t* table = QyDibColorTable(dib);
  for (uint32_t i = 0; i < dib->biClrUsed; ++i) {
    if (table[4 * i] != table[4 * i + 1] || table[4 * i] != table[4 * i + 2]) return false;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> JpegEncodeMemory(const PackedDib* dib, int quality, int dpi, int mode) {
  std::vector<uint8_t> bytes;
  if (!dib || dib->biSize != kDibHeaderSize) return bytes;
  const int bits = dib->biBitCount;
  const bool grey = HasGreyTable(dib);
  if (bits != 24 && bits != 32 && !grey) return bytes;
  if (dib->biWidth <= 0 || dib->biWidth > 65500 || dib->biHeight == 0 || std::abs(dib->biHeight) > 65500) return bytes;
  // Every index of a grey picture needs its entry.
  if (grey && dib->biClrUsed < 256) {
    const uint32_t stride = QyDibHeaderStride(*dib);
    const uint8_t* rows = QyDibBits(dib);
    for (int y = 0; y < std::abs(dib->biHeight); ++y)
      for (int x = 0; x < dib->biWidth; ++x)
        if (rows[static_cast<size_t>(y) * stride + x] >= dib->biClrUsed) return bytes;
  }
  JpegWriteState state;
  state.dib = dib;
  state.quality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
  state.dpi = dpi;
  state.mode = mode & 3;
  state.grey = grey;
  state.line = static_cast<uint8_t*>(std::malloc(3 * static_cast<size_t>(dib->biWidth)));
  char* buffer = nullptr;
  size_t size = 0;
  state.file = open_memstream(&buffer, &size);
  int written = 0;
  if (state.line && state.file) written = WriteJpegFrom(&state);
  std::free(state.line);
  // open_memstream makes buffer and size final at fclose, so the bytes are copied only afterwards;
  // the buffer is then released with free.
  if (state.file && std::fclose(state.file) != 0) written = 0;
  if (written && buffer) bytes.assign(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

PackedDib* JpegDecodeMemory(const uint8_t* bytes, size_t size, JpegReadResult* result) {
  if (result) *result = JpegReadResult{};
  if (bytes == nullptr || size == 0) return nullptr;
  // The stream is opened for reading only, so the cast does not lead to writes into the caller's
  // bytes.
  FILE* file = fmemopen(const_cast<uint8_t*>(bytes), size, "rb");
  if (!file) return nullptr;
  return DecodeAndClose(file, size, result);
}

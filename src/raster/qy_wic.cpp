/*
 * Turns encoded pictures into new PackedDib blocks and 24- or 32-bit pictures back into encoded
 * bytes. Loading ends in DecodeWith, whichever way the bytes arrive: it takes a top-down frame
 * from WicDecodeFrame, turns it bottom-up, puts the channels in order and records resolution and
 * CMYK state in the object. Saving runs from the file or stream methods into SaveDib, which turns
 * the rows top-down for WicEncodeFrame. ConvertCmyk is read while decoding, so it has to be set
 * before the load; LastDpi and LastIsCmyk describe the last picture decoded successfully and keep
 * their values after a failure.
 */
#include "raster/qy_wic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "core/orv_read_edge.h"
#include "foundation/qy_file.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "platform/plat_mem_file.h"
#include "platform/plat_utf8.h"
#include "raster/qy_wic_frames.h"

namespace {

// The hints tried, in order, on bytes of no named kind.
constexpr const char16_t* kTryOrder[] = {u".png", u".jpg", u".tif", u".gif", u".hdp", u".heic", u".ico", u".bmp"};

// Reads from the start wherever the file stood. A length over 32 bits is refused because Read
// takes an unsigned count; a short read also answers false.
bool ReadWhole(CFile* file, std::vector<uint8_t>* bytes) {
  const uint64_t length = file->GetLength();
  if (length > std::numeric_limits<uint32_t>::max()) return false;
  try {
    bytes->resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    return false;
  }
  file->Seek(0, CFile::begin);
  return file->Read(bytes->data(), static_cast<unsigned>(length)) == length;
}

// A failed seek leaves length at -1, so the read is skipped, and the file is closed on every path
// once it was opened.
bool ReadFileBytes(const std::u16string& path, std::vector<uint8_t>* bytes) {
  FILE* in = std::fopen(plat::ToUtf8(path).c_str(), "rb");
  if (!in) return false;
  bool ok = std::fseek(in, 0, SEEK_END) == 0;
  const long length = ok ? std::ftell(in) : -1;
  ok = length >= 0 && std::fseek(in, 0, SEEK_SET) == 0;
  if (ok) {
    try {
      bytes->resize(static_cast<size_t>(length));
      ok = std::fread(bytes->data(), 1, bytes->size(), in) == bytes->size();
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  std::fclose(in);
  return ok;
}

// 96 dpi gives 96 * 1000 / 25.4 = 3779.5, stored as 3780.
uint32_t PelsPerMetre(double dpi) { return static_cast<uint32_t>(std::lround(dpi * 1000.0 / 25.4)); }

// Blue, green, red, alpha of a CMYK pixel (0 = no ink).
void CmykToBgra(uint8_t* p) {
  // All four inks are read before the first write, as the result replaces them in place. Full
  // magenta and yellow without cyan or black (0, 255, 255, 0) become 0, 0, 255, 255, an opaque
  // red.
  const int c = p[0], m = p[1], y = p[2], k = p[3];
  p[0] = static_cast<uint8_t>((255 - y) * (255 - k) / 255);
  p[1] = static_cast<uint8_t>((255 - m) * (255 - k) / 255);
  p[2] = static_cast<uint8_t>((255 - c) * (255 - k) / 255);
  p[3] = 255;
}

}  // namespace

QyWicCodec QyWicCodecOfExtension(const std::u16string& extension) {
  static const struct {
    const char16_t* ext;
    QyWicCodec codec;
  } kTable[] = {{u".png", QyWicCodec::kPng}, {u".jpg", QyWicCodec::kJpeg}, {u".tif", QyWicCodec::kTiff},
                {u".gif", QyWicCodec::kGif}, {u".hdp", QyWicCodec::kHdp},  {u".heic", QyWicCodec::kHeic},
                {u".ico", QyWicCodec::kIco}, {u".bmp", QyWicCodec::kBmp}};
  // Only these eight spellings match. ".jpeg" or ".tiff" answers kNone, which makes LoadFile try
  // every decoder and SaveBitsToFile refuse the path.
  for (const auto& entry : kTable)
    if (plat::EqualIgnoreCase(extension, entry.ext)) return entry.codec;
  return QyWicCodec::kNone;
}

PackedDib* QyWIC::DecodeWith(const std::vector<uint8_t>& stream, QyWicCodec decoder, int* code) {
  WicFrame frame;
  if (const int failed = WicDecodeFrame(decoder, stream.data(), stream.size(), &frame)) {
    OrvSetCode(code, failed);
    return nullptr;
  }
  const int bits = WicFormatBits(frame.format);
  const bool cmyk = frame.format == WicPixelFormat::k32Cmyk;
  // Only indexed formats carry a table, cut to the 256 entries that 8 bits can address.
  const uint32_t colours = bits <= 8 ? static_cast<uint32_t>(std::min<size_t>(frame.palette.size(), 256)) : 0;
  const uint64_t stride = QyDibStride(static_cast<uint64_t>(frame.width) * bits);
  const uint64_t image = stride * static_cast<uint64_t>(frame.height);
  // The header, the rows, the colour table and eight rows of work space.
  const uint64_t bytes = 40 + image + 4ull * colours + 8 * stride;
  // A block whose size does not fit 32 bits is reported like failed memory. The sum was made in 64
  // bits, so the comparison sees the true size.
  PackedDib* dib = bytes > std::numeric_limits<uint32_t>::max() ? nullptr : QyDibAlloc(static_cast<size_t>(bytes));
  if (!dib) {
    OrvSetCode(code, kWicNoMemory);
    return nullptr;
  }
  // Clears everything but the work space, which is written before it is read.
  std::memset(dib, 0, static_cast<size_t>(40 + image + 4ull * colours));
  dib->biSize = kDibHeaderSize;
  dib->biWidth = frame.width;
  dib->biHeight = frame.height;
  dib->biPlanes = 1;
  dib->biBitCount = static_cast<uint16_t>(bits);
  dib->biSizeImage = static_cast<uint32_t>(image);
  dib->biClrUsed = colours;
  uint8_t* table = QyDibColorTable(dib);
  for (uint32_t i = 0; i < colours; ++i) {
    // The palette holds alpha, red, green, blue from the high byte down; the table wants blue,
    // green, red and a zero byte, so palette transparency is dropped here.
    const uint32_t argb = frame.palette[i];
    table[4 * i] = static_cast<uint8_t>(argb), table[4 * i + 1] = static_cast<uint8_t>(argb >> 8);
    table[4 * i + 2] = static_cast<uint8_t>(argb >> 16), table[4 * i + 3] = 0;
  }
  uint8_t* rows = QyDibBits(dib);
  std::memcpy(rows, frame.pixels.data(), static_cast<size_t>(image));
  frame.pixels = {};
  // The decoder's rows run from the top: turn them over through the work
  // space after the last row.
  uint8_t* spare = rows + image;
  // Of five rows, 0 and 4 and then 1 and 3 change places; the middle row of an odd height stays.
  for (int k = 0; k < frame.height / 2; ++k) {
    uint8_t* a = rows + static_cast<size_t>(k) * stride;
    uint8_t* b = rows + static_cast<size_t>(frame.height - 1 - k) * stride;
    std::memcpy(spare, a, stride);
    std::memcpy(a, b, stride);
    std::memcpy(b, spare, stride);
  }
  bool markedCmyk = cmyk;
  // RGB frames become blue, green, red. CMYK that is not to be converted has its first and third
  // ink exchanged too and is stored as yellow, magenta, cyan, black.
  const bool swap = frame.format == WicPixelFormat::k24Rgb || frame.format == WicPixelFormat::k32Rgba ||
                    (cmyk && !ConvertCmyk);
  const int step = bits / 8;
  // The loop does not start for formats already in order. That includes the indexed ones, for
  // which a step of whole bytes would have no meaning.
  for (int y = 0; y < frame.height && (swap || (cmyk && ConvertCmyk)); ++y) {
    uint8_t* p = rows + static_cast<size_t>(y) * stride;
    for (int x = 0; x < frame.width; ++x, p += step) {
      if (swap) std::swap(p[0], p[2]);
      else CmykToBgra(p);
    }
  }
  if (cmyk && ConvertCmyk) markedCmyk = false;
  dib->biXPelsPerMeter = static_cast<int32_t>(PelsPerMetre(frame.dpiX));
  dib->biYPelsPerMeter = static_cast<int32_t>(PelsPerMetre(frame.dpiY));
  // The fraction is cut off, not rounded: a PNG with 3779 pixels per metre is 95.99 dpi and gives
  // 95. The vertical resolution is not looked at.
  LastDpi = frame.dpiX > 0 ? static_cast<uint32_t>(frame.dpiX) : 0;
  LastIsCmyk = markedCmyk ? 1 : 0;
  return dib;
}

PackedDib* QyWIC::DecodeStream(const std::u16string& hint, const uint8_t* data, size_t size, int* code) {
  if (hint.empty()) {
    // Each hint goes through this same method again. A decoder that refuses the bytes leaves its
    // code behind, so when all fail the caller sees the code of the last one tried, the BMP
    // decoder.
    for (const char16_t* tried : kTryOrder)
      if (PackedDib* dib = DecodeStream(tried, data, size, code)) return dib;
    return nullptr;
  }
  const QyWicCodec codec = QyWicCodecOfExtension(hint);
  if (codec == QyWicCodec::kNone) {
    OrvSetCode(code, kWicUnknownHint);
    return nullptr;
  }
  std::vector<uint8_t> stream;
  try {
    // DecodeWith takes a vector, so the caller's bytes are copied and need to stay valid only
    // during this call.
    stream.assign(data, data + size);
  } catch (const std::bad_alloc&) {
    OrvSetCode(code, kWicCannotOpen);
    return nullptr;
  }
  PackedDib* dib = DecodeWith(stream, codec, code);
  if (dib) OrvSetCode(code, kWicOk);
  return dib;
}

// A null or unreadable file answers null before `code` is written, so the caller must go by the
// pointer.
PackedDib* QyWIC::DecodeMemFile(const std::u16string& hint, CMemFile* file, int* code) {
  std::vector<uint8_t> bytes;
  if (!file || !ReadWhole(file, &bytes)) return nullptr;
  return DecodeStream(hint, bytes.data(), bytes.size(), code);
}

PackedDib* QyWIC::LoadFile(const std::u16string& path, int* code) {
  const QySplitPath parts(path);
  const QyWicCodec codec = QyWicCodecOfExtension(parts.Ext());
  std::vector<uint8_t> bytes;
  // A known extension settles the decoder and there is no second try: a PNG file named ".jpg" is
  // refused by the JPEG decoder.
  if (codec != QyWicCodec::kNone) {
    if (!ReadFileBytes(path, &bytes)) {
      OrvSetCode(code, kWicCannotOpen);
      return nullptr;
    }
    PackedDib* dib = DecodeWith(bytes, codec, code);
    if (dib) OrvSetCode(code, kWicOk);
    return dib;
  }
  std::unique_ptr<CFile> file(QyOpenMemFile(path));
  if (!file || !ReadWhole(file.get(), &bytes)) {
    OrvSetCode(code, kWicUnknownHint);
    return nullptr;
  }
  // The bytes have been copied, so the file is released before the decoders need their memory.
  file.reset();
  return DecodeStream(u"", bytes.data(), bytes.size(), code);
}

int QyWIC::SaveDib(const PackedDib* image, const uint8_t* rows, std::vector<uint8_t>* stream, QyWicCodec encoder,
                   double quality, int* code) {
  // Set ahead of the checks, so a refused picture or a missing argument carries this code.
  OrvSetCode(code, kWicUnknownHint);
  if (!image || !rows || !stream || image->biSize != kDibHeaderSize ||
      (image->biBitCount != 24 && image->biBitCount != 32))
    return 0;
  const int width = image->biWidth, height = std::abs(image->biHeight);
  const uint32_t stride = QyDibHeaderStride(*image);
  // The encoder takes the rows from the top of the picture.
  std::vector<uint8_t> topDown(static_cast<size_t>(stride) * height);
  // Memory row height - 1 is the top of the picture and becomes row 0 for the encoder.
  for (int y = 0; y < height; ++y)
    std::memcpy(topDown.data() + static_cast<size_t>(y) * stride, rows + static_cast<size_t>(height - 1 - y) * stride,
                stride);
  // The inverse of PelsPerMetre: 3780 per metre gives 96.012 dpi.
  const double dpiX = image->biXPelsPerMeter / 1000.0 * 25.4, dpiY = image->biYPelsPerMeter / 1000.0 * 25.4;
  std::vector<uint8_t> encoded = WicEncodeFrame(encoder, width, height, image->biBitCount, topDown.data(), stride,
                                                dpiX, dpiY, std::clamp(quality, 0.0, 1.0));
  // WicEncodeFrame tells of failure only by an empty result. For the two formats that need an
  // outside program this is reported as a missing codec, whatever went wrong.
  if (encoded.empty()) {
    OrvSetCode(code, encoder == QyWicCodec::kHdp || encoder == QyWicCodec::kHeic ? kWicNoCodec : kWicFrameFailed);
    return 0;
  }
  // The picture is appended, so bytes already in the stream stay in front of it.
  stream->insert(stream->end(), encoded.begin(), encoded.end());
  return 1;
}

int QyWIC::SaveDibToStream(const PackedDib* image, std::vector<uint8_t>* stream, QyWicCodec encoder, double quality,
                           int* code) {
  // Null is passed on for SaveDib to refuse, without asking a null picture for its rows.
  return SaveDib(image, image ? QyDibBits(image) : nullptr, stream, encoder, quality, code);
}

int QyWIC::SaveBitsToFile(const PackedDib* image, const uint8_t* rows, const std::u16string& path, double quality,
                          int* code) {
  if (!image || !rows || path.empty()) return 0;
  const QyWicCodec codec = QyWicCodecOfExtension(QySplitPath(path).Ext());
  // Decided before the file is opened, since opening for writing empties a file that already
  // exists.
  if (codec == QyWicCodec::kNone || codec == QyWicCodec::kIco) {
    OrvSetCode(code, kWicNoEncoder);
    return 0;
  }
  FILE* out = std::fopen(plat::ToUtf8(path).c_str(), "wb");
  if (!out) {
    OrvSetCode(code, kWicCannotOpen);
    return 0;
  }
  std::vector<uint8_t> stream;
  int done = SaveDib(image, rows, &stream, codec, quality, code);
  if (done && std::fwrite(stream.data(), 1, stream.size(), out) != stream.size()) {
    OrvSetCode(code, kWicNoSize);  // committing the encoder failed
    done = 0;
  }
  // Closing flushes what is still buffered, so a full disk may show only here. The test of `done`
  // keeps the code of an earlier failure.
  if (std::fclose(out) != 0 && done) {
    OrvSetCode(code, kWicNoSize);
    done = 0;
  }
  return done;
}

int QyWIC::SaveDibToFile(const PackedDib* image, const std::u16string& path, double quality, int* code) {
  if (!image) return 0;
  return SaveBitsToFile(image, QyDibBits(image), path, quality, code);
}

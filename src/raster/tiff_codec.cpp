#include "raster/tiff_codec.h"

#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/orv_error_codes.h"
#include "crs/geotiff_read_info.h"
#include "platform/plat_utf8.h"
#include "raster/orv_geotiff.h"
#include "raster/orv_image.h"
#include "raster/orv_image_tiff.h"
#include "raster/orv_tiff_page.h"
#include "raster/orv_wtiff.h"

namespace {

constexpr uint16_t kTypeShort = 3, kTypeLong = 4, kTypeUndefined = 7;

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};

struct TiffCloser {
  void operator()(TIFF* t) const {
    if (t) TIFFClose(t);
  }
};

void QuietHandler(const char*, const char*, va_list) {}

// The facts of the first directory the checks and the header need.
struct DirectoryFacts {
  bool tiled = false;
  bool strips = false;
  uint32_t compression = 1;
};

// The file structure as far as the first directory, before libtiff sees
// it: the byte-order mark, 42, a directory inside the file with at most
// 5460 entries that the file holds whole, one-value tags of SHORT or LONG
// type, 1 to 4 BitsPerSample values, JPEGTables of UNDEFINED type, and
// strips or tiles.
int CheckStructure(const std::u16string& path, DirectoryFacts* facts) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(plat::ToUtf8(path).c_str(), "rb"));
  if (!file) return kTiffCannotOpen;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return kTiffDamaged;
  const long size = std::ftell(file.get());
  std::rewind(file.get());
  uint8_t head[8];
  if (size < 8 || std::fread(head, 1, 8, file.get()) != 8) return kTiffDamaged;
  const bool big = head[0] == 'M' && head[1] == 'M';
  if (!big && !(head[0] == 'I' && head[1] == 'I')) return kTiffDamaged;
  auto u16 = [big](const uint8_t* p) { return static_cast<uint16_t>(big ? p[0] << 8 | p[1] : p[1] << 8 | p[0]); };
  auto u32 = [big](const uint8_t* p) {
    return big ? uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]
               : uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
  };
  if (u16(head + 2) != 42) return kTiffDamaged;
  const uint32_t offset = u32(head + 4);
  if (offset < 8 || static_cast<long>(offset) + 2 > size) return kTiffDamaged;
  uint8_t countBytes[2];
  if (std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0 || std::fread(countBytes, 1, 2, file.get()) != 2)
    return kTiffDamaged;
  const uint32_t entries = u16(countBytes);
  if (entries > kTiffMaxDirectoryEntries) return kTiffDamaged;
  const size_t bytes = static_cast<size_t>(entries) * 12 + 4;
  std::vector<uint8_t> directory;
  try {
    directory.resize(bytes);
  } catch (const std::bad_alloc&) {
    return kTiffNoMemory;
  }
  if (std::fread(directory.data(), 1, bytes, file.get()) != bytes) return kTiffDamaged;
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* e = directory.data() + 12 * i;
    const uint16_t tag = u16(e), type = u16(e + 2);
    const uint32_t count = u32(e + 4);
    switch (tag) {
      case 256: case 257: case 259: case 262: case 266: case 277: case 278: case 284: case 317: case 322: case 323:
        if ((type != kTypeShort && type != kTypeLong) || count < 1) return kTiffDamaged;
        if (tag == 259) facts->compression = type == kTypeShort ? u16(e + 8) : u32(e + 8);
        if (tag == 322) facts->tiled = true;
        break;
      case 258:
        if (count < 1 || count > 4) return kTiffDamaged;
        break;
      case 273:
        facts->strips = true;
        break;
      case 347:
        if (type != kTypeUndefined) return kTiffDamaged;
        break;
      default: break;
    }
  }
  if (!facts->strips && !facts->tiled) return kTiffDamaged;
  return kTiffOk;
}

TIFF* OpenQuietly(const std::u16string& path) {
  TIFFSetErrorHandler(QuietHandler);
  TIFFSetWarningHandler(QuietHandler);
  RegisterGeoTiffTags();
  return TIFFOpen(plat::ToUtf8(path).c_str(), "rm");
}

// Bits per sample x samples per pixel rounded to an image depth.
int RoundedDepth(uint32_t product, bool keepAbove16) {
  if (product <= 1) return 1;
  if (product <= 4) return 4;
  if (product <= 8) return 8;
  if (product <= 16) return 16;
  if (keepAbove16 || product >= 32) return static_cast<int>(product);
  return 24;
}

// The depths the image kit's descriptor check accepts.
bool IsKitDepth(int depth) {
  switch (depth) {
    case 1: case 4: case 8: case 16: case 24: case 32: case 48: return true;
    default: return false;
  }
}

// The directory a page number names: -1 (and 0) the first, n the one after
// n others.
bool IsFirstPage(int page) { return page <= 0; }

// The header facts of the page through libtiff: the rounded depth, the
// resolution as the integer X resolution, the CMYK flag, the georeference and
// the bits of one sample; -6 for a page the file does not have.
int ReadHeader(const std::u16string& path, int page, BITMAPINFOHEADER* header, int* resolution,
               GeoTiffReadInfo* geo, int* cmyk, bool keepAbove16, uint16_t* sampleBits = nullptr) {
  std::unique_ptr<TIFF, TiffCloser> tiff(OpenQuietly(path));
  if (!tiff) return kTiffDamaged;
  if (!IsFirstPage(page) && !TIFFSetDirectory(tiff.get(), static_cast<tdir_t>(page))) return kTiffDamaged;
  uint32_t width = 0, length = 0;
  uint16_t bits = 1, samples = 1, photometric = 1;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &length);
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
  if (length > 262140) length = 262140;
  if (header != nullptr) {
    std::memset(header, 0, sizeof *header);
    header->biSize = 40;
    header->biWidth = static_cast<int32_t>(width);
    header->biHeight = static_cast<int32_t>(length);
    header->biPlanes = 1;
    header->biBitCount = static_cast<uint16_t>(RoundedDepth(uint32_t{bits} * samples, keepAbove16));
  }
  if (resolution != nullptr) {
    float x = 0;
    *resolution = TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &x) ? static_cast<int>(x) : 72;
  }
  if (sampleBits != nullptr) *sampleBits = bits;
  if (cmyk != nullptr) *cmyk = bits == 8 && samples == 4 && photometric == PHOTOMETRIC_SEPARATED ? kTiffCompressCmyk : 0;
  if (geo != nullptr) {
    geo->Reset();
    if (const int code = ReadGeoTiffInfo(tiff.get(), geo)) return code;
  }
  return kTiffOk;
}

int CodeOfReaderError(int error) {
  switch (error) {
    case kOrvErrorNoMemory: return kTiffNoMemory;
    case kOrvErrorUnsupportedImage: return kTiffUnsupported;
    default: return kTiffDamaged;
  }
}

// A later page, or any page of 16-bit samples (kept at 16 bits a sample:
// 16-bit grey, 48-bit RGB and 64-bit RGBA, the samples blue first as in
// every picture), through the page reader of the large TIFF images.
PackedDib* ReadPageDib(const std::u16string& path, int page, int* kind) {
  OrvImage image;
  if (!OrvWTiffLoadImage(path, &image, nullptr, IsFirstPage(page) ? 1 : page + 1, nullptr)) return nullptr;
  *kind = image.GetTiffCompression();
  return image.DetachDib();
}

int Load(const std::u16string& path, ImageKitDesc* desc, TiffProgress progress, int* compression, int* resolution,
         int page, GeoTiffReadInfo* geo, bool into) {
  if (desc != nullptr) *desc = ImageKitDesc{};
  DirectoryFacts facts;
  if (const int code = CheckStructure(path, &facts)) return code;
  BITMAPINFOHEADER header{};
  int cmyk = 0;
  uint16_t sampleBits = 0;
  if (const int code = ReadHeader(path, page, &header, resolution, geo, &cmyk, !into, &sampleBits)) return code;
  if (into && IsFirstPage(page) && facts.compression == COMPRESSION_JPEG) return kTiffNeedsOtherDecoder;
  if (progress != nullptr) progress(-1, header.biHeight);
  if (!into && !IsKitDepth(header.biBitCount)) return kTiffDepthMismatch;
  PackedDib* dib = nullptr;
  int kind = 0;
  if (!IsFirstPage(page) || sampleBits == 16) {
    dib = ReadPageDib(path, page, &kind);
    if (dib == nullptr) return kTiffDamaged;
  } else {
    TiffReadResult result;
    dib = TiffReadDib(path, &result);
    if (dib == nullptr) return CodeOfReaderError(result.error);
    kind = result.compression;
  }
  if (compression != nullptr) *compression = kind | cmyk;
  if (desc == nullptr) {
    QyDibFree(dib);
    return kTiffOk;
  }
  desc->Dib = dib;
  desc->Pixels = QyDibBits(dib);
  desc->EndX = dib->biWidth - 1;
  desc->EndY = dib->biHeight - 1;
  desc->Stride = static_cast<int>(QyDibHeaderStride(*dib));
  desc->ColorTable = QyDibColorTable(dib);
  desc->Colors = static_cast<int>(dib->biClrUsed);
  return kTiffOk;
}

}  // namespace

int TiffReadInfo(const std::u16string& path, BITMAPINFOHEADER* header, int* resolution, int page,
                 GeoTiffReadInfo* geo, int* cmyk) {
  DirectoryFacts facts;
  if (const int code = CheckStructure(path, &facts)) return code;
  return ReadHeader(path, page, header, resolution, geo, cmyk, false);
}

int TiffLoadImage(const std::u16string& path, ImageKitDesc* desc, TiffProgress progress, int* compression,
                  int* resolution, int page, GeoTiffReadInfo* geo) {
  return Load(path, desc, progress, compression, resolution, page, geo, false);
}

int TiffLoadImageInto(const std::u16string& path, ImageKitDesc* desc, TiffProgress progress, int* compression,
                      int* resolution, int page, GeoTiffReadInfo* geo) {
  return Load(path, desc, progress, compression, resolution, page, geo, true);
}

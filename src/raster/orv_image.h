// OrvImage: the framework's raster image, one picture held as a PackedDib
// (owned exclusively by the image) with its georeference (the CoordInfo
// base), its resolution, transparency and the storage options of its files.
//
// Built so far: the picture and its accessors, the resolution, the TIFF
// compression code, the transparent colour, and files by extension: PNG and
// TIFF are read and written (libpng, libtiff); every other type fails.
#pragma once
#include <cstdint>
#include <string>

#include "core/orv_base.h"
#include "crs/coord_info.h"
#include "graphics/packed_dib.h"

// The total bytes of a packed DIB: header, colour table and rows; 0 for null
// or a header size other than 40.
uint64_t DibTotalSize(const PackedDib* dib);
// A new zeroed DIB of the given size, depth and colour-table entries (40-byte
// header filled); null for sizes of 0 or less or a failed allocation.
PackedDib* OrvAllocDib(int width, int height, int bits, int colours);

class OrvImage;
// The registered image with the id, or null.
OrvImage* OrvFindImageById(int id);

class OrvImage : public OrvBase, public CoordInfo {
 public:
  static const OrvRuntimeClass kRuntimeClass;

  OrvImage();
  ~OrvImage() override;

  // True when the image is not null and the registry maps its id to it.
  static bool IsLive(const OrvImage* image);

  const OrvRuntimeClass* GetRuntimeClass() const override;
  void SetObjectId(int id) override;
  // Loads an image file by its extension (LoadFileByType with options 0).
  int OpenFile(const std::u16string& path, int* code, QyProgress* progress) override;
  // Saves the picture in the format of the path's extension through a
  // temporary file "name-.ext" beside the target. Codes: 101 empty path, 111
  // the new file could not replace the target, 1003 the type cannot be
  // written or the writer failed.
  int SaveFile(const std::u16string& path, int* code, QyProgress* progress) override;

  // Option bit 1: reduce 32-bit pictures to 24 bits. Status 100 when the file
  // does not open, 1009 when nothing decodes; 0 on success. 1 when the image
  // has a picture afterwards.
  int LoadFileByType(const std::u16string& path, int* status, int options, QyProgress* progress);

  // The picture. SetDib hands back the previous block without freeing it.
  PackedDib* GetDib() const { return m_dib; }
  PackedDib* SetDib(PackedDib* dib);
  PackedDib* DetachDib() { return SetDib(nullptr); }
  int GetWidth() const { return m_dib ? m_dib->biWidth : 0; }
  int GetHeight() const;
  int GetBitCount() const { return m_dib ? m_dib->biBitCount : 0; }
  int GetColourCount() const { return m_dib ? static_cast<int>(m_dib->biClrUsed) : 0; }
  uint64_t GetDibByteSize() const { return DibTotalSize(m_dib); }

  // Normalises the picture after a change (colour counts, 32-bit reduction
  // at level 2 and above, the TIFF compression of 4-, 8- and 24-bit pictures)
  // and recomputes the georeference. Answers the deep sample mode (0).
  int Refresh(int resetExtent, int level);

  int GetResolutionDpi() const { return m_resolution; }
  // Stores the resolution and mirrors it into the header's pixels per metre.
  void SetResolution(int dpi);

  int GetTiffCompression() const { return m_tiffCompression; }
  void SetTiffCompression(int code) { m_tiffCompression = code; }
  int IsTransparent() const { return m_transparent; }
  uint32_t GetTransparentColor() const { return m_transparentColor; }
  void SetTransparentColor(uint32_t color) { m_transparentColor = color; }
  void SetTransparent(int on) { m_transparent = on; }
  int GetJpegQuality() const { return m_jpegQuality; }
  int GetCompress() const { return m_compress; }
  void SetCompress(int code) { m_compress = code; }

 private:
  PackedDib* m_dib = nullptr;
  uint32_t m_transparentColor = 0xC0C0C0;
  int m_transparent = 0;
  int m_resolution = 72;
  int m_tiffCompression = 0;
  int m_jpegQuality = 92;
  int m_compress = 0;
};

// OrvImage: the framework's raster image, one picture held as a PackedDib
// (owned exclusively by the image) with its georeference (the CoordInfo
// base), its resolution, transparency and the storage options of its files.
//
// Besides the picture the image keeps a stored header (the picture's header
// when it was read without pixels), ground control points (slots 0 to 3 the
// corner points), an optional 1-bit transparency mask and the options of its
// files. Pixel positions count columns from the left and rows from the top.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "crs/coord_info.h"
#include "graphics/packed_dib.h"

// The total bytes of a packed DIB: header, colour table and rows; 0 for null
// or a header size other than 40.
uint64_t DibTotalSize(const PackedDib* dib);
// A new zeroed DIB of the given size, depth and colour-table entries (40-byte
// header filled), with zeroed spare rows behind the picture when asked; null
// for sizes of 0 or less, pictures above 0xC0000000 bytes or a failed
// allocation.
PackedDib* OrvAllocDib(int width, int height, int bits, int colours, int spareRows = 0);

// A copy of the block (DibTotalSize bytes), or null for a null block or a
// header size other than 40.
PackedDib* DibDuplicate(const PackedDib* dib);

// The clipboard formats of images, registered by name on first use.
unsigned OrvImageClipboardFormat();
unsigned OrvImageInfoClipboardFormat();

#pragma pack(push, 1)
// A ground control point as images store it (76 bytes).
struct OrvControlPoint {
  uint8_t used;       // 1 in use, 0 an empty slot
  uint8_t coordType;  // the coordinate type of the map position
  uint8_t reserved[2];
  int32_t kept[2];    // copied, no meaning here
  double pixel[3];    // column, row from the top, 0
  double map[3];
  double weight;      // 1.0 in records GetControlPoint appends
  uint8_t reserved2[8];
};
#pragma pack(pop)
static_assert(sizeof(OrvControlPoint) == 76, "a control point is 76 bytes");

class QuadMapping;
struct OrvLoadRoute;
class GeoTiffReadInfo;
struct EcwInfoRecord;
class OrvImage;
class OrvLayer;
// Output pixels added on each side of a warped area.
struct OrvWarpMargins {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
class OrvXmlWrite;
struct OrvImageStoredFields;
struct PlatDc;  // a device context (HDC)
struct PlatGdiObject;  // a bitmap or palette (HBITMAP, HPALETTE)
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

  // The block form: the block header of kind 4, the 1692-byte image record
  // and its entries (title, control points, mask, companion picture, memo,
  // parameters, XML object, auxiliary record, the base's tables, pixels).
  // SaveBinary writes at the file's position and leaves the file at the
  // block's end; error 103 when the file fails. LoadBinary reads page 0.
  int SaveBinary(CFile* file, int* error, QyProgress* progress) override;
  int LoadBinary(CFile* file, int* error, QyProgress* progress) override;
  // Page 0 or 1 the image itself, page n of 2 and more nested image n - 2.
  // 1 when the image has a picture afterwards. Errors: 1002 a record of the
  // wrong size, 90 no memory, 102 raw pixels short, 1003 packed pixels short
  // or wrong; blocks of older layouts go to LoadBlockOld.
  int ReadBlock(CFile* file, int page, int* error, QyProgress* progress);
  // The record and the title without pixels; the stored header to `header`.
  int ReadBlockInfo(CFile* file, BITMAPINFOHEADER* header);
  // The XML form: <OrvImage> with title, memo, paths, the picture's
  // settings, the georeference and the side file holding the pixels.
  int WriteXml(OrvXmlWrite* writer, int level, int options) override;
  int ReadXml(COXParserElement* element, OrvBaseParser* parser) override;
  // A copy made by storing and re-reading the block form through the file:
  // its path gets a tilde before the extension. Null on failure.
  OrvImage* DuplicateThrough(int withPixels, CFile* file) const;

  // Older layouts, read only: the older block (header versions 1536 to
  // 1791, a 1416-byte record) and the legacy files behind the 496-byte
  // legacy head (an 888-byte or a 684-byte record). Answers as ReadBlock;
  // the format number becomes 600, 500 or 400.
  int LoadBlockOld(CFile* file, int subImage, int* error, QyProgress* progress);
  int ReadBlockHeaderOld(CFile* file, BITMAPINFOHEADER* header);
  int LoadLegacyFile(CFile* file, int page, int* status, QyProgress* progress);
  int LoadLegacyMain(CFile* file, int* status, QyProgress* progress) { return LoadLegacyFile(file, 0, status, progress); }
  int LoadLegacyV4(CFile* file, int* status, QyProgress* progress);
  int ReadLegacyHeader(CFile* file, BITMAPINFOHEADER* header);

  // Writes a BMP (file header and the picture) into the open file, the
  // header's density from the resolution; error 9 cancelled, 103 the write
  // failed. 1 when written.
  int WriteBmp(CFile* file, int* error, QyProgress* progress);

  // Option bit 1: reduce 32-bit pictures to 24 bits. Status 100 when the file
  // does not open, 1009 when nothing decodes; 0 on success. 1 when the image
  // has a picture afterwards.
  int LoadFileByType(const std::u16string& path, int* status, int options, QyProgress* progress);

  // The picture. SetDib hands back the previous block without freeing it.
  PackedDib* GetDib() const { return m_dib; }
  PackedDib* SetDib(PackedDib* dib);
  PackedDib* DetachDib() { return SetDib(nullptr); }
  // Stores the block without any refresh.
  PackedDib* ExchangeDib(PackedDib* dib);
  // A new picture (the previous one freed): colour tables of 2^bits entries
  // for depths up to 8, the caller's entries first; without the fill flag
  // every pixel byte is 0xFF, with it every pixel is the colour (the nearest
  // table entry by 11 blue + 59 green + 30 red for indexed pictures). Flag
  // bit 1 keeps the rest of the table zero instead of grey. Sides above
  // 5,000,000, pictures above 0xC0000000 bytes and failed allocations answer
  // 0 with the old picture kept.
  int CreateDib(int width, int height, int bits, int colours, const uint8_t* table, int fill);
  int CreateDibFilled(int width, int height, int bits, int colours, const uint8_t* table, int flags, uint32_t colour);
  const uint8_t* GetColourTable() const { return m_dib ? QyDibColorTable(m_dib) : nullptr; }
  const uint8_t* GetBits() const { return m_dib ? QyDibBits(m_dib) : nullptr; }
  uint8_t* GetBits() { return m_dib ? QyDibBits(m_dib) : nullptr; }
  int GetRowBytes() const { return m_dib ? static_cast<int>(QyDibHeaderStride(*m_dib)) : 0; }
  // The picture's header, else the stored one; 0 when neither has size 40.
  int GetHeader(BITMAPINFOHEADER* header) const;
  void SetStoredHeader(const BITMAPINFOHEADER& header) { m_storedHeader = header; }
  bool IsDibTooLarge() const { return false; }
  int GetWidth() const { return m_dib ? m_dib->biWidth : 0; }
  int GetHeight() const;
  int GetBitCount() const { return m_dib ? m_dib->biBitCount : 0; }
  int GetColourCount() const { return m_dib ? static_cast<int>(m_dib->biClrUsed) : 0; }
  uint64_t GetDibByteSize() const { return DibTotalSize(m_dib); }

  // The picture drawn 1:1 into a bitmap compatible with the device (the
  // screen without one), and its colour table as a logical palette; the
  // caller owns both, null without a picture (or a table).
  PlatGdiObject* CreateBitmap(PlatDc* dc) const;
  PlatGdiObject* CreatePalette() const;
  // The bitmap's pixels read back at `bits` per pixel (0: the bitmap's own;
  // 9 and more: 24), through the palette for indexed depths; 0 when the
  // bitmap cannot be read, the old picture kept.
  int SetFromBitmap(PlatGdiObject* bitmap, PlatGdiObject* palette, int bits, void* window);

  // The clipboard: flags 1 the block form without pixels ("ORV7-Image-Info"),
  // 2 the packed bitmap, 8 the whole block form ("ORV7-Image"); answers
  // whether the last form asked for was placed, 0 without a picture or
  // clipboard. The device-bitmap form (flag 4) is not offered: the
  // clipboard carries bytes, and the packed bitmap is the same picture.
  int CopyToClipboard(int flags, PlatDc* dc);
  // 8 for a whole image, 1 for a packed bitmap (3 when an info block came
  // with it and gave title, georeference and control points), 0 for none.
  int PasteFromClipboard();

  // A copy through the block form (a temporary file for the pixels, else a
  // memory file), with the picture when asked; the caller owns it, null on
  // failure.
  OrvImage* Duplicate(int withPixels) const;
  // Copies (new images the caller owns; null on failure, error 90 without
  // memory, 9 when the progress object cancels). Rotation modes: 0 a quarter
  // turn clockwise, 1 counter-clockwise, 2 a half turn, 3 upside down, 4
  // mirrored; the quarter turns turn the georeference with the picture.
  OrvImage* RotateFlipCopy(int mode, int* error, QyProgress* progress) const;
  // Both pictures in one, at the larger depth (its colour table): side by
  // side (arrangement 2 this one on the left, 1 and others the other) or
  // stacked (0 the other on top, 3 this one), the second one overlapping
  // the first by `overlap` pixels, where each channel keeps the darker
  // value. The georeference is this image's. Null on failure.
  OrvImage* JoinCopy(OrvImage* other, int arrangement, int overlap);
  // The image at the model's depth: itself when they agree, else a new copy
  // (widened, reduced with ordered dithering or palettes, flattened; 16-bit
  // pixels read as 5-5-5 or their bit fields); null for 2-bit images, 2- and
  // 16-bit models and for 32 to 24 bits.
  static OrvImage* ConvertToDepthOf(OrvImage* image, const OrvImage* model);
  // The inclusive rectangle (rows from the top), at least 2 x 2, with the
  // georeference narrowed to it; parts outside the picture stay white.
  OrvImage* CropCopy(int x1, int y1, int x2, int y2) const;
  // 1-, 2-, 4- and 8-bit pictures in 24-bit colour.
  OrvImage* ExpandTo24Bit(int* error, QyProgress* progress) const;
  // 32-bit pictures blended over white.
  OrvImage* Flatten32To24Bit(int* error) const;
  // 1- and 4-bit pictures at 8 bits, 1-bit pictures at 4 bits, the source's
  // colour table first and the rest grey.
  OrvImage* ConvertTo8Bit(int* error, QyProgress* progress) const;
  OrvImage* Convert1To4Bit(int* error, QyProgress* progress) const;
  // Grey copies by luminance (30 R + 59 G + 11 B) / 100: 4 bits with the
  // 16 greys 17 x i (levels shifted right by 4) of 4-, 8-, 24- and 32-bit
  // pictures, and 8 bits with the 256 greys i of 8-, 24- and 32-bit ones;
  // palette indices beyond the colour count are white. Null for other
  // depths, with error 90 when memory fails and 9 when the progress cancels.
  OrvImage* ConvertToGrey4Bit(int* error, QyProgress* progress) const;
  OrvImage* ConvertToGrey8Bit(int* error, QyProgress* progress) const;
  // A CMYK picture (bytes yellow, magenta, cyan, black) in 24-bit colour:
  // each channel 255 x max(0, 1 - (1 - k) x v - k) rounded, no colour
  // management. Null for other pictures.
  OrvImage* ConvertCmykTo24Bit(int* error) const;
  // 24-bit copies of every depth (16 and 24 bits copied as they are), and
  // 32-bit copies with the key colour (red in the low byte; -1 none)
  // transparent and every other pixel opaque.
  OrvImage* CopyAs24Bit() const;
  OrvImage* CopyAs32Bit(uint32_t key) const;

  // Resampling into new images (the caller owns them). Resize: mode 1 a
  // smooth (triangle-filtered) resize of 8-bit grey and 24-bit pictures,
  // otherwise nearest samples through the warp; the result keeps the
  // source's georeference. ResizeInto fills an existing picture of the same
  // depth (1, or 0 with the target unchanged).
  OrvImage* Resize(int width, int height, int mode, QyProgress* progress) const;
  int ResizeInto(OrvImage* target, int mode, QyProgress* progress) const;
  // The quadrilateral of the source with the corners (source pixel
  // positions, y down; top-left, top-right, bottom-right, bottom-left) onto
  // a width x height picture plus the margins, nearest samples, the rest in
  // the "BackColor" colour of section "OrvImageImpl" (white). The result is
  // georeferenced by its outer edges carried through the source. Errors: 90
  // no memory, 9 cancelled.
  OrvImage* WarpCopy(int width, int height, const _FPOINT corners[4], const OrvWarpMargins* margins, int* error,
                     QyProgress* progress) const;
  OrvImage* WarpCopy(int width, int height, const _FPOINT corners[4], QyProgress* progress) const;

  // Colour reduction into a new image (null when refused; error 9 for a
  // cancel, 90 without memory). Sources of 16 and 32 bits are first brought
  // to 24 bits in place. A popularity palette of count colours (8 bits;
  // below 1 the kit's reduction), of at most 16 from an 8-bit source, or of
  // at most 16 after the kit's reduction to that count.
  OrvImage* ConvertTo8BitPalette(int count, int* error, QyProgress* progress);
  OrvImage* Convert8To4BitPalette(int count, int* error, QyProgress* progress);
  OrvImage* ConvertTo4BitPalette(int count, int* error, QyProgress* progress);
  // The kit's reductions of a 24-bit source: 256 colours by ordered
  // dithering; 16 (bits 4) or 256 (bits 8) fixed colours, ordered or
  // diffused; count colours (2 to 256), diffused when dither is set. The
  // results hold 8 bits a pixel.
  OrvImage* ConvertTo8BitWithKit(int* error);
  OrvImage* ReduceWithKit(int bits, int diffuse, int* error);
  OrvImage* ReduceColoursWithKit(int count, int dither, int* error);
  // Copies of a rectangle of another picture to (dx, dy), rows counted from
  // the top; pairs outside either picture are skipped. 0 when the depths do
  // not fit (a 24- or 32-bit destination takes 8, 24 and 32 bits, others
  // their own). A key word below 0 makes its low 24 bits (a colour
  // reference) the key colour left out; flags bit 0 also copies 32-bit
  // pixels of alpha 0. CopyRectKeyed takes a plain colour reference (2^24
  // and above: no key, everything copied).
  int CopyRectFromDib(int dx, int dy, int w, int h, const PackedDib* header, const uint8_t* bits, int sx, int sy,
                      int32_t keyWord, int flags);
  int CopyRectFrom(int dx, int dy, int w, int h, const OrvImage* source, int sx, int sy, int32_t keyWord, int flags);
  int CopyRectKeyed(int dx, int dy, int w, int h, const OrvImage* source, int sx, int sy, uint32_t key);
  // Each channel the darker of both.
  int CopyRectDarken(int dx, int dy, int w, int h, const OrvImage* source, int sx, int sy);
  // Only the pixels the source's transparency mask shows.
  int CopyRectMasked(int dx, int dy, int w, int h, const OrvImage* source, int sx, int sy);
  // Pixel values of the rectangle (inclusive), row by row from the top:
  // indices (flags bit 0: their colours), colours as 0xRRGGBB (flags bit 1:
  // colour references 0xBBGGRR) with alpha in the top byte for 32 bits.
  // 1 when the list is not empty.
  int ReadPixels(int x1, int y1, int x2, int y2, std::vector<uint32_t>* list, int flags) const;
  int ReadAllPixels(std::vector<uint32_t>* list, int flags) const;
  // Draws the source rectangle (sx1, sy1)-(sx2, sy2), rows counted from the
  // bottom as the picture stores them, into the destination rectangle
  // (x1, y1)-(x2, y2), both inclusive. A colour word below 2^24 is a colour
  // drawn transparent, -2 draws through the transparency mask (when there is
  // one), anything else draws everything. 0 without pixels or device.
  int DrawRegion(PlatDc* dc, int x1, int y1, int x2, int y2, int sx1, int sy1, int sx2, int sy2, int32_t colourWord);
  // Bytes of a row of the transparency mask, 0 without one.
  int GetMaskRowBytes() const;
  // The mask as a black-and-white picture (shown pixels white); null
  // without a mask.
  OrvImage* MaskToImage() const;

  // Black and white (1 bit, entry 0 black, 1 white) by threshold (method 0),
  // ordered dithering (1 and any other) or error diffusion (2).
  OrvImage* ConvertTo1Bit(int method, int threshold, int* error, QyProgress* progress);
  // 32 bits: the key colour (red in the low byte; -1 none) transparent, every
  // other pixel of the given alpha (scaled by its own for 32-bit pictures).
  OrvImage* CopyAs32BitKeyed(uint32_t key, int alpha, int* error) const;
  // A two-colour picture with its lighter colour first, the bits inverted so
  // that the picture is unchanged.
  void NormalizeMonochrome();

  // Normalises the picture after a change (colour counts, 32-bit reduction
  // at level 2 and above, the TIFF compression of 4-, 8- and 24-bit pictures)
  // and recomputes the georeference. Answers the deep sample mode (0).
  int Refresh(int resetExtent, int level);

  // Pixel and map positions through the georeference: bilinear over the
  // four corners in corner mode, else over the extent rectangle. 0 for an
  // empty picture. MapToPixelIndex answers 1 only inside the picture.
  int MapToPixel(const _FPOINT& map, _FPOINT* pixel);
  int MapToPixelIndex(const _FPOINT& map, int* column, int* row);
  int PixelToMap(const _FPOINT& pixel, _FPOINT* map);
  int PixelIndexToMap(int column, int row, _FPOINT* map);
  void InvalidateExtentCache();

  // Georeference from a world file beside the picture (".tfw" for ".tif",
  // and so on, ".wld", then the same names with "x" appended) on the system
  // of the EPSG code (when at least 1), else of the .prj of the picture's
  // name, else of the setting "WorldFileEPSG"; Web and World Mercator
  // metres become WGS 84 degrees shown in Web Mercator, a transverse
  // Mercator of its own offsets four free degree corners. Without a system
  // the picture lies in degrees when its rectangle lies in
  // longitude/latitude ranges, else in plane coordinates; four free corners
  // for rotated pictures. 1 when read; 0 also when the .prj names a system
  // the record cannot hold.
  static int ReadWorldFile(const std::u16string& path, OrvImage* image, int epsg);
  int ReadWorldFileFor(const std::u16string* path, int epsg);
  // The MapInfo ".tab" file beside the image: its file name, system and
  // control points (map and pixel positions). Applied, four points on the
  // picture's corners set the corners, any others become control points.
  static int ReadMapInfoTab(const std::u16string& imagePath, std::u16string* fileName, CoordBlock* block,
                            std::vector<_FPOINT>* mapPoints, std::vector<_FPOINT>* pixelPoints);
  static int ApplyMapInfoTab(const std::u16string& path, std::u16string* fileName, OrvImage* image);

  // The stored header and the place of an image file without its pixels
  // where the type allows (the program's block files, BMP, JPEG and TIFF
  // headers; other types are loaded), then the world file or .tab beside it
  // and the map-sheet code of its name. Flags of the place found are ORed
  // into the status: 0x1000 position, 0x2000 datum, 0x4000 system, 0x8000
  // scale. 0 when the file cannot be read (ECW, JPEG 2000 and MrSID headers
  // are not available).
  int ReadGeoInfo(const std::u16string& path, BITMAPINFOHEADER* header, int* status);
  // The extent of the map-sheet or mesh code that the file's name is,
  // when the setting "NoCoordFromName" of "SystemEnvMgr" is 0 (default 1); 1 when placed.
  static int CoordFromFileName(const std::u16string& path, OrvImage* image);

  // Line work of two-colour pictures. Thin reduces the dark strokes to lines
  // one pixel wide (Hilditch), streaming rows through a window (at least 64
  // rows; at most window - 2 passes in flight); 0 for pictures that are not
  // 1 bit with two colours, without memory or on a cancel (rows written so
  // far stay thinned). PixelLayerToMap moves a layer of pixel positions
  // (column, row counted from the bottom) into the image's map coordinates,
  // each vertex and node to the centre of the pixel it rounds to.
  int Thin(int window, QyProgress* progress);
  int PixelLayerToMap(OrvLayer* layer);
  // A new layer of arcs traced from the dark pixels: flags bits 0-3 the
  // mode (0 centre lines, 1 outlines of a copy with a one-pixel margin on
  // the left and top, 2 and more outlines of the picture itself), 0x1000 the
  // outline clean-up in centre-line mode, 0x2000 no crossing step. Lengths
  // in paper millimetres; factors of the simplify length (0 skips). Null for
  // pictures that are not 1 bit, without memory or on a cancel.
  OrvLayer* TraceToLayer(int flags, double simplifyMm, double minLengthMm, double snapMm, int shapeType,
                         int junctionFactor, int cornerFactor, int toMap, QyProgress* progress);

  // Control points: slots 0 to 3 are the corners and cannot be removed.
  int GetControlPointCount() const { return m_pointCount; }
  OrvControlPoint* GetControlPoint(int index);
  int SetControlPoint(int index, const OrvControlPoint& point);
  int AddControlPoint(const OrvControlPoint& point);
  int RemoveControlPoint(int index);
  int ReserveControlPoints(int more);
  void ResetCornerPoints();

  double GetRotation() const { return m_rotation; }
  void SetRotation(double radians) { m_rotation = radians; }
  int IsCmyk() const { return m_cmyk; }
  void SetCmyk(int on) { m_cmyk = on ? 1 : 0; }
  int IsBigTiff() const { return m_bigTiff; }
  void SetBigTiff(int on) { m_bigTiff = on ? 1 : 0; }
  int GetGeoTiffOption() const { return m_geoTiffOption; }
  void SetGeoTiffOption(int option) { m_geoTiffOption = option; }
  // 1 or 2 for 16-bit pictures whose mode is set, else 0.
  int GetDeepSampleMode();
  void SetDeepSampleMode(int mode) { m_deepSampleMode = mode; }
  const std::u16string& GetSourceText() const { return m_sourceText; }
  void SetSourceText(const std::u16string& text) { m_sourceText = text; }
  int GetWaveletRatio() const { return m_waveletRatio; }
  void SetWaveletRatio(int ratio) { m_waveletRatio = ratio; }
  int GetJpegMode() const { return m_jpegMode; }
  void SetJpegMode(int mode) { m_jpegMode = mode & 3; }
  void SetJpegQuality(int quality) { m_jpegQuality = quality; }
  // The transparency mask: rows from the top of ((width + 15) >> 4) x 2
  // bytes, bit 7 the leftmost pixel, a set bit a shown pixel; empty for none.
  const std::vector<uint8_t>& GetMask() const { return m_mask; }
  void SetMask(std::vector<uint8_t> mask) { m_mask = std::move(mask); }
  // A second picture kept and stored with the image (owned; Set hands the
  // previous one back).
  const PackedDib* GetCompanionDib() const { return m_companion; }
  PackedDib* SetCompanionDib(PackedDib* dib);
  uint8_t GetLegacyByte() const { return m_legacyByte; }
  void SetLegacyByte(uint8_t value) { m_legacyByte = value; }
  // The 160-byte auxiliary record kept and stored with the image.
  const uint8_t* GetAuxRecord() const { return m_aux; }
  uint8_t* AuxRecord() { return m_aux; }

  // Paper coordinates of the picture's size at the resolution.
  void SetPaperFromResolution(int dpi);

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
  int SaveTiff(const std::u16string& temporary);
  // Brings a 16- or 32-bit picture to 24 bits in place; true for 24 bits.
  bool BringTo24Bit();
  int ReadBlockFrom(CFile* file, int page, int* error, QyProgress* progress);
  void StoreFields(OrvImageStoredFields* fields) const;
  void TakeFields(const OrvImageStoredFields& fields);
  // The control points of a block: n records of 76 bytes, at least four slots.
  void TakeControlPoints(std::vector<OrvControlPoint> points);
  // Replaces the picture after a block read and settles the image.
  int FinishBlockRead(PackedDib* dib, int formatNumber);
  // The picture turned upright for an EXIF orientation (2 to 8).
  static PackedDib* TurnToOrientation(PackedDib* dib, int orientation);
  // The TIFF, JPEG and PNG routes of LoadFileByType: each answers the new
  // picture (null when every decoder of its order failed) and fills what
  // the completion takes from the file.
  PackedDib* LoadTiffRoute(const std::u16string& path, QyProgress* progress, OrvLoadRoute* route);
  PackedDib* LoadJpegRoute(const std::u16string& path, int options, QyProgress* progress, OrvLoadRoute* route);
  PackedDib* LoadPngRoute(const std::u16string& path, QyProgress* progress, OrvLoadRoute* route);
  // The ECW and JPEG 2000 route: the picture through the outside-codec
  // entry points, placed by their information record and its side files;
  // null when no decoder reads it.
  PackedDib* LoadWaveletRoute(const std::u16string& path, QyProgress* progress, OrvLoadRoute* route);
  // The place a wavelet picture's header record gives; its georeference
  // flags (1 position, 2 datum, 4 system).
  int ApplyWaveletInfo(const EcwInfoRecord& info);
  // The PDF route: page 1 rasterised through Ghostscript with its
  // georeference and control points, the document information as
  // parameters (orv_image_pdf.cpp).
  PackedDib* LoadPdfRoute(const std::u16string& path, OrvLoadRoute* route);
  // The multi-picture JPEG route: the widest pictures of the file, the first
  // and the last joined side by side; null when none decodes
  // (orv_image_mpo.cpp).
  PackedDib* LoadMpoRoute(const std::u16string& path);
  // The picture as a one-page PDF with the image's georeference, title,
  // author, creator, producer and copyright (orv_image_pdf.cpp).
  int SavePdf(const std::u16string& temporary);
  // The place a GeoTIFF record gives an image of width x height read by the
  // image kit or the imaging component; its georeference flags (0: none).
  int ApplyKitGeoTiff(GeoTiffReadInfo& info, int width, int height);

  BITMAPINFOHEADER m_storedHeader{};
  PackedDib* m_dib = nullptr;
  PackedDib* m_companion = nullptr;
  uint8_t m_legacyByte = 0;
  uint8_t m_aux[160] = {};
  double m_rotation = 0;
  int m_bigTiff = 0;
  int m_geoTiffOption = 1;
  int m_deepSampleMode = 0;
  std::u16string m_sourceText;
  int m_waveletRatio = 20;
  int m_cmyk = 0;
  std::vector<OrvControlPoint> m_points;  // the reserved capacity
  int m_pointCount = 4;
  int m_jpegMode = 0;
  std::vector<uint8_t> m_mask;
  std::unique_ptr<QuadMapping> m_quad;
  bool m_extentValid = false;
  double m_extent[4] = {};  // left, bottom, right, top
  uint32_t m_transparentColor = 0xC0C0C0;
  int m_transparent = 0;
  int m_resolution = 72;
  int m_tiffCompression = 0;
  int m_jpegQuality = 92;
  int m_compress = 0;
};

// GeoTIFF keys of TIFF files: the model tie point, pixel scale and
// transformation tags and the key directory, read into an image's
// coordinate block and written from it. Systems are named by EPSG code:
// geographic (Tokyo 4301, JGD2000 4612, WGS 84 4326, JGD2011 6668), the
// Japan plane zones (Tokyo 30161.., JGD2000 2443.., JGD2011 6669..) and UTM
// (WGS 84 326zz/327zz, JGD2000 3097.., JGD2011 6688..); where two codes name
// one system (WGS 84 and JGD2000 share a datum here) the first is written.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <tiffio.h>

#include "crs/coord_info.h"

class GeoTiffReadInfo;
class GeoTiffWriteInfo;

// The GeoTIFF tags.
inline constexpr ttag_t kTagPixelScale = 33550;
inline constexpr ttag_t kTagTiepoint = 33922;
inline constexpr ttag_t kTagTransformation = 34264;
inline constexpr ttag_t kTagKeyDirectory = 34735;
inline constexpr ttag_t kTagDoubleParams = 34736;
inline constexpr ttag_t kTagAsciiParams = 34737;
inline constexpr ttag_t kTagGdalNoData = 42113;

// Makes libtiff know the GeoTIFF tags; every TIFF open calls it.
void RegisterGeoTiffTags();

// A TIFF opened with libtiff's messages going nowhere (a failed read or
// write is answered by result) and the GeoTIFF tags known; null on failure.
TIFF* OpenQuietTiff(const std::u16string& path, const char* mode);
struct TiffCloser {
  void operator()(TIFF* tiff) const {
    if (tiff) TIFFClose(tiff);
  }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// Georeference flags the reader answers: 1 position, 2 datum, 4 system.
inline constexpr int kGeoPosition = 1;
inline constexpr int kGeoDatum = 2;
inline constexpr int kGeoSystem = 4;

// Places a picture of width x height of the open TIFF by the tags and keys
// ReadGeoTiffInfo reads: into the block go type, datum, zones, the corner
// points (corner mode for a rotated transformation; southern UTM northings
// below 0); 0 when the file carries no model placement or ReadGeoTiffInfo
// does not trust it.
int ReadGeoTiffKeys(TIFF* tiff, uint32_t width, uint32_t height, CoordBlock* block, double* rotation);
// Writes the placement and the system of the block for a picture of width x
// height; nothing for paper or unplaced systems. Codes follow the "GeoTiff"
// settings; southern UTM northings are written with 10,000,000 added.
void WriteGeoTiffKeys(TIFF* tiff, uint32_t width, uint32_t height, const CoordBlock& block);

// The georeference tags and keys of the open TIFF into the record: the
// first tie point, the pixel scale, the transformation, the GeoKeys, the
// GeoAsciiParams text as citation, the page name and the scale in the
// Software text's parentheses. -6 (nothing trusted) for a tie point of
// fewer than 6 values, a pixel scale of fewer than 2, a transformation of
// fewer than 16, or a key whose value lies beyond the tag it points into;
// else 0.
int ReadGeoTiffInfo(TIFF* tiff, GeoTiffReadInfo* info);

// The EPSG code of the block's system, 0 when it has none; and a block's
// system from a code (1 when the code is known).
int GeoTiffEpsgOf(const CoordBlock& block);
int GeoTiffSystemFromEpsg(int code, CoordBlock* block);

// The georeference of the write information as GeoTIFF tags of the current
// directory for a page of width x height: Software "ORV(scale)" unless
// flag bit 0x1, the page name, the transformation or the tie point and
// pixel scale of the bounding rectangle, and the key directory of the
// information's codes (a user-defined transverse Mercator with its five
// parameters). 0 for a null handle or information, or one without a
// ground system.
int WriteGeoTiffTags(TIFF* tiff, const GeoTiffWriteInfo* info, int width, int height, int flags);
inline constexpr int kGeoTagsNoSoftware = 0x1;

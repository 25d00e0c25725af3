// TIFF files of OrvImage through libtiff: one page read into a picture, and
// the picture written as one page with its resolution, title, colour map and
// the compression that the image's TIFF compression code names.
//
// Image compression codes: 1, 3, 4, 5 write CCITT Group 4 for 1-bit pictures
// and LZW otherwise, 2 PackBits, 6 JPEG, anything else none (a negative code:
// Group 4 for 1-bit pictures, LZW for 4, 8, 24 and 32 bits). Read back, LZW
// gives 1, PackBits 2, CCITT modified Huffman 3, Group 3 4, Group 4 5, any
// other compression 0.
#pragma once
#include <string>

#include "crs/coord_info.h"
#include "graphics/packed_dib.h"

class GeoTiffReadInfo;
class OrvImage;

struct TiffReadResult {
  int compression = 0;   // the image compression code
  int resolution = 0;    // dots per inch, 0 when none
  std::u16string pageName;
  // GeoTIFF placement: flags 1 position, 2 datum, 4 system (0: none), and
  // the type, datum, zones, corner points and corner mode in `geo`.
  int geoFlags = 0;
  CoordBlock geo{};
  double rotation = 0;
  std::u16string citation;  // the GeoTIFF citation text of a placed page
  int error = 0;         // on failure: 102 more pixels than the file holds, 90 no memory, 1003 unreadable
};

// The first page's header (size, depth, colour count, resolution as pixels
// per metre) and its resolution, page name and GeoTIFF placement, without
// the pixels; 0 when the file is no readable TIFF. `cmyk` is set for a
// separated page.
int TiffReadInfo(const std::u16string& path, BITMAPINFOHEADER* header, TiffReadResult* result, int* cmyk);
// The GeoTIFF information of the first page (keys, tie point, scale,
// transformation, citation); 0 when the file is no readable TIFF.
int TiffReadGeoInfo(const std::u16string& path, GeoTiffReadInfo* info);
// The GeoTIFF placement of a read into the image (type, datum, zones,
// corners, corner mode; the rotation when the corners are not free), its
// option word 1 and a citation as the parameter "GTCitationGeoKey".
void OrvApplyTiffPlacement(OrvImage* image, const TiffReadResult& result);
// A new picture from the first page, or null.
PackedDib* TiffReadDib(const std::u16string& path, TiffReadResult* result);
// Writes the image's picture (1, 4, 8, 24 or 32 bits) as one page, with
// GeoTIFF keys of its placement unless its GeoTIFF option is 0 or the
// setting "NoGeoTiff" is above 0; 1 when written.
int TiffWriteImage(const std::u16string& path, const OrvImage& image);

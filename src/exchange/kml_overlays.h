// KML image overlays: the GroundOverlay element of a georeferenced image
// (a LatLonBox for an unrotated degree extent, else a gx:LatLonQuad of its
// corners in longitude and latitude) and the PNG file the element refers to.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qy_point.h"
#include "graphics/packed_dib.h"

class CoordInfo;
class OrvImage;

// The lines of "<GroundOverlay>" one level below `level` (each line ending in
// CR LF): the escaped name when not empty, the colour "%02xffffff" of the
// alpha byte, drawOrder 1, the escaped href, then the geometry.
std::string KmlGroundOverlayBox(double west, double south, double east, double north, int level,
                                const std::u16string& name, const std::u16string& href, int alpha, double rotation);
// Corners lower-left, upper-left, upper-right, lower-right as longitude and
// latitude; written counter-clockwise from lower-left as KML asks.
std::string KmlGroundOverlayQuad(const _FPOINT corners[4], int level, const std::u16string& name,
                                 const std::u16string& href, int alpha);
// The overlay of an image's coordinate system; "" when its corners cannot be
// taken or converted. Only an unrotated degree box uses the rotation.
std::string KmlGroundOverlay(CoordInfo& coords, int level, const std::u16string& name, const std::u16string& href,
                             int alpha, double rotation);

// Saves the image (a PNG for a ".png" path); with the transparent flag an
// image of at most 24 bits is saved as a 32-bit copy whose transparent colour
// (0xBBGGRR) has alpha 0. The image itself is left as it was. 1 when saved.
int KmlSaveImagePng(OrvImage* image, const std::u16string& path, int transparent, uint32_t color);

// A new 32-bit picture of the pixels (0xRRGGBB, rows from the top) in which
// the key colour has alpha 0 and every other pixel the given alpha; null
// when the list does not match the size or no picture can be made.
PackedDib* KmlKeyedAlphaDib(const std::vector<uint32_t>& pixels, int width, int height, uint32_t keyRgb,
                            uint8_t alpha = 255);
// KmlKeyedAlphaDib of an image's pixels with the key colour 0xBBGGRR (a
// 32-bit image's own alpha scaled by the alpha: alpha x own / 256); null when
// the image cannot be read.
PackedDib* KmlKeyedAlphaImage(const OrvImage& source, uint32_t key, uint8_t alpha);

// "pixels" for 1, "insetPixels" for 2, "fraction" otherwise.
const char* KmlUnitsName(int code);

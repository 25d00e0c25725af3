// The colours a raster image is drawn in: plane colours and grey of palette
// images, the ink of two-colour images, grey and faded pixels, the key
// colour (exact or with a tolerance), white left out of composed images, and
// the constant alpha of the drawing type.
#pragma once
#include <cstdint>

#include "graphics/packed_dib.h"
#include "render/paint/orv_paint.h"

inline constexpr uint32_t kRasterGreyWord = 0xFE;  // top byte of fgColor asking for grey
inline constexpr int kRasterKeyTolerance = 0x40;
inline constexpr int kRasterTypeAlpha = 1, kRasterTypeComposed = 2, kRasterTypeFaded = 3;
inline constexpr uint32_t kRasterNoInk = 0xFFFFFF;

inline bool RasterGrey(uint32_t fgColor) { return (fgColor >> 24) == kRasterGreyWord; }

// The look of the short drawing form: an exact key when transparent is set
// (a tolerance when it carries 0x40), constant alpha when opacityMode is set
// and alpha is strictly between 0 and 255.
RasterLook RasterLookOf(uint32_t keyColour, int transparent, int opacityMode, int alpha);

// The look of the full drawing form with its ink passed through the
// paint's colour filter; false when the filter hides the ink (nothing is
// drawn then).
bool RasterLookFiltered(const OrvPaint& paint, uint32_t fgColor, const PlaneColorRecord* planes, int keyMode,
                        uint32_t keyColor, int type, int alpha, RasterLook* look);

// A 24-bit copy of a palette image in the look's colours: plane colours
// (when the record asks for any and the image has a colour count), the ink
// of a two-colour 1-bit image, then grey. The image's colour table is
// changed for the copy and put back before the answer. Null when it cannot
// be made.
PackedDib* RasterPaletteImageInLook(const PackedDib* image, const RasterLook& look);

// A 24-bit copy of a 32-bit CMYK image (bytes yellow, magenta, cyan,
// black), each pixel through the CMYK conversion of the drawing helpers.
// Null for other depths or when it cannot be made.
PackedDib* RasterCmykImageAsRgb(const PackedDib* image);

// The image and look a drawing takes: a 32-bit image drawn as CMYK goes
// from its RGB copy, opaque, without key or ink; any other as given.
class RasterDrawSource {
 public:
  RasterDrawSource(const PackedDib* image, const RasterLook& look, bool cmyk);
  RasterDrawSource(const RasterDrawSource&) = delete;
  RasterDrawSource& operator=(const RasterDrawSource&) = delete;
  ~RasterDrawSource();
  // Null when the RGB copy could not be made.
  const PackedDib* Image() const { return m_image; }
  const RasterLook& Look() const { return m_look; }

 private:
  PackedDib* m_rgb = nullptr;
  const PackedDib* m_image;
  RasterLook m_look;
};

// One pixel's colours and coverage under the look, for an image of 24 or 32
// bits (`bits`): grey, fade, key, the white of composed images.
class RasterPixelLook {
 public:
  RasterPixelLook(const RasterLook& look, int bits);
  // Writes the drawn blue, green, red into out and answers the coverage
  // (0 to 255) before the look's constant alpha.
  int Apply(const uint8_t* pixel, uint8_t out[3]) const;
  // The constant alpha the whole image is blended with.
  int Opacity() const { return m_opacity; }
  // Whether Apply leaves every pixel its own colour (no grey, fade, key or
  // white left out): the coverage is then the pixel's alpha byte, or full.
  bool Plain() const { return !m_grey && !m_fade && !m_keyed && !m_whiteOut; }
  bool AlphaBytes() const { return m_alphaBytes; }

 private:
  bool m_grey, m_greyLift, m_fade, m_whiteOut, m_alphaBytes;
  int m_tolerance, m_fadeAlpha, m_opacity;
  bool m_keyed;
  uint8_t m_keyB, m_keyG, m_keyR;
};

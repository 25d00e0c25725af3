// The colours of a raster image under its drawing arguments.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/dib_draw.h"
#include "render/paint/raster_look.h"

namespace {

constexpr int kOpaque = 255;
constexpr int kMaxColours = 256;

// The weights add up to 100, so the result stays within 0 to 255: white gives 25500 / 100 = 255
// and pure red 7650 / 100 = 76.
int GreyOf(int blue, int green, int red) { return (11 * blue + 59 * green + 30 * red) / 100; }

// The plane mask and plane colour bits applied to a colour table of
// `count` entries (blue, green, red, 0).
void ApplyPlanes(uint8_t* table, int count, const PlaneColorRecord& planes) {
  if (planes.planeMask != 0) {
    // An entry whose index has a masked bit takes the colour of the index with those bits cleared:
    // under mask 4, entry 5 copies entry 1. The source has no masked bit, so it is never rewritten
    // itself and the loop order does not matter.
    const int mask = planes.planeMask;
    for (int n = 0; n < count; ++n)
      if ((n & mask) != 0 && (n & ~mask) < count) std::memcpy(table + 4 * n, table + 4 * (n & ~mask), 3);
  }
  // Bit j recolours the entries whose highest set bit is j, so j = 2 covers entries 4 to 7 and
  // entry 0 is never touched. This runs after the mask and overrides the colours copied there.
  for (int j = 0; j < 8; ++j) {
    if (!(planes.planeColorBits & (1 << j))) continue;
    const uint32_t colour = planes.colors[j];
    for (int n = 1 << j; n < (2 << j) && n < count; ++n) {
      table[4 * n] = static_cast<uint8_t>((colour >> 16) & 0xFF);
      table[4 * n + 1] = static_cast<uint8_t>((colour >> 8) & 0xFF);
      table[4 * n + 2] = static_cast<uint8_t>(colour & 0xFF);
    }
  }
}

}  // namespace

// Alpha counts only with a non-zero opacityMode and a value from 1 to 254. Anything else is drawn
// opaque, so alpha 0 gives 255 and not an invisible image.
RasterLook RasterLookOf(uint32_t keyColour, int transparent, int opacityMode, int alpha) {
  RasterLook look;
  look.keyMode = transparent;
  look.keyColor = keyColour & 0xFFFFFF;
  const bool blended = opacityMode != 0 && alpha > 0 && alpha < kOpaque;
  look.type = blended ? kRasterTypeAlpha : 0;
  look.alpha = blended ? alpha : kOpaque;
  return look;
}

// The look is filled in before the filter is asked, so it is set even when false tells the caller
// to draw nothing.
bool RasterLookFiltered(const OrvPaint& paint, uint32_t fgColor, const PlaneColorRecord* planes, int keyMode,
                        uint32_t keyColor, int type, int alpha, RasterLook* look) {
  *look = RasterLook{fgColor, planes, keyMode, keyColor & 0xFFFFFF, type, alpha};
  // A colour with a non-zero top byte is not a plain ink: it skips the filter and stays in the
  // look unchanged.
  if ((fgColor >> 24) != 0) return true;
  uint32_t ink = fgColor & 0xFFFFFF;
  if (paint.FilterColor(ink)) return false;
  look->fgColor = ink;
  return true;
}

PackedDib* RasterPaletteImageInLook(const PackedDib* image, const RasterLook& look) {
  // The look is written into the image's own colour table for the length of the conversion. The
  // image must therefore be in writable memory, and nothing else may read its colours until the
  // table is put back.
  auto* table = const_cast<uint8_t*>(QyDibColorTable(image));
  const int count = std::min<int>(static_cast<int>(image->biClrUsed), kMaxColours);
  const std::vector<uint8_t> saved(table, table + 4 * count);
  if (look.planes != nullptr && count > 0 && (look.planes->planeMask != 0 || look.planes->planeColorBits != 0))
    ApplyPlanes(table, count, *look.planes);
  // A two-colour image draws its darker entry in the ink.
  const int darker = QyDibDarkerEntry(image);
  if (darker >= 0 && (look.fgColor >> 24) == 0 && (look.fgColor & 0xFFFFFF) != kRasterNoInk) {
    table[4 * darker] = static_cast<uint8_t>((look.fgColor >> 16) & 0xFF);
    table[4 * darker + 1] = static_cast<uint8_t>((look.fgColor >> 8) & 0xFF);
    table[4 * darker + 2] = static_cast<uint8_t>(look.fgColor & 0xFF);
  }
  // Palette images turn grey here, because RasterPixelLook is built with the bit count from before
  // the conversion and greys only 24 bits and up. They do not get the lift of 30 that 24-bit
  // images get.
  if (RasterGrey(look.fgColor))
    for (int n = 0; n < count; ++n) {
      const uint8_t g = static_cast<uint8_t>(GreyOf(table[4 * n], table[4 * n + 1], table[4 * n + 2]));
      table[4 * n] = table[4 * n + 1] = table[4 * n + 2] = g;
    }
  PackedDib* converted = QyDibTo24Bit(image, 0);
  // The table is restored even when the conversion gave null. The caller owns the returned copy.
  std::copy(saved.begin(), saved.end(), table);
  return converted;
}

PackedDib* RasterCmykImageAsRgb(const PackedDib* image) {
  if (image == nullptr || image->biBitCount != 32) return nullptr;
  // The conversion supplies a block with a 24-bit header and rows; every pixel in it is then
  // overwritten from the four source bytes.
  PackedDib* rgb = QyDibTo24Bit(image, 0);
  if (rgb == nullptr) return nullptr;
  const int width = image->biWidth, height = std::abs(image->biHeight);
  // Rows are padded to four bytes, so the two strides differ: 5 pixels take 20 bytes at 32 bits
  // and 16 at 24 bits.
  const uint32_t inStride = QyDibHeaderStride(*image), outStride = QyDibHeaderStride(*rgb);
  const uint8_t* in = QyDibBits(image);
  uint8_t* out = QyDibBits(rgb);
  for (int row = 0; row < height; ++row) {
    const uint8_t* p = in + static_cast<size_t>(inStride) * row;
    uint8_t* q = out + static_cast<size_t>(outStride) * row;
    for (int column = 0; column < width; ++column, p += 4, q += 3) {
      int red = 0, green = 0, blue = 0;
      QyCmykToRgb(p[2], p[1], p[0], p[3], &red, &green, &blue);
      q[0] = static_cast<uint8_t>(blue);
      q[1] = static_cast<uint8_t>(green);
      q[2] = static_cast<uint8_t>(red);
    }
  }
  return rgb;
}

// Without a conversion the caller's image is only borrowed. If the conversion fails, Image() is
// null and the callers draw nothing.
RasterDrawSource::RasterDrawSource(const PackedDib* image, const RasterLook& look, bool cmyk)
    : m_image(image), m_look(look) {
  if (!cmyk || image == nullptr || image->biBitCount != 32) return;
  m_rgb = RasterCmykImageAsRgb(image);
  m_image = m_rgb;
  // A converted image is drawn with a default look, so the ink, key, type and alpha passed in do
  // not apply to it.
  m_look = RasterLook{};
}

// Only the converted copy is freed. The object has to outlive the drawing, since Image() may point
// to that copy.
RasterDrawSource::~RasterDrawSource() { QyDibFree(m_rgb); }

// The alpha goes to one place only: the alpha and composed types blend whole rows with it as
// m_opacity, while the faded type mixes it into each pixel and blends at 255. With the tolerance
// flag set, the low six bits of keyMode count in tens, so 5 means 50.
RasterPixelLook::RasterPixelLook(const RasterLook& look, int bits)
    : m_grey(RasterGrey(look.fgColor) && bits >= 24),
      m_greyLift(bits == 24),
      m_fade(look.type == kRasterTypeFaded),
      m_whiteOut(look.type == kRasterTypeComposed),
      m_alphaBytes(bits == 32),
      m_tolerance((look.keyMode & kRasterKeyTolerance) ? (look.keyMode & 0x3F) * 10 : 0),
      m_fadeAlpha(std::clamp(look.alpha, 0, kOpaque)),
      m_opacity(look.type == kRasterTypeAlpha || look.type == kRasterTypeComposed ? std::clamp(look.alpha, 0, kOpaque)
                                                                                 : kOpaque),
      m_keyed(look.keyMode != 0),
      m_keyB(static_cast<uint8_t>((look.keyColor >> 16) & 0xFF)),
      m_keyG(static_cast<uint8_t>((look.keyColor >> 8) & 0xFF)),
      m_keyR(static_cast<uint8_t>(look.keyColor & 0xFF)) {}

// Returns the pixel's alpha, 0 meaning not drawn, and leaves its colour in out. The order is grey,
// fade, key, white, so each test sees the colours left by the steps before it.
int RasterPixelLook::Apply(const uint8_t* pixel, uint8_t out[3]) const {
  out[0] = pixel[0], out[1] = pixel[1], out[2] = pixel[2];
  if (m_grey) {
    const int g = GreyOf(out[0], out[1], out[2]);
    out[0] = out[1] = out[2] = static_cast<uint8_t>(m_greyLift ? std::min(g + 30, kOpaque) : g);
  }
  // Compared before the fade, because fading would move a key pixel away from its key colour. Such
  // a pixel skips the fade and still matches below; a match with tolerance sees the other pixels
  // already faded.
  const bool isKey = out[0] == m_keyB && out[1] == m_keyG && out[2] == m_keyR;
  // At v = 100 and a = 128 this is (12800 - 32640 + 65025) / 255 = 177. White stays white at any
  // alpha.
  if (m_fade && !(m_keyed && isKey)) {
    // (v x a - a x 255 + 65025) / 255: a = 255 keeps v, a = 0 gives white.
    for (int c = 0; c < 3; ++c)
      out[c] = static_cast<uint8_t>((out[c] * m_fadeAlpha - m_fadeAlpha * kOpaque + 65025) / kOpaque);
  }
  if (m_keyed && (m_tolerance > 0 ? QyKeyMatch(out, m_keyB, m_keyG, m_keyR, m_tolerance) != 0 : isKey)) return 0;
  // The lift above can make a pixel white: in a 24-bit grey image of the composed type, a grey of
  // 225 or more becomes 255 and is dropped too.
  if (m_whiteOut && out[0] == kOpaque && out[1] == kOpaque && out[2] == kOpaque) return 0;
  return m_alphaBytes ? pixel[3] : kOpaque;
}

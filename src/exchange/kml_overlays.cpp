/*
 * Builds the text of a GroundOverlay element and prepares the picture it points to.
 * KmlGroundOverlay picks the geometry from the coordinate system and hands over to
 * KmlGroundOverlayBox or KmlGroundOverlayQuad; both open with OverlayHead and write the closing
 * tag themselves. On the picture side, KmlSaveImagePng can swap a keyed 32-bit copy into the image
 * while it saves; KmlKeyedAlphaImage makes that copy and leaves the pixel work to
 * KmlKeyedAlphaDib. Text and file meet only in the href the caller passes, and no state is kept
 * between calls.
 */
#include "exchange/kml_overlays.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "crs/coord_info.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_rect.h"
#include "net/qy_xml_write.h"
#include "raster/orv_image.h"

namespace {

constexpr int kUtf8 = 65001;
// Eight decimals of a degree are about a millimetre on the ground at the equator.
constexpr int kDegreeDecimals = 8;
constexpr int kRotationDecimals = 3;

std::string Num(double value, int decimals) { return QyWideToMultiByteStr(QyFormatDouble(value, decimals), kUtf8); }
std::string Esc(const std::u16string& text) { return QyWideToMultiByteStr(QyXmlEscape(text, 1), kUtf8); }

void Line(std::string& out, int level, const std::string& text) {
  // A negative level gives no indent; cast to size_t without the max, -1 would ask for an enormous
  // run of spaces.
  out.append(static_cast<size_t>(std::max(level, 0)), ' ');
  out += text;
  out += "\r\n";
}

// The head shared by both geometries; the caller adds the geometry and the
// closing line.
std::string OverlayHead(int level, const std::u16string& name, const std::u16string& href, int alpha) {
  std::string out;
  Line(out, level + 1, "<GroundOverlay>");
  if (!name.empty()) Line(out, level + 2, "<name>" + Esc(name) + "</name>");
  char color[32];
  // KML colours read aabbggrr, so white leaves the picture's own colours alone and only the first
  // byte acts: alpha 128 gives "80ffffff". The mask keeps it to two digits.
  std::snprintf(color, sizeof color, "<color>%02xffffff</color>", static_cast<unsigned>(alpha) & 0xffu);
  Line(out, level + 2, color);
  Line(out, level + 2, "<drawOrder>1</drawOrder>");
  Line(out, level + 2, "<Icon>");
  Line(out, level + 3, "<href>" + Esc(href) + "</href>");
  Line(out, level + 2, "</Icon>");
  return out;
}

}  // namespace

std::string KmlGroundOverlayBox(double west, double south, double east, double north, int level,
                                const std::u16string& name, const std::u16string& href, int alpha, double rotation) {
  std::string out = OverlayHead(level, name, href, alpha);
  Line(out, level + 2, "<LatLonBox>");
  // The edges may come in either order; max and min sort them, so y values of 36 and 35 give north
  // 36 and south 35 whichever is passed first.
  Line(out, level + 3, "<north>" + Num(std::max(north, south), kDegreeDecimals) + "</north>");
  Line(out, level + 3, "<south>" + Num(std::min(north, south), kDegreeDecimals) + "</south>");
  Line(out, level + 3, "<east>" + Num(std::max(east, west), kDegreeDecimals) + "</east>");
  Line(out, level + 3, "<west>" + Num(std::min(east, west), kDegreeDecimals) + "</west>");
  if (rotation != 0) Line(out, level + 3, "<rotation>" + Num(rotation, kRotationDecimals) + "</rotation>");
  Line(out, level + 2, "</LatLonBox>");
  Line(out, level + 1, "</GroundOverlay>");
  return out;
}

std::string KmlGroundOverlayQuad(const _FPOINT corners[4], int level, const std::u16string& name,
                                 const std::u16string& href, int alpha) {
  std::string out = OverlayHead(level, name, href, alpha);
  Line(out, level + 2, "<gx:LatLonQuad>");
  std::string coordinates = "<coordinates>";
  // For corners (0,0), (0,1), (1,1), (1,0) this visits (0,0), (1,0), (1,1), (0,1). Index 0 comes
  // first, so the test on i puts a space between tuples and none in front.
  for (int i : {0, 3, 2, 1}) {
    if (i != 0) coordinates += ' ';
    coordinates += Num(corners[i].x, kDegreeDecimals) + "," + Num(corners[i].y, kDegreeDecimals);
  }
  Line(out, level + 3, coordinates + "</coordinates>");
  Line(out, level + 2, "</gx:LatLonQuad>");
  Line(out, level + 1, "</GroundOverlay>");
  return out;
}

std::string KmlGroundOverlay(CoordInfo& coords, int level, const std::u16string& name, const std::u16string& href,
                             int alpha, double rotation) {
  const CoordBlock& block = coords.Block();
  if (coords.IsDegrees()) {
    if (block.DegRotMode == 0) {
      QyDRect box;
      if (!coords.GetBoundingRect(&box)) return {};
      return KmlGroundOverlayBox(box.x1, box.y1, box.x2, box.y2, level, name, href, alpha, rotation);
    }
    _FPOINT corners[4];
    // These corners are already longitude and latitude, so they are copied without conversion.
    for (int i = 0; i < 4; ++i) corners[i] = _FPOINT(block.DegQP[i].x, block.DegQP[i].y);
    return KmlGroundOverlayQuad(corners, level, name, href, alpha);
  }
  _FPOINT corners[4];
  for (int i = 0; i < 4; ++i) {
    // One corner that cannot be converted drops the whole overlay, since a quad needs all four.
    if (!coords.ProjectedToLonLat(_FPOINT(block.RectQP[i].x, block.RectQP[i].y), corners[i])) return {};
  }
  return KmlGroundOverlayQuad(corners, level, name, href, alpha);
}

PackedDib* KmlKeyedAlphaImage(const OrvImage& source, uint32_t key, uint8_t alpha) {
  std::vector<uint32_t> pixels;
  if (!source.ReadAllPixels(&pixels, 1)) return nullptr;
  // Swaps the red and blue bytes, because the pixels are 0xRRGGBB: a key of 0x0000FF (red) becomes
  // 0xFF0000.
  const uint32_t keyRgb = ((key & 0xffu) << 16) | (key & 0xff00u) | ((key >> 16) & 0xffu);
  PackedDib* keyed = KmlKeyedAlphaDib(pixels, source.GetWidth(), source.GetHeight(), keyRgb, alpha);
  // A picture with alpha of its own keeps it, scaled by the given alpha.
  if (keyed && source.GetBitCount() == 32) {
    // This image holds the new picture only to reach its rows; DetachDib takes it out again before
    // the image goes out of scope.
    OrvImage scaled;
    scaled.SetDib(keyed);
    const int width = source.GetWidth(), height = source.GetHeight();
    const bool bottomUp = keyed->biHeight > 0;
    for (int row = 0; row < height; ++row) {
      uint8_t* out = scaled.GetBits() + static_cast<size_t>(bottomUp ? height - 1 - row : row) * scaled.GetRowBytes();
      for (int x = 0; x < width; ++x) {
        const uint32_t own = pixels[static_cast<size_t>(row) * width + x] >> 24;
        // A key pixel stays at 0 whatever its own alpha. With a given alpha of 255 and an own
        // alpha of 128 the result is 255 * 128 / 256 = 127.
        out[4 * x + 3] = static_cast<uint8_t>(out[4 * x + 3] * own / 256);
      }
    }
    keyed = scaled.DetachDib();
  }
  return keyed;
}

PackedDib* KmlKeyedAlphaDib(const std::vector<uint32_t>& pixels, int width, int height, uint32_t keyRgb,
                            uint8_t alpha) {
  // The loops below index the list by width and height alone, so a list of another length must be
  // turned away here.
  if (width < 1 || height < 1 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return nullptr;
  OrvImage target;
  if (!target.CreateDib(width, height, 32, 0, nullptr, 0)) return nullptr;
  const bool bottomUp = target.GetDib()->biHeight > 0;
  const size_t stride = static_cast<size_t>(target.GetRowBytes());
  uint8_t* bits = target.GetBits();
  for (int row = 0; row < height; ++row) {
    // A positive biHeight means the rows are stored from the bottom: with height 3, row 0 of the
    // list goes to stored row 2.
    uint8_t* out = bits + static_cast<size_t>(bottomUp ? height - 1 - row : row) * stride;
    const uint32_t* in = pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      // The top byte is dropped so that a pixel carrying alpha can still match the key.
      const uint32_t rgb = in[x] & 0xffffffu;
      out[4 * x + 0] = static_cast<uint8_t>(rgb);
      out[4 * x + 1] = static_cast<uint8_t>(rgb >> 8);
      out[4 * x + 2] = static_cast<uint8_t>(rgb >> 16);
      out[4 * x + 3] = rgb == (keyRgb & 0xffffffu) ? 0 : alpha;
    }
  }
  // The picture passes to the caller, who has to free it.
  return target.DetachDib();
}

int KmlSaveImagePng(OrvImage* image, const std::u16string& path, int transparent, uint32_t color) {
  if (!image || !image->GetDib()) return 0;
  PackedDib* keyed = transparent && image->GetBitCount() <= 24 ? KmlKeyedAlphaImage(*image, color, 255) : nullptr;
  // SetDib returns the picture it replaces; it is held here because it has to go back in after the
  // save.
  PackedDib* own = keyed ? image->SetDib(keyed) : nullptr;
  const int wasTransparent = image->IsTransparent();
  const uint32_t wasColor = image->GetTransparentColor();
  image->SetTransparent(transparent ? 1 : 0);
  if (transparent) image->SetTransparentColor(color);
  int code = 0;
  const int saved = image->SaveFile(path, &code, nullptr);
  image->SetTransparent(wasTransparent);
  image->SetTransparentColor(wasColor);
  // Puts the original picture back and frees the keyed copy that comes out. This runs whether or
  // not the save worked.
  if (keyed) QyDibFree(image->SetDib(own));
  return saved ? 1 : 0;
}

const char* KmlUnitsName(int code) {
  if (code == 1) return "pixels";
  if (code == 2) return "insetPixels";
  return "fraction";
}

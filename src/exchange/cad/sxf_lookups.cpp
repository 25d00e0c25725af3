// The lookups of layer building: SXF codes to colours, widths, fonts and text
// alignment; the placement transform; the special figure names that carry
// attributes; and the font aspect factor of the text-font table.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "exchange/cad/sxf_import.h"
#include "foundation/qy_codepage.h"
#include "platform/plat_default_font.h"
#include "platform/plat_gdi.h"
#include "platform/plat_logfont.h"

namespace {

constexpr double kDegree = 0.017453292519943295;

uint32_t Rgb(int red, int green, int blue) {
  return static_cast<uint32_t>(red & 0xFF) | static_cast<uint32_t>(green & 0xFF) << 8 |
         static_cast<uint32_t>(blue & 0xFF) << 16;
}

const uint32_t kPredefinedColours[16] = {
    Rgb(0, 0, 0),       Rgb(255, 0, 0),     Rgb(0, 255, 0),     Rgb(0, 0, 255),
    Rgb(255, 255, 0),   Rgb(255, 0, 255),   Rgb(0, 255, 255),   Rgb(255, 255, 255),
    Rgb(192, 0, 128),   Rgb(192, 128, 64),  Rgb(255, 128, 0),   Rgb(128, 192, 128),
    Rgb(0, 128, 255),   Rgb(128, 64, 255),  Rgb(192, 192, 192), Rgb(128, 128, 128)};
constexpr uint32_t kWhite = 0xFFFFFF;

const double kPredefinedWidths[9] = {0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4, 2.0};

// Splits at a separator, skipping empty tokens.
std::vector<std::u16string> Split(const std::u16string& text, char16_t separator) {
  std::vector<std::u16string> tokens;
  std::u16string current;
  for (char16_t c : text) {
    if (c == separator) {
      if (!current.empty()) tokens.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

double Number(const std::u16string& text) {
  std::string narrow;
  for (char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return std::strtod(narrow.c_str(), nullptr);
}

bool StartsWith(const std::u16string& text, const char16_t* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

std::u16string SxfImport::GetLayerName(int layerNumber, int* displayFlag) const {
  const auto found = layers.find(layerNumber);
  if (found == layers.end()) return {};
  if (displayFlag) *displayFlag = found->second.flag;
  std::u16string name;
  QyAnsiToCString(name, found->second.name.c_str());
  return name;
}

uint32_t SxfImport::GetColor(int code) const {
  if (code == 8) return whiteToBlack ? 0 : kWhite;
  if (code >= 1 && code <= 16) return kPredefinedColours[code - 1];
  const auto found = userColours.find(code);
  if (found == userColours.end()) return 0;
  const uint32_t colour = Rgb(found->second.red, found->second.green, found->second.blue);
  return whiteToBlack && colour == kWhite ? 0 : colour;
}

double SxfImport::GetLineWidth(int code) const {
  if (code >= 1 && code <= 9) return kPredefinedWidths[code - 1];
  const auto found = lineWidths.find(code);
  return found == lineWidths.end() ? 0.0 : found->second;
}

void SxfImport::GetFontName(std::u16string& name, int code, double* aspect) const {
  name.clear();
  const auto found = textFonts.find(code);
  if (found == textFonts.end()) return;
  QyAnsiToCString(name, found->second.faceName.c_str());
  if (aspect) *aspect = found->second.aspect;
}

int SxfImport::MapTextAlign(int basePoint) {
  static const int kAlign[9] = {8, 9, 10, 4, 5, 6, 0, 1, 2};
  return basePoint >= 1 && basePoint <= 9 ? kAlign[basePoint - 1] : basePoint;
}

void SxfImport::SetPlacementTransform(const Sfigloc_StructDF& placement) {
  transform.cos = std::cos(placement.angle * kDegree);
  transform.sin = std::sin(placement.angle * kDegree);
  transform.ratioX = placement.ratioX;
  transform.ratioY = placement.ratioY;
  transform.x = placement.x;
  transform.y = placement.y;
}

void SxfImport::SheetToPartPoint(const _FPOINT& sheet, _FPOINT& out) const {
  if (transform.ratioX == 0 || transform.ratioY == 0) {
    out.x = sheet.x;
    out.y = sheet.y;
    return;
  }
  const double dx = sheet.x - transform.x, dy = sheet.y - transform.y;
  out.x = (dx * transform.cos + dy * transform.sin) / transform.ratioX / unitFactor;
  out.y = (-dx * transform.sin + dy * transform.cos) / transform.ratioY / unitFactor;
}

void SxfImport::PaperSizeOf(const SxfFigure& sheet, double* width, double* height) {
  static const double kSides[5][2] = {{1189, 841}, {841, 594}, {594, 420}, {420, 297}, {297, 210}};
  if (sheet.paperSize >= 0 && sheet.paperSize <= 4) {
    const double longSide = kSides[sheet.paperSize][0], shortSide = kSides[sheet.paperSize][1];
    *width = sheet.orientation == 0 ? shortSide : longSide;
    *height = sheet.orientation == 0 ? longSide : shortSide;
  } else {
    *width = sheet.width;
    *height = sheet.height;
  }
}

int SxfImport::ParseDmName(const std::u16string& name, double rect[4], double* scale, std::u16string* sheetCode) {
  if (name.find(u"_DM_") == std::u16string::npos) return 0;
  size_t at = std::u16string::npos;
  for (const char16_t* mark : {u"_DM_2500_", u"_DM_1000_", u"_DM_500_"}) {
    at = name.find(mark);
    if (at != std::u16string::npos) break;
  }
  if (at == std::u16string::npos) return 0;
  const std::vector<std::u16string> tokens = Split(name.substr(at + 1), u'_');
  if (tokens.size() < 7) return 0;
  if (sheetCode) *sheetCode = tokens[6];
  if (scale) *scale = Number(tokens[1]);
  // The pairs of the name give northing before easting.
  rect[0] = Number(tokens[3]);
  rect[1] = Number(tokens[2]);
  rect[2] = Number(tokens[5]);
  rect[3] = Number(tokens[4]);
  return 1;
}

int SxfImport::ParseContourFigure(const std::u16string& figureName, std::u16string* name, double* height) {
  *name = figureName;
  *height = 0;
  if (figureName.size() > 12 && StartsWith(figureName, u"$$CONTOUR$$")) {
    const std::vector<std::u16string> tokens = Split(figureName.substr(11), u'$');
    if (!tokens.empty()) *height = Number(tokens[0]);
    if (tokens.size() >= 2) {
      *name = tokens[1];
      return 1;
    }
    return 0;
  }
  if (figureName.size() > 9 && StartsWith(figureName, u"$$ATRU$$")) {
    const std::vector<std::u16string> tokens = Split(figureName.substr(8), u'$');
    if (tokens.size() >= 4 && tokens[2] == u"等高線") {
      *name = tokens[1];
      *height = Number(tokens[3]);
      return 1;
    }
  }
  return 0;
}

int SxfImport::IsBackgroundColorFigure(const std::u16string& figureName, std::u16string* copy) {
  if (copy) *copy = figureName;
  if (figureName.size() <= 9 || !StartsWith(figureName, u"$$ATRU$$")) return 0;
  const std::vector<std::u16string> tokens = Split(figureName.substr(8), u'$');
  return tokens.size() >= 4 && tokens[1] == u"背景色" ? 1 : 0;
}

double SxfFontAspect(const std::string& faceName, double first, double second) {
  plat::LOGFONTW font;
  plat::GetDefaultGuiFont(&font);
  font.lfHeight = 150;
  std::u16string face;
  QyAnsiToCString(face, faceName.c_str());
  if (face.size() > 31) face.resize(31);
  if (!face.empty()) {
    for (size_t i = 0; i < 32; ++i) font.lfFaceName[i] = i < face.size() ? face[i] : 0;
  }
  double ascent = 0, descent = 0;
  if (HDC dc = GetDC(nullptr)) {
    if (HFONT handle = CreateFontIndirectW(&font)) {
      HGDIOBJ old = SelectObject(dc, handle);
      TEXTMETRICW metrics{};
      if (GetTextMetricsW(dc, &metrics)) {
        ascent = metrics.tmAscent;
        descent = metrics.tmDescent;
      }
      SelectObject(dc, old);
      DeleteObject(handle);
    }
    ReleaseDC(nullptr, dc);
  }
  // Without metrics the quotient of the numbers stands alone.
  if (ascent <= 0 || descent <= 0) return first / second;
  return (first / second) / (ascent / descent);
}

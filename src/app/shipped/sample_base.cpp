#include "app/shipped/sample_base.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "crs/coord_info.h"
#include "platform/plat_fs.h"
#include "raster/orv_image.h"

namespace sample_base {

namespace {

// Street centre lines: three running north, three running east.
constexpr double kStreetX[] = {-7500, -7300, -7100};
constexpr double kStreetY[] = {-33300, -33100, -32950};
constexpr double kStreetHalfWidth = 6;
constexpr double kStreetEndGap = 20;  // streets end this far inside the area
constexpr double kSiteOffset = 4;     // street-side points stand this far off the centre line
constexpr double kRiverHalfWidth = 9;
constexpr double kPictureMargin = 20;
constexpr uint8_t kJgd2011 = 2;
constexpr uint8_t kZoneIX = 9;

// DXF colour numbers of the layers.
constexpr int kColourRed = 1, kColourWhite = 7, kColourBlue = 5;
constexpr const char* kStreetLayer = "道路中心線";
constexpr const char* kLotLayer = "筆界";
constexpr const char* kRiverLayer = "河川";

struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kGround{246, 242, 228}, kLot{226, 236, 208}, kLotEdge{168, 168, 156}, kAsphalt{150, 150, 156},
    kCentreMark{244, 244, 244}, kWater{118, 168, 220};

double DistanceToSegment(const _FPOINT& p, const _FPOINT& a, const _FPOINT& b, double* along) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  if (along) *along = t * std::sqrt(length2);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double DistanceToLine(const _FPOINT& p, const std::vector<_FPOINT>& line) {
  double nearest = 1e300;
  for (size_t i = 1; i < line.size(); ++i) nearest = std::min(nearest, DistanceToSegment(p, line[i - 1], line[i], nullptr));
  return nearest;
}

Rgb PixelAt(const _FPOINT& p, const std::vector<Segment>& streets, const std::vector<std::vector<_FPOINT>>& lots,
            const std::vector<_FPOINT>& river) {
  Rgb colour = kGround;
  for (const std::vector<_FPOINT>& lot : lots) {
    // Lots are rectangles: corner 0 and corner 2 span them.
    const double x0 = std::min(lot[0].x, lot[2].x), x1 = std::max(lot[0].x, lot[2].x);
    const double y0 = std::min(lot[0].y, lot[2].y), y1 = std::max(lot[0].y, lot[2].y);
    if (p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1) continue;
    const double edge = std::min({p.x - x0, x1 - p.x, p.y - y0, y1 - p.y});
    colour = edge < 0.8 ? kLotEdge : kLot;
  }
  if (DistanceToLine(p, river) <= kRiverHalfWidth) colour = kWater;
  for (const Segment& street : streets) {
    double along = 0;
    const double distance = DistanceToSegment(p, street.from, street.to, &along);
    if (distance > kStreetHalfWidth) continue;
    colour = distance <= 0.4 && std::fmod(along, 6.0) < 3 ? kCentreMark : kAsphalt;
  }
  return colour;
}

void Group(std::ofstream& out, int code, const std::string& value) { out << code << "\n" << value << "\n"; }
void Group(std::ofstream& out, int code, double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.3f", value);
  Group(out, code, std::string(text));
}
void Group(std::ofstream& out, int code, int value) { Group(out, code, std::to_string(value)); }

// Entity handles, counted up from 0x100 (the tables take the first ones).
class Handles {
 public:
  std::string Next() {
    char text[16];
    std::snprintf(text, sizeof text, "%X", next_++);
    return text;
  }

 private:
  unsigned next_ = 0x100;
};

void EntityStart(std::ofstream& out, Handles& handles, const char* type, const char* layer, const char* subclass) {
  Group(out, 0, std::string(type));
  Group(out, 5, handles.Next());
  Group(out, 100, std::string("AcDbEntity"));
  Group(out, 8, std::string(layer));
  Group(out, 100, std::string(subclass));
}

void WritePolyline(std::ofstream& out, Handles& handles, const char* layer, const std::vector<_FPOINT>& points,
                   bool closed) {
  EntityStart(out, handles, "LWPOLYLINE", layer, "AcDbPolyline");
  Group(out, 90, static_cast<int>(points.size()));
  Group(out, 70, closed ? 1 : 0);
  for (const _FPOINT& p : points) {
    Group(out, 10, p.x);
    Group(out, 20, p.y);
  }
}

}  // namespace

std::vector<Segment> Streets() {
  std::vector<Segment> streets;
  for (double x : kStreetX) streets.push_back({{x, kSouth + kStreetEndGap}, {x, kNorth - kStreetEndGap}});
  for (double y : kStreetY) streets.push_back({{kWest + kStreetEndGap, y}, {kEast - kStreetEndGap, y}});
  return streets;
}

std::vector<std::vector<_FPOINT>> Lots() {
  // Each block between the streets, its sides kept off the streets, holds
  // two by two lots.
  std::vector<std::vector<_FPOINT>> lots;
  for (int i = 0; i + 1 < 3; ++i)
    for (int j = 0; j + 1 < 3; ++j) {
      const double x[3] = {kStreetX[i] + kStreetHalfWidth, (kStreetX[i] + kStreetX[i + 1]) / 2,
                           kStreetX[i + 1] - kStreetHalfWidth};
      const double y[3] = {kStreetY[j] + kStreetHalfWidth, (kStreetY[j] + kStreetY[j + 1]) / 2,
                           kStreetY[j + 1] - kStreetHalfWidth};
      for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
          lots.push_back({{x[a], y[b]}, {x[a], y[b + 1]}, {x[a + 1], y[b + 1]}, {x[a + 1], y[b]}});
    }
  return lots;
}

std::vector<_FPOINT> River() {
  return {{-7560, -33395}, {-7576, -33250}, {-7555, -33120}, {-7580, -32990}, {-7566, -32905}};
}

std::vector<_FPOINT> SurveySites() {
  std::vector<_FPOINT> sites;
  for (const std::vector<_FPOINT>& lot : Lots()) sites.push_back({(lot[0].x + lot[2].x) / 2, (lot[0].y + lot[2].y) / 2});
  for (double x : kStreetX)
    for (double y : {-33350.0, -33200.0, -33025.0, -32930.0}) sites.push_back({x + kSiteOffset, y});
  for (double y : {kStreetY[0], kStreetY[1]})
    for (double x : {-7550.0, -7400.0, -7200.0, -7050.0}) sites.push_back({x, y + kSiteOffset});
  return sites;
}

int WriteDrawing(const std::u16string& path) {
  std::ofstream out(plat::ToOsPath(path), std::ios::binary);
  if (!out) return 0;
  // AutoCAD 2007 form, whose texts are UTF-8; lengths in metres.
  Group(out, 0, std::string("SECTION"));
  Group(out, 2, std::string("HEADER"));
  Group(out, 9, std::string("$ACADVER"));
  Group(out, 1, std::string("AC1021"));
  Group(out, 9, std::string("$INSUNITS"));
  Group(out, 70, 6);
  Group(out, 9, std::string("$EXTMIN"));
  Group(out, 10, kWest);
  Group(out, 20, kSouth);
  Group(out, 9, std::string("$EXTMAX"));
  Group(out, 10, kEast);
  Group(out, 20, kNorth);
  Group(out, 0, std::string("ENDSEC"));

  Group(out, 0, std::string("SECTION"));
  Group(out, 2, std::string("TABLES"));
  Group(out, 0, std::string("TABLE"));
  Group(out, 2, std::string("LAYER"));
  Group(out, 5, std::string("2"));
  Group(out, 100, std::string("AcDbSymbolTable"));
  Group(out, 70, 3);
  int handle = 0x10;
  for (const auto& [name, colour] : {std::pair{kStreetLayer, kColourRed}, std::pair{kLotLayer, kColourWhite},
                                     std::pair{kRiverLayer, kColourBlue}}) {
    Group(out, 0, std::string("LAYER"));
    Group(out, 5, std::to_string(handle++));
    Group(out, 100, std::string("AcDbSymbolTableRecord"));
    Group(out, 100, std::string("AcDbLayerTableRecord"));
    Group(out, 2, std::string(name));
    Group(out, 70, 0);
    Group(out, 62, colour);
    Group(out, 6, std::string("CONTINUOUS"));
  }
  Group(out, 0, std::string("ENDTAB"));
  Group(out, 0, std::string("ENDSEC"));

  Group(out, 0, std::string("SECTION"));
  Group(out, 2, std::string("ENTITIES"));
  Handles handles;
  for (const Segment& street : Streets()) {
    EntityStart(out, handles, "LINE", kStreetLayer, "AcDbLine");
    Group(out, 10, street.from.x);
    Group(out, 20, street.from.y);
    Group(out, 30, 0.0);
    Group(out, 11, street.to.x);
    Group(out, 21, street.to.y);
    Group(out, 31, 0.0);
  }
  for (const std::vector<_FPOINT>& lot : Lots()) WritePolyline(out, handles, kLotLayer, lot, true);
  WritePolyline(out, handles, kRiverLayer, River(), false);
  Group(out, 0, std::string("ENDSEC"));
  Group(out, 0, std::string("EOF"));
  return out.good() ? 1 : 0;
}

int WriteBackground(const std::u16string& path) {
  const double west = kWest - kPictureMargin, east = kEast + kPictureMargin;
  const double south = kSouth - kPictureMargin, north = kNorth + kPictureMargin;
  const int width = static_cast<int>(east - west), height = static_cast<int>(north - south);
  OrvImage picture;
  if (!picture.CreateDib(width, height, 24, 0, nullptr, 0) || !picture.GetBits()) return 0;
  const std::vector<Segment> streets = Streets();
  const std::vector<std::vector<_FPOINT>> lots = Lots();
  const std::vector<_FPOINT> river = River();
  const bool bottomUp = picture.GetDib()->biHeight > 0;
  for (int row = 0; row < height; ++row) {
    uint8_t* line = picture.GetBits() + static_cast<size_t>(row) * picture.GetRowBytes();
    const double y = bottomUp ? south + row + 0.5 : north - row - 0.5;
    for (int column = 0; column < width; ++column) {
      const Rgb colour = PixelAt({west + column + 0.5, y}, streets, lots, river);
      line[3 * column] = colour.b;
      line[3 * column + 1] = colour.g;
      line[3 * column + 2] = colour.r;
    }
  }
  CoordBlock block = picture.GetBlock();
  block.Type = kCoordPlane;
  block.JGD = kJgd2011;
  block.RectKei = kZoneIX;
  block.RectQP[0] = _FPOINT(west, south);
  block.RectQP[1] = _FPOINT(west, north);
  block.RectQP[2] = _FPOINT(east, north);
  block.RectQP[3] = _FPOINT(east, south);
  picture.SetBlock(block);
  picture.SetGeoTiffOption(1);
  int code = 0;
  return picture.SaveFile(path, &code, nullptr) ? 1 : 0;
}

// The photo's scene, in fractions of its width (x) and height (y, down):
// sky above the horizon, a wall of houses, the road narrowing to a vanishing
// point with its centre line, and a lamp post on the right.
namespace {
constexpr double kHorizon = 0.42, kVanishX = 0.46, kWallTop = 0.24;
constexpr double kPostLeft = 0.74, kPostRight = 0.76, kPostTop = 0.12, kPostFoot = 0.86;

Rgb PhotoPixel(double x, double y) {
  auto mix = [](Rgb a, Rgb b, double t) {
    auto one = [t](uint8_t p, uint8_t q) { return static_cast<uint8_t>(p + (q - p) * std::clamp(t, 0.0, 1.0)); };
    return Rgb{one(a.r, b.r), one(a.g, b.g), one(a.b, b.b)};
  };
  if (x >= kPostLeft && x <= kPostRight && y >= kPostTop && y <= kPostFoot) return {70, 74, 80};
  if (y >= kPostTop - 0.02 && y < kPostTop && x >= kPostLeft - 0.05 && x <= kPostRight) return {250, 238, 180};
  if (y < kHorizon) {
    // Houses stand along the road on the left, each in its own shade.
    if (y > kWallTop && x < kVanishX - 0.04) {
      const int house = static_cast<int>(x * 9);
      const uint8_t shade = static_cast<uint8_t>(170 + 18 * (house % 3));
      const bool window = std::fmod(x * 9, 1.0) > 0.3 && std::fmod(x * 9, 1.0) < 0.6 && y > 0.29 && y < 0.35;
      return window ? Rgb{90, 120, 150} : Rgb{shade, static_cast<uint8_t>(shade - 20), static_cast<uint8_t>(shade - 45)};
    }
    return mix({96, 150, 222}, {206, 226, 246}, y / kHorizon);
  }
  // Below the horizon: the road between two edges from the vanishing point.
  const double depth = (y - kHorizon) / (1 - kHorizon);
  const double half = 0.02 + 0.48 * depth;
  const double offset = x - kVanishX;
  if (std::abs(offset) > half) return mix({120, 150, 96}, {84, 118, 64}, depth);
  if (std::abs(offset) < 0.004 + 0.01 * depth && std::fmod(depth * 12, 1.0) < 0.5) return {240, 240, 236};
  return mix({128, 128, 134}, {92, 92, 98}, depth);
}
}  // namespace

int WriteSitePhoto(const std::u16string& path) {
  OrvImage photo;
  if (!photo.CreateDib(kPhotoWidth, kPhotoHeight, 24, 0, nullptr, 0) || !photo.GetBits()) return 0;
  const bool bottomUp = photo.GetDib()->biHeight > 0;
  for (int row = 0; row < kPhotoHeight; ++row) {
    uint8_t* line = photo.GetBits() + static_cast<size_t>(row) * photo.GetRowBytes();
    const int y = bottomUp ? kPhotoHeight - 1 - row : row;
    for (int column = 0; column < kPhotoWidth; ++column) {
      const Rgb colour = PhotoPixel((column + 0.5) / kPhotoWidth, (y + 0.5) / kPhotoHeight);
      line[3 * column] = colour.b;
      line[3 * column + 1] = colour.g;
      line[3 * column + 2] = colour.r;
    }
  }
  int code = 0;
  return photo.SaveFile(path, &code, nullptr) ? 1 : 0;
}

}  // namespace sample_base

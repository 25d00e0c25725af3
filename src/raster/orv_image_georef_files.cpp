// World files (with the .prj beside the image) and MapInfo .tab files
// beside an image.
#include "raster/orv_image_georef_files.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "crs/coord_info.h"
#include "crs/epsg_crs_info.h"
#include "crs/mercator_converter.h"
#include "crs/plane_converter.h"
#include "crs/shp_prj.h"
#include "crs/utm_converter.h"
#include "crs/web_mercator.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "foundation/qy_text_search.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct WorldFileNames {
  const char16_t* imageExt;
  // Rows with fewer than three extensions leave null pointers at the end, which the loops over
  // this array have to test for.
  const char16_t* worldExts[3];
};

// Image extensions and their world-file extensions, in the order tried.
constexpr WorldFileNames kWorldFiles[] = {
    {u".tif", {u".tfw", u".tifw"}},   {u".tiff", {u".tfw", u".tifw"}}, {u".jpg", {u".jpw", u".jpgw", u".jgw"}},
    {u".jpeg", {u".jpw", u".jpgw", u".jgw"}}, {u".png", {u".pgw", u".pngw"}}, {u".ecw", {u".eww", u".ecww"}},
    {u".jp2", {u".jw2", u".jp2w"}},   {u".j2k", {u".jwk", u".j2kw"}},  {u".sid", {u".sdw", u".sidw"}},
    {u".bmp", {u".bpw", u".bmpw"}},   {u".bil", {u".blw", u".bilw"}},  {u".pdf", {u".pfw", u".pdfw"}},
    {u".webp", {u".webpw"}},
};

bool IsWorldFileExt(const std::u16string& ext) {
  for (const auto& entry : kWorldFiles) {
    for (const char16_t* world : entry.worldExts) {
      if (world && plat::EqualIgnoreCase(ext, world)) return true;
    }
  }
  return false;
}

// The number at the start of the text (blanks passed over), 0 when none.
double DecimalValue(const std::string& text) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  // from_chars takes a minus sign but no plus, so a plus is passed over first. It ignores the
  // locale, reads "1.5abc" as 1.5 and leaves the 0 when there is no number.
  if (*p == '+') ++p;
  double value = 0;
  std::from_chars(p, text.c_str() + text.size(), value);
  return value;
}

std::ifstream OpenText(const std::u16string& path) { return std::ifstream(plat::ToUtf8(path), std::ios::binary); }

void StripLineEnd(std::string* line) {
  while (!line->empty() && (line->back() == '\r' || line->back() == '\n')) line->pop_back();
}

std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::string current;
  for (char c : line) {
    // strchr also finds the terminating zero of its own list, so a zero byte in the line needs the
    // second test to count as text.
    if (std::strchr(" ()\t,\r\n", c) && c != '\0') {
      if (!current.empty()) tokens.push_back(current), current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

// The width and height of the picture, else of the stored header.
bool PictureSize(const OrvImage& image, int* width, int* height) {
  // A header may give a negative height for rows stored from the top, hence the absolute value
  // below. Without a header the caller's variables keep what they held.
  BITMAPINFOHEADER header;
  if (!image.GetHeader(&header)) return false;
  *width = header.biWidth;
  *height = std::abs(header.biHeight);
  return *width > 0 && *height > 0;
}

// The system the .prj beside an image names, read into a copy of its
// block.
struct SideSystem {
  bool applied = false;       // the .prj named a system the block holds
  int mercatorKind = 0;       // 1 Web Mercator metres, 2 World Mercator metres
  double primeMeridian = 0;   // degrees east of Greenwich of a geographic system's longitudes
  std::unique_ptr<ShpPrj> prj;  // kept for its converter
};

// False when the .prj names a system the block cannot hold (its
// coordinates would be placed on a guess); a missing or unrecognisable
// .prj leaves the block to the world file's values.
bool ReadSidePrj(const QySplitPath& parts, CoordBlock& block, SideSystem* side) {
  const std::u16string path = parts.Drive() + parts.Folder() + parts.Name() + u".prj";
  if (!plat::PathExists(path) || plat::IsDirectory(path)) return true;
  side->prj = std::make_unique<ShpPrj>();
  ShpPrj& prj = *side->prj;
  prj.AcceptPrimeMeridian = true;
  CoordInfo info;
  // The .prj is read into a separate CoordInfo, so the caller's block changes only when the
  // reading succeeds.
  info.SetBlock(block);
  const int result = prj.ReadPrjFile(path, &info);
  // A Mercator system in metres leaves the block alone: ReadWorldFile converts the edges to
  // degrees and sets the block's fields itself.
  if (prj.MercatorKind) {
    side->applied = true;
    side->mercatorKind = prj.MercatorKind;
    return true;
  }
  if (result > 0) {
    block = info.GetBlock();
    side->applied = true;
    // Only a geographic system hands its meridian on, because ReadWorldFile adds it directly to
    // longitudes.
    side->primeMeridian = prj.Geographic ? prj.PrimeMeridian : 0;
    return true;
  }
  // Reached when nothing was applied. A file that names some system, or was found unplaceable,
  // stops the placement; one without a recognisable name counts as no .prj.
  return prj.Unplaceable == 0 && prj.SystemName.empty();
}

}  // namespace

// Passes over a single blank line. After two in a row it still returns 1 with an empty line, which
// ReadWorldFile takes as the number 0; 0 is returned only when the stream has no further line.
// Longer lines are cut to the capacity.
int ReadNonEmptyLine(std::istream& in, std::string* line, size_t capacity) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!std::getline(in, *line)) return 0;
    StripLineEnd(line);
    if (line->size() > capacity) line->resize(capacity);
    if (!line->empty()) return 1;
  }
  return 1;
}

double RoundToDecimals(double x, int n) {
  const double magnitude = std::fabs(x);
  // Very large and very small values come back unchanged: the first have no decimals worth
  // rounding, the second would turn into 0. Zero itself goes through the text.
  if (n < 0 || magnitude > 1e15 || (magnitude > 1e-100 && magnitude < 1e-10)) return x;
  char text[64];
  // Printing and reading back use the same locale, so the decimal sign agrees. With n = 2, 12.346
  // becomes 12.35.
  std::snprintf(text, sizeof text, "%.*f", n, x);
  return std::strtod(text, nullptr);
}

// A guess from the values alone: plane metres close to the origin pass as well, so ReadWorldFile
// asks only when no system is known. Setting CoordChangeFromXY to 0 turns the guess off.
int IsLonLatRect(double left, double bottom, double right, double top) {
  return left >= -180.1 && right <= 180.1 && bottom > -90 && top < 90 &&
         QyGetProfileInt(u"SystemEnvMgr", u"CoordChangeFromXY", 1) != 0;
}

// A world-file extension comes back as it is. An image extension gives a list in which each entry
// ends with a bar, as in ".jpw|.jpgw|.jgw|"; ReadWorldFile's splitting needs the last bar too. An
// unknown extension gives an empty text.
std::u16string WorldFileExtensionsFor(const std::u16string& ext, bool* isWorldFile) {
  *isWorldFile = IsWorldFileExt(ext);
  if (*isWorldFile) return ext;
  std::u16string list;
  for (const auto& entry : kWorldFiles) {
    if (!plat::EqualIgnoreCase(ext, entry.imageExt)) continue;
    for (const char16_t* world : entry.worldExts) {
      if (world) list += std::u16string(world) + u"|";
    }
  }
  return list;
}

// Finds six terms in a world file, settles the coordinate system, turns the terms into corners and
// stores the block. The picture's size has to be known already, from the picture or the stored
// header, since the file gives only pixel size and origin.
int OrvImage::ReadWorldFile(const std::u16string& path, OrvImage* image, int epsg) {
  int width = 0, height = 0;
  if (path.empty() || image == nullptr || !PictureSize(*image, &width, &height)) return 0;
  const QySplitPath parts(path);
  bool isWorldFile = false;
  const std::u16string list = WorldFileExtensionsFor(parts.Ext(), &isWorldFile);
  std::vector<std::u16string> candidates;
  if (isWorldFile) {
    candidates.push_back(path);
  } else {
    for (size_t start = 0, bar; (bar = list.find(u'|', start)) != std::u16string::npos; start = bar + 1) {
      candidates.push_back(parts.Drive() + parts.Folder() + parts.Name() + list.substr(start, bar - start));
    }
    // GDAL names the world file of any picture .wld: tried last.
    if (!candidates.empty()) candidates.push_back(parts.Drive() + parts.Folder() + parts.Name() + u".wld");
  }
  if (candidates.empty()) return 0;
  double terms[6] = {};
  bool found = false;
  // The second round tries the same names with an x appended, such as .tfwx, after all the plain
  // names have failed.
  for (int round = 0; round < 2 && !found; ++round) {
    for (const std::u16string& candidate : candidates) {
      std::ifstream in = OpenText(round == 0 ? candidate : candidate + u"x");
      if (!in) continue;
      int read = 0;
      std::string line;
      while (read < 6 && ReadNonEmptyLine(in, &line)) terms[read++] = DecimalValue(line);
      // A file with fewer than six lines is passed over; what it left in terms is overwritten by
      // the next complete one.
      if (read == 6) {
        found = true;
        break;
      }
    }
  }
  if (!found) return 0;
  // The file's order is A, D, B, E, C, F: D, the second line, belongs to the y equation and B, the
  // third, to the x equation.
  const double a = terms[0], d = terms[1], b = terms[2], e = terms[3], c = terms[4], f = terms[5];
  // C and F locate the centre of the upper left pixel, so the edges lie half a pixel further out.
  // With a = 2, e = -2, c = 1001, f = 1999 and 100 by 50 pixels, left is 1000, top 2000, right
  // 1200 and bottom 1900.
  double left = c - std::fabs(a) / 2 - b / 2;
  double top = f + std::fabs(e) / 2 + d / 2;
  double right = left + width * a + height * b;
  double bottom = top + height * e + width * d;
  // In radians from 0 to 2 pi. It is handed to the image only when the corners are stored as an
  // upright box; free corners carry the turn themselves.
  double angle = std::atan2(b, a);
  if (angle < 0) angle += 2 * kPi;

  // The system: the caller's EPSG code, else the .prj of the same name,
  // else the setting "WorldFileEPSG"; none of them: the values decide.
  CoordBlock block = image->GetBlock();
  SideSystem side;
  // With a code from the caller the .prj is not read at all. The image has not been touched yet,
  // so this return leaves it as it was.
  if (epsg < 1 && !ReadSidePrj(parts, block, &side)) return 0;
  const int code = epsg >= 1 ? epsg : side.applied ? 0 : QyGetProfileInt(u"SystemEnvMgr", u"WorldFileEPSG", 0);
  bool applied = side.applied;
  int mercatorKind = side.mercatorKind;
  if (code > 0) {
    EpsgCrsInfo crs(code);
    // An invalid code changes nothing, and the system is then guessed from the values.
    if (crs.GetValid() > 0) {
      crs.ToCoordBlock(block);
      applied = true;
      mercatorKind = crs.IsWebMercator ? 1 : 0;
    }
  }
  const bool rotated = b != 0 || d != 0;
  if (mercatorKind == 1) {
    // Web Mercator metres become longitudes and latitudes on WGS 84, shown
    // in Web Mercator.
    left = WebMercatorMetresToLongitude(left), right = WebMercatorMetresToLongitude(right);
    top = WebMercatorMetresToLatitude(top), bottom = WebMercatorMetresToLatitude(bottom);
  } else if (mercatorKind == 2) {
    // World Mercator metres (the WGS 84 ellipsoid).
    const MercatorConverter world;
    _FPOINT upperLeft, lowerRight;
    // On a Mercator map x depends only on longitude and y only on latitude, so two opposite
    // corners are enough for the whole box.
    world.Inverse(_FPOINT(left, top), upperLeft);
    world.Inverse(_FPOINT(right, bottom), lowerRight);
    left = upperLeft.x, top = upperLeft.y, right = lowerRight.x, bottom = lowerRight.y;
  }
  const bool mercatorMetres = mercatorKind != 0;
  // The edges are degrees by now, whatever type the block held before, so its type and datum have
  // to be set to match before the corners are chosen.
  if (mercatorMetres) {
    block.Type = kCoordDegrees;
    block.JGD = 1;
    block.Projection = 1;
    block.Wgs84 = 1;
  }
  // A known system decides by the block's type; otherwise the range does: edges near 139.7 and
  // 35.6 count as degrees, edges near -8000 and -35000 as plane metres.
  const bool degrees = applied ? block.Type == kCoordDegrees : IsLonLatRect(left, bottom, right, top) != 0;
  block.Type = degrees ? kCoordDegrees : kCoordPlane;
  CoordPoint* corners = degrees ? block.DegQP : block.RectQP;
  // Ten decimals of a degree are about a hundredth of a millimetre on the ground, so the rounding
  // removes only calculation noise.
  const int decimals = degrees ? 10 : 8;
  if (rotated && !mercatorMetres) {
    corners[0] = _FPOINT(c + height * b, f + height * e);
    corners[1] = _FPOINT(c, f);
    corners[2] = _FPOINT(c + width * a, f + width * d);
    corners[3] = _FPOINT(c + width * a + height * b, f + width * d + height * e);
    block.Rotated = 1;
  } else {
    // Two corners are rounded and the other two copied from them, which keeps the sides exactly
    // parallel to the axes.
    corners[0] = _FPOINT(RoundToDecimals(left, decimals), RoundToDecimals(bottom, decimals));
    corners[2] = _FPOINT(RoundToDecimals(right, decimals), RoundToDecimals(top, decimals));
    corners[1] = _FPOINT(corners[0].x, corners[2].y);
    corners[3] = _FPOINT(corners[2].x, corners[0].y);
    block.Rotated = 0;
    image->SetRotation(angle);
  }
  // The meridian is given in degrees east of Greenwich, so it is added: longitude 1 counted from a
  // meridian at 2.5 becomes 3.5.
  if (degrees && side.primeMeridian != 0) {
    // Longitudes counted from another prime meridian, made Greenwich's.
    for (CoordPoint& corner : block.DegQP) corner.x += side.primeMeridian;
  }
  if (!degrees && side.prj && side.prj->GetConverterKind() > 0) {
    // A transverse Mercator of its own offsets: the four corners become
    // longitudes and latitudes (moved onto GRS 80 when the text gives the
    // shift and the setting asks for it), as a free quadrilateral.
    const int mode = QyGetProfileInt(u"SystemEnvMgr", u"TMtoDegMode", 1);
    // Reads the plane corners stored above and writes the degree corners, so no input is
    // overwritten during the loop.
    for (int i = 0; i < 4; ++i) {
      _FPOINT lonLat;
      side.prj->ToLonLat(block.RectQP[i].x, block.RectQP[i].y, &lonLat, mode);
      block.DegQP[i] = _FPOINT(lonLat.x, lonLat.y);
    }
    block.Type = kCoordDegrees;
    // The sides of a plane rectangle do not in general follow meridians and parallels, so the four
    // converted corners have to be kept as free ones.
    block.Rotated = 1;
    block.Projection = 0;
    if (side.prj->ToWgs84.size() >= 3 && (mode & 1) && block.JGD == 0) block.JGD = 1;
  }
  image->SetBlock(block);
  // IsUtm is asked of the image, so the block has to be stored first.
  if (image->IsUtm()) {
    CoordBlock& placed = image->Block();
    double highest = 0;
    for (const CoordPoint& corner : placed.RectQP) highest = std::max(highest, corner.y);
    // UTM adds 10000000 to northings south of the equator, while northern ones reach only about
    // 9330000 at 84 degrees. A picture with a corner at 9800000 is therefore southern, and that
    // corner becomes -200000; all four move together, so the height stays the same.
    if (highest >= 9500000) {
      for (CoordPoint& corner : placed.RectQP) corner.y -= 10000000;
      // The corners were changed in place through the reference, without SetBlock, so the derived
      // values have to be brought up to date here.
      image->Recompute();
    }
  }
  image->InvalidateExtentCache();
  return 1;
}

// A null path stands for the image's own path name.
int OrvImage::ReadWorldFileFor(const std::u16string* path, int epsg) {
  return ReadWorldFile(path ? *path : GetPathName(), this, epsg);
}

// Only fileName may be null; the block and both lists are written without a test, and may be
// partly filled when 0 is returned.
int OrvImage::ReadMapInfoTab(const std::u16string& imagePath, std::u16string* fileName, CoordBlock* block,
                             std::vector<_FPOINT>* mapPoints, std::vector<_FPOINT>* pixelPoints) {
  if (imagePath.empty()) return 0;
  const QySplitPath parts(imagePath);
  std::ifstream in = OpenText(parts.Drive() + parts.Folder() + parts.Name() + u".tab");
  if (!in) return 0;
  int pointLines = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > 1000) line.resize(1000);
    const std::vector<std::string> tokens = Tokens(line);
    if (tokens.empty()) continue;
    // The counter is 0 before the Type line, 1 to 4 on the four lines after it and 5 from then on.
    // A line with too few numbers is counted but adds no point.
    if (pointLines >= 1 && pointLines <= 4) {
      if (tokens.size() >= 4) {
        mapPoints->push_back(_FPOINT(DecimalValue(tokens[0]), DecimalValue(tokens[1])));
        pixelPoints->push_back(_FPOINT(DecimalValue(tokens[2]), DecimalValue(tokens[3])));
      }
      ++pointLines;
    } else if (QyEqualsAsciiNoCase(tokens[0], "File")) {
      if (tokens.size() > 1 && fileName) *fileName = plat::FromUtf8(tokens[1]);
    } else if (tokens[0] == "Type") {
      pointLines = 1;
    } else if (tokens[0] == "CoordSys") {
      if (tokens.size() < 3 || tokens[1] != "Earth" || tokens[2] != "Projection") continue;
      if (tokens.size() > 4) {
        // Brackets and commas are already gone: "CoordSys Earth Projection 8, 104, "m", 141, 0"
        // gives 8 as token 3, 104 as token 4, the origin's longitude 141 as token 6 and its
        // latitude 0 as token 7.
        const int projection = static_cast<int>(DecimalValue(tokens[3]));
        const int datum = static_cast<int>(DecimalValue(tokens[4]));
        if (projection == 1 || projection == 8) {
          block->Type = projection == 1 ? kCoordDegrees : kCoordPlane;
          block->JGD = datum == 152 || datum == 104 || datum == 33 ? 1 : 0;
        }
        if (projection == 8 && tokens.size() > 7) {
          const double longitude = DecimalValue(tokens[6]), latitude = DecimalValue(tokens[7]);
          // A transverse Mercator with its origin on the equator is taken as UTM, and longitude
          // 141 lies in zone 54. Any other origin is looked up as a plane zone.
          if (std::fabs(latitude) < 0.1) {
            block->UtmZone = UtmZoneOfLongitude(longitude);
            block->RectKei = 0;
          } else {
            block->RectKei = PlaneZoneForPoint(_FPOINT(longitude, latitude), nullptr, 0);
          }
        }
      }
      // The only successful end: a CoordSys line that comes before the points fills the block, but
      // reading goes on.
      if (pointLines > 4) return 1;
    }
  }
  return 0;
}

int OrvImage::ApplyMapInfoTab(const std::u16string& path, std::u16string* fileName, OrvImage* image) {
  if (image == nullptr) return 0;
  CoordBlock block = image->GetBlock();
  std::vector<_FPOINT> mapPoints, pixelPoints;
  if (!ReadMapInfoTab(path, fileName, &block, &mapPoints, &pixelPoints)) return 0;
  int width = 0, height = 0;
  PictureSize(*image, &width, &height);
  // Exact comparison with the picture's corners, in the order upper left, upper right, lower
  // right, lower left. Only this order lets the map points be used directly as corners.
  const bool onCorners = pixelPoints.size() == 4 && pixelPoints[0].x == 0 && pixelPoints[0].y == 0 &&
                         pixelPoints[1].x == width && pixelPoints[1].y == 0 && pixelPoints[2].x == width &&
                         pixelPoints[2].y == height && pixelPoints[3].x == 0 && pixelPoints[3].y == height;
  if (onCorners) {
    CoordPoint* corners = block.Type == kCoordDegrees ? block.DegQP : block.RectQP;
    // The block starts at the lower left, the .tab at the upper left, so its last point comes
    // first.
    corners[0] = mapPoints[3];
    corners[1] = mapPoints[0];
    corners[2] = mapPoints[1];
    corners[3] = mapPoints[2];
    image->SetBlock(block);
    image->InvalidateExtentCache();
    return 1;
  }
  // Points that are not on the corners become control points; the second goes to slot 3, the third
  // to slot 2 and the fourth to slot 1.
  static constexpr int kSlots[4] = {0, 3, 2, 1};
  for (size_t i = 0; i < mapPoints.size(); ++i) {
    OrvControlPoint point{};
    point.used = 1;
    // The map values are in the system the .tab names, so its type is kept with each point.
    point.coordType = block.Type;
    point.pixel[0] = pixelPoints[i].x, point.pixel[1] = pixelPoints[i].y;
    point.map[0] = mapPoints[i].x, point.map[1] = mapPoints[i].y;
    if (i < 4) image->SetControlPoint(kSlots[i], point);
    else image->AddControlPoint(point);
  }
  // The corners in this block are still the image's earlier ones; only type, datum and zone can
  // have come from the .tab.
  image->SetBlock(block);
  image->InvalidateExtentCache();
  return 1;
}

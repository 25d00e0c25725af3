/*
 * Reads the size, bands, placement and coordinate system of a raster through GDAL's JSON
 * description, and turns them into info records, bitmap headers and coordinate blocks. Describe
 * obtains the text, parses it with the small reader below and reduces it to a RasterDescription,
 * from which EcwReadInfo and MrSidReadInfo fill their results. The two coordinate block functions
 * are the second step: they take an info record or an extent and need no file. Read failures are
 * reported as 0 with the outputs left unwritten.
 */
#include "raster/gdal_raster_info.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "crs/coord_info.h"
#include "crs/epsg_crs_info.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "raster/qy_gdal.h"

namespace {

// ---- The description as a tree ---------------------------------------------

struct JsonMember;

// One struct serves all kinds, and only the fields of its kind are filled. A bool is kept in
// number as 1 or 0.
struct JsonValue {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;

  const JsonValue* Get(std::string_view key) const;
  // A missing element reads as 0, as does one that is not a number, so callers test the item count
  // where the difference matters.
  double At(size_t i) const { return i < items.size() ? items[i].number : 0; }
};

// (Not a std::pair: a pair holding the type it is a member of is not whole
// where clang checks its constructors.)
struct JsonMember {
  std::string name;
  JsonValue value;
};

const JsonValue* JsonValue::Get(std::string_view key) const {
  // If a name occurs twice, the first one counts.
  for (const JsonMember& member : members)
    if (member.name == key) return &member.value;
  return nullptr;
}

// A recursive descent parser over a view, so the text must outlive the reader. After a failure the
// output may be partly filled and should not be used.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}
  // Only white space may follow the value; other trailing text makes the whole read fail.
  bool Read(JsonValue* out) { return Value(out, 0) && (Skip(), at_ == text_.size()); }

 private:
  // Each nested array or object is one more recursive call, so this bounds the stack used by
  // deeply nested input.
  static constexpr int kDeepest = 64;
  void Skip() {
    while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_])) ++at_;
  }
  bool Take(char c) {
    // White space is consumed even when the character does not match; the character itself only
    // when it does.
    Skip();
    if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
    return false;
  }
  bool String(std::string* out) {
    if (!Take('"')) return false;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      if (c == '\\' && at_ < text_.size()) {
        const char e = text_[at_++];
        // A quote, backslash or slash after the backslash falls through to the end and stands for
        // itself.
        c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e == 'b' ? '\b' : e == 'f' ? '\f' : e;
        if (e == 'u') {  // the description's texts are ASCII; others stand as '?'
          at_ = std::min(text_.size(), at_ + 4);
          c = '?';
        }
      }
      out->push_back(c);
    }
    // Fails if the loop ran out of text before a closing quote.
    return Take('"');
  }
  bool Value(JsonValue* out, int depth) {
    if (depth > kDeepest) return false;
    Skip();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') {
      ++at_;
      out->kind = JsonValue::kObject;
      if (Take('}')) return true;
      do {
        std::string name;
        JsonValue value;
        if (!String(&name) || !Take(':') || !Value(&value, depth + 1)) return false;
        out->members.push_back({std::move(name), std::move(value)});
      } while (Take(','));
      return Take('}');
    }
    if (c == '[') {
      ++at_;
      out->kind = JsonValue::kArray;
      if (Take(']')) return true;
      do {
        // The element is parsed in place. The reference to it stays valid because the nested call
        // grows only the element's own vectors.
        out->items.emplace_back();
        if (!Value(&out->items.back(), depth + 1)) return false;
      } while (Take(','));
      return Take(']');
    }
    if (c == '"') {
      out->kind = JsonValue::kString;
      return String(&out->text);
    }
    for (const char* word : {"true", "false", "null"}) {
      if (text_.substr(at_, std::strlen(word)) == word) {
        at_ += std::strlen(word);
        out->kind = *word == 'n' ? JsonValue::kNull : JsonValue::kBool;
        out->number = *word == 't';
        return true;
      }
    }
    // strtod needs a terminated string and the view has none, so a piece of at most 64 characters
    // is copied; the end pointer then tells how far to advance.
    const std::string number(text_.substr(at_, std::min<size_t>(64, text_.size() - at_)));
    char* end = nullptr;
    out->number = std::strtod(number.c_str(), &end);
    if (end == number.c_str()) return false;
    out->kind = JsonValue::kNumber;
    at_ += static_cast<size_t>(end - number.c_str());
    return true;
  }
  std::string_view text_;
  size_t at_ = 0;
};

// ---- What the description says ---------------------------------------------

struct RasterDescription {
  uint32_t width = 0, height = 0;
  int bands = 0;
  // Without a geoTransform this stands: origin 0 and one unit per pixel. The placed flag tells it
  // from a transform that was read.
  double transform[6] = {0, 1, 0, 0, 0, 1};
  bool placed = false;
  std::string wkt;
  std::string compressionRate;  // the ECW driver's target ratio, when given
  uint64_t fileBytes = 0;
};

bool Describe(const std::u16string& path, RasterDescription* out) {
  QyGDAL gdal;
  std::string json;
  if (!gdal.Locate() || !gdal.DescribeRaster(path, &json)) return false;
  JsonValue root;
  if (!JsonReader(json).Read(&root) || root.kind != JsonValue::kObject) return false;
  const JsonValue* size = root.Get("size");
  // The upper bound keeps both sizes within the signed fields of the bitmap header that HeaderOf
  // fills.
  if (!size || size->items.size() < 2 || size->At(0) < 1 || size->At(1) < 1 || size->At(0) > 0x7FFFFFFF ||
      size->At(1) > 0x7FFFFFFF)
    return false;
  out->width = static_cast<uint32_t>(size->At(0));
  out->height = static_cast<uint32_t>(size->At(1));
  if (const JsonValue* bands = root.Get("bands")) out->bands = static_cast<int>(bands->items.size());
  if (const JsonValue* transform = root.Get("geoTransform"); transform && transform->items.size() == 6) {
    for (int i = 0; i < 6; ++i) out->transform[i] = transform->At(static_cast<size_t>(i));
    out->placed = true;
  }
  if (const JsonValue* system = root.Get("coordinateSystem"))
    if (const JsonValue* wkt = system->Get("wkt")) out->wkt = wkt->text;
  if (const JsonValue* metadata = root.Get("metadata"))
    if (const JsonValue* structure = metadata->Get("IMAGE_STRUCTURE"))
      if (const JsonValue* rate = structure->Get("COMPRESSION_RATE_TARGET")) out->compressionRate = rate->text;
  std::error_code error;
  out->fileBytes = std::filesystem::file_size(plat::ToUtf8(path), error);
  // A failed size query does not return 0 by itself; here 0 means unknown and keeps the ratio from
  // being computed.
  if (error) out->fileBytes = 0;
  return true;
}

// The EPSG code of the system's own identifier (the last one of the text).
int EpsgOfWkt(const std::string& wkt) {
  const size_t at = wkt.rfind("ID[\"EPSG\",");
  if (at == std::string::npos) return 0;
  // The offset 10 is the length of the searched text, so atoi starts at the digits and stops at
  // the bracket: ID["EPSG",6677] gives 6677.
  return std::atoi(wkt.c_str() + at + 10);
}

void PutText(char (&field)[16], const std::string& text) {
  std::memset(field, 0, sizeof field);
  // At most 15 characters are copied, so the zero fill leaves a terminator.
  std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
}

BITMAPINFOHEADER HeaderOf(const RasterDescription& d) {
  BITMAPINFOHEADER header{};
  header.biSize = kDibHeaderSize;
  header.biWidth = static_cast<int32_t>(d.width);
  header.biHeight = static_cast<int32_t>(d.height);
  header.biPlanes = 1;
  // One band gives 8 bits; any other number, even 0, gives 24.
  header.biBitCount = d.bands == 1 ? 8 : 24;
  return header;
}

}  // namespace

int EcwReadInfo(const std::u16string& path, EcwInfoRecord* info, BITMAPINFOHEADER* header) {
  RasterDescription d;
  if (!info || !Describe(path, &d)) return 0;
  *info = EcwInfoRecord{};
  info->Width = d.width;
  info->Height = d.height;
  info->Bands = d.bands;
  // The driver's target ratio; else the ratio of the samples to the file.
  const uint64_t raw = uint64_t{d.width} * d.height * static_cast<uint64_t>(std::max(d.bands, 1));
  // Adding half the file size rounds to the nearest whole ratio. 10000 x 10000 pixels in 3 bands
  // are 300,000,000 bytes; a file of 19,000,000 gives 16. The result is at least 1.
  info->CompressionRatio = !d.compressionRate.empty() ? std::atoi(d.compressionRate.c_str())
                           : d.fileBytes > 0 ? static_cast<int32_t>(std::max<uint64_t>(1, (raw + d.fileBytes / 2) / d.fileBytes))
                                             : 1;
  // Both spellings of a geographic system's keyword are tested at the very start of the text.
  // Everything else, including an empty text, counts as metres.
  const bool geographic = d.wkt.rfind("GEOGCRS", 0) == 0 || d.wkt.rfind("GEOGCS", 0) == 0;
  info->CellUnits = geographic ? kEcwCellDegrees : kEcwCellMetres;
  info->CellSizeX = d.transform[1];
  info->CellSizeY = d.transform[5];
  info->OriginX = d.transform[0];
  info->OriginY = d.transform[3];
  const int code = EpsgOfWkt(d.wkt);
  if (!d.placed || d.wkt.empty()) {
    PutText(info->Datum, "RAW");
    PutText(info->Projection, "RAW");
  } else {
    // The datum names the system by its code; the projection is the code
    // of a projected system, as the encoder writes it.
    PutText(info->Datum, code ? "EPSG:" + std::to_string(code) : "RAW");
    PutText(info->Projection, geographic ? std::string("GEODETIC") : code ? std::to_string(code) : std::string("RAW"));
  }
  if (header) *header = HeaderOf(d);
  return 1;
}

int MrSidReadInfo(const std::u16string& path, BITMAPINFOHEADER* header, double* rect) {
  RasterDescription d;
  if (!rect || !Describe(path, &d)) return 0;
  const double x0 = d.transform[0], y0 = d.transform[3];
  // The far corner is the transform applied to (width, height). With origin 1000, 2000, cells of 2
  // and -2 and 100 x 50 pixels it is 1200, 1900, and the rectangle becomes 1000, 1900, 1200, 2000:
  // left, bottom, right, top, as SidExtentToCoordBlock reads it.
  const double x1 = x0 + d.width * d.transform[1] + d.height * d.transform[2];
  const double y1 = y0 + d.width * d.transform[4] + d.height * d.transform[5];
  rect[0] = std::min(x0, x1), rect[1] = std::min(y0, y1);
  rect[2] = std::max(x0, x1), rect[3] = std::max(y0, y1);
  if (header) *header = HeaderOf(d);
  return 1;
}

int EcwInfoToCoordBlock(const EcwInfoRecord& info, CoordBlock* block) {
  const double w = info.Width, h = info.Height;
  // The flags tell what was filled in: 1 for the corners, 2 for the zone or system, 4 for the
  // datum.
  int flags = 1;
  if (info.CellUnits == kEcwCellDegrees) {
    block->Type = kCoordDegrees;
    const double x0 = std::max(info.OriginX, -180.0), y0 = std::max(h * info.CellSizeY + info.OriginY, -90.0);
    const double x2 = std::min(w * info.CellSizeX + info.OriginX, 180.0), y2 = std::min(info.OriginY, 90.0);
    block->DegRotMode = 0;
    block->DegQP[0] = _FPOINT(x0, y0, 0);
    block->DegQP[1] = _FPOINT(x0, y2, 0);
    block->DegQP[2] = _FPOINT(x2, y2, 0);
    block->DegQP[3] = _FPOINT(x2, y0, 0);
  } else {
    block->Type = kCoordPlane;
    const double x1 = w * info.CellSizeX + info.OriginX, y1 = h * info.CellSizeY + info.OriginY;
    // Sorting the edges makes the corners independent of the signs of the cell sizes.
    const double left = std::min(info.OriginX, x1), bottom = std::min(info.OriginY, y1);
    const double right = std::max(info.OriginX, x1), top = std::max(info.OriginY, y1);
    block->RectRotMode = 0;
    block->RectQP[0] = _FPOINT(left, bottom, 0);
    block->RectQP[1] = _FPOINT(left, top, 0);
    block->RectQP[2] = _FPOINT(right, top, 0);
    block->RectQP[3] = _FPOINT(right, bottom, 0);
    const std::string projection(info.Projection, strnlen(info.Projection, sizeof info.Projection));
    const int n = std::atoi(projection.c_str());
    // Either numbering is reduced to a zone: 30169 and 2451 both give 9. Text that is not a number
    // gives 0, and 4326 gives 1884; both fail the range test.
    const int zone = n >= 30160 ? n - 30160 : n >= 2442 ? n - 2442 : 0;
    if (zone >= 1 && zone <= 19) {
      block->RectKei = zone;
      flags |= 2;
    }
  }
  const std::string datum(info.Datum, strnlen(info.Datum, sizeof info.Datum));
  if (datum.empty() || plat::EqualIgnoreCase(plat::FromUtf8(datum), u"RAW")) return flags;
  EpsgCrsInfo crs;
  // The projection text is tried only if the datum text does not parse. If neither gives a usable
  // system, the datum is matched by name below.
  if (!crs.ParseTextA(datum))
    crs.ParseTextA(std::string_view(info.Projection, strnlen(info.Projection, sizeof info.Projection)));
  if (crs.Code && crs.ToCoordBlock(*block)) return flags | 2 | 4;
  const std::u16string name = plat::FromUtf8(datum);
  if (plat::EqualIgnoreCase(name, u"JGD2011")) block->JGD = 2;
  else if (plat::EqualIgnoreCase(name, u"WGS84") || plat::EqualIgnoreCase(name, u"JGD2000")) block->JGD = 1;
  else return flags;
  return flags | 4;
}

void SidExtentToCoordBlock(const double* rect, CoordBlock* block) {
  const double left = rect[0], bottom = rect[1], right = rect[2], top = rect[3];
  // The extent has no unit of its own, so its range decides: 139, 35, 140, 36 is taken as degrees,
  // while 0, 0, 1000, 800 is taken as plane coordinates.
  const bool degrees = left >= -180 && right <= 180 && bottom > -90 && top < 90;
  CoordPoint* corners = degrees ? block->DegQP : block->RectQP;
  block->Type = degrees ? kCoordDegrees : kCoordPlane;
  (degrees ? block->DegRotMode : block->RectRotMode) = 0;
  corners[0] = _FPOINT(left, bottom, 0);
  corners[1] = _FPOINT(left, top, 0);
  corners[2] = _FPOINT(right, top, 0);
  corners[3] = _FPOINT(right, bottom, 0);
}

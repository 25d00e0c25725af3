// Coordinates to grid units and back, and points as texts for the status
// display: plane points northing first, paper points x first, degrees as
// hemisphere letters and degree-minute-second texts.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "crs/coord_info.h"
#include "foundation/qy_angle_format.h"
#include "foundation/qy_angle_parse.h"
#include "foundation/qy_char16.h"
#include "platform/plat_rect.h"
#include "platform/plat_utf8.h"

namespace {

// A caller's number format is used only when it is one conversion of a
// double (flags, width, precision, then f, e, g or their capitals) among
// plain text; anything else would read arguments that are not there.
bool IsOneDoubleFormat(const std::string& format, int wanted) {
  int conversions = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    // A doubled percent sign prints one and takes no argument; skipping its second half keeps it
    // from being read as the start of a conversion.
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
      continue;
    }
    // From here j walks over flags, width and precision and should stop on the conversion letter:
    // for "%10.3f" it stops on f with j - i = 5.
    size_t j = i + 1;
    while (j < format.size() && std::strchr("-+ #0", format[j]) != nullptr) ++j;
    while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
    if (j < format.size() && format[j] == '.') {
      ++j;
      while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
    }
    // A star, a length modifier or letters such as s and d all end up here and reject the whole
    // format, because snprintf is handed doubles and nothing else.
    if (j - i > 12 || j >= format.size() || std::strchr("feEgG", format[j]) == nullptr) return false;
    ++conversions;
    i = j;
  }
  return conversions == wanted;
}

// A null format and one that fails the check both end in the fallback, which must itself hold
// exactly one conversion of a double. Text beyond the buffer is cut by snprintf.
std::u16string FormatValue(const char16_t* format, const char* fallback, double value) {
  std::string spec = format != nullptr ? plat::ToUtf8(format) : std::string(fallback);
  if (!IsOneDoubleFormat(spec, 1)) spec = fallback;
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
  return plat::FromUtf8(buffer);
}

}  // namespace

// Paper coordinates are first reduced to millimetres from the paper origin, since the grid of a
// paper record counts from there; the other types go straight to grid origin and scale. A paper
// scale of 0 skips the reduction.
int CoordInfo::CoordToView(const _FPOINT& in, _FPOINT& out) const {
  double x = in.x, y = in.y;
  const CoordBlock& b = block_;
  if (b.Type == kCoordPaper && b.PaperScaleDenomi != 0) {
    x = (x - b.PaperOrigin.x) / b.PaperScaleDenomi * 1000;
    y = (y - b.PaperOrigin.y) / b.PaperScaleDenomi * 1000;
  }
  // A factor of 0 is read as 1, which keeps the division defined. With offset 10 and factor 0.5 a
  // height of 12 becomes (12 - 10) / 0.5 = 4, and ViewToCoord turns 4 back into 12. Both methods
  // must treat 0 alike.
  const double factor = b.CoordZFactor != 0 ? b.CoordZFactor : 1;
  out = _FPOINT((x - grid_origin_x_) * grid_scale_x_, (y - grid_origin_y_) * grid_scale_y_,
                (in.z - b.CoordZOffset) / factor);
  return 1;
}

// Undoes CoordToView in reverse order: grid first, then paper millimetres to coordinates.
int CoordInfo::ViewToCoord(const _FPOINT& in, _FPOINT& out) const {
  const CoordBlock& b = block_;
  // A grid scale of 0 cannot be undone, so every input falls on the grid origin.
  double x = grid_scale_x_ != 0 ? in.x / grid_scale_x_ + grid_origin_x_ : grid_origin_x_;
  double y = grid_scale_y_ != 0 ? in.y / grid_scale_y_ + grid_origin_y_ : grid_origin_y_;
  const double factor = b.CoordZFactor != 0 ? b.CoordZFactor : 1;
  if (b.Type == kCoordPaper) {
    x = x * b.PaperScaleDenomi / 1000 + b.PaperOrigin.x;
    y = y * b.PaperScaleDenomi / 1000 + b.PaperOrigin.y;
  }
  out = _FPOINT(x, y, in.z * factor + b.CoordZOffset);
  return 1;
}

int CoordInfo::ViewToCoordInt(const int32_t* in, _FPOINT& out) const {
  return ViewToCoord(_FPOINT(in[0], in[1], in[2]), out);
}

// Left and top go to the first corner, right and bottom to the second, without sorting; a grid
// whose y scale is negative therefore gives a second y above the first.
int CoordInfo::ViewRectToCoord(const tagRECT& in, QyDRect& out) const {
  _FPOINT a, b;
  const int32_t first[3] = {in.left, in.top, 0}, second[3] = {in.right, in.bottom, 0};
  ViewToCoordInt(first, a);
  ViewToCoordInt(second, b);
  out = QyDRect(a.x, a.y, b.x, b.y);
  return 1;
}

// The inverse of PaperMmToCoord, measured from the same origin for each type. A scale of 0 returns
// 0 and leaves out untouched.
int CoordInfo::CoordToPaperMm(const _FPOINT& in, _FPOINT& out) const {
  const CoordBlock& b = block_;
  switch (b.Type) {
    case kCoordDegrees:
      if (b.DegScaleDenomi == 0) return 0;
      // 0.01 degrees at 100000 metres per degree is 1000 m, and at a denominator of 25000 that
      // makes 40 mm.
      out = _FPOINT((in.x - b.DegQP[0].x) * b.MetresPerDegreeX / b.DegScaleDenomi * 1000,
                    (in.y - b.DegQP[0].y) * b.MetresPerDegreeY / b.DegScaleDenomi * 1000, in.z);
      return 1;
    case kCoordPlane:
      if (b.RectScaleDenomi == 0) return 0;
      out = _FPOINT((in.x - b.RectQP[0].x) / b.RectScaleDenomi * 1000,
                    (in.y - b.RectQP[0].y) / b.RectScaleDenomi * 1000, in.z);
      return 1;
    case kCoordPaper:
      if (b.PaperScaleDenomi == 0) return 0;
      out = _FPOINT((in.x - b.PaperOrigin.x) / b.PaperScaleDenomi * 1000,
                    (in.y - b.PaperOrigin.y) / b.PaperScaleDenomi * 1000, in.z);
      return 1;
    default:
      return 0;
  }
}

// Both strings must be valid pointers, as they are written without a test; an unknown type leaves
// them unchanged. The order of the two texts depends on the type, and ParsePoint expects the same
// order back.
int CoordInfo::FormatPoint(const _FPOINT& point, std::u16string* first, std::u16string* second,
                           const char16_t* format) const {
  switch (block_.Type) {
    case kCoordPlane:
      *first = FormatValue(format, "%10.3f", point.y);
      *second = FormatValue(format, "%10.3f", point.x);
      return 1;
    case kCoordPaper:
      *first = FormatValue(format, "%10.3f", point.x);
      *second = FormatValue(format, "%10.3f", point.y);
      return 1;
    case kCoordDegrees: {
      // For degrees the format is not used for printing; it only supplies the number of decimals,
      // read from the text after its first dot. Without a format or a dot it stays 2.
      int decimals = 2;
      if (format != nullptr) {
        const std::u16string text(format);
        const size_t stop = text.find(u'.');
        if (stop != std::u16string::npos) decimals = qy_text::ToInt(text.c_str() + stop + 1);
      }
      // Decimals are held to 0 to 9, so 12 becomes 9. The sign moves into the hemisphere letter
      // and the value is printed without it; exactly 0 counts as E or N.
      decimals = decimals < 0 ? 0 : decimals > 9 ? 9 : decimals;
      *first = std::u16string(point.x >= 0 ? u"E" : u"W") + QyFormatDmsStr(std::fabs(point.x), decimals);
      *second = std::u16string(point.y >= 0 ? u"N" : u"S") + QyFormatDmsStr(std::fabs(point.y), decimals);
      return 1;
    }
    default:
      return 0;
  }
}

int CoordInfo::FormatPaperPoint(const _FPOINT& point, std::u16string* text, const char16_t* format) const {
  // The range test depends on the numeric order of the type constants, with plane lowest and paper
  // highest among the accepted ones.
  if (block_.Type < kCoordPlane || block_.Type > kCoordPaper) return 0;
  std::string spec = format != nullptr ? plat::ToUtf8(format) : std::string();
  // Two values are printed at once, so the caller's format must hold exactly two conversions.
  if (!IsOneDoubleFormat(spec, 2)) spec = "%7.2f %7.2f (mm)";
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, spec.c_str(), point.x, point.y);
  *text = plat::FromUtf8(buffer);
  return 1;
}

// The plane texts "100" and "200" give y = 100 and x = 200, northing first. In each case out.z is
// read before out is replaced, so the caller's height survives; it must be set beforehand if it
// matters.
int CoordInfo::ParsePoint(const char16_t* first, const char16_t* second, _FPOINT& out) const {
  if (first == nullptr || second == nullptr) return 0;
  switch (block_.Type) {
    case kCoordPlane:
      out = _FPOINT(qy_text::ToDouble(second), qy_text::ToDouble(first), out.z);
      return 1;
    case kCoordPaper:
      out = _FPOINT(qy_text::ToDouble(first), qy_text::ToDouble(second), out.z);
      return 1;
    case kCoordDegrees:
      out = _FPOINT(QyParseDms(first), QyParseDms(second), out.z);
      return 1;
    default:
      return 0;
  }
}

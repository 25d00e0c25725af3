/*
 * Computes round grid spacings, label texts and label boxes from the arguments alone, keeping no
 * state between calls. The spacing functions scale a value into a small range, pick from a fixed
 * ladder and scale back. For edge labels the pieces chain: EdgeLabelAnchor gives a position and a
 * code, LabelQuadOverlaps tests the turned box against the caller's list, RelocatedAlignment
 * offers a second alignment, and AddLabelQuad enters the box that later labels must avoid.
 */
#include "render/paint/grid_steps.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "crs/grid_square_codes.h"
#include "foundation/qy_angle_format.h"
#include "foundation/qy_angles.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_rect.h"
#include "geometry/qy_segment_relations.h"

namespace {

// |x| brought into 1..10 by powers of ten: the mantissa a and the factor b
// it was multiplied by; false when |x| is too small to reach 1.
bool Normalise(double x, double* a, double* b) {
  *a = std::fabs(x);
  *b = 1;
  // A product of exactly 1 is scaled once more: 0.1 ends as a = 10 with b = 100, which NiceStep125
  // still turns into 0.1.
  if (*a < 1) {
    for (int i = 0; i < 100 && !(*a > 1); ++i) *a *= 10, *b *= 10;
    if (*a < 1) return false;
  } else if (*a > 10) {
    for (int i = 0; i < 1000 && !(*a < 10); ++i) *a /= 10, *b /= 10;
  }
  return true;
}

double AngleStep(double a, double b) {
  const double v = a * b;
  const double s = v >= 45 ? 60 : v >= 25 ? 30 : v >= 12 ? 15 : v >= 8 ? 10 : v >= 3 ? 5 : v >= 1.5 ? 2 : 1;
  return s / b;
}

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Each cut drops three characters, two digits and their mark, so it relies on two-digit minutes
// and seconds without decimals. An interval of 0.5 turns 12°30′00″ into 12°30′; from 1 degree up
// the minutes go too.
std::u16string Cut(std::u16string text, double interval) {
  const double a = std::fabs(interval);
  if (a >= 1.0 / 60) text = text.size() > 3 ? text.substr(0, text.size() - 3) : std::u16string();
  if (a >= 1) text = text.size() > 3 ? text.substr(0, text.size() - 3) : std::u16string();
  return text;
}

// The thinning table: 1, 2, 5 times the powers of ten from 0.0001 to 5e9.
double ThinningEntry(int i) {
  static const double kMantissa[3] = {1, 2, 5};
  return kMantissa[i % 3] * std::pow(10.0, i / 3 - 4);
}
constexpr int kThinningCount = 42;

// Digits and easting/northing numbers of one MGRS label style.
std::u16string MgrsText(int style, int zone, char band, double easting, double northing, int spacing) {
  if (easting < 0 || northing < 0) return {};
  int digits;
  switch (spacing) {
    case 1: digits = 5; break;
    case 10: digits = 4; break;
    case 100: digits = 3; break;
    case 1000: digits = 2; break;
    case 10000: digits = 1; break;
    case 100000: digits = 0; break;
    default: return {};
  }
  const long long e = static_cast<long long>(std::floor(easting + 1e-10));
  const long long n = static_cast<long long>(std::floor(northing + 1e-10));
  // The remainder is the position inside the 100 km square: easting 321987 at spacing 1000 gives
  // 21.
  long long ev = (e % 100000) / spacing, nv = (n % 100000) / spacing;
  // Style 3 counts in tens of metres for spacings 10 to 10000, so its width stays at four digits:
  // 321000 at spacing 1000 gives 2100, not 21.
  if (style == 3 && spacing >= 10 && spacing < 100000) digits = 4, ev = (e % 100000) / 10, nv = (n % 100000) / 10;
  const std::string square = MgrsSquareLetters(zone, easting, northing);
  char text[64];
  const char* dash = style <= 1 ? "-" : "";
  // The rounded dashed style writes the kilometre and ten-kilometre numbers
  // with a trailing 0, so that every label of the grid has the width of the
  // hundred-metre one in its last digits.
  const char* tail = style == 1 && (spacing == 1000 || spacing == 10000) ? "0" : "";
  if (digits == 0)
    std::snprintf(text, sizeof text, "%2d%c%s%s", zone, band, dash, square.c_str());
  else
    std::snprintf(text, sizeof text, "%2d%c%s%s%s%0*lld%s%s%0*lld%s", zone, band, dash, square.c_str(), dash,
                  digits, ev, tail, dash, digits, nv, tail);
  return Ascii(text);
}

}  // namespace

// 350 scales to 3.5 with b = 0.01, takes rung 2 and answers 200; from 9 up the rung 10 moves to
// the next decade. A caller that divides by the step must allow for the 0 of a tiny x.
double NiceStep125(double x) {
  double a, b;
  if (!Normalise(x, &a, &b)) return 0;
  const double s = a >= 9 ? 10 : a >= 4 ? 5 : a >= 1.5 ? 2 : 1;
  return s / b;
}

double NiceStep125Eps(double x) { return NiceStep125(x) + 0.00000001; }

double NiceStepDecade(double x) {
  double a, b;
  if (!Normalise(x, &a, &b)) return 0;
  return (a >= 6 ? 10 : 1) / b;
}

// The small limits are tested from the finest up, because a value below one of them is also below
// the coarser ones. 0.0002 degrees is 0.72 seconds, gets b = 36000 and answers half a second. Zero
// does not answer 0 here but the finest step, 1 / 3.6e9.
double NiceDegreeStepSeconds(double x) {
  const double a = std::fabs(x);
  double b;
  if (a > 1) b = 1;
  else if (a > 1.0 / 60) b = 60;
  else if (a < 1 / 3.6e8) b = 3.6e9;
  else if (a < 1 / 3.6e7) b = 3.6e8;
  else if (a < 1 / 3.6e6) b = 3.6e7;
  else if (a < 1 / 360000.0) b = 3600000;
  else if (a < 1 / 36000.0) b = 360000;
  else if (a < 1 / 3600.0) b = 36000;
  else b = 3600;
  return AngleStep(a, b);
}

// 0.01 degrees gets b = 600 and answers 5 / 600, half a minute; the finest answer is a hundredth
// of a minute.
double NiceDegreeStepMinutes(double x) {
  const double a = std::fabs(x);
  const double b = a > 1 ? 1 : a > 1.0 / 60 ? 60 : a > 1.0 / 600 ? 600 : 6000;
  return AngleStep(a, b);
}

int SecondsCellName(const _FPOINT& lonLat, std::u16string* text) {
  const long long a = static_cast<long long>(std::floor(lonLat.x * 3600));
  const long long b = static_cast<long long>(std::floor(lonLat.y * 3600));
  // One second is added both ways so that a point on a cell's south-west corner is looked up
  // inside that cell.
  const int first = QyMeshCode2FromLonLat(static_cast<double>(a + 1) / 3600, static_cast<double>(b + 1) / 3600) / 100;
  // The C++ remainder keeps the sign of v; adding m folds negative coordinates into 0 to m - 1,
  // which keeps the letter between A and X.
  const auto mod = [](long long v, long long m) { return ((v % m) + m) % m; };
  char out[32];
  // A cell is 150 seconds wide. Longitude 139.76 lies 2736 seconds into its degree, column 18,
  // letter S; latitude 35.68 lies 1248 seconds into its 40-minute row, giving 16 - 8 = 08.
  std::snprintf(out, sizeof out, "%04d%c%02d", first, static_cast<char>('A' + mod(a, 3600) / 150),
                static_cast<int>(16 - mod(b, 2400) / 150));
  if (text != nullptr) *text = Ascii(out);
  return 1;
}

char MgrsLatitudeBand(double latitude) {
  // The negated comparisons also turn NaN away before the cast to an index.
  if (!(latitude >= -80) || !(latitude < 84)) return ' ';
  static const char kBands[] = "CDEFGHJKLMNPQRSTUVWX";
  int i = static_cast<int>(std::floor((latitude + 80) / 8));
  // The last band is 12 degrees high: latitude 82 computes index 20 and is held at 19, X.
  if (i > 19) i = 19;
  return kBands[i];
}

std::string MgrsSquareLetters(int zone, double easting, double northing) {
  static const char kLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";  // 24, without I and O
  if (easting < 0 || northing < 0) return {};
  const int set = ((zone % 3) + 3) % 3;                       // 1: A.., 2: J.., 0: S..
  const int columnStart = set == 1 ? 0 : set == 2 ? 8 : 16;
  const long long column = static_cast<long long>(std::floor(easting / 100000));
  const long long row = static_cast<long long>(std::floor(northing / 100000));
  // Eastings in a zone start at column 1, hence the - 1. Zone 54 with easting 321000 gives 16 + 3
  // - 1 = 18, the letter U.
  const int c = static_cast<int>(((columnStart + column - 1) % 24 + 24) % 24);
  // Row letters repeat every 20 rows, and even zones start five letters on: zone 54 with northing
  // 4191000 gives (41 + 5) % 20 = 6, G.
  const int r = static_cast<int>(((row + (zone % 2 == 0 ? 5 : 0)) % 20 + 20) % 20);
  return std::string{kLetters[c], kLetters[r]};
}

std::u16string MgrsFormatDashed(int zone, char band, double easting, double northing, int spacing) {
  return MgrsText(0, zone, band, easting, northing, spacing);
}
std::u16string MgrsFormatDashedRounded(int zone, char band, double easting, double northing, int spacing) {
  return MgrsText(1, zone, band, easting, northing, spacing);
}
std::u16string MgrsFormat(int zone, char band, double easting, double northing, int spacing) {
  return MgrsText(2, zone, band, easting, northing, spacing);
}
// For the point of the two examples in MgrsSquareLetters at spacing 1000 this writes
// 54SUG21009100, where MgrsFormat writes 54SUG2191.
std::u16string MgrsFormatShort(int zone, char band, double easting, double northing, int spacing) {
  return MgrsText(3, zone, band, easting, northing, spacing);
}

// A point near a corner collects the bits of both edges and is moved inward on both axes. The
// outputs are left untouched when the answer is 0.
int EdgeLabelAnchor(const _FPOINT& point, const QyDRect& client, int margin, int escapement, int* x, int* y,
                    int* code) {
  const double tolerance = 4.0 * margin;
  int c = 0;
  double ax = point.x, ay = point.y;
  if (std::fabs(point.x - client.x1) <= tolerance) {
    c |= 0x8000 | (escapement < 0 ? 8 : 0);
    ax = point.x + margin;
  } else if (std::fabs(point.x - client.x2) <= tolerance) {
    c |= 0x4000 | 2 | (escapement > 0 ? 8 : 0);
    ax = point.x - margin;
  }
  if (std::fabs(point.y - client.y1) <= tolerance) {
    // Text with a positive escapement climbs, so at the top edge it is held by its right end and
    // runs up to the edge from inside the view.
    c |= 0x2000 | (escapement > 0 ? 2 : 0);
    ay = point.y + margin;
  } else if (std::fabs(point.y - client.y2) <= tolerance) {
    c |= 0x1000 | 8 | (escapement < 0 ? 2 : 0);
    ay = point.y - margin;
  }
  if ((c & 0xF000) == 0) return 0;
  *x = static_cast<int>(ax);
  *y = static_cast<int>(ay);
  *code = c;
  return 1;
}

// Test the answer for -1 before using it as flags, since -1 has every bit set. Otherwise the edge
// bits are gone from the code, except when it had none and comes back unchanged.
int RelocatedAlignment(int code) {
  const bool bottom = (code & 0x1000) != 0;
  if (code & 0x8000) return bottom ? -1 : 8;
  if (code & 0x4000) return bottom ? -1 : 10;
  if (code & 0x2000) return 2;
  if (bottom) return 10;
  return code;
}

// Works with a width vector and a height vector in device axes, y downward. Bit 2 moves the box
// back by its width and bit 8 up by its height: a 40 x 10 box at (100, 100) with alignment 10 and
// no turn starts at (60, 90).
GridLabelQuad LabelQuadCorners(int x, int y, int cx, int cy, int alignment, int escapement) {
  const double a = escapement / 1800.0 * M_PI;
  const int wx = static_cast<int>(cx * std::cos(a)), wy = static_cast<int>(-cx * std::sin(a));
  const int hx = static_cast<int>(cy * std::sin(a)), hy = static_cast<int>(cy * std::cos(a));
  int tlx = x, tly = y;
  if (alignment & 2) tlx -= wx, tly -= wy;
  if (alignment & 8) tlx -= hx, tly -= hy;
  GridLabelQuad q;
  q.x[0] = tlx, q.y[0] = tly;
  q.x[1] = tlx + wx, q.y[1] = tly + wy;
  q.x[2] = tlx + wx + hx, q.y[2] = tly + wy + hy;
  q.x[3] = tlx + hx, q.y[3] = tly + hy;
  return q;
}

int LabelQuadOverlaps(const std::vector<GridLabelQuad>& placed, int x, int y, int cx, int cy, int alignment,
                      int escapement) {
  const GridLabelQuad q = LabelQuadCorners(x, y, cx, cy, alignment, escapement);
  for (const GridLabelQuad& p : placed)
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        const _FPOINT a(q.x[i], q.y[i]), b(q.x[(i + 1) % 4], q.y[(i + 1) % 4]);
        const _FPOINT c(p.x[j], p.y[j]), d(p.x[(j + 1) % 4], p.y[(j + 1) % 4]);
        if (QySegmentIntersect(a, b, c, d) != 0) return 1;
      }
  return 0;
}

// The overlap test records nothing, so pass the alignment the label was really drawn with,
// including a relocated one.
void AddLabelQuad(std::vector<GridLabelQuad>& placed, int x, int y, int cx, int cy, int alignment, int escapement) {
  placed.push_back(LabelQuadCorners(x, y, cx, cy, alignment, escapement));
}

std::u16string FormatGridEdgeValue(double value, int kind, double interval, int flags, int signedForm) {
  const double step = std::fabs(interval);
  if (kind == 2) {
    const bool longitude = (flags & 0x10) != 0;
    const double normal = longitude ? QyNormalizeLongitude(value) : QyNormalizeLatitude(value);
    char16_t buffer[128];
    if (flags & 0x2000) return Cut(QyFormatDm(std::fabs(normal), 2, buffer), interval);
    // Decimals of a second until the step shows: 0.05 seconds needs two. Cut leaves such text
    // whole, its interval being under a minute.
    int n = 0;
    if (step < 1.0 / 3600)
      for (int k = 1; k <= 9; ++k)
        if (step * std::pow(10.0, k) >= 1.0 / 3600) {
          n = k;
          break;
        }
    if (signedForm)
      return Cut(longitude ? QyFormatLongitude(value, n, buffer) : QyFormatLatitude(value, n, buffer), interval);
    return Cut(QyFormatDms(std::fabs(normal), n, buffer), interval);
  }
  int decimals = 0;
  if (kind == 3) {
    // Paper steps count decimals until the step is whole, so 2.5 gets one; the branch below stops
    // at the first significant digit, so 0.02 gets two and a zero step runs to the cap.
    double v = step;
    while (decimals < 3 && v != std::floor(v)) v *= 10, ++decimals;
  } else if (kind == 5 || ((kind == 1 || kind == 4) && step < 1)) {
    const int most = kind == 5 ? 10 : 8;
    double v = step;
    while (decimals < most && std::floor(v) < 1) v *= 10, ++decimals;
  } else if (kind != 1 && kind != 4) {
    return {};
  }
  return QyFormatNumberGroupedStr(value, decimals);
}

int GridLabelStep(const __GRIDTICK* ticks, int count, int kind, double interval) {
  if (kind == 2 || count < 1) return 1;
  const double a = std::fabs(interval);
  const double s = a < 1 ? 10 : 1;
  int c[kThinningCount] = {};
  for (int i = 0; i < count; ++i) {
    const double q = a > 0 ? ticks[i].value * s / a : 0;
    int level = 0;
    while (level < kThinningCount) {
      const double t = ThinningEntry(level);
      if (std::floor(q / t) * t != q) break;
      ++level;
    }
    // Each line counts for a whole run of levels from 0 up, so the counts never rise with the
    // level and the scan from the top finds the coarsest one with more than three lines.
    for (int k = 0; k <= level && k < kThinningCount; ++k) ++c[k];
  }
  int d = kThinningCount - 1;
  while (d >= 1 && c[d] <= 3) --d;
  if (d > 0 && c[d - 1] <= 6) --d;
  // c[d] cannot exceed count, so count / 10 is at least 1 here; 45 lines give a step of 4.
  return c[d] > 10 ? count / 10 : 1;
}

// The isA form keeps minutes and seconds even when they are zero, while the other is shortened to
// the interval. Both drop the sign.
std::u16string FormatCrossingLabel(double value, double interval, bool isA) {
  if (isA) {
    CArray<std::u16string> parts;
    QyFormatDmsParts(std::fabs(QyNormalizeLongitude(value)), 0, parts);
    if (parts.GetSize() < 3) return {};
    return parts[0] + u"°" + parts[1] + u"′" + parts[2] + u"″";
  }
  char16_t buffer[128];
  return Cut(QyFormatDms(std::fabs(QyNormalizeLongitude(value)), 0, buffer), interval);
}

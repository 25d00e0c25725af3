#include "foundation/qy_angle_format.h"

#include <cmath>
#include <string>

#include "foundation/qy_angles.h"
#include "foundation/qy_char16.h"
#include "foundation/qy_point.h"

namespace {

// Added before every truncation to an integer and to every fraction printed.
constexpr double kNudge = 1e-30;
constexpr int kOutputCapacity = 64;

// Degrees, whole minutes and seconds of an absolute angle, after the carry of
// seconds that print as 60.
struct Dms {
  int degrees;
  int minutes;
  double seconds;
};

int SecondsWidth(int decimals) { return decimals + 2 + (decimals > 0 ? 1 : 0); }

std::string ZeroFilledSeconds(double seconds, int decimals) {
  return qy_text::PadLeft(qy_text::FixedAscii(seconds + kNudge, decimals), SecondsWidth(decimals), '0');
}

Dms SplitWithCarry(double x, int decimals) {
  Dms v;
  v.degrees = static_cast<int>(x + kNudge);
  const double c = (x - v.degrees) * 60;
  v.minutes = static_cast<int>(c + kNudge);
  v.seconds = (c - v.minutes) * 60;
  if (v.seconds < 0) v.seconds = 0;
  if (v.seconds > 59 && ZeroFilledSeconds(v.seconds, decimals).rfind("60", 0) == 0) {
    if (++v.minutes == 60) {
      v.minutes = 0;
      ++v.degrees;
    }
    v.seconds = 0;
  }
  return v;
}

std::string Two(int value) { return qy_text::PadLeft(std::to_string(value), 2, '0'); }

std::string DmsAscii(double degrees, int decimals) {
  const bool negative = degrees < 0;
  const Dms v = SplitWithCarry(std::fabs(degrees), decimals);
  return (negative ? "-" : "") + std::to_string(v.degrees) + ":" + Two(v.minutes) + ":" +
         ZeroFilledSeconds(v.seconds, decimals);
}

const char16_t* Emit(const std::string& text, char16_t* output, char16_t* module_buffer) {
  if (!output) output = module_buffer;
  size_t i = 0;
  for (; i < text.size() && i < kOutputCapacity - 1; ++i) output[i] = static_cast<char16_t>(text[i]);
  output[i] = 0;
  return output;
}

std::string HemisphereAscii(double folded, char positive, char negative, int decimals) {
  const char letter = folded >= 0 ? positive : negative;  // no sign behind the letter
  return std::string(1, letter) + DmsAscii(std::fabs(folded), decimals);
}

}  // namespace

const char16_t* QyFormatDms(double degrees, int decimals, char16_t* output) {
  static char16_t module_buffer[kOutputCapacity];
  return Emit(DmsAscii(degrees, decimals), output, module_buffer);
}

std::u16string QyFormatDmsStr(double degrees, int decimals) {
  return qy_text::FromAscii(DmsAscii(degrees, decimals));
}

const char16_t* QyFormatDm(double degrees, int decimals, char16_t* output) {
  static char16_t module_buffer[kOutputCapacity];
  const bool negative = degrees < 0;
  const double x = std::fabs(degrees);
  int d = static_cast<int>(x + kNudge);
  const double c = (x - d) * 60;
  int m = static_cast<int>(c + kNudge);
  std::string fraction;
  if (c < 0) {
    fraction = qy_text::FixedAscii(0, decimals);
  } else if (c >= 60) {
    ++d;
    m = 0;
    fraction = qy_text::FixedAscii(0, decimals);
  } else {
    fraction = qy_text::FixedAscii(c - m + kNudge, decimals);
    if (fraction[0] != '0') {  // the fraction rounded up to a whole minute
      if (++m == 60) {
        m = 0;
        ++d;
      }
      fraction = qy_text::FixedAscii(0, decimals);
    }
  }
  const std::string text = (negative ? "-" : "") + std::to_string(d) + ":" + Two(m) + fraction.substr(1);
  return Emit(text, output, module_buffer);
}

void QyFormatDmsParts(double degrees, int decimals, CArray<std::u16string>& parts) {
  const Dms v = SplitWithCarry(std::fabs(degrees), decimals);
  const std::string seconds = qy_text::FixedAscii(v.seconds + kNudge, decimals);
  const int width = SecondsWidth(decimals);
  const std::string texts[9] = {
      std::to_string(v.degrees),
      Two(v.minutes),
      qy_text::PadLeft(seconds, width, '0'),
      std::to_string(v.degrees),
      qy_text::PadLeft(std::to_string(v.minutes), 2, ' '),
      qy_text::PadLeft(seconds, width, ' '),
      std::to_string(v.degrees),
      std::to_string(v.minutes),
      qy_text::PadLeft(seconds, decimals < 1 ? decimals + 1 : decimals + 2, ' '),
  };
  parts.RemoveAll();
  for (const std::string& t : texts) parts.Add(qy_text::FromAscii(t));
}

const char16_t* QyFormatLatitude(double degrees, int decimals, char16_t* output) {
  static char16_t module_buffer[kOutputCapacity];
  return Emit(HemisphereAscii(QyNormalizeLatitude(degrees), 'N', 'S', decimals), output, module_buffer);
}

const char16_t* QyFormatLongitude(double degrees, int decimals, char16_t* output) {
  static char16_t module_buffer[kOutputCapacity];
  return Emit(HemisphereAscii(QyNormalizeLongitude(degrees), 'E', 'W', decimals), output, module_buffer);
}

const char16_t* QyFormatLonLat(const _FPOINT& point, unsigned flags, char16_t* output) {
  static char16_t module_buffer[kOutputCapacity];
  const int decimals = static_cast<int>(flags & kQyLonLatDecimalsMask);
  double lon = point.x;
  double lat = point.y;
  if (!(flags & kQyLonLatNoFolding)) {
    lon = QyWrapValue(lon, 360);
    if (lon > 180) lon -= 360;
    else if (lon < -180) lon += 360;
    lat = QyWrapValue(lat, 360);
    if (lat > 270) lat -= 360;
    else if (lat > 90) lat = 180 - lat;
    else if (lat < -270) lat += 360;
    else if (lat < -90) lat = -180 - lat;
  }
  const std::string text = HemisphereAscii(lon, 'E', 'W', decimals) + " " +
                           HemisphereAscii(lat, 'N', 'S', decimals);
  return Emit(text, output, module_buffer);
}

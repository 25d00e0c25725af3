// NMEA 0183 sentences into the GPS fix record.
#include "gps/gps_fix_record.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/plat_codepage.h"
#include "platform/plat_ole_types.h"

namespace {

constexpr size_t kMaxSentence = 4086;  // characters taken of a line
constexpr int kMaxFields = 30;
constexpr double kKnotsToKmh = 1.852;

// The leading number of a field; whatever follows ("*" and the checksum) is
// ignored and an empty field reads 0. Read without the C locale's help, so
// that a decimal comma of the user's locale never changes a position.
// ok is cleared when a number is there but cannot be read (out of range).
double ReadDouble(const char* text, bool* ok = nullptr) {
  if (text == nullptr) return 0;
  const char* p = text;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!((*p >= '0' && *p <= '9') || *p == '.')) return 0;
  double value = 0;
  const auto result = std::from_chars(p, p + std::strlen(p), value, std::chars_format::fixed);
  if (result.ec != std::errc()) {
    if (ok != nullptr) *ok = false;
    return 0;
  }
  return negative ? -value : value;
}

constexpr double kMaxLatitude = 90.0;
constexpr double kMaxLongitude = 180.0;
constexpr double kMinutesPerDegree = 60.0;

// Whether a field is an angle as receivers write it: digits, one point,
// digits, and nothing else (no sign, exponent, hexadecimal or blank).
bool IsPlainAngle(const char* text) {
  if (text == nullptr) return false;
  auto digits = [](const char*& p) {
    const char* start = p;
    while (*p >= '0' && *p <= '9') ++p;
    return p > start;
  };
  const char* p = text;
  if (!digits(p) || *p++ != '.') return false;
  return digits(p) && *p == '\0';
}

// Whether a hemisphere field is exactly one of the two letters.
bool IsHemisphere(const char* field, char first, char second) {
  return field != nullptr && (field[0] == first || field[0] == second) && field[1] == '\0';
}

// The angle ddmm.mmmm of a field within 0..limit degrees, minutes below 60;
// false for anything else (an empty field or one that is not digits, a
// point and digits, a value that cannot be read or is not finite). A
// receiver without a position leaves the fields empty, and that is no fix
// at 0, 0.
bool ReadAngle(const char* text, double limit, double& degrees) {
  if (!IsPlainAngle(text)) return false;
  bool ok = true;
  const double x = ReadDouble(text, &ok);
  if (!ok || !std::isfinite(x) || x < 0 || x > (limit + 1) * 100) return false;
  const double whole = std::floor(x / 100);
  const double minutes = x - 100 * whole;
  if (minutes >= kMinutesPerDegree) return false;
  degrees = whole + minutes / kMinutesPerDegree;
  return degrees <= limit;
}

int ReadInt(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  }
  return static_cast<int>(negative ? -value : value);
}

bool Empty(const char* field) { return field == nullptr || *field == '\0'; }
bool BeginsWith(const char* field, char c) { return field != nullptr && *field == c; }

// The one cursor of the field splitter.
char* g_cursor = nullptr;

}  // namespace

double GpsNmeaDegrees(const char* text) {
  const double x = ReadDouble(text);
  if (!std::isfinite(x)) return 0;
  const double d = std::trunc(x / 100);
  return d + (x - 100 * d) / 60;
}

bool GpsNmeaPosition(const char* latitude, const char* north, const char* longitude, const char* east,
                     _FPOINT& position) {
  double lat = 0, lon = 0;
  if (!IsHemisphere(north, 'N', 'S') || !IsHemisphere(east, 'E', 'W')) return false;
  if (!ReadAngle(latitude, kMaxLatitude, lat) || !ReadAngle(longitude, kMaxLongitude, lon)) return false;
  position.y = BeginsWith(north, 'S') ? -lat : lat;
  position.x = BeginsWith(east, 'W') ? -lon : lon;
  return true;
}

double GpsNmeaLatitude(const char* value, const char* hemisphere) {
  const double degrees = GpsNmeaDegrees(value);
  return BeginsWith(hemisphere, 'S') ? -degrees : degrees;
}

double GpsNmeaLongitude(const char* value, const char* hemisphere) {
  const double degrees = GpsNmeaDegrees(value);
  return BeginsWith(hemisphere, 'W') ? -degrees : degrees;
}

char* GpsNmeaTokenize(char* text) {
  if (text != nullptr) g_cursor = text;
  if (g_cursor == nullptr || *g_cursor == '\0') return nullptr;
  while (*g_cursor == ' ' || *g_cursor == '\t') ++g_cursor;
  char* field = g_cursor;
  if (*g_cursor == '"') {
    // A quoted field: a doubled quote stands for one; the closing quote and
    // the comma behind it are stepped over.
    char* out = ++field;
    char* p = field;
    while (*p != '\0') {
      if (*p == '"') {
        if (p[1] == '"') {
          *out++ = '"';
          p += 2;
          continue;
        }
        break;
      }
      if (plat::IsDbcsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0') *out++ = *p++;
      *out++ = *p++;
    }
    const bool closed = *p == '"';
    *out = '\0';
    g_cursor = p;
    if (closed) {
      ++g_cursor;
      if (*g_cursor != '\0') ++g_cursor;  // over the comma, never over the line's end
    }
    return field;
  }
  char* p = g_cursor;
  while (*p != '\0' && *p != ',' && *p != '\r' && *p != '\n') {
    if (plat::IsDbcsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0') ++p;
    ++p;
  }
  if (*p == ',') {
    *p = '\0';
    g_cursor = p + 1;
  } else {
    // A line end is cut off and the cursor stays on it: the next call ends.
    *p = '\0';
    g_cursor = p;
  }
  return field;
}

GpsFixRecord::GpsFixRecord() { Reset(); }

void GpsFixRecord::SetToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  year = local.tm_year + 1900;
  month = local.tm_mon + 1;
  day = local.tm_mday;
}

void GpsFixRecord::Reset() {
  flags = 0;
  time = 0;
  SetToday();
  speed = 0;
  course = 0;
  quality = 0;
}

void GpsFixRecord::ClearEpoch() {
  flags = 0;
  time = 0;
  SetToday();
}

double GpsFixRecord::FixTime() const {
  const int hour = (time / 10000) % 24;
  const int minute = (time / 100 % 100) % 60;
  const int second = (time % 100) % 60;
  double days = 0;
  if (!plat::MakeDateTime(year, month, day, hour, minute, second, &days)) return 0;
  return days;
}

int GpsFixRecord::ParseNmea(const char* sentence, int checkSum) {
  if (sentence == nullptr || *sentence == '\0') return 0;
  char work[4096];
  char copy[4096];
  const size_t length = strnlen(sentence, kMaxSentence);
  std::memcpy(work, sentence, length);
  work[length] = '\n';
  work[length + 1] = '\0';
  std::memcpy(copy, work, length + 2);

  char* f[kMaxFields] = {};
  f[0] = GpsNmeaTokenize(work);
  for (int i = 1; i < kMaxFields && f[i - 1] != nullptr; ++i) f[i] = GpsNmeaTokenize(nullptr);
  if (f[0] == nullptr || f[0][0] != '$') return 0;

  if (checkSum != 0) {
    // XOR from the line's second character up to the first "*".
    unsigned sum = 0;
    const char* p = copy + 1;
    while (*p != '\0' && *p != '*') sum ^= static_cast<unsigned char>(*p++);
    if (*p != '*') return gps_sentence::kChecksumFailed;
    // The two hex digits, in lower or in upper case.
    static const char kLower[] = "0123456789abcdef", kUpper[] = "0123456789ABCDEF";
    const char high = p[1], low = high != '\0' ? p[2] : '\0';
    const bool lowerCase = high == kLower[(sum >> 4) & 15] && low == kLower[sum & 15];
    const bool upperCase = high == kUpper[(sum >> 4) & 15] && low == kUpper[sum & 15];
    if (!lowerCase && !upperCase) return gps_sentence::kChecksumFailed;
  }

  if (std::strlen(f[0]) < 4) return 0;
  const char* name = f[0] + 3;
  const bool proprietary = std::strcmp(f[0], "$PTNL") == 0;
  auto is = [&](const char* n) { return !proprietary && std::strcmp(name, n) == 0; };

  if (is("GGA")) {
    if (f[9] == nullptr || BeginsWith(f[6], '0')) return gps_sentence::kNoFix;
    if (!GpsNmeaPosition(f[2], f[3], f[4], f[5], pos)) return gps_sentence::kNoFix;
    time = ReadInt(f[1]);
    quality = ReadInt(f[6]);
    pos.z = ReadDouble(f[9]);
    flags |= gps_sentence::kGga;
    return gps_sentence::kGga;
  }
  if (proprietary) {
    if (f[8] == nullptr || std::strcmp(f[1], "GGK") != 0 || BeginsWith(f[8], '0')) return gps_sentence::kNoFix;
    if (!GpsNmeaPosition(f[4], f[5], f[6], f[7], pos)) return gps_sentence::kNoFix;
    time = ReadInt(f[2]);
    quality = ReadInt(f[8]);
    flags |= gps_sentence::kGgk;
    return gps_sentence::kGgk;
  }
  if (is("GLL")) {
    if (f[6] == nullptr || BeginsWith(f[6], 'V') || BeginsWith(f[7], 'N')) return gps_sentence::kNoFix;
    if (!GpsNmeaPosition(f[1], f[2], f[3], f[4], pos)) return gps_sentence::kNoFix;
    time = ReadInt(f[5]);
    flags |= gps_sentence::kGll;
    return gps_sentence::kGll;
  }
  if (is("RMC")) {
    if (f[11] == nullptr || !BeginsWith(f[2], 'A')) return gps_sentence::kNoFix;
    if (!GpsNmeaPosition(f[3], f[4], f[5], f[6], pos)) return gps_sentence::kNoFix;
    time = ReadInt(f[1]);
    if (!Empty(f[7])) speed = ReadDouble(f[7]) * kKnotsToKmh;
    if (!Empty(f[8])) course = ReadDouble(f[8]);
    const int date = ReadInt(f[9]);
    day = date / 10000;
    month = date / 100 % 100;
    const int yy = date % 100;
    year = yy <= 90 ? 2000 + yy : 1900 + yy;
    quality = 1;
    flags |= gps_sentence::kRmc;
    return gps_sentence::kRmc;
  }
  if (is("VTG")) {
    if (!BeginsWith(f[6], 'N')) return gps_sentence::kNoFix;
    if (!Empty(f[1])) course = ReadDouble(f[1]);
    if (!Empty(f[5])) speed = ReadDouble(f[5]) * kKnotsToKmh;
    flags |= gps_sentence::kVtg;
    return gps_sentence::kVtg;
  }
  if (is("ZDA")) {
    if (f[4] == nullptr) return gps_sentence::kNoFix;
    time = ReadInt(f[1]);
    day = ReadInt(f[2]);
    month = ReadInt(f[3]);
    year = ReadInt(f[4]);
    flags |= gps_sentence::kZda;
    return gps_sentence::kZda;
  }
  if (is("GSV")) {
    if (ReadInt(f[2]) <= 1) satellites.clear();
    for (int j = 0; j < 4 && 7 + 4 * j < kMaxFields; ++j) {
      if (f[7 + 4 * j] == nullptr) break;
      satellites.push_back({ReadInt(f[4 + 4 * j]), ReadInt(f[5 + 4 * j]), ReadInt(f[6 + 4 * j]),
                            ReadInt(f[7 + 4 * j])});
    }
    return ReadInt(f[1]) == ReadInt(f[2]) ? gps_sentence::kGsvComplete : 0;
  }
  return 0;
}

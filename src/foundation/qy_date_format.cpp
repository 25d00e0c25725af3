#include "foundation/qy_date_format.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/qy_char16.h"
#include "foundation/qy_date_picture.h"
#include "foundation/qy_profile_values.h"

namespace {

// The two settings of the date format, read at one place.
struct DateFormatSettings {
  std::u16string format;
  unsigned flags = 0;
};

DateFormatSettings ReadDateFormatSettings() {
  DateFormatSettings settings;
  settings.format = QyGetProfileString(u"DATEFORMAT", u"FMT", kQyLocaleLongDate);
  settings.flags = static_cast<unsigned>(QyGetProfileInt(u"DATEFORMAT", u"CAL", 0));
  return settings;
}

std::tm LocalTime(std::time_t t) {
  std::tm parts{};
  localtime_r(&t, &parts);
  return parts;
}

// Days from 1970-01-01 to a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Reads the zone rules again only when TZ has changed since the last call,
// and counts the readings. mktime reads them at every call, and with TZ
// unset that means a look at the zone file on disk for every date read, more
// than the rest of the read.
std::atomic<unsigned> zoneReadings{0};

void RefreshZoneRules() {
  static std::mutex guard;
  static bool known = false;
  static std::optional<std::string> last;  // TZ at the last reading; none when unset
  const std::lock_guard<std::mutex> lock(guard);
  const char* zone = std::getenv("TZ");
  const std::optional<std::string> now = zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
  if (known && now == last) return;
  tzset();
  last = now;
  known = true;
  zoneReadings.fetch_add(1);
}

long OffsetAt(int64_t t) { return LocalTime(static_cast<std::time_t>(t)).tm_gmtoff; }

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The offset from UTC of the local time whose civil time, read as UTC, is
// asUtc: looked up at asUtc and again at the result, as mktime settles it.
// Dates come in runs of the same few days, so the offset of a day whose
// neighbourhood keeps one offset is kept for the next date of that day.
long OffsetOfCivil(int64_t asUtc) {
  constexpr int64_t kDay = 86400;
  struct DayOffset {
    unsigned readings = ~0u;
    int64_t day = 0;
    bool steady = false;
    long offset = 0;
  };
  thread_local DayOffset cached;
  const int64_t day = FloorDiv(asUtc, kDay);
  const unsigned readings = zoneReadings.load();
  if (cached.readings != readings || cached.day != day) {
    // Offsets lie within a day of UTC, so the two lookups fall between the
    // day before and the day after; the same offset at both ends is taken as
    // the offset of all of it.
    const long before = OffsetAt((day - 1) * kDay);
    cached = DayOffset{readings, day, before == OffsetAt((day + 2) * kDay), before};
  }
  if (cached.steady) return cached.offset;
  return OffsetAt(asUtc - OffsetAt(asUtc));
}

// Seconds since 1970 of a local civil time, parts out of their ranges carried
// on as mktime carries them.
int64_t LocalCivilToTime(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                         int64_t second) {
  const int64_t months = month - 1;
  const int64_t carriedYear = year + FloorDiv(months, 12);
  const int monthInYear = static_cast<int>(months - FloorDiv(months, 12) * 12) + 1;
  const int64_t asUtc = (DaysFromCivil(carriedYear, monthInYear, 1) + day - 1) * 86400 + hour * 3600 +
                        minute * 60 + second;
  return asUtc - OffsetOfCivil(asUtc);
}

}  // namespace

const std::u16string& QyFormatDateTime(std::u16string& output, uint32_t time) {
  const std::time_t t = time == 0 ? std::time(nullptr) : static_cast<std::time_t>(time);
  const std::tm parts = LocalTime(t);
  char text[64];
  std::snprintf(text, sizeof text, "%4d/%2d/%2d %2d:%02d:%02d", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  output = qy_text::FromAscii(text);
  return output;
}

int64_t QyParseDateTime(const char16_t* text) {
  const std::time_t now = std::time(nullptr);
  RefreshZoneRules();
  if (qy_text::IsEmpty(text)) return static_cast<int64_t>(now);
  int parts[6] = {};
  std::u16string copy(text);
  char16_t* state = nullptr;
  static constexpr char16_t kDelimiters[] = u"/ :\\;,.";
  int index = 0;
  for (char16_t* token = qy_text::Tokenize(copy.data(), kDelimiters, &state); token && index < 6;
       token = qy_text::Tokenize(nullptr, kDelimiters, &state))
    parts[index++] = qy_text::ToInt(token);
  if (index < 6) {
    const std::tm current = LocalTime(now);
    const int fill[6] = {current.tm_year + 1900, current.tm_mon + 1, current.tm_mday,
                         current.tm_hour,        current.tm_min,     current.tm_sec};
    for (int i = index; i < 6; ++i) parts[i] = fill[i];
  }
  int year = parts[0];
  if (year <= 100) year += year < 40 ? 2000 : 1900;
  return LocalCivilToTime(year, parts[1], parts[2], parts[3], parts[4], parts[5]);
}

bool QyOleDateToCalendarTime(double date, QyCalendarTime& time) {
  time = QyCalendarTime{};
  // 0100-01-01 and 9999-12-31 23:59:59, the range of OLE dates.
  if (!(date >= -657434.0 && date < 2958466.0)) return false;
  // The whole part counts days from 1899-12-30 (negative before it); the
  // fraction is the time of that day, also for negative dates.
  double whole = std::trunc(date);
  int64_t seconds = std::llround(std::fabs(date - whole) * 86400.0);
  if (seconds >= 86400) {
    seconds -= 86400;
    whole += 1;  // the next calendar day, before or after 1899-12-30
  }
  const int64_t days = static_cast<int64_t>(whole) + DaysFromCivil(1899, 12, 30);
  CivilFromDays(days, time.year, time.month, time.day);
  time.hour = static_cast<int>(seconds / 3600);
  time.minute = static_cast<int>(seconds / 60 % 60);
  time.second = static_cast<int>(seconds % 60);
  return true;
}

const std::u16string& QyFormatDateLocal(std::u16string& output, double date,
                                        const char16_t* format, unsigned flags) {
  QyCalendarTime time;
  // An invalid date is formatted as the all-zero date, which formats as nothing.
  if (!QyOleDateToCalendarTime(date, time)) time = QyCalendarTime{};
  if (!QyFormatDatePicture(time, format ? format : kQyLocaleLongDate, flags, output) || output.size() > 255) output.clear();
  return output;
}

const std::u16string& QyFormatDateLocal(std::u16string& output, double date) {
  const DateFormatSettings settings = ReadDateFormatSettings();
  return QyFormatDateLocal(output, date, settings.format.c_str(), settings.flags);
}

const std::u16string& QyFormatTimeLocal(std::u16string& output, double date) {
  QyCalendarTime time;
  if (!QyOleDateToCalendarTime(date, time) ||
      !QyFormatTimePicture(time, kQyLocaleTimeFormat, output) || output.size() > 255)
    output.clear();
  return output;
}

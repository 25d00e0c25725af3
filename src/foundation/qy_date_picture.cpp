#include "foundation/qy_date_picture.h"

#include <string>

#include "foundation/qy_japanese_era.h"

const char16_t kQyLocaleLongDate[] = u"yyyy'年'M'月'd'日'";
const char16_t kQyLocaleShortDate[] = u"yyyy/MM/dd";
const char16_t kQyLocaleYearMonth[] = u"yyyy'年'M'月'";
const char16_t kQyLocaleTimeFormat[] = u"H:mm:ss";

namespace {

constexpr const char16_t* kLongDayNames[] = {u"日曜日", u"月曜日", u"火曜日", u"水曜日",
                                             u"木曜日", u"金曜日", u"土曜日"};
constexpr const char16_t* kShortDayNames[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
constexpr char16_t kGregorianEra[] = u"西暦";
constexpr char16_t kMonthDay[] = u"M'月'd'日'";
// The pictures of the Japanese era calendar.
constexpr char16_t kEraLongDate[] = u"gg y'年'M'月'd'日'";
constexpr char16_t kEraShortDate[] = u"gg y/M/d";
constexpr char16_t kEraYearMonth[] = u"gg y'年'M'月'";

void AppendNumber(std::u16string& out, int value, int min_digits) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out.push_back(u'-');
  for (int i = static_cast<int>(digits.size()); i < min_digits; ++i) out.push_back(u'0');
  out.append(digits.begin(), digits.end());
}

// Length of the run of character c at picture[i].
int RunLength(const char16_t* picture, int i, char16_t c) {
  int n = 0;
  while (picture[i + n] == c) ++n;
  return n;
}

// Appends a quoted literal starting after the opening quote; returns the index
// after it. '' inside is one quote.
int AppendQuoted(const char16_t* picture, int i, std::u16string& out) {
  while (picture[i]) {
    if (picture[i] == u'\'') {
      if (picture[i + 1] == u'\'') {
        out.push_back(u'\'');
        i += 2;
        continue;
      }
      return i + 1;
    }
    out.push_back(picture[i++]);
  }
  return i;
}

// True when the year field ending at index i is directly followed by 年,
// plain or as the first character of a quoted literal.
bool FollowedByNen(const char16_t* picture, int i) {
  if (picture[i] == u'年') return true;
  return picture[i] == u'\'' && picture[i + 1] == u'年';
}

bool IsValidTime(const QyCalendarTime& t) {
  return t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 &&
         t.second < 60 && t.milliseconds >= 0 && t.milliseconds < 1000;
}

}  // namespace

int QyDayOfWeek(int year, int month, int day) {
  // Sakamoto's method for the proleptic Gregorian calendar.
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) year -= 1;
  int w = (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
  return w < 0 ? w + 7 : w;
}

bool QyIsValidDate(int year, int month, int day) {
  if (year < 1 || year > 30827 || month < 1 || month > 12 || day < 1) return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= days[month - 1] + ((month == 2 && leap) ? 1 : 0);
}

bool QyFormatDatePicture(const QyCalendarTime& time, const char16_t* picture, unsigned flags,
                         std::u16string& output) {
  output.clear();
  constexpr unsigned kPictureFlags = kQyDateShortDate | kQyDateLongDate | kQyDateYearMonth |
                                     kQyDateMonthDay;
  if (picture && (flags & kPictureFlags)) return false;
  if (!QyIsValidDate(time.year, time.month, time.day)) return false;
  const bool era_calendar = flags & kQyDateUseAltCalendar;
  const QyJapaneseEra* era = nullptr;
  if (era_calendar) {
    era = QyFindJapaneseEra(time.year, time.month, time.day);
    if (!era) return false;
  }
  if (!picture) {
    if (flags & kQyDateLongDate) picture = era_calendar ? kEraLongDate : kQyLocaleLongDate;
    else if (flags & kQyDateYearMonth) picture = era_calendar ? kEraYearMonth : kQyLocaleYearMonth;
    else if (flags & kQyDateMonthDay) picture = kMonthDay;
    else picture = era_calendar ? kEraShortDate : kQyLocaleShortDate;
  }
  const int year = era ? QyJapaneseEraYear(*era, time.year) : time.year;
  const int weekday = QyDayOfWeek(time.year, time.month, time.day);
  std::u16string out;
  for (int i = 0; picture[i];) {
    const char16_t c = picture[i];
    if (c == u'\'') {
      i = AppendQuoted(picture, i + 1, out);
      continue;
    }
    const int n = (c == u'd' || c == u'M' || c == u'y' || c == u'g') ? RunLength(picture, i, c) : 0;
    if (n == 0) {
      out.push_back(c);
      ++i;
      continue;
    }
    switch (c) {
      case u'd':
        if (n == 1) AppendNumber(out, time.day, 1);
        else if (n == 2) AppendNumber(out, time.day, 2);
        else if (n == 3) out += kShortDayNames[weekday];
        else out += kLongDayNames[weekday];
        break;
      case u'M':
        if (n <= 2) AppendNumber(out, time.month, n);
        else if (n == 3) AppendNumber(out, time.month, 1);
        else {
          AppendNumber(out, time.month, 1);
          out.push_back(u'月');
        }
        break;
      case u'y':
        if (era && year == 1 && FollowedByNen(picture, i + n)) {
          out.push_back(u'元');
        } else if (era || n >= 3) {
          AppendNumber(out, n == 2 ? year % 100 : year, n == 2 ? 2 : 1);
        } else {
          AppendNumber(out, year % 100, n);
        }
        break;
      case u'g':
        out += era ? era->name : kGregorianEra;
        break;
    }
    i += n;
  }
  output = out;
  return true;
}

bool QyFormatTimePicture(const QyCalendarTime& time, const char16_t* picture,
                         std::u16string& output) {
  output.clear();
  if (!IsValidTime(time)) return false;
  if (!picture) picture = kQyLocaleTimeFormat;
  std::u16string out;
  for (int i = 0; picture[i];) {
    const char16_t c = picture[i];
    if (c == u'\'') {
      i = AppendQuoted(picture, i + 1, out);
      continue;
    }
    const bool field = c == u'h' || c == u'H' || c == u'm' || c == u's' || c == u't';
    if (!field) {
      out.push_back(c);
      ++i;
      continue;
    }
    const int n = RunLength(picture, i, c);
    const int digits = n >= 2 ? 2 : 1;
    switch (c) {
      case u'h': {
        const int h12 = time.hour % 12;
        AppendNumber(out, h12 == 0 ? 12 : h12, digits);
        break;
      }
      case u'H': AppendNumber(out, time.hour, digits); break;
      case u'm': AppendNumber(out, time.minute, digits); break;
      case u's': AppendNumber(out, time.second, digits); break;
      case u't': {
        const std::u16string marker = time.hour < 12 ? u"午前" : u"午後";
        out += n >= 2 ? marker : marker.substr(0, 1);
        break;
      }
    }
    i += n;
  }
  output = out;
  return true;
}

#include "foundation/qy_text_search.h"

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "foundation/qy_char16.h"
#include "foundation/qy_kana_width.h"
#include "platform/plat_compare_string.h"

struct QyRegExp {
  std::wregex expression;
};

namespace {

// The flags of the loose comparison of matching modes 3 and 6.
constexpr unsigned kLooseFlags = plat::kNormIgnoreWidth | plat::kNormIgnoreKanaType |
                                 plat::kNormIgnoreSymbols | plat::kNormIgnoreNonSpace |
                                 plat::kNormIgnoreCase;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Case-insensitive compare of n units, stopping at a terminator (_wcsnicmp).
int CompareNoCase(const char16_t* a, const char16_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const char16_t ca = plat::FoldCase(a[i]);
    const char16_t cb = plat::FoldCase(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
  return 0;
}

int CompareExact(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (!*a) return 0;
  }
}

const char16_t* FindExact(const char16_t* text, const char16_t* pattern) {
  const std::u16string_view view(text);
  const size_t at = view.find(pattern);
  return at == std::u16string_view::npos ? nullptr : text + at;
}

// UTF-16 to the platform's wide characters (UTF-32 here) for the regex engine.
std::wstring ToWide(const char16_t* text) {
  std::wstring out;
  for (const char16_t* p = text; *p; ++p) {
    if (IsHighSurrogate(p[0]) && IsLowSurrogate(p[1])) {
      out.push_back(static_cast<wchar_t>(0x10000 + ((p[0] - 0xD800) << 10) + (p[1] - 0xDC00)));
      ++p;
    } else {
      out.push_back(static_cast<wchar_t>(*p));
    }
  }
  return out;
}

std::u16string FullWidth(const char16_t* text) {
  std::u16string out(static_cast<size_t>(qy_text::Length(text)) + 1, u'\0');
  QyToFullWidth(text, out.data());
  out.resize(static_cast<size_t>(qy_text::Length(out.c_str())));
  return out;
}

int MatchRegExp(const QyRegExp* regexp, const char16_t* text, int mode) {
  try {
    const std::wstring wide = ToWide(text ? text : u"");
    if (mode == 0) return std::regex_search(wide, regexp->expression) ? 1 : 0;
    if (mode == 1)
      return std::regex_search(wide, regexp->expression, std::regex_constants::match_continuous)
                 ? 1 : 0;
    return std::regex_match(wide, regexp->expression) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace

int QyBoyerMooreFind(const unsigned char* data, int data_length, const unsigned char* pattern,
                     int pattern_length) {
  if (pattern_length <= 0) return 0;
  if (!data || !pattern || data_length < pattern_length) return -1;
  const int m = pattern_length;
  int bad[256];
  for (int& b : bad) b = m;
  for (int i = 0; i < m - 1; ++i) bad[pattern[i]] = m - 1 - i;

  // Good-suffix shifts from the suffix table: suffix[i] is the length of the
  // longest suffix of the pattern that ends at i.
  std::vector<int> suffix(static_cast<size_t>(m));
  suffix[static_cast<size_t>(m - 1)] = m;
  for (int i = m - 2; i >= 0; --i) {
    int k = 0;
    while (k <= i && pattern[i - k] == pattern[m - 1 - k]) ++k;
    suffix[static_cast<size_t>(i)] = k;
  }
  std::vector<int> good(static_cast<size_t>(m), m);
  // Shifts where a prefix of the pattern is a suffix of the matched part.
  for (int i = m - 1, j = 0; i >= 0; --i) {
    if (suffix[static_cast<size_t>(i)] == i + 1) {
      for (; j < m - 1 - i; ++j)
        if (good[static_cast<size_t>(j)] == m) good[static_cast<size_t>(j)] = m - 1 - i;
    }
  }
  for (int i = 0; i <= m - 2; ++i)
    good[static_cast<size_t>(m - 1 - suffix[static_cast<size_t>(i)])] = m - 1 - i;

  int s = 0;
  while (s <= data_length - m) {
    int i = m - 1;
    while (i >= 0 && pattern[i] == data[s + i]) --i;
    if (i < 0) return s;
    const int bad_shift = bad[data[s + i]] - (m - 1 - i);
    const int good_shift = good[static_cast<size_t>(i)];
    s += std::max(std::max(bad_shift, good_shift), 1);
  }
  return -1;
}

int QyFindBytes(const unsigned char* data, int data_length, const unsigned char* pattern,
                int pattern_length) {
  if (pattern_length <= 0)
    pattern_length = pattern ? static_cast<int>(std::strlen(reinterpret_cast<const char*>(pattern))) : 0;
  return QyBoyerMooreFind(data, data_length, pattern, pattern_length);
}

const char16_t* QyStrStrI(const char16_t* text, const char16_t* pattern) {
  if (!text || qy_text::IsEmpty(pattern)) return nullptr;
  const size_t n = static_cast<size_t>(qy_text::Length(pattern));
  // Only positions whose first unit folds to the pattern's first are compared.
  auto fold = [](char16_t c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
    return plat::FoldCase(c);
  };
  const char16_t first = fold(pattern[0]);
  for (const char16_t* p = text; *p;) {
    if (fold(*p) == first && CompareNoCase(p, pattern, n) == 0) return p;
    p += (IsHighSurrogate(p[0]) && IsLowSurrogate(p[1])) ? 2 : 1;
  }
  return nullptr;
}

const char16_t* QyFindText(const char16_t* text, const char16_t* pattern, int whole, int case_mode) {
  if (!text) return nullptr;
  if (qy_text::IsEmpty(pattern)) return *text ? nullptr : text;
  if (case_mode == 2) return QyMatchText(nullptr, pattern, text, 6) ? text : nullptr;
  if (whole) {
    const size_t n = static_cast<size_t>(qy_text::Length(pattern)) + 1;
    const bool equal = case_mode == 0 ? CompareNoCase(text, pattern, n) == 0
                                      : CompareExact(text, pattern) == 0;
    return equal ? text : nullptr;
  }
  return case_mode == 0 ? QyStrStrI(text, pattern) : FindExact(text, pattern);
}

QyRegExp* QyNewRegExp(const char16_t* pattern) {
  if (!pattern) return nullptr;
  try {
    return new QyRegExp{std::wregex(ToWide(pattern), std::regex_constants::ECMAScript)};
  } catch (...) {
    return nullptr;
  }
}

void QyDeleteRegExp(QyRegExp* regexp) { delete regexp; }

int QyFindRegExp(const QyRegExp* regexp, const char16_t* text, int from, int* start, int* length) {
  if (!regexp || !text || from < 0) return 0;
  // Wide characters hold a surrogate pair as one: keep the UTF-16 offset of
  // every wide character to answer in the caller's units.
  std::wstring wide;
  std::vector<int> offsets;
  int i = 0;
  for (; text[i]; ++i) {
    offsets.push_back(i);
    if (IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1])) {
      wide.push_back(static_cast<wchar_t>(0x10000 + ((text[i] - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
      ++i;
    } else {
      wide.push_back(static_cast<wchar_t>(text[i]));
    }
  }
  offsets.push_back(i);
  size_t first = 0;
  while (first < wide.size() && offsets[first] < from) ++first;
  if (offsets[first] < from) return 0;
  try {
    std::wsmatch match;
    if (!std::regex_search(wide.cbegin() + static_cast<std::ptrdiff_t>(first), wide.cend(), match,
                           regexp->expression))
      return 0;
    const size_t begin = first + static_cast<size_t>(match.position(0));
    const size_t end = begin + static_cast<size_t>(match.length(0));
    if (start) *start = offsets[begin];
    if (length) *length = offsets[end] - offsets[begin];
    return 1;
  } catch (...) {
    return 0;
  }
}

int QyMatchText(const QyRegExp* regexp, const char16_t* pattern, const char16_t* text, int mode) {
  if (regexp) return MatchRegExp(regexp, text, mode);
  if (!text || !pattern) return 0;
  switch (mode) {
    case 0:
      return QyFindText(text, pattern, 0, 0) ? 1 : 0;
    case 1:
      return QyFindText(text, pattern, 0, 0) == text ? 1 : 0;
    case 2:
      return CompareExact(text, pattern) == 0 ? 1 : 0;
    case 3:
      return plat::CompareStringW(kLooseFlags, text, -1, pattern, -1) == plat::kCompareEqual ? 1 : 0;
    case 4:
      return FindExact(FullWidth(text).c_str(), pattern) ? 1 : 0;
    case 6: {
      if (!*text) return 0;
      const std::u16string t = FullWidth(text);
      const std::u16string p = FullWidth(pattern);
      if (p.size() > t.size()) return 0;
      const int n = static_cast<int>(p.size());
      for (size_t i = 0; i + p.size() <= t.size(); ++i)
        if (plat::CompareStringW(kLooseFlags, t.c_str() + i, n, p.c_str(), n) == plat::kCompareEqual)
          return 1;
      return 0;
    }
    case 5: {
      const int tl = qy_text::Length(text);
      const int pl = qy_text::Length(pattern);
      if (tl == 0 || pl > tl) return 0;
      return std::u16string_view(text + tl - pl) == std::u16string_view(pattern) ? 1 : 0;
    }
    default:
      return 0;
  }
}

int QyIsDashChar(char16_t c) {
  return (c == 0x002D || (c >= 0x2010 && c <= 0x2015) || c == 0x2212 || c == 0x30FC ||
          c == 0xFF70) ? 1 : 0;
}

int QyCompareText(const char16_t* a, const char16_t* b, int flags) {
  if (!a) return b ? -1 : 0;
  if (!b) return 1;
  if (flags & kQyComparePlain) {
    if (flags & kQyCompareIgnoreCase) return CompareNoCase(a, b, static_cast<size_t>(-1));
    return CompareExact(a, b);
  }
  if (QyIsDashChar(*a) && QyIsDashChar(*b)) {
    ++a;
    ++b;
  }
  unsigned system_flags = 0;
  if (flags & kQyCompareIgnoreCase) system_flags |= plat::kNormIgnoreCase;
  if (flags & kQyCompareIgnoreNonSpace) system_flags |= plat::kNormIgnoreNonSpace;
  if (flags & kQyCompareIgnoreSymbols) system_flags |= plat::kNormIgnoreSymbols;
  if (flags & kQyCompareIgnoreKanaType) system_flags |= plat::kNormIgnoreKanaType;
  if (flags & kQyCompareIgnoreWidth) system_flags |= plat::kNormIgnoreWidth;
  if (flags & kQyCompareStringSort) system_flags |= plat::kSortStringSort;
  return plat::CompareStringW(system_flags, a, -1, b, -1);
}

int QyCompareSkipDash(const char16_t* a, const char16_t* b) {
  if (!a) return b ? -1 : 0;
  if (!b) return 1;
  if (QyIsDashChar(*a) && QyIsDashChar(*b)) {
    ++a;
    ++b;
  }
  return CompareNoCase(a, b, static_cast<size_t>(-1));
}

bool QyEqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

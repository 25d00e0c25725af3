#include "platform/plat_compare_string.h"

#include <string>

namespace plat {
namespace {

// Full-width forms of the half-width katakana U+FF61 to U+FF9F.
constexpr char16_t kHalfKatakana[] =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ"
    u"マミムメモヤユヨラリルレロワン゛゜";
static_assert(sizeof(kHalfKatakana) / sizeof(char16_t) == 0xFF9F - 0xFF61 + 2);

bool CanTakeVoicedMark(char16_t k) {
  return (k >= u'カ' && k <= u'ト' && k != u'ッ') || (k >= u'ハ' && k <= u'ホ') || k == u'ウ';
}

// Folds widths: full-width ASCII to ASCII, the ideographic space to a space,
// half-width katakana (with a following voiced or semi-voiced mark) to the
// full-width letter. Returns the number of units consumed.
int FoldWidth(const char16_t* p, const char16_t* end, std::u16string& out) {
  const char16_t c = *p;
  if (c >= 0xFF01 && c <= 0xFF5E) {
    out.push_back(static_cast<char16_t>(c - 0xFF01 + 0x21));
    return 1;
  }
  if (c == 0x3000) {
    out.push_back(u' ');
    return 1;
  }
  if (c >= 0xFF61 && c <= 0xFF9F) {
    char16_t k = kHalfKatakana[c - 0xFF61];
    if (p + 1 < end && (p[1] == 0xFF9E || p[1] == 0xFF9F)) {
      const bool voiced = p[1] == 0xFF9E;
      if (voiced && k == u'ウ') {
        out.push_back(u'ヴ');
        return 2;
      }
      if (k != u'ウ' && CanTakeVoicedMark(k)) {
        const bool is_ha_row = k >= u'ハ' && k <= u'ホ';
        if (voiced || is_ha_row) {
          // The ka to to rows step by two with the voiced form next; the ha
          // row steps by three: ha, ba, pa.
          out.push_back(static_cast<char16_t>(k + (voiced ? 1 : 2)));
          return 2;
        }
      }
    }
    out.push_back(k);
    return 1;
  }
  switch (c) {
    case 0xFFE0: out.push_back(0x00A2); return 1;
    case 0xFFE1: out.push_back(0x00A3); return 1;
    case 0xFFE2: out.push_back(0x00AC); return 1;
    case 0xFFE3: out.push_back(0x00AF); return 1;
    case 0xFFE4: out.push_back(0x00A6); return 1;
    case 0xFFE5: out.push_back(0x00A5); return 1;
    case 0xFFE6: out.push_back(0x20A9); return 1;
    default: out.push_back(c); return 1;
  }
}

char16_t FoldKana(char16_t c) {
  if ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E) return static_cast<char16_t>(c + 0x60);
  return c;
}

bool IsNonSpacing(char16_t c) {
  return (c >= 0x0300 && c <= 0x036F) || c == 0x3099 || c == 0x309A;
}

// Base letters of the accented Latin-1 letters U+00C0 to U+00FF ('\0': none).
constexpr char kLatin1Base[] =
    "AAAAAAACEEEEIIII" "DNOOOOO\0OUUUUY\0\0"
    "aaaaaaaceeeeiiii" "dnooooo\0ouuuuy\0y";

bool IsSymbol(char16_t c) {
  if (c < 0x80) return !((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'));
  if (c >= 0x80 && c <= 0xBF) return true;
  if (c == 0xD7 || c == 0xF7) return true;
  if (c >= 0x2000 && c <= 0x2BFF) return true;   // punctuation, arrows, math, boxes, shapes
  if (c >= 0x3000 && c <= 0x303F) return c < 0x3005 || c > 0x3007;  // keep 々 〆 〇
  if (c == 0x30FB) return true;                  // katakana middle dot
  if (c >= 0xFF01 && c <= 0xFF0F) return true;
  if (c >= 0xFF1A && c <= 0xFF20) return true;
  if (c >= 0xFF3B && c <= 0xFF40) return true;
  if (c >= 0xFF5B && c <= 0xFF65) return true;
  if (c >= 0xFFE0 && c <= 0xFFEE) return true;
  return false;
}

std::u16string Fold(unsigned flags, const char16_t* text, int length) {
  std::u16string out;
  if (length < 0) {
    length = 0;
    while (text[length]) ++length;
  }
  const char16_t* end = text + length;
  std::u16string widened;
  if (flags & kNormIgnoreWidth) {
    for (const char16_t* p = text; p < end;) p += FoldWidth(p, end, widened);
  } else {
    widened.assign(text, end);
  }
  for (char16_t c : widened) {
    if ((flags & kNormIgnoreNonSpace) && IsNonSpacing(c)) continue;
    if ((flags & kNormIgnoreSymbols) && IsSymbol(c)) continue;
    if ((flags & kNormIgnoreNonSpace) && c >= 0xC0 && c <= 0xFF && kLatin1Base[c - 0xC0])
      c = static_cast<char16_t>(kLatin1Base[c - 0xC0]);
    if (flags & kNormIgnoreKanaType) c = FoldKana(c);
    if (flags & kNormIgnoreCase) c = FoldCase(c);
    out.push_back(c);
  }
  return out;
}

}  // namespace

char16_t FoldCase(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c < 0x80) return c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 0x20);
  return c;
}

int CompareStringW(unsigned flags, const char16_t* a, int length_a, const char16_t* b,
                   int length_b) {
  if (!a || !b) return 0;
  if (flags == 0 && length_a < 0 && length_b < 0) {
    // Nothing to fold: the units compare in place.
    while (*a && *a == *b) ++a, ++b;
    return *a < *b ? kCompareLess : (*a == *b ? kCompareEqual : kCompareGreater);
  }
  const std::u16string fa = Fold(flags, a, length_a);
  const std::u16string fb = Fold(flags, b, length_b);
  const int c = fa.compare(fb);
  return c < 0 ? kCompareLess : (c == 0 ? kCompareEqual : kCompareGreater);
}

}  // namespace plat

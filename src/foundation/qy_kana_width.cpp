#include "foundation/qy_kana_width.h"

#include "platform/plat_char_type.h"
#include "platform/plat_codepage.h"

namespace {

constexpr char16_t kVoicedMark = 0x309B;
constexpr char16_t kSemiVoicedMark = 0x309C;
constexpr char16_t kHalfVoicedMark = 0xFF9E;
constexpr char16_t kHalfSemiVoicedMark = 0xFF9F;
constexpr char16_t kHiraganaToKatakana = 0x60;

// The bytes of c in the ANSI code page: 1 or 2, or 0 when it has no form there.
int AnsiForm(char16_t c, unsigned char bytes[2]) {
  if (c >= 0xD800 && c <= 0xDFFF) return 0;
  char out[4];
  bool usedDefault = false;
  int n = plat::WideToMultiByte(plat::kCpAcp, 0, &c, 1, out, 4, nullptr, &usedDefault);
  if (usedDefault || n < 1 || n > 2) return 0;
  bytes[0] = static_cast<unsigned char>(out[0]);
  bytes[1] = n == 2 ? static_cast<unsigned char>(out[1]) : 0;
  return n;
}

char16_t AnsiChar(const unsigned char* bytes, int n) {
  char16_t c = 0;
  int m = plat::MultiByteToWide(plat::kCpAcp, plat::kMbErrInvalidChars,
                                reinterpret_cast<const char*>(bytes), n, &c, 1);
  return m == 1 ? c : 0;
}

// Half-width katakana 0xA1-0xDF (U+FF61-U+FF9F) and their full-width forms.
constexpr char16_t kKanaFull[63] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3,  // ｡｢｣､･ｦｧｨ
    0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC,  // ｩｪｫｬｭｮｯｰ
    0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF,  // ｱｲｳｴｵｶｷｸ
    0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF,  // ｹｺｻｼｽｾｿﾀ
    0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD,  // ﾁﾂﾃﾄﾅﾆﾇﾈ
    0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF,  // ﾉﾊﾋﾌﾍﾎﾏﾐ
    0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA,  // ﾑﾒﾓﾔﾕﾖﾗﾘ
    0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, kVoicedMark, kSemiVoicedMark,  // ﾙﾚﾛﾜﾝﾞﾟ
};

// The two-byte form of a one-byte character of code page 932, 0 when none.
char16_t FullFormOfByte(unsigned char b) {
  switch (b) {
    case 0x20: return 0x3000;
    case 0x22: return 0x201D;  // ”
    case 0x27: return 0x2019;  // ’
    case 0x5C: return 0xFFE5;  // ￥: the byte is the yen sign in Japanese text
    case 0x60: return 0x2018;  // ‘
    case 0x7E: return 0xFFE3;  // ￣: the byte is the overline in Japanese text
    default: break;
  }
  if (b >= 0x21 && b <= 0x7D) return static_cast<char16_t>(0xFF01 + (b - 0x21));
  if (b >= 0xA1 && b <= 0xDF) return kKanaFull[b - 0xA1];
  return 0;
}

bool IsHiragana(char16_t c) { return c >= 0x3041 && c <= 0x3096; }

// The unvoiced kana か-と, は-ほ that take the voiced mark, as hiragana.
bool TakesVoicedMark(char16_t hiragana) {
  switch (hiragana) {
    case u'か': case u'き': case u'く': case u'け': case u'こ':
    case u'さ': case u'し': case u'す': case u'せ': case u'そ':
    case u'た': case u'ち': case u'つ': case u'て': case u'と':
    case u'は': case u'ひ': case u'ふ': case u'へ': case u'ほ':
      return true;
    default:
      return false;
  }
}

bool TakesSemiVoicedMark(char16_t hiragana) {
  return hiragana == u'は' || hiragana == u'ひ' || hiragana == u'ふ' || hiragana == u'へ' ||
         hiragana == u'ほ';
}

// c as hiragana when it is katakana of the range ァ-ヶ, else c.
char16_t AsHiragana(char16_t c) {
  return c >= 0x30A1 && c <= 0x30F6 ? static_cast<char16_t>(c - kHiraganaToKatakana) : c;
}

bool IsVoicedKana(char16_t c) { return c >= 1 && TakesVoicedMark(AsHiragana(c) - 1); }
bool IsSemiVoicedKana(char16_t c) { return c >= 2 && TakesSemiVoicedMark(AsHiragana(c) - 2); }

bool IsKana(char16_t c) { return IsHiragana(c) || (c >= 0x30A1 && c <= 0x30F6); }

// The one-byte form of a full-width character (the reverse of FullFormOfByte,
// with voiced and semi-voiced kana taking their base and hiragana the
// katakana's byte), 0 when none.
unsigned char ByteOfFullForm(char16_t c) {
  if (c == 0x3000) return 0x20;
  switch (c) {
    case 0x201D: return 0x22;
    case 0x2019: return 0x27;
    case 0xFFE5: return 0x5C;
    case 0x2018: return 0x60;
    case 0xFFE3: return 0x7E;
    case 0xFF02: case 0xFF07: case 0xFF3C: case 0xFF40: case 0xFF5E:
      return 0;  // full-width forms whose byte maps to another character above
    default: break;
  }
  if (c >= 0xFF01 && c <= 0xFF5D) return static_cast<unsigned char>(0x21 + (c - 0xFF01));
  char16_t k = c >= 0x3041 && c <= 0x3096 ? static_cast<char16_t>(c + kHiraganaToKatakana) : c;
  if (IsVoicedKana(k) && IsKana(k)) k = static_cast<char16_t>(k - 1);
  else if (IsSemiVoicedKana(k) && IsKana(k)) k = static_cast<char16_t>(k - 2);
  for (int i = 0; i < 63; ++i) {
    if (kKanaFull[i] == k) return static_cast<unsigned char>(0xA1 + i);
  }
  return 0;
}

char16_t CharOfByte(unsigned char b) {
  if (b < 0x80) return b;
  return static_cast<char16_t>(0xFF61 + (b - 0xA1));
}

}  // namespace

int QyIsHalfWidthChar(char16_t c) {
  return (plat::CharTypeWidth(c) & plat::kC3HalfWidth) ? 1 : 0;
}

int QyIsFullWidthChar(char16_t c) { return QyIsHalfWidthChar(c) ? 0 : 1; }

char16_t QyToFullWidthChar(char16_t c) {
  if (c < 0x20) return c;
  unsigned char bytes[2];
  if (AnsiForm(c, bytes) != 1) return c;
  char16_t full = FullFormOfByte(bytes[0]);
  return full ? full : c;
}

char16_t QyToHalfWidthChar(char16_t c, int convertHiragana) {
  if (c < 0x20) return c;
  if (c == 0x30FC || (c >= 0x2010 && c <= 0x2015)) return u'-';
  if (IsHiragana(c) && !convertHiragana) return c;
  unsigned char bytes[2];
  if (AnsiForm(c, bytes) != 2) return c;
  // The code page's own reading of the two bytes (U+2212 is read as U+FF0D).
  char16_t canonical = AnsiChar(bytes, 2);
  unsigned char b = ByteOfFullForm(canonical ? canonical : c);
  return b ? CharOfByte(b) : c;
}

int QyToHalfWidthKana(char16_t c, int convertHiragana, char16_t* out) {
  if (!out) return 0;
  char16_t half = QyToHalfWidthChar(c, convertHiragana);
  out[0] = half;
  if (half == c || !IsKana(c)) return 1;
  if (IsVoicedKana(c)) {
    out[1] = kHalfVoicedMark;
    return 2;
  }
  if (IsSemiVoicedKana(c)) {
    out[1] = kHalfSemiVoicedMark;
    return 2;
  }
  return 1;
}

char16_t* QyToHalfWidth(const char16_t* text, char16_t* out, int convertHiragana) {
  if (!out) return out;
  char16_t* p = out;
  for (const char16_t* s = text; s && *s; ++s) {
    if (QyIsHalfWidthChar(*s)) {
      *p++ = *s;
    } else {
      p += QyToHalfWidthKana(*s, convertHiragana, p);
    }
  }
  *p = 0;
  return out;
}

char16_t* QyToFullWidth(const char16_t* text, char16_t* out) {
  if (!out) return out;
  char16_t* p = out;
  for (const char16_t* s = text; s && *s; ++s) {
    char16_t c = QyToFullWidthChar(*s);
    if (p > out) {
      char16_t prev = p[-1];
      char16_t base = AsHiragana(prev);
      bool kana = IsKana(prev);
      if (c == kVoicedMark && kana && TakesVoicedMark(base)) {
        p[-1] = static_cast<char16_t>(prev + 1);
        continue;
      }
      if (c == kSemiVoicedMark && kana && TakesSemiVoicedMark(base)) {
        p[-1] = static_cast<char16_t>(prev + 2);
        continue;
      }
    }
    *p++ = c;
  }
  *p = 0;
  return out;
}

char16_t* QyToHalfWidthDigits(const char16_t* text, char16_t* out) {
  if (!out) return out;
  char16_t* p = out;
  for (const char16_t* s = text; s && *s; ++s) {
    *p++ = *s >= 0xFF10 && *s <= 0xFF19 ? static_cast<char16_t>(u'0' + (*s - 0xFF10)) : *s;
  }
  *p = 0;
  return out;
}

char16_t* QyToFullWidthDigits(const char16_t* text, char16_t* out) {
  if (!out) return out;
  char16_t* p = out;
  for (const char16_t* s = text; s && *s; ++s) {
    *p++ = *s >= u'0' && *s <= u'9' ? static_cast<char16_t>(0xFF10 + (*s - u'0')) : *s;
  }
  *p = 0;
  return out;
}
